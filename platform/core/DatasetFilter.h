// Filter texts of datasets, parsed once into a syntax tree that a dataset evaluates per record.
//
//   Name = 'Waist' and (Size >= 40 or [Body part] like 'Hip*')
//
// Field names plain or in brackets; numbers; 'text' with '' for a quote; TRUE, FALSE, NULL;
// = <> < > <= >=; + - * / % MOD; AND, OR, NOT; [NOT] LIKE with * ? and [set] wildcards;
// [NOT] IN (list); IS [NOT] NULL; parentheses; the functions UPPER, LOWER, SUBSTRING, TRIM,
// TRIMLEFT, TRIMRIGHT, GETDATE, YEAR, MONTH, DAY, HOUR, MINUTE, SECOND, DATE, TIME. Keywords and
// function names in any letter case.
//
// Text comparisons (=, <>, LIKE against a text constant) become compare nodes that ignore letter
// case under foCaseInsensitive, and, unless foNoPartialCompare, a constant ending in "*" compares
// only as many characters as stand before it. Constants compared with a number, date or Boolean
// field take that field's type while parsing, so a bad date is reported with the filter.
#pragma once

#include "Dataset.h"

#include <memory>
#include <vector>

// A malformed filter text: the message names the problem and its position.
DRP_DECLARE_EXCEPTION(EFilterParseError, EDatabaseError)

enum class TFilterNodeKind { Field, Constant, Unary, Binary, Compare, Function, List };

enum class TFilterOp {
  None,
  // unary
  Not,
  Negate,
  IsBlank,
  IsNotBlank,
  // binary
  Eq,
  Ne,
  Gt,
  Lt,
  Ge,
  Le,
  And,
  Or,
  Add,
  Sub,
  Mul,
  Div,
  Mod,
  Rem,
  Like,
  In
};

struct TFilterNode {
  TFilterNodeKind Kind = TFilterNodeKind::Constant;
  TFilterOp Op = TFilterOp::None;
  // Field: its name and cell; Function: its name in capitals.
  QString Name;
  int Cell = -1;
  TField *Field = nullptr;
  // Constant: the value (invalid for NULL).
  QVariant Value;
  // Compare: ignore letter case; compare only the first PartialLength characters (0: all).
  bool CaseInsensitive = false;
  int PartialLength = 0;
  // Operands, function arguments or list elements, in order.
  std::vector<std::unique_ptr<TFilterNode>> Args;
  // Offset of the node in the filter text.
  int Position = 0;
};

class TFilterExpression {
public:
  // Parses Text over DataSet's fields; raises EFilterParseError.
  static std::unique_ptr<TFilterExpression> Parse(const QString &Text, TFilterOptions Options,
                                                  const TDataSet &DataSet);

  const TFilterNode &GetRoot() const { return *FRoot; }
  const QString &GetText() const { return FText; }

private:
  QString FText;
  std::unique_ptr<TFilterNode> FRoot;
};

// A file-name mask: "*" any run, "?" one character, "[a-c]" / "[!a-c]" a set; letter case ignored.
bool MatchesMask(const QString &Text, const QString &Mask);
