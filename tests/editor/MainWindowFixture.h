// The main window made as the start-up makes it, in a program folder of the test's own
// (DRAPERON_HOME), with the settings at their defaults, message boxes and file dialogs answered by
// the test, and four page frames of the test's own (RecordingPage.h).
#pragma once

#include "RecordingPage.h"
#include "editor/mainwindow/uMainForm.h"
#include "editor/mainwindow/uMainPages.h"
#include "editor/pages/uEditorFrame.h"
#include "framework/widgets/uDraperonSettings.h"
#include "model/document/Model.h"
#include "model/elements/ModelPoints.h"
#include "model/file/ModelFile.h"
#include "platform/core/AppPaths.h"
#include "platform/widgets/FileDialogService.h"
#include "platform/widgets/MessageService.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

class MainWindowFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    SavedSettings = *GetDraperonSettings();
    *GetDraperonSettings() = TDraperonSettings();
    SetPageFrameFactory([this](TMainPage Page, QWidget *Parent) {
      auto page = MakeEditorPage<TRecordingPage>(Page, Parent, FrameName(Page));
      TRecordingPage *frame = static_cast<TEditorPage<TRecordingPage> *>(page.get())->Frame();
      frame->Build(Page);
      Pages[size_t(Page)] = frame;
      return page;
    });
  }
  void TearDown() override
  {
    Window.reset();
    SetPageFrameFactory({});
    *GetDraperonSettings() = SavedSettings;
  }

  TfrmDraperonDesigner1 &Make(const QStringList &Params = {})
  {
    Window.reset(TfrmDraperonDesigner1::Create(Params));
    return *Window;
  }
  TRecordingPage &Page(TMainPage P) { return *Pages[size_t(P)]; }
  QAction *FrameAction(TMainPage P, const char *Name) { return Page(P).Find(Name); }
  TLwFileManager &Files() { return Window->GetFileManager(); }
  // A new model, made current.
  TDrpModel *NewModel()
  {
    Window->aNew->trigger();
    return Window->GetCurrentModel();
  }
  // A model file in the program folder with one point; its full path.
  QString SavedModelFile(const QString &Name)
  {
    const QString path = Home.filePath(Name);
    auto model = TLwFile::Create<TDrpModel>(nullptr, true, path);
    model->GetPlan()->GetPoints()->AddPoint(TModelPoint(1, 2, QStringLiteral("A")));
    model->SetModelName(QStringLiteral("Saved"));
    WriteModelFile(*model, path);
    return path;
  }
  void WriteModelFile(TDrpModel &Model, const QString &Path)
  {
    QFile file(Path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    SaveModelFile(Model, file);
  }
  // Writes the model to Path and opens that file; the model the window opened.
  TDrpModel *OpenWritten(TDrpModel &Model, const QString &Path)
  {
    WriteModelFile(Model, Path);
    Files().OpenFile(Path);
    return Window->GetCurrentModel();
  }

  TScratchHome Home;
  TDraperonSettings SavedSettings;
  TScriptedMessageService Messages;
  TScriptedFileDialogService FileDialogs;
  std::unique_ptr<TfrmDraperonDesigner1> Window;
  TRecordingPage *Pages[4] = {};
};
