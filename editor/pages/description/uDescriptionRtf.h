// The model description's rich text: a small RTF reader and writer for what the description
// editor uses (paragraph alignment; font, size, colour, bold, italic and underline of the
// characters; tabs and line breaks). The document keeps the description as RTF bytes
// (TDrpModel::GetDescription); the main window reads them into its editor with RtfToDocument and,
// only when the text was edited, writes them back with DocumentToRtf, so a description nobody
// touched keeps its bytes exactly, whatever program wrote them.
//
// The reader is lenient: unknown control words are skipped, groups it does not understand
// ("{\*\...}", style sheets, pictures) are left out, and a file that ends early gives what was
// read. 8-bit text is decoded by the code page of its font's character set (Windows-1251 by
// default); "\uN" gives the character N. The writer's own output reads back into the same
// document, so writing that again gives the same bytes.
#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace DescriptionRtf {
// The font and size a run without its own takes, as the description editor shows it.
inline constexpr char DefaultFontFamily[] = "Arial";
inline constexpr int DefaultFontSize = 10;
} // namespace DescriptionRtf

// Replaces Document's content with the text of Rtf. Bytes that are not RTF (no "{\rtf" at the
// start) are taken as plain Windows-1251 text.
void RtfToDocument(const QByteArray &Rtf, QTextDocument &Document);
// The document as RTF ("{\rtf1\ansi\ansicpg1251...}"): characters of Windows-1251 as "\'hh",
// others as "\uN?".
QByteArray DocumentToRtf(const QTextDocument &Document);
// The plain text of an RTF text (paragraphs separated by "\n").
QString RtfToPlainText(const QByteArray &Rtf);
