// The help window against a small help file made by the test (ChmWriter): topics named the way
// the callers name them, the start page, links between pages, and silence without a help file.
#include "framework/widgets/HtmlHlp.h"
#include "ChmWriter.h"
#include "QStringPrinter.h"
#include "platform/core/Cp1251.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

// Tests for the help viewer, run against a help file that each SetUp writes with WriteChmFile into
// a temporary folder: three pages, an image, a default topic and a title. Show asks HtmlHelp to
// display a topic and casts the result to QTextBrowser, and HelpWindows counts top-level browsers
// so tests can check that windows are reused or closed. Topic paths follow the callers' form,
// "file::topic", with either kind of slash. TearDown unloads help so every test starts fresh.
class HelpTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(LoadHtmlHelp());
    TChmContent c;
    // The link and the image path are relative to /html/, so they only resolve if the viewer uses
    // the page's folder as its base.
    c.Objects["/html/intro.html"] = "<html><body><h1>Intro page</h1><a href=\"parts.html#cut\">next</a>"
                                    "<img src=\"../img/dot.png\"></body></html>";
    // The Bulgarian text is stored as Windows-1251 bytes, so the page only reads right if the
    // viewer decodes it that way.
    c.Objects["/html/parts.html"] = "<html><body>" + StringToCp1251(QStringLiteral("Части на модела")) +
                                    "<a name=\"cut\"></a></body></html>";
    c.Objects["/html/start.html"] = "<html><body>Start page</body></html>";
    c.Objects["/img/dot.png"] =
        QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4"
                               "2mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==");
    // The default topic has no leading slash, yet it is shown as /html/start.html.
    c.DefaultTopic = "html/start.html";
    c.Title = "Draperon Help";
    File = Dir.path() + "/DraperonDesigner.chm";
    ASSERT_TRUE(WriteChmFile(File, c));
  }
  void TearDown() override { UnloadHtmlHelp(); }

  static QTextBrowser *Show(const QString &Path)
  {
    return qobject_cast<QTextBrowser *>(HtmlHelp(nullptr, Path, HH_DISPLAY_TOPIC, 0));
  }

  static int HelpWindows()
  {
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
      n += qobject_cast<QTextBrowser *>(w) != nullptr;
    return n;
  }

  QTemporaryDir Dir;
  QString File;
};

TEST_F(HelpTest, ATopicInTheCallersFormShowsItsPage)
{
  // A mix of '/' and '\\' in the caller's path is normalised to the stored /html/intro.html.
  QTextBrowser *help = Show(File + "::/html\\intro.html");
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->source().path(), "/html/intro.html");
  EXPECT_TRUE(help->toPlainText().contains("Intro page"));
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(help->windowTitle(), "Draperon Help");
  // The picture came out of the help file too.
  EXPECT_EQ(help->document()->resource(QTextDocument::ImageResource, QUrl("../img/dot.png")).isNull(), false);

  // The same file reuses its window; a Windows-1251 page reads right; links resolve against the
  // page shown.
  EXPECT_EQ(Show(File + "::/html\\parts.html"), help);
  EXPECT_TRUE(help->toPlainText().contains(QStringLiteral("Части на модела")));
  Show(File + "::/html/intro.html");
  // Emitting the signal acts as a user click, and "parts.html#cut" resolves against /html/.
  emit help->anchorClicked(QUrl("parts.html#cut"));
  EXPECT_EQ(help->source().path(), "/html/parts.html");
  EXPECT_EQ(HelpWindows(), 1);
}

TEST_F(HelpTest, WithoutATopicOrWithAnUnknownOneTheStartPageShows)
{
  // A bare file name and an unknown topic both fall back to the default topic.
  for (const QString &path : {File, File + "::/html\\missing.html"}) {
    QTextBrowser *help = Show(path);
    ASSERT_NE(help, nullptr) << path.toStdString();
    EXPECT_EQ(help->source().path(), "/html/start.html");
  }
}

TEST_F(HelpTest, NoHelpFileOpensNothing)
{
  QFile garbage(Dir.path() + "/garbage.chm");
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  garbage.write(QByteArray(5000, 'x'));
  garbage.close();
  // A missing file, 5000 bytes that are no help file, a folder and an empty path all return null
  // and open no window.
  for (const QString &path :
       {Dir.path() + "/Missing.chm::/html\\intro.html", garbage.fileName() + "::/a.html",
        Dir.path() + "::/html\\intro.html", QString()})
    EXPECT_EQ(HtmlHelp(nullptr, path, HH_DISPLAY_TOPIC, 0), nullptr) << path.toStdString();
  EXPECT_EQ(HelpWindows(), 0);
}

TEST_F(HelpTest, CloseAllAndUnload)
{
  ASSERT_NE(Show(File + "::/html\\intro.html"), nullptr);
  // HH_CLOSE_ALL returns null and closes every help window.
  EXPECT_EQ(HtmlHelp(nullptr, QString(), HH_CLOSE_ALL, 0), nullptr);
  EXPECT_EQ(HelpWindows(), 0);

  ASSERT_NE(Show(File), nullptr);
  // Unloading closes the open window too, and unloading again still reports success.
  EXPECT_TRUE(UnloadHtmlHelp());
  EXPECT_FALSE(IsHtmlHelpLoaded());
  EXPECT_EQ(HelpWindows(), 0);
  EXPECT_TRUE(UnloadHtmlHelp());
  // Unloaded, help is silent.
  EXPECT_EQ(Show(File), nullptr);
}

TEST_F(HelpTest, HelpFilesLiveInTheHelpFolder)
{
  // The help folder comes from this environment variable, which is removed afterwards so other
  // tests do not see it.
  qputenv("DRAPERON_HOME", Dir.path().toLocal8Bit());
  EXPECT_EQ(HelpFileName("SizeTablesBG.chm"), Dir.path() + "/Help/SizeTablesBG.chm");
  qunsetenv("DRAPERON_HOME");
}

} // namespace
