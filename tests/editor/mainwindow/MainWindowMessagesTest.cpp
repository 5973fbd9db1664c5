// The main window's messages: a file to open, restore, the language switch and the welcome screen,
// in process and over the socket from another process, and the command line at the first show.
#include "tests/editor/MainWindowFixture.h"

#include "editor/dialogs/model/uModelDialogs.h"
#include "editor/dialogs/sizes/uSizesForm.h"
#include "editor/mainwindow/uControlBar.h"
#include "editor/mainwindow/uMainFormMessages.h"
#include "editor/mainwindow/uWelcomeScreenForm.h"
#include "editor/pages/uListFrames.h"
#include "framework/widgets/JvComCtrls.h"
#include "framework/widgets/dm_Translate.h"
#include "model/elements/ModelLines.h"
#include "model/elements/ModelTexts.h"
#include "model/file/ModelFile.h"
#include "model/measures/uModelMeasures.h"
#include "model/parts/ModelParts.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/ByteStream.h"
#include "platform/core/IniFile.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Pg = TMainPage;

// ---- messages ----

TEST_F(MainWindowFixture, CopyDataOpensAnExistingFileAndIgnoresAMissingOne)
{
  TfrmDraperonDesigner1 &w = Make();
  const QString path = SavedModelFile(QStringLiteral("Dress.drp"));
  QByteArray data = path.toUtf8();
  data.append('\0');
  data.append("junk");
  EXPECT_EQ(w.DispatchMessage(TfrmDraperonDesigner1::WM_COPYDATA, 0, data), 1);
  ASSERT_EQ(Files().GetCount(), 1);
  EXPECT_EQ(w.GetCurrentModel()->GetModelName(), QStringLiteral("Saved"));
  EXPECT_EQ(w.pnlModelName->text(), QStringLiteral("Saved"));
  EXPECT_EQ(w.windowTitle(), QStringLiteral("-> Dress.drp"));
  // A file already open is made current, not read a second time (two copies of one file would
  // overwrite each other's changes).
  TDrpModel *opened = w.GetCurrentModel();
  NewModel();
  EXPECT_EQ(w.DispatchMessage(TfrmDraperonDesigner1::WM_COPYDATA, 0, path.toUtf8()), 1);
  EXPECT_EQ(Files().GetCount(), 2);
  EXPECT_EQ(w.GetCurrentModel(), opened);
  EXPECT_EQ(w.DispatchMessage(TfrmDraperonDesigner1::WM_COPYDATA, 0, Home.filePath("none.drp").toUtf8()), 1);
  EXPECT_EQ(Files().GetCount(), 2);
  EXPECT_TRUE(Messages.Shown.empty());
  EXPECT_EQ(w.DispatchMessage(1127, 0, {}), 0);
}

TEST_F(MainWindowFixture, TheRestoreMessageBringsBackAMinimisedWindow)
{
  TfrmDraperonDesigner1 &w = Make();
  struct TCase {
    Qt::WindowStates Before, After;
  };
  for (const TCase &c :
       {TCase{Qt::WindowMinimized, Qt::WindowNoState}, TCase{Qt::WindowNoState, Qt::WindowNoState}}) {
    SCOPED_TRACE(int(c.Before));
    w.setWindowState(c.Before);
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.DispatchMessage(TfrmDraperonDesigner1::WM_RESTORE, 0, {}), 1);
    EXPECT_EQ(w.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized), c.After);
    EXPECT_TRUE(w.isVisible());
  }
}

TEST_F(MainWindowFixture, MessagesFromAnotherProcessArriveOverTheSocket)
{
  TfrmDraperonDesigner1 &w = Make();
  const QString path = SavedModelFile(QStringLiteral("Blouse.drp"));
  TMainFormMessages messages(&w);
  ASSERT_TRUE(messages.Listen(Home.filePath(QStringLiteral("designer.socket"))));
  // A second designer leaves the name to the first.
  TMainFormMessages second(&w);
  EXPECT_FALSE(second.Listen(messages.ServerName()));
  std::vector<int> answers;
  std::atomic<bool> done = false;
  std::thread sender([&] {
    answers.push_back(SendMainFormMessage(messages.ServerName(), 74, 0, path.toUtf8() + QByteArray(1, '\0')));
    answers.push_back(SendMainFormMessage(messages.ServerName(), 1127, 0));
    answers.push_back(SendMainFormMessage(messages.ServerName(), 74, 0, QByteArray(MaxMessageData + 1, 'x')));
    done = true;
  });
  while (!done)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  sender.join();
  QApplication::processEvents();
  EXPECT_EQ(answers, (std::vector<int>{1, 0, -1}));
  ASSERT_EQ(Files().GetCount(), 1);
  EXPECT_EQ(w.GetCurrentModel()->GetModelName(), QStringLiteral("Saved"));
}

// A client of the message socket on the system's own calls, so it can half-close and hold
// connections as no Qt client would. Each call is bounded in time.
struct TRawClient {
  int Fd = -1;
  explicit TRawClient(const QString &Path)
  {
    Fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(Path);
    std::memcpy(address.sun_path, path.constData(), size_t(std::min<qsizetype>(path.size(), 100)));
    if (::connect(Fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
      ::close(Fd);
      Fd = -1;
    }
  }
  ~TRawClient()
  {
    if (Fd >= 0)
      ::close(Fd);
  }
  bool Send(const QByteArray &Bytes) const
  {
    return Fd >= 0 && ::send(Fd, Bytes.constData(), size_t(Bytes.size()), MSG_NOSIGNAL) == Bytes.size();
  }
  // What arrives until the server closes the connection or TimeoutMs pass without a byte; Closed
  // tells which.
  QByteArray ReadToEnd(int TimeoutMs, bool *Closed = nullptr) const
  {
    QByteArray all;
    char buffer[4096];
    for (;;) {
      pollfd p{Fd, POLLIN, 0};
      if (::poll(&p, 1, TimeoutMs) <= 0)
        break;
      const ssize_t got = ::read(Fd, buffer, sizeof buffer);
      if (got <= 0) {
        if (Closed)
          *Closed = true;
        return all;
      }
      all.append(buffer, got);
    }
    if (Closed)
      *Closed = false;
    return all;
  }
};

QByteArray MessageBytes(qint32 Message, qint32 WParam, const QByteArray &Data = {})
{
  TByteWriter bytes;
  bytes.Put(Message);
  bytes.Put(WParam);
  bytes.PutBlock(Data);
  return bytes.GetData();
}

// Runs Body on a thread of its own while the event loop turns here.
void WhileServing(const std::function<void()> &Body)
{
  std::atomic<bool> done = false;
  std::thread client([&] {
    Body();
    done = true;
  });
  while (!done)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  client.join();
  QApplication::processEvents();
}

// Every whole message gets its answer, also when the client sends them all in one write and
// half-closes at once.
TEST_F(MainWindowFixture, EveryWholeMessageIsAnsweredWhenTheClientHalfCloses)
{
  TfrmDraperonDesigner1 &w = Make();
  TMainFormMessages messages(&w);
  ASSERT_TRUE(messages.Listen(Home.filePath(QStringLiteral("designer.socket"))));
  constexpr int Count = 1000;
  QByteArray batch;
  for (int i = 0; i < Count; ++i)
    batch += MessageBytes(i % 2 ? 1127 : TfrmDraperonDesigner1::WM_RESTORE, 0);
  // Half a message at the end is no message, and is not answered.
  batch += MessageBytes(1127, 0).left(6);
  QByteArray answers;
  bool closed = false;
  WhileServing([&] {
    TRawClient client(messages.ServerName());
    ASSERT_TRUE(client.Send(batch));
    ::shutdown(client.Fd, SHUT_WR);
    answers = client.ReadToEnd(5000, &closed);
  });
  EXPECT_TRUE(closed);
  ASSERT_EQ(answers.size(), 4 * Count);
  TByteReader reader(answers, nullptr);
  for (int i = 0; i < Count; ++i)
    ASSERT_EQ(reader.Take<qint32>(), i % 2 ? 0 : 1) << i;
}

// Connections are few and short: one beyond the limit is closed at once, and one whose message
// is not whole in time (half a header here, or nothing at all) is dropped; then a whole message
// is answered again.
TEST_F(MainWindowFixture, TheSocketKeepsFewConnectionsAndDropsAHalfSentMessage)
{
  TfrmDraperonDesigner1 &w = Make();
  TMainFormMessages messages(&w);
  messages.SetMessageTimeout(1500);
  ASSERT_TRUE(messages.Listen(Home.filePath(QStringLiteral("designer.socket"))));
  const int held = TMainFormMessages::MaxConnections + 4;
  std::vector<bool> closedAtOnce, closedLater;
  int answer = 0;
  WhileServing([&] {
    std::vector<std::unique_ptr<TRawClient>> clients;
    for (int i = 0; i < held; ++i) {
      clients.push_back(std::make_unique<TRawClient>(messages.ServerName()));
      clients.back()->Send(i % 2 ? MessageBytes(1127, 0).left(6) : QByteArray());
    }
    // Well inside the timeout, the ones beyond the limit are closed already.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (const auto &c : clients) {
      bool closed = false;
      c->ReadToEnd(0, &closed);
      closedAtOnce.push_back(closed);
    }
    for (const auto &c : clients) {
      bool closed = false;
      c->ReadToEnd(5000, &closed);
      closedLater.push_back(closed);
    }
    answer = SendMainFormMessage(messages.ServerName(), 1127, 0);
  });
  EXPECT_EQ(std::count(closedAtOnce.begin(), closedAtOnce.end(), true),
            held - TMainFormMessages::MaxConnections);
  EXPECT_EQ(std::count(closedLater.begin(), closedLater.end(), true), held);
  EXPECT_EQ(answer, 0);
}

TEST_F(MainWindowFixture, TheLanguageMessageSwitchesTheLanguageAndItsCheckMarks)
{
  TfrmDraperonDesigner1 &w = Make();
  std::unique_ptr<TdmTranslate> module(TdmTranslate::Create());
  struct TCase {
    int Code;
    TLanguageIndex Language;
    bool English, Bulgarian, German;
  };
  // Exactly the chosen language is ticked, German too.
  for (const TCase &c : {TCase{1010, 1, true, false, false}, TCase{999, 0, false, true, false},
                         TCase{1020, 2, false, false, true}, TCase{1000, 0, false, true, false}}) {
    SCOPED_TRACE(c.Code);
    EXPECT_EQ(w.DispatchMessage(TfrmDraperonDesigner1::WM_LANGUAGE, c.Code, {}), 1);
    EXPECT_EQ(module->GetLanguage(), c.Language);
    EXPECT_EQ(w.aEnglish->isChecked(), c.English);
    EXPECT_EQ(w.aBulgarian->isChecked(), c.Bulgarian);
    EXPECT_EQ(w.aGerman->isChecked(), c.German);
  }
  // The language actions send the message themselves.
  w.aEnglish->trigger();
  EXPECT_EQ(module->GetLanguage(), 1);
  EXPECT_TRUE(w.aEnglish->isChecked());
}

TEST_F(MainWindowFixture, AFileOnTheCommandLineIsOpenedOnFirstShowAndNoWelcomeIsShown)
{
  const QString path = SavedModelFile(QStringLiteral("Coat.drp"));
  int welcomes = 0;
  Messages.OnDialog = [&](QDialog &Dialog) {
    welcomes += Dialog.objectName() == QStringLiteral("frmWelcomeScreen");
    return int(QDialog::Rejected);
  };
  for (const QString &param : {path, Home.filePath("Missing.drp")}) {
    SCOPED_TRACE(param.toStdString());
    TfrmDraperonDesigner1 &w = Make({param});
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QApplication::processEvents();
    EXPECT_EQ(Files().GetCount(), param == path ? 1 : 0);
    // The welcome message that a later start could post is swallowed once.
    w.WelcomeMessage();
    EXPECT_EQ(welcomes, 0);
    w.WelcomeMessage();
    EXPECT_EQ(welcomes, 1);
    welcomes = 0;
    Files().CloseAll();
  }
}

TEST_F(MainWindowFixture, TheWelcomeAnswerIsActedOnAndTheShowBoxWrittenWhenItChanged)
{
  TfrmDraperonDesigner1 &w = Make();
  TfrmWelcomeScreen welcome(&w);
  frmWelcomeScreen = &welcome;
  Messages.OnDialog = [&](QDialog &) {
    welcome.chbShowAtStartup->setChecked(true);
    welcome.NewClick();
    return welcome.result();
  };
  w.WelcomeMessage();
  EXPECT_EQ(Files().GetCount(), 1);
  EXPECT_FALSE(GetDraperonSettings()->WelcomeShow);
  TIniFile ini(SettingsFileName());
  EXPECT_FALSE(ini.ReadBool(QStringLiteral("COMMON-SETTINGS"), QStringLiteral("WelcomeShow"), true));
  // Not to be shown any more: the message does nothing.
  Messages.OnDialog = [](QDialog &) -> int {
    ADD_FAILURE() << "welcome shown";
    return 0;
  };
  w.WelcomeMessage();
  frmWelcomeScreen = nullptr;
}

TEST_F(MainWindowFixture, TheWelcomeAnswersOpenReopenAndDemoGoThroughTheFileManager)
{
  TfrmDraperonDesigner1 &w = Make();
  const QString opened = SavedModelFile(QStringLiteral("Opened.drp"));
  const QString recent = SavedModelFile(QStringLiteral("Recent.drp"));
  ASSERT_TRUE(QDir(Home.path()).mkpath(QStringLiteral("Models/demo")));
  const QString demo = SavedModelFile(QStringLiteral("Models/demo/Demo.Drp"));
  Files().AddRecent(recent);
  TfrmWelcomeScreen welcome(&w);
  frmWelcomeScreen = &welcome;
  struct TCase {
    const char *Name;
    std::function<void()> Answer;
    QString Expected;
  };
  const TCase cases[] = {
      {"open", [&] { welcome.btnOpen->click(); }, opened},
      {"reopen", [&] { welcome.ReopenDblClick(0); }, recent},
      {"demo", [&] { welcome.DemoDblClick(0); }, demo},
  };
  FileDialogs.Answers = {opened};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    Messages.OnDialog = [&](QDialog &) {
      c.Answer();
      return welcome.result();
    };
    w.WelcomeMessage();
    ASSERT_NE(w.GetCurrentModel(), nullptr);
    EXPECT_EQ(QFileInfo(w.GetCurrentModel()->GetFileName()).canonicalFilePath(),
              QFileInfo(c.Expected).canonicalFilePath());
  }
  EXPECT_EQ(Files().GetCount(), 3);
  frmWelcomeScreen = nullptr;
}

} // namespace
