// The translator of texts shown outside forms (see TextTranslation.h).
#include "TextTranslation.h"

namespace {
std::function<QString(const QString &)> &Translator()
{
  static std::function<QString(const QString &)> translator;
  return translator;
}
} // namespace

void SetTextTranslator(std::function<QString(const QString &Bulgarian)> Translator_)
{
  Translator() = std::move(Translator_);
}

QString TranslateText(const QString &Bulgarian)
{
  return Translator() && !Bulgarian.isEmpty() ? Translator()(Bulgarian) : Bulgarian;
}
