// Documents, the file manager and the save-loader registry, with a test document whose loader
// reads and writes its bytes (and can be told to fail halfway), and scripted file dialogs and
// message boxes.
#include "framework/widgets/LwFileManager.h"
#include "QStringPrinter.h"
#include "platform/core/IniFile.h"
#include "platform/widgets/FileDialogService.h"
#include "platform/widgets/MessageService.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Tests for documents, TLwFileManager and the global save-loader registry. TTestDoc keeps its file
// as raw bytes; TTestLoader, registered in SetUp, reads them in one go and writes them in two
// halves, and it can be told to throw before reading or between the halves. TTestFiles makes
// TTestDoc documents and supplies the file type used for new names and dialog filters. The fixture
// attaches Files to Manager, hands it the Opened and Reopen menus and logs every manager event by
// name in Events, so tests compare exact event orders. The scripted dialog and message services
// hand out queued Answers and record what was asked or shown.
class TTestDoc : public TLwFile {
public:
  using TLwFile::TLwFile;
  // The whole content of the file; the loader fills it on open and writes it on save.
  QByteArray Text;
};

class TTestLoader : public TSaveLoader {
public:
  // The registry picks a loader through this check, so documents made by a plain TLwCustomFiles
  // find no loader.
  bool CanHandle(TLwFile *File) override { return dynamic_cast<TTestDoc *>(File) != nullptr; }
  void LoadFromStream(TLwFile *File, QIODevice &Stream) override
  {
    // Throwing before any read leaves the document empty, so the manager must report the error and
    // not add the document.
    if (FailLoad)
      throw Exception(QStringLiteral("Неразпознат или повреден файл"));
    static_cast<TTestDoc *>(File)->Text = Stream.readAll();
  }
  void SaveToStream(TLwFile *File, QIODevice &Stream) override
  {
    const QByteArray &text = static_cast<TTestDoc *>(File)->Text;
    // Half the bytes are already written when the throw comes, so a save that wrote straight into
    // the target would leave it half-changed.
    Stream.write(text.left(text.size() / 2));
    if (FailSave)
      throw Exception(QStringLiteral("disk full"));
    Stream.write(text.mid(text.size() / 2));
  }
  bool FailLoad = false;
  bool FailSave = false;
};

class TTestFiles : public TLwCustomFiles {
public:
  std::unique_ptr<TLwFile> CreateFile(const QString &FileName, bool IsNew) override
  {
    return TLwFile::Create<TTestDoc>(this, IsNew, FileName);
  }
  void GetFileType(QString &Description, QString &Extension) const override
  {
    // The extension has no dot; new documents become "Model1.Drp", and the save filter reads
    // "Description|*.Drp|".
    Description = QStringLiteral("Draperon Designer Model(*.drp)");
    Extension = QStringLiteral("Drp");
  }
};

class FileManagerTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The returned pointer lets tests switch the failure flags and unregister the loader in
    // TearDown, since the registry outlives each test.
    Loader = SaveLoaderManager().RegisterSaveLoader<TTestLoader>();
    // Attaching Files gives the manager a collection to create documents in; OpenDialog without
    // one only shows a message (see the last dialog test).
    Files.SetFileManager(&Manager);
    Manager.SetNewFileName(QStringLiteral("Model"));
    Manager.SetMenuOpened(&Opened);
    Manager.SetMenuReopen(&Reopen);
    Manager.OnBeforeIndexChange = [this](TObject *) { Events.push_back("BeforeIndexChange"); };
    Manager.OnFileIndexChange = [this](TObject *) { Events.push_back("FileIndexChange"); };
    Manager.OnFileChange = [this](TObject *) { Events.push_back("FileChange"); };
    Manager.OnFileCountChanged = [this](TObject *) { Events.push_back("FileCountChanged"); };
    // The data-change code goes into the log entry, as in "FileDataChanged 5".
    Manager.OnFileDataChanged = [this](TObject *, uint16_t Code) {
      Events.push_back("FileDataChanged " + std::to_string(Code));
    };
    Manager.OnRecentChange = [this](TObject *) { Events.push_back("RecentChange"); };
  }
  void TearDown() override { SaveLoaderManager().UnregisterSaveLoader(Loader); }

  QString MakeFile(const QString &Name, const QByteArray &Bytes = "bytes") const
  {
    const QString path = Dir.path() + u'/' + Name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Bytes);
    return path;
  }

  static QByteArray Bytes(const QString &Path)
  {
    QFile f(Path);
    // The marker tells a missing file apart from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }

  // The cast holds because TTestFiles only makes TTestDoc documents.
  TTestDoc *Doc(int Index) const { return static_cast<TTestDoc *>(Manager.GetFile(Index)); }

  static QStringList Names(const QMenu &Menu)
  {
    QStringList names;
    for (const QAction *a : Menu.actions())
      names << a->objectName() + u':' + a->text() + (a->isEnabled() ? "" : " (off)") +
                   (a->isChecked() ? " *" : "");
    return names;
  }

  QStringList Entries() const
  {
    QStringList names;
    // Hidden files are listed too, so a hidden temporary file left behind by a failed save would
    // show up.
    for (const QFileInfo &fi : QDir(Dir.path()).entryInfoList(QDir::Files | QDir::Hidden))
      names << fi.fileName();
    return names;
  }

  QTemporaryDir Dir;
  QMenu Opened;
  QMenu Reopen;
  TTestLoader *Loader = nullptr;
  TTestFiles Files;
  // Declared after Files, so the manager is destroyed first; the last-but-one test shows that
  // either order works.
  TLwFileManager Manager;
  std::vector<std::string> Events;
  TScriptedMessageService Messages;
  TScriptedFileDialogService Dialogs;
};

TEST_F(FileManagerTest, NewDocumentsAreNumberedAndTheCounterNeverGoesBack)
{
  // Answering No discards the unsaved new documents without saving, so CloseAll succeeds; the
  // number still goes on to 3 afterwards.
  Manager.OnFileClose = [](TObject *, int, int &Action) { Action = mrNo; };
  Manager.NewFile();
  Manager.NewFile();
  EXPECT_EQ(Manager.GetFile(0)->GetFileName(), "Model1.Drp");
  EXPECT_EQ(Manager.GetFile(1)->GetFileName(), "Model2.Drp");
  EXPECT_TRUE(Manager.GetFile(0)->GetIsNew());
  EXPECT_EQ(Manager.GetIndex(), 1);
  EXPECT_TRUE(Manager.CloseAll());
  EXPECT_EQ(Manager.GetCount(), 0);
  Manager.NewFile();
  EXPECT_EQ(Manager.GetCurrentFile()->GetFileName(), "Model3.Drp");
}

// A new document of the plain collection starts modified, so closing it asks with Yes offered;
// Cancel keeps it open.
TEST_F(FileManagerTest, ANewBaseDocumentIsModifiedSoClosingItAsks)
{
  TLwCustomFiles plain;
  TLwFileManager manager;
  plain.SetFileManager(&manager);
  manager.NewFile();
  ASSERT_EQ(manager.GetCount(), 1);
  EXPECT_TRUE(manager.GetIsModified());
  int asked = 0;
  manager.OnFileClose = [&](TObject *, int FileIdx, int &Action) {
    ++asked;
    EXPECT_EQ(FileIdx, 0);
    EXPECT_EQ(Action, mrYes);
    Action = mrCancel;
  };
  EXPECT_FALSE(manager.CloseCurrent());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(manager.GetCount(), 1);
}

TEST_F(FileManagerTest, AnOpenedDocumentIsUnmodifiedUntilItChanges)
{
  Manager.OpenFile(MakeFile("a.drp", "abc"));
  ASSERT_EQ(Manager.GetCount(), 1);
  EXPECT_EQ(Doc(0)->Text, "abc");
  EXPECT_FALSE(Doc(0)->GetIsNew());
  EXPECT_FALSE(Manager.GetIsModified());
  Events.clear();
  // Changed marks the document modified and passes its code to OnFileDataChanged.
  Doc(0)->Changed(5);
  EXPECT_TRUE(Manager.GetIsModified());
  EXPECT_EQ(Events, std::vector<std::string>({"FileDataChanged 5"}));

  // Closing an untouched document asks nothing.
  Manager.OpenFile(MakeFile("b.drp"));
  Manager.OnFileClose = [](TObject *, int, int &) { ADD_FAILURE() << "asked"; };
  EXPECT_TRUE(Manager.CloseCurrent());
}

TEST_F(FileManagerTest, ClosingTheOnlyDocumentLeavesNoIndexAndAnEmptyMenu)
{
  Manager.OpenFile(MakeFile("a.drp"));
  EXPECT_EQ(Names(Opened), QStringList({"mLwOpenedFile0:" + Dir.path() + "/a.drp *"}));
  EXPECT_TRUE(Manager.CloseCurrent());
  EXPECT_EQ(Manager.GetIndex(), -1);
  EXPECT_FALSE(Manager.GetIsOpened());
  EXPECT_EQ(Manager.GetCurrentFile(), nullptr);
  // With no documents the Opened menu keeps one disabled placeholder entry, and the menu itself
  // stays enabled.
  EXPECT_EQ(Names(Opened), QStringList({"mLwOpenedFile0:Празно (off)"}));
  EXPECT_TRUE(Opened.menuAction()->isEnabled());
}

TEST_F(FileManagerTest, ClosingDocumentZeroOfThreeRaisesTheEventsInOrder)
{
  const QString a = MakeFile("a.drp"), b = MakeFile("b.drp"), c = MakeFile("c.drp");
  Manager.OpenFile(a);
  Manager.OpenFile(b);
  Manager.OpenFile(c);
  Manager.SetIndex(0);
  Events.clear();
  std::vector<std::string> seenIndex;
  Manager.OnFileIndexChange = [&](TObject *) {
    Events.push_back("FileIndexChange");
    seenIndex.push_back(Manager.GetCurrentFile()->GetFileName().toStdString());
  };

  EXPECT_TRUE(Manager.CloseCurrent());
  EXPECT_EQ(Events, std::vector<std::string>({"RecentChange", "BeforeIndexChange", "FileCountChanged",
                                              "FileIndexChange", "FileChange"}));
  EXPECT_EQ(Manager.GetIndex(), 0);
  EXPECT_EQ(Manager.GetCurrentFile()->GetFileName(), b);
  EXPECT_EQ(seenIndex, std::vector<std::string>({b.toStdString()}));
  EXPECT_EQ(Names(Opened), QStringList({"mLwOpenedFile0:" + b + " *", "mLwOpenedFile1:" + c}));
}

TEST_F(FileManagerTest, ClosingALaterDocumentMakesThePreviousOneCurrent)
{
  Manager.OpenFile(MakeFile("a.drp"));
  Manager.OpenFile(MakeFile("b.drp"));
  Manager.OpenFile(MakeFile("c.drp"));
  ASSERT_EQ(Manager.GetIndex(), 2);
  Events.clear();
  // Closing the last of three moves the index from 2 to 1, which fires BeforeIndexChange both
  // before and after the count changes.
  EXPECT_TRUE(Manager.CloseCurrent());
  EXPECT_EQ(Manager.GetIndex(), 1);
  EXPECT_EQ(Events, std::vector<std::string>({"RecentChange", "BeforeIndexChange", "FileCountChanged",
                                              "BeforeIndexChange", "FileIndexChange", "FileChange"}));
}

TEST_F(FileManagerTest, SetIndexIgnoresIndicesOutOfRangeAndTheCurrentOne)
{
  Manager.OpenFile(MakeFile("a.drp"));
  Manager.OpenFile(MakeFile("b.drp"));
  Events.clear();
  // -2 and 2 are out of range and 1 is already current, so none of them fires an event.
  for (int index : {-2, 2, 1})
    Manager.SetIndex(index);
  EXPECT_TRUE(Events.empty());
  Manager.SetIndex(0);
  EXPECT_EQ(Events, std::vector<std::string>({"BeforeIndexChange", "FileIndexChange", "FileChange"}));
  EXPECT_EQ(Names(Opened)[0], "mLwOpenedFile0:" + Dir.path() + "/a.drp *");

  // A click on an entry of the Opened menu makes its document current.
  Opened.actions()[1]->trigger();
  EXPECT_EQ(Manager.GetIndex(), 1);
}

TEST_F(FileManagerTest, OpeningAnOpenFileSwitchesToItsDocument)
{
  const QString a = MakeFile("a.drp");
  Manager.OpenFile(a);
  Manager.OpenFile(MakeFile("b.drp"));
  Events.clear();
  // The path is normalised before comparing, so "sub/../a.drp" matches the open a.drp and switches
  // to it without opening it again.
  Manager.OpenFile(Dir.path() + "/sub/../a.drp");
  EXPECT_EQ(Manager.GetCount(), 2);
  EXPECT_EQ(Manager.GetIndex(), 0);
  EXPECT_EQ(Events, std::vector<std::string>({"BeforeIndexChange", "FileIndexChange", "FileChange"}));
}

TEST_F(FileManagerTest, OpeningAMissingOrUnreadableFileReportsItAndChangesNothing)
{
  Manager.OpenFile(MakeFile("a.drp"));
  const QStringList menu = Names(Opened);
  Events.clear();
  const QString missing = Dir.path() + "/gone.drp";
  try {
    Manager.OpenFile(missing);
    FAIL() << "no exception";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), "Файлът \"" + missing + "\" не може да бъде отворен:\nNo such file or directory");
  }
  Loader->FailLoad = true;
  const QString bad = MakeFile("bad.drp");
  try {
    Manager.OpenFile(bad);
    FAIL() << "no exception";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), "Файлът \"" + QDir::toNativeSeparators(bad) +
                               "\" не може да бъде отворен:\nНеразпознат или повреден файл");
  }
  EXPECT_EQ(Manager.GetCount(), 1);
  EXPECT_EQ(Manager.GetIndex(), 0);
  EXPECT_EQ(Names(Opened), menu);
  EXPECT_TRUE(Events.empty());
}

TEST_F(FileManagerTest, SavingReplacesTheFileOnlyWhenTheWriterSucceeds)
{
  const QString a = MakeFile("a.drp", "old bytes");
  Manager.OpenFile(a);
  Doc(0)->Text = "new content";
  Doc(0)->Changed(5);

  Loader->FailSave = true;
  EXPECT_THROW(Manager.SaveCurrent(), Exception);
  EXPECT_EQ(Bytes(a), "old bytes");
  EXPECT_TRUE(Manager.GetIsModified());
  EXPECT_EQ(Entries(), QStringList({"a.drp"})); // no temporary file left behind

  Loader->FailSave = false;
  Events.clear();
  EXPECT_TRUE(Manager.SaveCurrent());
  EXPECT_EQ(Bytes(a), "new content");
  EXPECT_FALSE(Manager.GetIsModified());
  EXPECT_EQ(Events, std::vector<std::string>({"FileDataChanged 1"}));
}

TEST_F(FileManagerTest, SavingWithNoLoaderForTheDocumentIsAnError)
{
  TLwCustomFiles plain;
  TLwFileManager manager;
  plain.SetFileManager(&manager);
  const QString a = MakeFile("plain.drp", "old bytes");
  try {
    manager.OpenFile(a);
    FAIL() << "a file no loader reads must not open as an empty document";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), "Файлът \"" + QDir::toNativeSeparators(a) +
                               "\" не може да бъде отворен:\nNo save-loader accepts \"" + a + "\"!");
  }

  manager.NewFile();
  Dialogs.Answers.push_back(a);
  EXPECT_THROW(manager.SaveCurrent(), Exception);
  EXPECT_EQ(Bytes(a), "old bytes");
  // With no new-name base set and no extension from the plain collection, the first new name is
  // just the number 1 and the dot.
  EXPECT_EQ(manager.GetCurrentFile()->GetFileName(), "1.");
  EXPECT_TRUE(manager.GetCurrentFile()->GetIsNew());
  EXPECT_TRUE(manager.GetIsModified());
}

TEST_F(FileManagerTest, SaveAsRenamesTheDocumentOnlyAfterASuccessfulSave)
{
  Manager.NewFile();
  Doc(0)->Text = "pattern";
  const QString target = Dir.path() + "/saved.drp";

  // A null answer is a cancelled dialog, so SaveCurrent returns false and writes nothing.
  Dialogs.Answers.push_back(std::nullopt);
  EXPECT_FALSE(Manager.SaveCurrent());
  ASSERT_EQ(Dialogs.Asked.size(), 1u);
  const TFileDialogRequest &request = Dialogs.Asked[0].Request;
  EXPECT_EQ(Dialogs.Asked[0].Kind, TScriptedFileDialogService::TKind::Save);
  EXPECT_EQ(request.Filter, "Draperon Designer Model(*.drp)|*.Drp|");
  EXPECT_EQ(request.DefaultExt, "Drp");
  EXPECT_EQ(request.FileName, "Model1.Drp");

  Loader->FailSave = true;
  Dialogs.Answers.push_back(target);
  EXPECT_THROW(Manager.SaveCurrent(), Exception);
  EXPECT_EQ(Doc(0)->GetFileName(), "Model1.Drp");
  EXPECT_TRUE(Doc(0)->GetIsNew());
  EXPECT_FALSE(QFile::exists(target));

  Loader->FailSave = false;
  // A folder with the chosen name cannot be replaced by a file, so the save fails with the "cannot
  // be saved" message.
  ASSERT_TRUE(QDir(Dir.path()).mkdir("folder.drp"));
  Dialogs.Answers.push_back(Dir.path() + "/folder.drp");
  try {
    Manager.SaveCurrent();
    FAIL() << "no exception";
  } catch (const Exception &e) {
    EXPECT_TRUE(e.Message().startsWith("Файлът \"" + Dir.path() + "/folder.drp\" не може да бъде записан:\n"))
        << e.what();
  }
  EXPECT_EQ(Doc(0)->GetFileName(), "Model1.Drp");

  Dialogs.Answers.push_back(target);
  EXPECT_TRUE(Manager.SaveCurrent());
  EXPECT_EQ(Doc(0)->GetFileName(), target);
  EXPECT_FALSE(Doc(0)->GetIsNew());
  EXPECT_FALSE(Manager.GetIsModified());
  EXPECT_EQ(Bytes(target), "pattern");
  EXPECT_EQ(Names(Opened), QStringList({"mLwOpenedFile0:" + target + " *"}));

  // Saved once, the next save goes to the file without asking.
  EXPECT_TRUE(Manager.SaveCurrent());
  // The four dialogs are the cancel, the failed write, the folder and the successful save; the
  // final save needed none.
  EXPECT_EQ(Dialogs.Asked.size(), 4u);
  // Both indices are outside the one open document, so SaveAs refuses them.
  EXPECT_FALSE(Manager.SaveAs(-1));
  EXPECT_FALSE(Manager.SaveAs(1));
}

TEST_F(FileManagerTest, CloseAnswers)
{
  Manager.NewFile();
  // The answers are used in order: Cancel keeps the document, Yes opens the save dialog (which
  // gets no answer and so counts as cancelled), and No discards it.
  std::vector<int> answers = {mrCancel, mrYes, mrNo};
  Manager.OnFileClose = [&](TObject *, int, int &Action) {
    Action = answers.front();
    answers.erase(answers.begin());
  };
  EXPECT_FALSE(Manager.CloseCurrent()); // cancel
  EXPECT_FALSE(Manager.CloseCurrent()); // save, but the save dialog is cancelled
  EXPECT_EQ(Dialogs.Asked.size(), 1u);
  EXPECT_EQ(Manager.GetCount(), 1);
  EXPECT_TRUE(Manager.CloseCurrent()); // discard
  EXPECT_EQ(Manager.GetCount(), 0);
  // A document that was never saved has no file, so closing it adds nothing to the recent list.
  EXPECT_TRUE(Manager.GetRecent().isEmpty()); // a document never saved is not recent
}

TEST_F(FileManagerTest, CloseAllStopsAtARefusal)
{
  Manager.OpenFile(MakeFile("a.drp"));
  Manager.NewFile();
  Manager.OpenFile(MakeFile("c.drp"));
  Manager.OnFileClose = [](TObject *, int, int &Action) { Action = mrCancel; };
  Events.clear();
  // The new document refuses to close, so CloseAll stops there with two documents still open.
  EXPECT_FALSE(Manager.CloseAll());
  EXPECT_EQ(Manager.GetCount(), 2);
  EXPECT_EQ(std::count(Events.begin(), Events.end(), "FileCountChanged"), 2);
}

TEST_F(FileManagerTest, RecentFiles)
{
  // With MaxRecent at 10, adding an 11th name drops the oldest; the newest is first and opens the
  // menu as mLwReopenFile0.
  Manager.SetMaxRecent(10);
  QStringList names;
  for (int i = 0; i < 11; ++i) {
    names.prepend(MakeFile(QStringLiteral("m%1.drp").arg(i)));
    Manager.AddRecent(names.front());
  }
  names.removeLast(); // the oldest
  EXPECT_EQ(Manager.GetRecent(), names);
  EXPECT_EQ(Reopen.actions().size(), 10);
  EXPECT_EQ(Reopen.actions()[0]->objectName(), "mLwReopenFile0");
  EXPECT_EQ(Reopen.actions()[0]->text(), names[0]);

  // Adding a name again moves it to the top; opening it takes it off the list; closing a saved
  // document puts it back on top.
  Manager.AddRecent(names[5]);
  EXPECT_EQ(Manager.GetRecent()[0], names[5]);
  EXPECT_EQ(Manager.GetRecent().size(), 10);
  // Reopening takes entry 0 off the recent list while the file is open.
  Manager.ReopenRecent(0);
  EXPECT_EQ(Manager.GetCurrentFile()->GetFileName(), names[5]);
  EXPECT_FALSE(Manager.GetRecent().contains(names[5]));
  EXPECT_TRUE(Manager.CloseCurrent());
  EXPECT_EQ(Manager.GetRecent()[0], names[5]);

  Manager.RemoveRecent(names[5]);
  EXPECT_FALSE(Manager.GetRecent().contains(names[5]));
}

TEST_F(FileManagerTest, AnEmptyRecentListShowsOneDisabledEntry)
{
  // An empty list shows one disabled entry whose name carries no number.
  EXPECT_EQ(Names(Reopen), QStringList({"mLwReopenFile:Празно (off)"}));
}

TEST_F(FileManagerTest, AVanishedRecentFileIsReportedWhenItsEntryIsClicked)
{
  const QString gone = MakeFile("gone.drp");
  Manager.AddRecent(gone);
  QFile::remove(gone);
  // The failure is shown through the message service, and no document is opened.
  Reopen.actions()[0]->trigger(); // must not throw into the event loop
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Type, mtError);
  EXPECT_TRUE(Messages.Shown[0].Msg.startsWith("Файлът")) << Messages.Shown[0].Msg.toStdString();
  EXPECT_EQ(Manager.GetCount(), 0);
}

TEST_F(FileManagerTest, SaveRecentSkipsVanishedFilesAndLoadRecentReadsBack)
{
  const QString ini = Dir.path() + "/DraperonD.ini";
  {
    TIniFile other(ini);
    other.WriteString("TOOLS-MENU", "Count", "0");
    other.WriteString("RECENT_FILES", "Item7", "stale");
    other.UpdateFile();
  }
  Manager.SetIniFileName(ini);
  const QString f0 = MakeFile("r0.drp"), f1 = MakeFile("r1.drp"), f2 = MakeFile("r2.drp");
  for (const QString &f : {f2, f1, f0})
    Manager.AddRecent(f);
  QFile::remove(f1);
  Manager.SaveRecent();

  const TIniFile saved(ini);
  EXPECT_EQ(saved.ReadSection("RECENT_FILES"), QStringList({"Count", "Item0", "Item2"}));
  EXPECT_EQ(saved.ReadInteger("RECENT_FILES", "Count", 0), 3);
  EXPECT_EQ(saved.ReadString("RECENT_FILES", "Item2", ""), f2);
  EXPECT_TRUE(saved.SectionExists("TOOLS-MENU"));

  TLwFileManager other;
  other.SetIniFileName(ini);
  other.LoadRecent();
  EXPECT_EQ(other.GetRecent(), QStringList({f0, f2}));
}

// MaxRecent cuts the menu, never the list: lowering it once loses no older entry.
TEST_F(FileManagerTest, TheRecentCountReadFromTheFileIsCappedAndMaxRecentOnlyCutsTheMenu)
{
  // Count far above the stored items still reads only the twelve Item0..Item11 keys; "Item-1" and
  // "Item01" are not among them.
  const QString ini = Dir.path() + "/DraperonD.ini";
  QStringList files;
  {
    TIniFile w(ini);
    w.WriteInteger("RECENT_FILES", "Count", 2000000000);
    for (int i = 0; i < 12; ++i) {
      files << MakeFile(QStringLiteral("f%1.drp").arg(i));
      w.WriteString("RECENT_FILES", QStringLiteral("Item%1").arg(i), files.back());
    }
    w.WriteString("RECENT_FILES", "Item-1", files[0]);
    w.WriteString("RECENT_FILES", "Item01", files[0]);
    w.UpdateFile();
  }
  Manager.SetIniFileName(ini);
  Manager.SetMaxRecent(10);
  Manager.LoadRecent();
  EXPECT_EQ(Manager.GetRecent(), files);
  // MaxRecent only limits the Reopen menu: all twelve names are loaded, and after a save at 3 and
  // a reload they are all still there.
  EXPECT_EQ(Reopen.actions().size(), 10);
  Manager.SetMaxRecent(3);
  Manager.SaveRecent();
  Manager.LoadRecent();
  EXPECT_EQ(Manager.GetRecent(), files);
  EXPECT_EQ(Reopen.actions().size(), 3);
  EXPECT_EQ(Reopen.actions()[2]->text(), files[2]);

  // Count still bounds what is read.
  TIniFile w(ini);
  // A Count of 2 reads only Item0 and Item1.
  w.WriteInteger("RECENT_FILES", "Count", 2);
  w.UpdateFile();
  Manager.LoadRecent();
  EXPECT_EQ(Manager.GetRecent(), files.mid(0, 2));
}

TEST_F(FileManagerTest, OpenDialogFiltersAndTheMissingCollectionMessage)
{
  const QString a = MakeFile("a.drp");
  Dialogs.Answers.push_back(a);
  Manager.OpenDialog();
  ASSERT_EQ(Dialogs.Asked.size(), 1u);
  EXPECT_EQ(Dialogs.Asked[0].Kind, TScriptedFileDialogService::TKind::Open);
  // The open filter adds an all-files entry after the document type.
  EXPECT_EQ(Dialogs.Asked[0].Request.Filter, "Draperon Designer Model(*.drp)|*.Drp|Всички файлове(*.*)|*.*|");
  EXPECT_EQ(Manager.GetCurrentFile()->GetFileName(), a);

  TLwFileManager bare;
  // A manager without a collection only shows a message and asks no dialog.
  bare.OpenDialog();
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Msg, "No TCustomFiles component assigned to the File Manager");
  EXPECT_EQ(Dialogs.Asked.size(), 1u);
}

TEST_F(FileManagerTest, CollectionsAndManagersMayDieInEitherOrder)
{
  auto files = std::make_unique<TTestFiles>();
  auto manager = std::make_unique<TLwFileManager>();
  files->SetFileManager(manager.get());
  manager->OpenFile(MakeFile("a.drp"));
  // Destroying the collection empties its manager.
  files.reset();
  EXPECT_EQ(manager->GetCount(), 0);
  EXPECT_EQ(manager->GetCurrentFile(), nullptr);

  files = std::make_unique<TTestFiles>();
  files->SetFileManager(manager.get());
  manager->OpenFile(MakeFile("b.drp"));
  // Destroying the manager detaches the collection, whose documents stay, so a later Changed has
  // nowhere to go.
  manager.reset();
  EXPECT_EQ(files->GetFileManager(), nullptr);
  EXPECT_EQ(files->GetCount(), 1);
  files->GetFile(0)->Changed(3); // reaches no manager
}

TEST_F(FileManagerTest, TheRegistryReportsABadIndex)
{
  // The test loader was registered last, so it sits at the last index.
  EXPECT_EQ(SaveLoaderManager().GetSaveLoader(SaveLoaderManager().GetCount() - 1), Loader);
  try {
    SaveLoaderManager().GetSaveLoader(5);
    FAIL() << "no exception";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), "Save-loader index out of bounds: 5!");
  }
}

} // namespace
