// Texts the code shows outside any form (messages, default names, units, list entries) are
// written in Bulgarian, as the forms are, and turned into the chosen language when they are shown.
// The translation module installs the translator (it looks the Bulgarian text up in its table);
// without one every text stays as it was written.
#pragma once

#include <QString>
#include <functional>

void SetTextTranslator(std::function<QString(const QString &Bulgarian)> Translator);
// The text in the chosen language; the text itself when there is no translator or no row.
QString TranslateText(const QString &Bulgarian);
