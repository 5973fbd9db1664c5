// The description's rich text: what the editor formats survives a write and a read, the writer's
// output is stable, text from another writer (unknown control words, groups to skip, \u and \'hh
// characters) reads as its plain text, damaged or foreign bytes never fail, and a description the
// user did not touch keeps its bytes through the main window.
#include "tests/editor/MainWindowFixture.h"

#include "editor/pages/description/uDescriptionRtf.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {

TEST(DescriptionRtf, FormattingSurvivesAWriteAndARead)
{
  QTextDocument document;
  QTextCursor cursor(&document);
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  bold.setFontPointSize(14);
  bold.setFontFamilies({QStringLiteral("DejaVu Serif")});
  cursor.insertText(QStringLiteral("Рокля "), bold);
  QTextCharFormat italic;
  italic.setFontItalic(true);
  italic.setFontUnderline(true);
  italic.setForeground(QColor(200, 0, 0));
  cursor.insertText(QStringLiteral("à la carte €"), italic);
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  cursor.insertBlock(centred);
  cursor.insertText(QStringLiteral("втори\tред"));
  const QByteArray rtf = DocumentToRtf(document);
  EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
  QTextDocument back;
  RtfToDocument(rtf, back);
  EXPECT_EQ(back.toPlainText(), document.toPlainText());
  ASSERT_EQ(back.blockCount(), 2);
  EXPECT_EQ(back.lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  QTextCursor at(&back);
  at.setPosition(2);
  EXPECT_GE(at.charFormat().fontWeight(), QFont::Bold);
  EXPECT_EQ(at.charFormat().fontPointSize(), 14);
  EXPECT_EQ(at.charFormat().fontFamilies().toStringList().value(0), QStringLiteral("DejaVu Serif"));
  at.setPosition(9);
  EXPECT_TRUE(at.charFormat().fontItalic());
  EXPECT_TRUE(at.charFormat().fontUnderline());
  EXPECT_EQ(at.charFormat().foreground().color(), QColor(200, 0, 0));
  // Its own output reads back to the same bytes.
  EXPECT_EQ(DocumentToRtf(back), rtf);
}

TEST(DescriptionRtf, ForeignTextReadsAsItsPlainTextAndDamageNeverFails)
{
  const QByteArray foreign = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset204 Arial;}}"
                             "{\\*\\generator Other 1.0;}{\\stylesheet{\\s0 Normal;}}\\viewkind4\\uc1"
                             "\\pard\\qc\\f0\\fs20 \\'d0\\'ee\\'ea\\'eb\\'ff \\u8364? \\b bold\\b0\\par"
                             "{\\pict\\wmetafile8 0102}next\\line line\\par}";
  const QString text = RtfToPlainText(foreign);
  EXPECT_TRUE(text.startsWith(QStringLiteral("Рокля € bold\nnext"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("line")));
  for (const char *skipped : {"Normal", "Other", "0102", "Arial"})
    EXPECT_FALSE(text.contains(QString::fromLatin1(skipped))) << skipped;
  // Not RTF: plain Windows-1251 text.
  QTextDocument plain;
  RtfToDocument(QByteArray("\xd0\xee\xea\xeb\xff"), plain);
  EXPECT_EQ(plain.toPlainText(), QStringLiteral("Рокля"));
  // Cut anywhere, unbalanced or full of junk: whatever was read, never a failure.
  for (qsizetype cut = 0; cut < foreign.size(); cut += 7) {
    QTextDocument document;
    RtfToDocument(foreign.left(cut), document);
  }
  for (const QByteArray &junk : {QByteArray("{\\rtf1{{{{{{"), QByteArray("{\\rtf1\\u-99999999999\\'zz}"),
                                 QByteArray("{\\rtf1\\fs999999999999 x}"), QByteArray(4096, '{')}) {
    QTextDocument document;
    RtfToDocument(junk, document);
  }
}

TEST(DescriptionRtf, FontNamesTheTableCannotHoldAsTheyAreAreWrittenSoTheyReadBack)
{
  for (const QString &family : {QStringLiteral("A;B"), QStringLiteral("Tab\there"),
                                QStringLiteral("\u5B8B\u4F53"), QStringLiteral("Ещё")}) {
    SCOPED_TRACE(family.toStdString());
    QTextDocument doc;
    QTextCharFormat f;
    f.setFontFamilies({family});
    QTextCursor(&doc).insertText("x", f);
    const QByteArray once = DocumentToRtf(doc);
    QTextDocument back;
    RtfToDocument(once, back);
    EXPECT_EQ(DocumentToRtf(back), once);
    EXPECT_EQ(back.toPlainText(), "x");
  }
  // A family given as Unicode escapes in the table is the family, not text.
  QTextDocument doc;
  RtfToDocument("{\\rtf1{\\fonttbl{\\f0\\fnil \\u23435?\\u20307?;}}\\f0 x}", doc);
  EXPECT_EQ(doc.toPlainText(), "x");
  EXPECT_EQ(doc.begin().begin().fragment().charFormat().fontFamilies().toStringList().value(0),
            QStringLiteral("\u5B8B\u4F53"));
}

using DescriptionWindowFixture = MainWindowFixture;

TEST_F(DescriptionWindowFixture, AnUntouchedDescriptionKeepsItsBytes)
{
  TfrmDraperonDesigner1 &w = Make();
  const QByteArray foreign = "{\\rtf1\\ansi{\\*\\unknown keep me}\\pard Text\\par}";
  TDrpModel *first = NewModel();
  first->SetDescription(foreign);
  TDrpModel *second = NewModel();
  Files().SetIndex(0);
  EXPECT_EQ(w.reDescription->toPlainText(), QStringLiteral("Text"));
  Files().SetIndex(1);
  EXPECT_EQ(first->GetDescription(), foreign);
  // Saving all stores only what was edited.
  Files().SetIndex(0);
  QTextCursor(w.reDescription->document()).insertText(QStringLiteral("New "));
  Files().SetIndex(1);
  EXPECT_NE(first->GetDescription(), foreign);
  EXPECT_EQ(RtfToPlainText(first->GetDescription()), QStringLiteral("New Text"));
  EXPECT_TRUE(second->GetDescription().isEmpty());
}

} // namespace
