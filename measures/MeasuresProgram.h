// The start-up of Drapsize, the measures program: the body-measures and size-tables window of the
// main program run on its own. It sets the application title, creates the translation module
// (dm_Translate.h) and then the size-tables window (uSizeTablesForm.h) as its main window, and runs
// until that window closes. Nothing else runs: no settings file is read or written, so the
// settings keep their defaults (English), and the resource strings stay untranslated. The help
// viewer is loaded at start and unloaded at the end.
#pragma once

#include <QApplication>
#include <memory>

class TdmTranslate;
class TfrmSizeTables;

inline constexpr char MeasuresProgramTitle[] = "Draperon Measures";

class TMeasuresProgram {
public:
  TMeasuresProgram() = default;
  // The window first, then the module: the reverse of their creation.
  ~TMeasuresProgram();
  TMeasuresProgram(const TMeasuresProgram &) = delete;
  TMeasuresProgram &operator=(const TMeasuresProgram &) = delete;

  // Title, translation module, main window (shown).
  void Start();
  TdmTranslate *GetTranslate() const { return FTranslate; }
  TfrmSizeTables *GetMainForm() const { return FMainForm.get(); }

private:
  TdmTranslate *FTranslate = nullptr;
  std::unique_ptr<TfrmSizeTables> FMainForm;
};

// The whole program on an application object: Start, then the message loop until the main
// window closes.
int RunMeasuresProgram(QApplication &Application);
