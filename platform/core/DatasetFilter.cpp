// The filter-text parser (see DatasetFilter.h): a tokenizer and a recursive-descent parser that
// builds the syntax tree, resolving field names against the dataset as it goes, and the mask
// matching that LIKE uses.
#include "DatasetFilter.h"

#include "NumberText.h"

namespace {

// Token kinds; End is also the default, so once the text is used up every further Advance yields
// End at the text's length.
enum class TTokenType { End, Number, Text, Name, BracketName, Symbol };

// Text is the token as written (quotes included for Text, the trimmed inner name for BracketName);
// Value is set only for Number and Text; Position is a zero-based offset.
struct TToken {
  TTokenType Type = TTokenType::End;
  QString Text;
  QVariant Value;
  int Position = 0;
};

// ParseFunction checks these argument-count bounds after the closing parenthesis, so SUBSTRING
// accepts two or three arguments and GETDATE none.
struct TFunctionInfo {
  const char *Name;
  int MinArgs;
  int MaxArgs;
};

const TFunctionInfo Functions[] = {
    {"UPPER", 1, 1},     {"LOWER", 1, 1},   {"SUBSTRING", 2, 3}, {"TRIM", 1, 1},  {"TRIMLEFT", 1, 1},
    {"TRIMRIGHT", 1, 1}, {"GETDATE", 0, 0}, {"YEAR", 1, 1},      {"MONTH", 1, 1}, {"DAY", 1, 1},
    {"HOUR", 1, 1},      {"MINUTE", 1, 1},  {"SECOND", 1, 1},    {"DATE", 1, 2},  {"TIME", 1, 2},
};

bool IsNameStart(QChar c)
{
  return c.isLetter() || c == '_';
}
bool IsNameChar(QChar c)
{
  return c.isLetterOrNumber() || c == '_';
}

// Recursive-descent parser with one token of lookahead in FToken; from lowest to highest
// precedence the levels are OR, AND, NOT, comparison, additive, multiplicative, unary and primary,
// each calling the next.
class TParser {
public:
  TParser(const QString &Text, TFilterOptions Options, const TDataSet &DataSet)
      : FText(Text), FOptions(Options), FDataSet(DataSet)
  {
    // Primes the lookahead, so a bad first token throws from the constructor before ParseAll runs.
    Advance();
  }

  std::unique_ptr<TFilterNode> ParseAll()
  {
    auto root = ParseOr();
    // Input that no rule consumed is rejected here, e.g. "A = 1 )" fails at the ')'.
    if (FToken.Type != TTokenType::End)
      Fail(QString("unexpected '%1'").arg(FToken.Text), FToken.Position);
    return root;
  }

private:
  [[noreturn]] void Fail(const QString &Problem, int Position) const
  {
    // Adds one to the zero-based offset, so an error at the first character is reported as
    // position 1.
    throw EFilterParseError(
        QString("Filter \"%1\": %2 at position %3").arg(FText, Problem).arg(Position + 1));
  }

  // --- tokens

  void Advance()
  {
    while (FPos < FText.size() && FText[FPos].isSpace())
      ++FPos;
    FToken = TToken();
    FToken.Position = FPos;
    if (FPos >= FText.size())
      return;
    const QChar c = FText[FPos];
    // A leading dot counts as a number only when a digit follows, so ".5" is a number while a lone
    // "." reaches the symbol branch and fails.
    if (c.isDigit() || (c == '.' && FPos + 1 < FText.size() && FText[FPos + 1].isDigit())) {
      ReadNumber();
    } else if (c == '\'') {
      ReadText();
    } else if (c == '[') {
      // Bracketed names may hold spaces and any character except ']', which cannot be escaped; "[
      // Size ]" yields "Size".
      const int close = FText.indexOf(']', FPos + 1);
      if (close < 0)
        Fail("missing ']'", FPos);
      FToken.Type = TTokenType::BracketName;
      FToken.Text = FText.mid(FPos + 1, close - FPos - 1).trimmed();
      if (FToken.Text.isEmpty())
        Fail("empty field name", FPos);
      FPos = close + 1;
    } else if (IsNameStart(c)) {
      const int start = FPos;
      while (FPos < FText.size() && IsNameChar(FText[FPos]))
        ++FPos;
      FToken.Type = TTokenType::Name;
      FToken.Text = FText.mid(start, FPos - start);
    } else {
      // Two-character operators are tried before single ones so that "<=" is not read as "<" then
      // "="; "!=" is stored as "<>", so the parser only ever sees "<>".
      static const char *const twoChar[] = {"<>", "<=", ">=", "!="};
      FToken.Type = TTokenType::Symbol;
      for (const char *s : twoChar)
        if (FText.mid(FPos, 2) == QLatin1String(s)) {
          FToken.Text = QString::fromLatin1(s) == "!=" ? QStringLiteral("<>") : QString::fromLatin1(s);
          FPos += 2;
          return;
        }
      // A single '!' or any other character outside this set is rejected here.
      if (!QStringLiteral("=<>+-*/%(),").contains(c))
        Fail(QString("unexpected character '%1'").arg(c), FPos);
      FToken.Text = c;
      ++FPos;
    }
  }

  // Reads digits, an optional fraction and an exponent; the exponent is taken only when digits
  // follow the 'e' and its optional sign.
  void ReadNumber()
  {
    const int start = FPos;
    while (FPos < FText.size() && FText[FPos].isDigit())
      ++FPos;
    bool real = false;
    if (FPos < FText.size() && FText[FPos] == '.') {
      real = true;
      ++FPos;
      while (FPos < FText.size() && FText[FPos].isDigit())
        ++FPos;
    }
    if (FPos < FText.size() && (FText[FPos] == 'e' || FText[FPos] == 'E')) {
      int p = FPos + 1;
      if (p < FText.size() && (FText[p] == '+' || FText[p] == '-'))
        ++p;
      if (p < FText.size() && FText[p].isDigit()) {
        real = true;
        FPos = p;
        while (FPos < FText.size() && FText[FPos].isDigit())
          ++FPos;
      }
    }
    // A number running straight into a name character is an error, with one extra character shown:
    // "12abc" reports "bad number '12a'", and "1e" reports "1e".
    if (FPos < FText.size() && IsNameChar(FText[FPos]))
      Fail(QString("bad number '%1'").arg(FText.mid(start, FPos - start + 1)), start);
    FToken.Type = TTokenType::Number;
    FToken.Text = FText.mid(start, FPos - start);
    bool ok = false;
    // Integers that fit 32 bits become int32, wider ones qlonglong (3000000000 stays qlonglong);
    // text too large for toLongLong falls through to TextToNumber as a double.
    if (!real) {
      const qlonglong i = FToken.Text.toLongLong(&ok);
      if (ok) {
        FToken.Value = i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max()
                           ? QVariant(int32_t(i))
                           : QVariant(i);
        return;
      }
    }
    double d = 0;
    if (!TextToNumber(FToken.Text, d))
      Fail(QString("bad number '%1'").arg(FToken.Text), start);
    FToken.Value = d;
  }

  // Inside quotes a doubled quote stands for one, so 'it''s' gives the value it's while Text keeps
  // the raw source with its quotes.
  void ReadText()
  {
    const int start = FPos;
    QString value;
    ++FPos;
    for (;;) {
      if (FPos >= FText.size())
        Fail("text without its closing quote", start);
      if (FText[FPos] == '\'') {
        if (FPos + 1 < FText.size() && FText[FPos + 1] == '\'') {
          value += '\'';
          FPos += 2;
          continue;
        }
        ++FPos;
        break;
      }
      value += FText[FPos++];
    }
    FToken.Type = TTokenType::Text;
    FToken.Text = FText.mid(start, FPos - start);
    FToken.Value = value;
  }

  bool IsSymbol(const char *Symbol) const
  {
    return FToken.Type == TTokenType::Symbol && FToken.Text == QLatin1String(Symbol);
  }
  // Only plain Name tokens can be keywords, so a bracketed [AND] is always a field name.
  bool IsKeyword(const char *Keyword) const
  {
    return FToken.Type == TTokenType::Name &&
           FToken.Text.compare(QLatin1String(Keyword), Qt::CaseInsensitive) == 0;
  }
  void Expect(const char *Symbol)
  {
    // At the end of the text the message says the symbol is missing; otherwise it names the token
    // found in its place.
    if (!IsSymbol(Symbol)) {
      if (FToken.Type == TTokenType::End)
        Fail(QString("missing '%1'").arg(Symbol), FToken.Position);
      Fail(QString("'%1' expected instead of '%2'").arg(Symbol, FToken.Text), FToken.Position);
    }
    Advance();
  }

  // --- tree

  static std::unique_ptr<TFilterNode> Node(TFilterNodeKind Kind, TFilterOp Op, int Position)
  {
    auto n = std::make_unique<TFilterNode>();
    n->Kind = Kind;
    n->Op = Op;
    n->Position = Position;
    return n;
  }

  static std::unique_ptr<TFilterNode> Binary(TFilterOp Op, std::unique_ptr<TFilterNode> Left,
                                             std::unique_ptr<TFilterNode> Right, int Position)
  {
    auto n = Node(TFilterNodeKind::Binary, Op, Position);
    // Args[0] is the left operand and Args[1] the right, the order evaluation relies on.
    n->Args.push_back(std::move(Left));
    n->Args.push_back(std::move(Right));
    return n;
  }

  static std::unique_ptr<TFilterNode> Unary(TFilterOp Op, std::unique_ptr<TFilterNode> Operand, int Position)
  {
    auto n = Node(TFilterNodeKind::Unary, Op, Position);
    n->Args.push_back(std::move(Operand));
    return n;
  }

  std::unique_ptr<TFilterNode> ParseOr()
  {
    auto left = ParseAnd();
    // The loop builds left-associative trees: "a OR b OR c" becomes Or(Or(a, b), c), positioned at
    // each OR keyword.
    while (IsKeyword("OR")) {
      const int pos = FToken.Position;
      Advance();
      left = Binary(TFilterOp::Or, std::move(left), ParseAnd(), pos);
    }
    return left;
  }

  std::unique_ptr<TFilterNode> ParseAnd()
  {
    auto left = ParseNot();
    while (IsKeyword("AND")) {
      const int pos = FToken.Position;
      Advance();
      left = Binary(TFilterOp::And, std::move(left), ParseNot(), pos);
    }
    return left;
  }

  std::unique_ptr<TFilterNode> ParseNot()
  {
    // NOT recurses into itself, so "NOT NOT a" nests twice; it binds looser than comparisons, so
    // "NOT a = 1" is Not(Eq(a, 1)).
    if (IsKeyword("NOT")) {
      const int pos = FToken.Position;
      Advance();
      return Unary(TFilterOp::Not, ParseNot(), pos);
    }
    return ParseComparison();
  }

  std::unique_ptr<TFilterNode> ParseComparison()
  {
    auto left = ParseAdditive();
    // pos is the offset of the operator token; only one comparison is parsed, so in "a = 1 = 2"
    // the second '=' is left for ParseAll to reject.
    const int pos = FToken.Position;
    static const struct {
      const char *Symbol;
      TFilterOp Op;
    } comparisons[] = {{"=", TFilterOp::Eq}, {"<>", TFilterOp::Ne}, {"<", TFilterOp::Lt},
                       {">", TFilterOp::Gt}, {"<=", TFilterOp::Le}, {">=", TFilterOp::Ge}};
    // The order of the table does not matter because the tokenizer already delivers "<=" and ">="
    // as single tokens.
    for (const auto &c : comparisons)
      if (IsSymbol(c.Symbol)) {
        Advance();
        return Comparison(c.Op, std::move(left), ParseAdditive(), pos);
      }
    if (IsKeyword("IS")) {
      Advance();
      bool negated = false;
      if (IsKeyword("NOT")) {
        negated = true;
        Advance();
      }
      if (!IsKeyword("NULL"))
        Fail("NULL expected after IS", FToken.Position);
      Advance();
      // IS NULL and IS NOT NULL become IsBlank or IsNotBlank nodes over the left operand.
      return Unary(negated ? TFilterOp::IsNotBlank : TFilterOp::IsBlank, std::move(left), pos);
    }
    bool negated = false;
    // A NOT after an operand is accepted only before LIKE or IN, and the result is wrapped in a
    // Not node.
    if (IsKeyword("NOT")) {
      negated = true;
      Advance();
      if (!IsKeyword("LIKE") && !IsKeyword("IN"))
        Fail("LIKE or IN expected after NOT", FToken.Position);
    }
    std::unique_ptr<TFilterNode> node;
    if (IsKeyword("LIKE")) {
      Advance();
      node = Comparison(TFilterOp::Like, std::move(left), ParseAdditive(), pos);
    } else if (IsKeyword("IN")) {
      Advance();
      node = ParseIn(std::move(left), pos);
    } else {
      // Without a comparison keyword the operand is returned as is, so a bare field or arithmetic
      // expression is a whole filter.
      return left;
    }
    return negated ? Unary(TFilterOp::Not, std::move(node), pos) : std::move(node);
  }

  std::unique_ptr<TFilterNode> ParseIn(std::unique_ptr<TFilterNode> Left, int Position)
  {
    const int listPos = FToken.Position;
    Expect("(");
    auto list = Node(TFilterNodeKind::List, TFilterOp::None, listPos);
    // An empty list "()" is rejected; the List node is positioned at the '('.
    if (IsSymbol(")"))
      Fail("empty IN list", FToken.Position);
    for (;;) {
      auto element = ParseAdditive();
      // Each element is coerced against the left side, so for a numeric field "Size IN ('40', 42)"
      // turns '40' into that field's type.
      CoerceConstant(*Left, *element);
      list->Args.push_back(std::move(element));
      if (!IsSymbol(","))
        break;
      Advance();
    }
    Expect(")");
    return Binary(TFilterOp::In, std::move(Left), std::move(list), Position);
  }

  // A constant compared with a number, date or Boolean field takes the field's type now.
  void CoerceConstant(const TFilterNode &FieldSide, TFilterNode &ConstantSide) const
  {
    // Only a field facing a non-NULL constant is converted; NULL has an invalid Value and stays
    // untouched.
    if (FieldSide.Kind != TFilterNodeKind::Field || ConstantSide.Kind != TFilterNodeKind::Constant ||
        !ConstantSide.Value.isValid())
      return;
    const TValueKind kind = FieldSide.Field->GetValueKind();
    // Text, byte and untyped fields keep the constant as written.
    if (kind == vkText || kind == vkBytes || kind == vkNone)
      return;
    try {
      ConstantSide.Value = FieldSide.Field->Canonical(ConstantSide.Value);
    } catch (const EDatabaseError &e) {
      Fail(QString("%1 for field %2").arg(ExceptionMessage(e), FieldSide.Name), ConstantSide.Position);
    }
  }

  std::unique_ptr<TFilterNode> Comparison(TFilterOp Op, std::unique_ptr<TFilterNode> Left,
                                          std::unique_ptr<TFilterNode> Right, int Position)
  {
    // Coercing in both directions lets the constant stand on either side, as in "40 <= Size".
    CoerceConstant(*Left, *Right);
    CoerceConstant(*Right, *Left);
    // Ordering operators never become Compare nodes; only =, <> and LIKE get case or partial
    // handling.
    if (Op != TFilterOp::Eq && Op != TFilterOp::Ne && Op != TFilterOp::Like)
      return Binary(Op, std::move(Left), std::move(Right), Position);
    TFilterNode *text = nullptr;
    // When both sides are text constants the loop overwrites, so the right one is used.
    for (TFilterNode *side : {Left.get(), Right.get()})
      if (side->Kind == TFilterNodeKind::Constant && side->Value.typeId() == QMetaType::QString)
        text = side;
    // After coercion to a number or date the constant is no longer a QString, so such comparisons
    // stay plain Binary nodes.
    if (!text)
      return Binary(Op, std::move(Left), std::move(Right), Position);
    const bool caseInsensitive = FOptions & foCaseInsensitive;
    int partial = -1;
    QString value = text->Value.toString();
    // Only = and <> cut a trailing star; LIKE keeps it as a wildcard. For "Name = 'Wa*'" the value
    // becomes "Wa" and PartialLength 2.
    if (Op != TFilterOp::Like && !(FOptions & foNoPartialCompare) && value.endsWith('*')) {
      value.chop(1);
      partial = int(value.size());
      text->Value = value;
    }
    // With neither option in effect the node stays Binary; otherwise it becomes Compare, with
    // PartialLength -1 when no star was cut.
    if (!caseInsensitive && partial < 0)
      return Binary(Op, std::move(Left), std::move(Right), Position);
    auto n = Binary(Op, std::move(Left), std::move(Right), Position);
    n->Kind = TFilterNodeKind::Compare;
    n->CaseInsensitive = caseInsensitive;
    n->PartialLength = partial;
    return n;
  }

  std::unique_ptr<TFilterNode> ParseAdditive()
  {
    // Left-associative: "a - b - c" is Sub(Sub(a, b), c).
    auto left = ParseMultiplicative();
    for (;;) {
      const int pos = FToken.Position;
      if (IsSymbol("+")) {
        Advance();
        left = Binary(TFilterOp::Add, std::move(left), ParseMultiplicative(), pos);
      } else if (IsSymbol("-")) {
        Advance();
        left = Binary(TFilterOp::Sub, std::move(left), ParseMultiplicative(), pos);
      } else {
        return left;
      }
    }
  }

  std::unique_ptr<TFilterNode> ParseMultiplicative()
  {
    auto left = ParseUnary();
    for (;;) {
      const int pos = FToken.Position;
      TFilterOp op = TFilterOp::None;
      // '%' gives Rem and the keyword MOD gives Mod, two distinct operators at the same
      // precedence.
      if (IsSymbol("*"))
        op = TFilterOp::Mul;
      else if (IsSymbol("/"))
        op = TFilterOp::Div;
      else if (IsSymbol("%"))
        op = TFilterOp::Rem;
      else if (IsKeyword("MOD"))
        op = TFilterOp::Mod;
      else
        return left;
      Advance();
      left = Binary(op, std::move(left), ParseUnary(), pos);
    }
  }

  std::unique_ptr<TFilterNode> ParseUnary()
  {
    const int pos = FToken.Position;
    // Unary minus recurses, so "--1" is Negate(Negate(1)); unary plus builds no node at all.
    if (IsSymbol("-")) {
      Advance();
      return Unary(TFilterOp::Negate, ParseUnary(), pos);
    }
    if (IsSymbol("+")) {
      Advance();
      return ParseUnary();
    }
    return ParsePrimary();
  }

  std::unique_ptr<TFilterNode> FieldNode(const QString &Name, int Position) const
  {
    // The node stores the dataset's own spelling of the field name and its cell index, not the
    // text as typed; an unknown name fails at the name's position.
    TField *field = FDataSet.FindField(Name);
    if (!field)
      Fail(QString("field '%1' not found").arg(Name), Position);
    auto n = Node(TFilterNodeKind::Field, TFilterOp::None, Position);
    n->Name = field->GetFieldName();
    n->Field = field;
    n->Cell = field->GetCellIndex();
    return n;
  }

  std::unique_ptr<TFilterNode> ParsePrimary()
  {
    // Copied because Advance overwrites FToken before the token is used.
    const TToken token = FToken;
    switch (token.Type) {
    case TTokenType::End:
      // Fail never returns, so this case does not fall into the next.
      Fail("unexpected end of the filter", token.Position);
    case TTokenType::Number:
    case TTokenType::Text: {
      Advance();
      auto n = Node(TFilterNodeKind::Constant, TFilterOp::None, token.Position);
      n->Value = token.Value;
      return n;
    }
    case TTokenType::BracketName:
      Advance();
      return FieldNode(token.Text, token.Position);
    case TTokenType::Symbol:
      if (token.Text == "(") {
        Advance();
        auto inner = ParseOr();
        Expect(")");
        return inner;
      }
      Fail(QString("unexpected '%1'").arg(token.Text), token.Position);
    case TTokenType::Name:
      break;
    }
    Advance();
    // A name followed by '(' is always a function call, even if a field has that name.
    if (IsSymbol("("))
      return ParseFunction(token);
    const QString upper = token.Text.toUpper();
    static const char *const reserved[] = {"AND", "OR", "NOT", "LIKE", "IN", "IS", "MOD"};
    // Reserved words cannot be operands, so "AND = 1" fails at the AND.
    for (const char *word : reserved)
      if (upper == QLatin1String(word))
        Fail(QString("unexpected '%1'").arg(token.Text), token.Position);
    // TRUE, FALSE and NULL are literals only when no field has that name; NULL leaves Value
    // invalid.
    if (!FDataSet.FindField(token.Text)) {
      if (upper == "TRUE" || upper == "FALSE" || upper == "NULL") {
        auto n = Node(TFilterNodeKind::Constant, TFilterOp::None, token.Position);
        if (upper != "NULL")
          n->Value = upper == "TRUE";
        return n;
      }
    }
    return FieldNode(token.Text, token.Position);
  }

  std::unique_ptr<TFilterNode> ParseFunction(const TToken &Name)
  {
    const QString upper = Name.Text.toUpper();
    const TFunctionInfo *info = nullptr;
    // Function names are matched in capitals; an unknown name fails at the name's position.
    for (const TFunctionInfo &f : Functions)
      if (upper == QLatin1String(f.Name))
        info = &f;
    if (!info)
      Fail(QString("Invalid function name %1").arg(upper), Name.Position);
    auto n = Node(TFilterNodeKind::Function, TFilterOp::None, Name.Position);
    n->Name = upper;
    Expect("(");
    // An empty argument list such as "GETDATE()" is allowed; each argument is a full expression
    // parsed with ParseOr.
    if (!IsSymbol(")")) {
      for (;;) {
        n->Args.push_back(ParseOr());
        if (!IsSymbol(","))
          break;
        Advance();
      }
    }
    Expect(")");
    // Argument counts are checked only after the closing parenthesis, and the error points at the
    // function name.
    if (int(n->Args.size()) < info->MinArgs || int(n->Args.size()) > info->MaxArgs)
      Fail(QString("Invalid or missing parameter for function %1").arg(upper), Name.Position);
    return n;
  }

  QString FText;
  TFilterOptions FOptions;
  const TDataSet &FDataSet;
  int FPos = 0;
  TToken FToken;
};

// The end of the mask element at MaskPos and whether it takes the character C.
int MatchOne(const QString &Mask, int MaskPos, QChar C, bool &Matched)
{
  // The caller guarantees MaskPos is inside the mask.
  const QChar m = Mask[MaskPos];
  if (m == '?') {
    Matched = true;
    return MaskPos + 1;
  }
  if (m == '[') {
    const int close = Mask.indexOf(']', MaskPos + 1);
    // A '[' with no later ']', or written as "[]", is matched as a literal character.
    if (close > MaskPos + 1) {
      int p = MaskPos + 1;
      const bool negate = Mask[p] == '!';
      if (negate)
        ++p;
      bool inSet = false;
      for (; p < close; ++p) {
        // "a-c" is a range only when a character follows the '-' before ']', so in "[a-]" the '-'
        // is a literal member.
        if (p + 2 < close && Mask[p + 1] == '-') {
          inSet = inSet || (C >= Mask[p] && C <= Mask[p + 2]);
          p += 2;
        } else {
          inSet = inSet || C == Mask[p];
        }
      }
      // Since MatchesMask upper-cases both sides first, "[a-c]" becomes "[A-C]" and matches 'b'.
      Matched = inSet != negate;
      return close + 1;
    }
  }
  Matched = C == m;
  return MaskPos + 1;
}

} // namespace

std::unique_ptr<TFilterExpression> TFilterExpression::Parse(const QString &Text, TFilterOptions Options,
                                                            const TDataSet &DataSet)
{
  // If parsing throws, the partly built expression is freed by its unique_ptr and nothing is
  // returned.
  auto expression = std::make_unique<TFilterExpression>();
  expression->FText = Text;
  expression->FRoot = TParser(Text, Options, DataSet).ParseAll();
  return expression;
}

bool MatchesMask(const QString &Text, const QString &Mask)
{
  const QString t = Text.toUpper();
  const QString m = Mask.toUpper();
  // starMask and starText record the position after the last '*' and where the text stood, the
  // single point to resume from on a mismatch.
  int ti = 0, mi = 0, starMask = -1, starText = 0;
  while (ti < t.size()) {
    if (mi < m.size() && m[mi] == '*') {
      starMask = ++mi;
      starText = ti;
      continue;
    }
    if (mi < m.size()) {
      bool matched = false;
      const int next = MatchOne(m, mi, t[ti], matched);
      if (matched) {
        mi = next;
        ++ti;
        continue;
      }
    }
    // On a mismatch the text position after the star moves on by one: "HIPS" against "H*S" retries
    // 'S' at I, then P, then matches at S.
    if (starMask < 0)
      return false;
    mi = starMask;
    ti = ++starText;
  }
  // Trailing stars match an empty rest, so an empty text matches only an empty mask or one made of
  // stars.
  while (mi < m.size() && m[mi] == '*')
    ++mi;
  return mi == m.size();
}
