// The file-open and file-save dialogs behind one replaceable service, so that tests choose the
// file names. Filters are given in the pipe-separated form ("Description|*.ext|...|", masks
// separated by ";"); the default service turns them into Qt name filters.
// A dialog whose request names no folder starts where the user last chose a file, else in the home
// folder, never in the folder the program happened to be started from.
// TScriptedFileDialogService records the requests and answers from a queue.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

struct TFileDialogRequest {
  QString Title;
  QString Filter;
  // Added to a typed name that has no extension.
  QString DefaultExt;
  // The initial file name, with or without folder.
  QString FileName;
  QString InitialDir;
  // The filter entry shown first, counted from 1; 0 is the first.
  int FilterIndex = 0;
  // False where the file is no document (a program to start): its folder is not where the next
  // model or drawing is looked for.
  bool KeepFolder = true;
  // The filter entry, counted from 1, that lists only the files one may run, whatever their
  // names (on this platform a program seldom has an extension); 0: none.
  int ExecutablesEntry = 0;
};

class TFileDialogService {
public:
  virtual ~TFileDialogService() = default;
  // The chosen file name, or nothing when the dialog was cancelled. The request reaches the
  // dialog with its starting folder filled in.
  std::optional<QString> OpenFileName(TFileDialogRequest Request);
  std::optional<QString> SaveFileName(TFileDialogRequest Request);

protected:
  virtual std::optional<QString> ShowOpen(const TFileDialogRequest &Request);
  virtual std::optional<QString> ShowSave(const TFileDialogRequest &Request);
};

// Where a dialog whose request names no folder starts; empty or vanished: the home folder. The
// program sets it at start from the file it last had open.
QString LastFileFolder();
void SetLastFileFolder(const QString &Folder);

// The service in use; nullptr puts the default back; returns the previous one. The caller keeps
// ownership of what it installs.
TFileDialogService &FileDialogService();
TFileDialogService *SetFileDialogService(TFileDialogService *Service);

// "Model(*.drp)|*.drp|All|*.*|" -> {"Model(*.drp) (*.drp)", "All (*.*)"}.
QStringList QtNameFilters(const QString &Filter);

// For tests: installs itself while it lives; records each request and answers from Answers
// (an empty entry, or an empty queue, cancels).
class TScriptedFileDialogService : public TFileDialogService {
public:
  enum class TKind { Open, Save };
  struct TAsked {
    TKind Kind;
    TFileDialogRequest Request;
  };

  TScriptedFileDialogService();
  ~TScriptedFileDialogService() override;
  TScriptedFileDialogService(const TScriptedFileDialogService &) = delete;
  TScriptedFileDialogService &operator=(const TScriptedFileDialogService &) = delete;

  std::vector<TAsked> Asked;
  std::deque<std::optional<QString>> Answers;

protected:
  std::optional<QString> ShowOpen(const TFileDialogRequest &Request) override;
  std::optional<QString> ShowSave(const TFileDialogRequest &Request) override;

private:
  std::optional<QString> Answer(TKind Kind, const TFileDialogRequest &Request);
  TFileDialogService *FPrevious;
};
