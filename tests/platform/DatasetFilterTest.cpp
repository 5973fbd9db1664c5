// The filter-text parser: the tree it builds (compare nodes, constants typed by their field),
// its errors for malformed texts, and file-name masks.
#include "platform/core/DatasetFilter.h"

#include <gtest/gtest.h>

namespace {

// A dataset that only has fields: enough to resolve the names of a filter text.
class TFieldsOnly : public TDataSet {
public:
  // The four fields give the parser one name of each type the cases use (text, floating point and
  // date), plus a name with a blank that the well-formed cases write in brackets as [Body part].
  TFieldsOnly()
  {
    AddField("Name", ftString, 32);
    AddField("Size", ftFloat);
    AddField("Born", ftDate);
    AddField("Body part", ftString, 20);
  }

protected:
  // The record methods do nothing, and GetRecord reports end of file at once, because parsing
  // needs only the field list and never reads a record.
  void InternalOpen() override {}
  void InternalClose() override {}
  void InternalFirst() override {}
  void InternalLast() override {}
  TGetResult GetRecord(TRecordBuffer &, TGetMode) override { return grEOF; }
  bool GetRecordAt(int, TRecordBuffer &) override { return false; }
  void InternalSetToRecord(const TRecordBuffer &) override {}
  void InternalPost() override {}
  void InternalDelete() override {}
  void InternalGotoBookmark(const TBookmark &) override {}
};

// Parses Text against a fresh TFieldsOnly and returns the parser's message, or an empty string
// when the text parses. Only EFilterParseError is caught, so any other exception fails the test
// instead of being read as a message.
std::string Message(const QString &Text, TFilterOptions Options = 0)
{
  TFieldsOnly fields;
  try {
    TFilterExpression::Parse(Text, Options, fields);
  } catch (const EFilterParseError &e) {
    return e.what();
  }
  return "";
}

// Positions count from 1. In "Name =" the end is reported at 7, one past its six characters, and
// the empty text reports position 1. In "Size > 12abc" the bad number '12a' starts at position 8.
TEST(DatasetFilter, MalformedFiltersAreReportedWithTheirPlace)
{
  struct TCase {
    const char *Text;
    const char *Problem;
  } cases[] = {
      {"Name =", "unexpected end of the filter at position 7"},
      {"Name = 'abc", "text without its closing quote at position 8"},
      {"(Size > 1", "missing ')' at position 10"},
      {"Colour = 'red'", "field 'Colour' not found at position 1"},
      {"Size > > 2", "unexpected '>' at position 8"},
      {"Born = '31.13.2020'", "'31.13.2020' is not a valid date for field Born at position 8"},
      {"Size = 'wide'", "'wide' is not a valid floating point value for field Size at position 8"},
      {"foo(Name) = 1", "Invalid function name FOO at position 1"},
      {"substring(Name) = 'a'", "Invalid or missing parameter for function SUBSTRING at position 1"},
      {"Name = 'a' Size", "unexpected 'Size' at position 12"},
      {"Size is 3", "NULL expected after IS at position 9"},
      {"[Name = 1", "missing ']' at position 1"},
      {"Name # 2", "unexpected character '#' at position 6"},
      {"Name in ()", "empty IN list at position 10"},
      {"Name not = 'a'", "LIKE or IN expected after NOT at position 10"},
      {"Size > 12abc", "bad number '12a' at position 8"},
      {"Name = 'a' and", "unexpected end of the filter at position 15"},
      {"", "unexpected end of the filter at position 1"},
  };
  // Every message is "Filter", then the text in quotes, a colon and the problem, so the expected
  // string is built from the case itself.
  for (const TCase &c : cases)
    EXPECT_EQ(Message(c.Text), "Filter \"" + std::string(c.Text) + "\": " + c.Problem) << c.Text;
}

TEST(DatasetFilter, WellFormedFiltersParse)
{
  // Each of these texts must parse with no options. They cover a doubled quote inside a constant,
  // a bracketed name with a blank, IN lists, nested functions and functions with no arguments,
  // both % and mod, != beside <>, and a bare TRUE.
  for (const char *text :
       {"Name = 'it''s'", "[Body part] like 'H?p*'", "not (Size >= 1.5e1 or Size <> -2)", "Name is not null",
        "Size in (1, 2.5, 3)", "Name not in ('a')", "upper(trim(Name)) = 'X'",
        "year(Born) = 2020 and Born > '2020-01-31'", "Size % 2 = 1 or Size mod 3 = 0",
        "getdate() is not null", "date('31.12.2020', 'dd.mm.yyyy') = Born", "Name + 'x' = 'ax'", "TRUE",
        "Size != 1"})
    EXPECT_EQ(Message(text), "") << text;
}

TEST(DatasetFilter, TextComparisonsBecomeCompareNodesUnderTheOptions)
{
  TFieldsOnly fields;
  // With no options, an '=' against text ending in '*' becomes a Compare node. The star is dropped
  // and PartialLength is 2, the length of 'Wa'. Under foNoPartialCompare, with LIKE, or with '>',
  // the node stays Binary and keeps the star. PartialLength -1 marks a whole-value compare.
  struct TCase {
    const char *Text;
    TFilterOptions Options;
    TFilterNodeKind Kind;
    bool CaseInsensitive;
    int Partial;
    const char *Constant;
  } cases[] = {
      {"Name = 'Wa*'", 0, TFilterNodeKind::Compare, false, 2, "Wa"},
      {"Name = 'Wa*'", foNoPartialCompare, TFilterNodeKind::Binary, false, -1, "Wa*"},
      {"Name = 'Wa'", foCaseInsensitive, TFilterNodeKind::Compare, true, -1, "Wa"},
      {"Name like 'Wa*'", 0, TFilterNodeKind::Binary, false, -1, "Wa*"},
      {"'x*' <> Name", foCaseInsensitive, TFilterNodeKind::Compare, true, 1, "x"},
      {"Name > 'Wa*'", 0, TFilterNodeKind::Binary, false, -1, "Wa*"},
  };
  for (const TCase &c : cases) {
    const auto e = TFilterExpression::Parse(c.Text, c.Options, fields);
    const TFilterNode &root = e->GetRoot();
    EXPECT_EQ(root.Kind, c.Kind) << c.Text;
    // The constant may stand on either side, as in 'x*' <> Name, so whichever argument has Kind
    // Constant is taken.
    const TFilterNode &constant =
        root.Args[0]->Kind == TFilterNodeKind::Constant ? *root.Args[0] : *root.Args[1];
    EXPECT_EQ(constant.Value.toString().toStdString(), c.Constant) << c.Text;
    // CaseInsensitive and PartialLength are checked only on Compare nodes; Binary cases set no
    // expectation for them.
    if (c.Kind == TFilterNodeKind::Compare) {
      EXPECT_EQ(root.CaseInsensitive, c.CaseInsensitive) << c.Text;
      EXPECT_EQ(root.PartialLength, c.Partial) << c.Text;
    }
  }
  // Constants take the type of the field they are compared with.
  const auto e = TFilterExpression::Parse("Born = '2020-02-29' and Size in ('1,5', 2)", 0, fields);
  // Args[0] of the AND root is the Born comparison, and its Args[1] holds the text already
  // converted to a QDate.
  const TFilterNode &born = *e->GetRoot().Args[0];
  EXPECT_EQ(born.Args[1]->Value, QVariant(QDate(2020, 2, 29)));
  const TFilterNode &in = *e->GetRoot().Args[1];
  // The IN node keeps its list in Args[1]. Because Size is ftFloat, the text '1,5' with a comma
  // becomes 1.5 and the integer 2 becomes the double 2.0.
  EXPECT_EQ(in.Args[1]->Args[0]->Value, QVariant(1.5));
  EXPECT_EQ(in.Args[1]->Args[1]->Value, QVariant(2.0));
}

// Masks ignore case, as waist matches W*. A ? takes exactly one character, so W?st fails on Waist.
// Brackets give a set or range, with ! negating it, and an unclosed [ is matched literally. A *
// matches even the empty text, while an empty mask matches nothing.
TEST(DatasetFilter, FileNameMasks)
{
  struct TCase {
    const char *Text;
    const char *Mask;
    bool Matches;
  } cases[] = {
      {"Waist", "W*", true},
      {"waist", "W*", true},
      {"Waist", "*st", true},
      {"Waist", "W?ist", true},
      {"Waist", "W?st", false},
      {"Waist", "[VW]aist", true},
      {"Waist", "[!W]aist", false},
      {"Hip", "[a-j]ip", true},
      {"Hip", "*", true},
      {"", "*", true},
      {"", "?", false},
      {"abcabc", "*bc*bc", true},
      {"abcab", "*bc*bc", false},
      {"a[b", "a[b", true},
      {"Waist", "", false},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(MatchesMask(c.Text, c.Mask), c.Matches) << c.Text << " " << c.Mask;
}

} // namespace
