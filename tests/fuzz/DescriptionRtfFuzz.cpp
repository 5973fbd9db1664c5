// The fuzz harness of the description's rich-text reader: the reader is lenient, so any bytes
// give a document, and what it gives writes, reads back as the same text and writes again to the
// same bytes. Seeds: descriptions the editor writes.
#include "FuzzSupport.h"

#include "editor/pages/description/uDescriptionRtf.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
  FuzzInitGui(argc, argv);
  if (FuzzSeedsWanted()) {
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(Qt::red);
    cursor.insertText(QStringLiteral("Рокля "), bold);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    italic.setFontUnderline(true);
    italic.setFontPointSize(14);
    cursor.insertText(QStringLiteral("с\tджоб Σ"), italic);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignCenter);
    cursor.insertBlock(centred);
    cursor.insertText(QStringLiteral("втори ред"));
    WriteFuzzSeed("description.rtf", DocumentToRtf(doc));
    QTextDocument empty;
    WriteFuzzSeed("empty.rtf", DocumentToRtf(empty));
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
  const QByteArray input = FuzzInput(Data, Size);
  QTextDocument first;
  RtfToDocument(input, first);
  RtfToPlainText(input);
  const QByteArray once = DocumentToRtf(first);
  QTextDocument second;
  RtfToDocument(once, second);
  FuzzCheck(second.toRawText() == first.toRawText(), "written rich text reads back another text");
  FuzzCheck(DocumentToRtf(second) == once, "rich text read back writes other bytes");
  return 0;
}
