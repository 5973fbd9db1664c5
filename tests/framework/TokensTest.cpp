// Splitting texts at a one-character delimiter.
#include "framework/core/Tokens.h"

#include <gtest/gtest.h>

namespace {

// The cases show that a trailing delimiter closes the last token instead of opening an empty one
// ("a|b|" gives 2, "|" gives 1). Text that is blank after the last delimiter is no token ("x | "
// gives 1). An empty token between two delimiters still counts ("a||b" gives 3).
TEST(Tokens, CountTokens)
{
  struct TCase {
    const char *Text;
    char Delimiter;
    int Count;
  };
  const TCase cases[] = {
      {"  a | b |c  ", '|', 3}, {"a|b|", '|', 2}, {"", '|', 0},     {"   ", '|', 0},
      {"abc", '|', 1},          {"|", '|', 1},    {"a||b", '|', 3}, {"\ta;b\r\n", ';', 2},
      {"10;20;", ';', 2},       {"a;b", '|', 1},  {"x | ", '|', 1},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(CountTokens(QString::fromUtf8(c.Text), QChar::fromLatin1(c.Delimiter)), c.Count) << c.Text;
}

// Indexes start at 1, and 0, -1 or one past the last token give an empty token. WithDelimiter
// keeps the delimiter that closes the token. The text's outer spaces are dropped, but spaces
// beside a delimiter stay: " a | b " gives "a |" and " b".
TEST(Tokens, GetToken)
{
  struct TCase {
    const char *Text;
    int Index;
    bool WithDelimiter;
    const char *Token;
  };
  const TCase cases[] = {
      {"a|b", 1, false, "a"},
      {"a|b", 2, false, "b"},
      {"a|b", 2, true, "b|"},
      {"a|b", 3, false, ""},
      {"a|b", 0, false, ""},
      {"a|b", -1, true, ""},
      {" a | b ", 2, false, " b"},
      {" a | b ", 1, true, "a |"},
      {"a|b|", 2, true, "b|"},
      {"a|b|", 3, false, ""},
      {"a||b", 2, true, "|"},
      {"", 1, false, ""},
      {"Обувка|Дреха", 2, false, "Дреха"},
  };
  for (const TCase &c : cases) {
    // Starting from a non-empty value proves that an out-of-range index sets the token to empty
    // instead of leaving it untouched.
    QString token = "stale";
    GetToken(QString::fromUtf8(c.Text), QLatin1Char('|'), c.Index, token, c.WithDelimiter);
    EXPECT_EQ(token, QString::fromUtf8(c.Token)) << c.Text << " #" << c.Index;
  }
}

} // namespace
