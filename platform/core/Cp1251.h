// The Windows-1251 codec used at every file boundary: texts are QString in memory and
// Windows-1251 bytes in the model, palette and catalogue files. The validator refuses such text
// where it is typed.
#pragma once

#include <QByteArray>
#include <QString>
#include <QValidator>

// Decodes bytes; every byte maps to one character (0x98, unassigned in the code page, maps to
// U+0098 so that even a stray 0x98 is written back as it was read).
QString Cp1251ToString(const char *Bytes, qsizetype Length);
QString Cp1251ToString(const QByteArray &Bytes);

// Encodes text; a character the code page cannot hold becomes '?'. Use Cp1251CanEncode where
// the text is typed, so such text is refused before it reaches a file.
QByteArray StringToCp1251(const QString &Text);
// A character outside ASCII and the Cyrillic block: its byte from the table, or -1.
int Cp1251EncodeHigh(char16_t C);
// One character's byte, or -1 when the code page has none; the common ones without a call.
inline int Cp1251EncodeChar(char16_t C)
{
  if (C < 0x80)
    return C;
  if (C >= 0x0410 && C <= 0x044F)
    return 0xC0 + (C - 0x0410);
  return Cp1251EncodeHigh(C);
}
bool Cp1251CanEncode(const QString &Text);
// The first character of Text that the code page cannot hold, or -1.
qsizetype Cp1251FirstUnencodable(const QString &Text);

// Refuses text that a file written in Windows-1251 could not hold; set on the fields whose text
// goes into a file.
class TCp1251Validator : public QValidator {
public:
  using QValidator::QValidator;
  State validate(QString &Input, int &Pos) const override;
};
