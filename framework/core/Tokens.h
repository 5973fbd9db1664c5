// Splitting a text at a one-character delimiter: the user tools menu splits its INI lines with
// these, the formula engine a formula's argument list. Blanks (every character up to the space)
// around the whole text are ignored; blanks between tokens are kept as part of the tokens.
#pragma once

#include <QChar>
#include <QString>

// The number of tokens: "a | b |c" holds 3, "a|b|" 2, "" 0.
int CountTokens(const QString &Text, QChar Delimiter);

// Token Index (from 1) into Result, with its closing delimiter when WithDelimiter; an empty
// Result for an index below 1 or past the last token. A missing final delimiter is implied.
void GetToken(const QString &Text, QChar Delimiter, int Index, QString &Result, bool WithDelimiter = false);
