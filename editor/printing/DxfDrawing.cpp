// The DXF drawing of a plan, written for the export and read by the import. A drawing is lines in
// pairs: a group code, then its value. Only the ENTITIES section matters; of its entities only
// POINT (10, 20) and LINE (10, 20 to 11, 21), the first value of each code counting. The reader
// walks the bytes where they lie and keeps the numbers of those two kinds only, so a drawing of a
// few megabytes costs the import little more than the points it adds.
#include "DxfDrawing.h"

#include "model/elements/ModelCurves.h"
#include "model/elements/ModelLines.h"
#include "model/elements/ModelPoints.h"
#include "model/plan/ModelPlan.h"
#include "platform/core/Exception.h"

#include <QByteArrayView>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

// ---- export ----

// A coordinate as the export writes it. What rounds to zero is written "0.0000": a "-0.0000"
// imports as zero and would come back without its sign, so a drawing would not export as it read.
QString DxfCoordinate(double V)
{
  QString text = QString::number(V, 'f', 4);
  if (text == QLatin1String("-0.0000"))
    text.remove(0, 1);
  return text;
}

// One chain of points as DXF LINE entities; the drawing's Y grows upwards, the plan's downwards.
void DxfChain(QTextStream &Out, const TPointsArray &Chain)
{
  for (size_t i = 1; i < Chain.size(); ++i) {
    Out << "0\nLINE\n8\n0\n";
    Out << "10\n"
        << DxfCoordinate(double(Chain[i - 1].X)) << "\n20\n"
        << DxfCoordinate(double(-Chain[i - 1].Y)) << "\n30\n0.0\n";
    Out << "11\n"
        << DxfCoordinate(double(Chain[i].X)) << "\n21\n"
        << DxfCoordinate(double(-Chain[i].Y)) << "\n31\n0.0\n";
  }
}

template <class TList, class TElement, class TChain>
void DxfList(QTextStream &Out, const TList &List, TChain Chain)
{
  for (int i = 0; i < List.GetCount(); ++i)
    DxfChain(Out, Chain(*static_cast<const TElement *>(List.GetElement(i))));
}

// ---- import ----

[[noreturn]] void Damaged()
{
  throw Exception(QStringLiteral("Неразпознат или повреден файл"));
}

// The group-code / value pairs of a drawing, one at a time, read where they lie. A last line
// without its partner ends the pairs, as does the end of the bytes.
class TDxfPairs {
public:
  explicit TDxfPairs(const QByteArray &Bytes) : FAt(Bytes.constData()), FEnd(FAt + Bytes.size()) {}

  bool Next(int &Code, QByteArrayView &Value)
  {
    const char *start = FAt;
    const std::optional<QByteArrayView> code = Line(), value = Line();
    if (!code || !value) {
      FAt = start;
      return false;
    }
    bool ok = false;
    Code = code->trimmed().toInt(&ok);
    if (!ok)
      Damaged();
    Value = value->trimmed();
    return true;
  }

private:
  // The next line without its '\n'; the text after the last '\n' is a line too.
  std::optional<QByteArrayView> Line()
  {
    if (FAt == nullptr)
      return std::nullopt;
    const char *end = static_cast<const char *>(std::memchr(FAt, '\n', size_t(FEnd - FAt)));
    const QByteArrayView line(FAt, (end ? end : FEnd) - FAt);
    FAt = end ? end + 1 : nullptr;
    return line;
  }

  const char *FAt;
  const char *FEnd;
};

// One POINT or LINE entity being read: the first value of each coordinate code.
struct TDxfShape {
  bool IsLine = false;
  std::optional<QByteArrayView> X1, Y1, X2, Y2;

  void Take(int Code, QByteArrayView Value)
  {
    std::optional<QByteArrayView> *slot = Code == 10             ? &X1
                                          : Code == 20           ? &Y1
                                          : Code == 11 && IsLine ? &X2
                                          : Code == 21 && IsLine ? &Y2
                                                                 : nullptr;
    if (slot && !*slot)
      *slot = Value;
  }
};

Extended DxfNumber(const std::optional<QByteArrayView> &Value)
{
  bool ok = false;
  const double v = Value ? Value->toDouble(&ok) : 0.0;
  if (!ok || !std::isfinite(v))
    Damaged();
  return v;
}

struct TDxfContent {
  std::vector<TExtPoint2D> Points;
  std::vector<std::pair<TExtPoint2D, TExtPoint2D>> Segments;

  void Add(const TDxfShape &Shape)
  {
    // The drawing's Y grows upwards, the plan's downwards.
    const TExtPoint2D first = ExtPoint2D(DxfNumber(Shape.X1), -DxfNumber(Shape.Y1));
    if (Shape.IsLine)
      Segments.push_back({first, ExtPoint2D(DxfNumber(Shape.X2), -DxfNumber(Shape.Y2))});
    else
      Points.push_back(first);
  }
};

// A coordinate as the export writes it and the import reads it back: ends that meet in the
// drawing are those that the drawing shows at one place.
double AsWritten(double V)
{
  return DxfCoordinate(V).toDouble();
}

TDxfContent ReadDxf(const QByteArray &Bytes)
{
  TDxfContent content;
  TDxfPairs pairs(Bytes);
  bool inEntities = false, inEntity = false, sectionNamed = false;
  std::optional<TDxfShape> shape;
  int code = 0;
  QByteArrayView value;
  while (pairs.Next(code, value)) {
    if (code == 0) {
      if (shape)
        content.Add(*shape);
      shape.reset();
      inEntity = false;
      if (value == "SECTION")
        sectionNamed = false;
      else if (value == "ENDSEC")
        inEntities = false;
      else if (value == "EOF")
        return content;
      else if (inEntities) {
        inEntity = true;
        if (value == "POINT" || value == "LINE")
          shape = TDxfShape{value == "LINE", {}, {}, {}, {}};
      }
    } else if (code == 2 && !sectionNamed && !inEntities && !inEntity) {
      sectionNamed = true;
      inEntities = value == "ENTITIES";
    } else if (shape) {
      shape->Take(code, value);
    }
  }
  Damaged();
}

} // namespace

QByteArray PlanToDxf(const TModelPlan &Plan)
{
  QByteArray bytes;
  QTextStream out(&bytes);
  out << "0\nSECTION\n2\nENTITIES\n";
  const TModelPointList &points = *Plan.GetPoints();
  for (int i = 0; i < points.GetCount(); ++i) {
    const TExtPoint2D p = static_cast<const TModelPoint *>(points.GetElement(i))->GetPos(-1);
    out << "0\nPOINT\n8\n0\n10\n"
        << DxfCoordinate(double(p.X)) << "\n20\n"
        << DxfCoordinate(double(-p.Y)) << "\n30\n0.0\n";
  }
  DxfList<TModelLineList, TModelLine>(out, *Plan.GetLines(), [](const TModelLine &E) {
    if (!E.GetFirstPoint() || !E.GetSecondPoint())
      return TPointsArray{};
    return TPointsArray{E.GetFirstPoint()->GetPos(-1), E.GetSecondPoint()->GetPos(-1)};
  });
  DxfList<TModelPolyLines, TModelPolyline>(out, *Plan.GetPolylines(),
                                           [](const TModelPolyline &E) { return E.GetPolyPoints(-1); });
  DxfList<TCadBezierList, TModelCurve>(out, *Plan.GetBeziers(),
                                       [](const TModelCurve &E) { return E.GetPoints(-1); });
  DxfList<TModelSplineList, TModelSplineCurve>(out, *Plan.GetSplines(),
                                               [](const TModelSplineCurve &E) { return E.GetSamples(-1); });
  out << "0\nENDSEC\n0\nEOF\n";
  out.flush();
  return bytes;
}

int ImportDxfIntoPlan(TModelPlan &Plan, const QByteArray &Bytes)
{
  // Everything is read and checked before the plan is touched: a damaged file adds nothing.
  const TDxfContent content = ReadDxf(Bytes);
  // Ends that meet share one point, so the lines stay joined in the plan.
  struct TKeyHash {
    size_t operator()(const std::pair<double, double> &K) const
    {
      // 0.0 and -0.0 are one place.
      return std::hash<double>()(K.first + 0.0) * 31 + std::hash<double>()(K.second + 0.0);
    }
  };
  std::unordered_map<std::pair<double, double>, TModelPoint *, TKeyHash> byPosition;
  byPosition.reserve(content.Points.size() + 2 * content.Segments.size());
  // The plan keeps the points it is given off the negative side, which would flatten whatever
  // lies there: a drawing whose Y grows upwards from 0 would end up on one row. The whole drawing
  // is moved into the plan's positive quarter instead, keeping its shape.
  Extended left = 0, top = 0;
  const auto reach = [&](TExtPoint2D P) {
    left = std::min(left, P.X);
    top = std::min(top, P.Y);
  };
  for (TExtPoint2D p : content.Points)
    reach(p);
  for (const auto &[from, to] : content.Segments) {
    reach(from);
    reach(to);
  }
  if (content.Points.empty() && content.Segments.empty())
    return 0;
  // The whole drawing is one undo step, and thousands of elements are taken in as one change.
  TUndoGroup group(*Plan.GetUndoManager());
  TPlanBulk bulk(Plan);
  int added = 0;
  auto pointAt = [&](TExtPoint2D P) {
    // Ends meet where the plan's drawing will show them at one place. The key is taken after the
    // move: two places the drawing keeps apart can round to one once moved, and would be written
    // as two points at one place that import again as one.
    const TExtPoint2D moved{P.X - left, P.Y - top};
    const std::pair<double, double> key{AsWritten(double(moved.X)), AsWritten(double(moved.Y))};
    TModelPoint *&point = byPosition[key];
    if (!point) {
      point = Plan.GetPoints()->AddPoint(TModelPoint(moved.X, moved.Y));
      ++added;
    }
    return point;
  };
  for (TExtPoint2D p : content.Points)
    pointAt(p);
  for (const auto &[from, to] : content.Segments) {
    TModelPoint *a = pointAt(from), *b = pointAt(to);
    if (a != b) {
      Plan.GetLines()->AddClone(TModelLine(a, b));
      ++added;
    }
  }
  return added;
}
