// Drawing through the extended canvas, read back from the pixels: points at their size's place,
// notches, polygons, and the plan's paint order, colours and active curve.
#include "cadview/LwGraphics.h"
#include "model/elements/Polygon.h"
#include "model/formulas/FormulasDrp.h"
#include "tests/model/PlanFixture.h"
#include "tests/support/TestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

// A white 200 x 200 image at 10 pixels per centimetre.
struct TSheet {
  TBitmap Bitmap{200, 200};
  TExtCanvas Canvas{Bitmap.GetCanvas()};
  TSheet() { Canvas.Scale = 0.1L; }
  TColor At(int X, int Y)
  {
    Bitmap.GetCanvas()->EndPaint();
    return ColorToRGB(Bitmap.GetCanvas()->Pixels(X, Y));
  }
  // Pixels that are not white inside the box (right and bottom left out).
  int Inked(int Left, int Top, int Right, int Bottom)
  {
    int n = 0;
    for (int y = Top; y < Bottom; ++y)
      for (int x = Left; x < Right; ++x)
        n += At(x, y) != clWhite;
    return n;
  }
  void Save(const QString &Name)
  {
    Bitmap.GetCanvas()->EndPaint();
    Bitmap.Image().save(TestArtefactPath(Name));
  }
};

TEST(Drawing, PointAtItsSizeWithItsName)
{
  TFakeDocument d;
  for (const char *size : {"38", "40", "42"})
    d.Sizes.AddSize(size);
  TModelPoint *p = d.Point(5, 5, "Waist");
  p->SetDX(2, 6);
  TSheet base, size1, size2;
  p->Draw(base.Canvas, TDrawParams(), -1);
  p->Draw(size1.Canvas, TDrawParams(), 1);
  p->Draw(size2.Canvas, TDrawParams(), 2);
  // A circle 4 pixels across round (50, 50); the size with the offset has it at (110, 50).
  EXPECT_GT(base.Inked(47, 47, 54, 54), 0);
  EXPECT_EQ(base.Inked(107, 47, 114, 54), 0);
  EXPECT_GT(size1.Inked(47, 47, 54, 54), 0) << "changing entry 2 leaves size 1 alone";
  EXPECT_GT(size2.Inked(107, 47, 114, 54), 0);
  EXPECT_EQ(size2.Inked(47, 47, 54, 54), 0);
  // The name starts 4 pixels right of and below the centre.
  EXPECT_GT(base.Inked(54, 54, 100, 70), 0);
  base.Save("point-with-name.png");

  d.Plan.GetPoints()->SetShowNames(false);
  TSheet bare;
  p->Draw(bare.Canvas, TDrawParams(), -1);
  EXPECT_EQ(bare.Inked(54, 54, 100, 70), 0);
}

TEST(Drawing, NotchesAtTheEndAndAtTheStart)
{
  TFakeDocument d;
  TModelPoint *a = d.Point(2, 10);
  TModelPoint *b = d.Point(12, 10);
  TModelLine *line = d.Line(a, b);
  TModelNotch far;
  far.SetElement(line);
  far.SetPoint(a);
  far.SetDistance(50); // past the end: drawn at the far end
  TSheet sheet;
  far.Draw(sheet.Canvas, TDrawParams(), -1);
  EXPECT_GT(sheet.Inked(117, 97, 124, 104), 0);
  EXPECT_EQ(sheet.Inked(60, 90, 110, 110), 0);

  TModelNotch start;
  start.SetElement(line);
  start.SetPoint(a);
  TSheet atStart;
  ASSERT_NO_THROW(start.Draw(atStart.Canvas, TDrawParams(), -1));
  EXPECT_GT(atStart.Inked(17, 97, 24, 104), 0);
  // The tick runs from the centre across the line; a circle alone leaves its centre white.
  EXPECT_EQ(atStart.At(20, 100), clBlack);
  EXPECT_EQ(sheet.At(120, 100), clBlack);
}

TEST(Drawing, PolygonFilledAndOutlined)
{
  TPolygon square = TPolygon::RectToPolygon(ExtRect2D(2, 2, 6, 6));
  TSheet filled, outlined;
  filled.Bitmap.GetCanvas()->GetBrush()->SetColor(clBlue);
  square.Draw(filled.Canvas, IdentityTransf2D, true);
  square.Draw(outlined.Canvas, IdentityTransf2D, false);
  EXPECT_EQ(filled.At(40, 40), clBlue);
  EXPECT_EQ(outlined.At(40, 40), clWhite);
  EXPECT_EQ(outlined.At(20, 40), clBlack);
  // The canvas offsets shift the pixels after truncation.
  TSheet shifted;
  shifted.Canvas.SetOffsetX(-10);
  square.Draw(shifted.Canvas, IdentityTransf2D, false);
  EXPECT_EQ(shifted.At(30, 40), clBlack);
}

// Lines, polylines, curves and splines along one stretch: what is drawn later covers the rest.
TEST(Drawing, PaintOrderAndColours)
{
  TFakeDocument d;
  TModelPoint *a = d.Point(1, 5);
  TModelPoint *b = d.Point(9, 5);
  const TColor lineColor = clRed, polyColor = clLime, curveColor = clBlue, splineColor = clFuchsia;
  d.Plan.GetLines()->SetColor(lineColor);
  d.Plan.GetPolylines()->SetColor(polyColor);
  d.Plan.GetBeziers()->SetColor(curveColor);
  d.Plan.GetSplines()->SetColor(splineColor);
  d.Line(a, b);
  d.Plan.GetPolylines()->AddClone(TModelPolyline(a, b, {a->GetPos(), b->GetPos()}));
  TModelCurve straight(a, b, ExtPoint2D(3, 5), ExtPoint2D(7, 5));
  straight.SetName("straight");
  d.Plan.GetBeziers()->AddClone(straight);
  d.Plan.GetSplines()->AddClone(TModelSplineCurve({a, b}));

  struct TCase {
    const char *Removed;
    TColor Expected;
  };
  const TCase cases[] = {
      {"nothing", splineColor}, {"spline", curveColor}, {"curve", polyColor}, {"polyline", lineColor}};
  for (const TCase &c : cases) {
    if (std::string(c.Removed) == "spline")
      d.Plan.GetSplines()->Delete(0);
    else if (std::string(c.Removed) == "curve")
      d.Plan.GetBeziers()->Delete(0);
    else if (std::string(c.Removed) == "polyline")
      d.Plan.GetPolylines()->Delete(0);
    TSheet sheet;
    d.Plan.Paint(sheet.Canvas, -1);
    EXPECT_EQ(sheet.At(50, 50), c.Expected) << "removed " << c.Removed;
    // The points come after the lines: the circle round P1 covers the line's first pixel.
    EXPECT_EQ(sheet.At(10, 50), clBlack) << "removed " << c.Removed;
  }

  // A selected line is drawn in the document's selection colour (255, red) two pixels wide.
  d.Plan.GetLines()->SetColor(clGreen);
  d.Plan.ToggleSelection(-1, 0, -1, -1, -1, -1);
  TSheet selected;
  d.Plan.Paint(selected.Canvas, -1);
  EXPECT_EQ(selected.At(50, 50), clRed);
  EXPECT_EQ(selected.Inked(50, 45, 51, 56), 2);
  selected.Save("plan-selected-line.png");
  EXPECT_FALSE(d.Plan.HasDirtyRect());
}

TEST(Drawing, OnlyTheFirstSelectedCurveIsActive)
{
  TFakeDocument d;
  TModelPoint *a = d.Point(1, 1);
  TModelPoint *b = d.Point(9, 1);
  auto *c1 = static_cast<TModelCurve *>(d.Plan.GetBeziers()->AddClone(TModelCurve(a, b, {}, {})));
  auto *c2 = static_cast<TModelCurve *>(d.Plan.GetBeziers()->AddClone(TModelCurve(b, a, {}, {})));
  d.Plan.ToggleSelection(-1, -1, 1, -1, -1, -1);
  d.Plan.ToggleSelection(-1, -1, 0, -1, -1, -1);
  TSheet sheet;
  d.Plan.Paint(sheet.Canvas, -1);
  EXPECT_TRUE(c2->GetActive());
  EXPECT_FALSE(c1->GetActive());
  d.Plan.ClearSelection();
  d.Plan.Paint(sheet.Canvas, -1);
  EXPECT_FALSE(c2->GetActive());
}

// A whole repaint of several sizes works out each point's and line's pixels once and may draw
// them in bands on worker threads, each band clipped to its rows of the same image: the pixels
// must be those of painting size after size, with names, selections, an active curve with its
// handles, polylines, splines, texts, an unnamed point, and drawing that runs off the image.
TEST(Drawing, SizesPaintedTogetherOrInBandsGiveThePixelsOfPaintingSizeAfterSize)
{
  TFakeDocument d;
  for (const char *size : {"38", "40", "42"})
    d.Sizes.AddSize(size);
  std::vector<TModelPoint *> points;
  for (int i = 0; i < 48; ++i) {
    TModelPoint *p = d.Point(1 + (i % 8) * 4.3L, 1 + (i / 8) * 4.1L,
                             i == 9 ? QString() : QStringLiteral("P%1").arg(i + 1));
    p->SetDX(0, 0.7L * (i % 3));
    p->SetDY(2, -0.9L * (i % 4));
    points.push_back(p);
  }
  for (int i = 0; i + 1 < 48; ++i)
    d.Line(points[size_t(i)], points[size_t(i + 1 + (i % 5 == 0 ? 7 : 0)) % 48]);
  d.Plan.GetPolylines()->AddClone(
      TModelPolyline(points[3], points[20], {points[3]->GetPos(), ExtPoint2D(9, 12), points[20]->GetPos()}));
  d.Plan.GetBeziers()->AddClone(TModelCurve(points[0], points[30], ExtPoint2D(25, 2), ExtPoint2D(2, 18)));
  d.Plan.GetSplines()->AddClone(TModelSplineCurve({points[5], points[14], points[40]}));
  TModelText text;
  text.SetHeight(3);
  text.SetText("Aa");
  text.SetX(12);
  text.SetY(12);
  d.Plan.GetTexts()->AddClone(text);
  d.Plan.ToggleSelection(12, 12, 0, -1, -1, -1);
  d.Plan.ToggleSelection(30, -1, -1, -1, -1, -1);

  const std::vector<int> sizes{0, 2, -1};
  // Bands: 0 paints size after size, 1 together on this thread, more in that many bands. A clip
  // is a partial repaint: the rest of the image stays as it was.
  auto paint = [&](int Bands, int &Drawn, const std::optional<TRect> &Clip) {
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    if (Clip)
      canvas.SetClipRect(*Clip);
    TExtCanvas ext(&canvas);
    ext.Scale = 0.1L;
    ext.SetOffsetX(-12);
    ext.SetOffsetY(9);
    Drawn = 1;
    if (Bands == 0) {
      for (int s : sizes)
        d.Plan.Paint(ext, s);
    } else {
      d.Plan.GetPainter().SetPaintBands(Bands);
      Drawn = d.Plan.PaintSizes(ext, sizes);
    }
    canvas.EndPaint();
    return image;
  };
  int drawn = 0;
  const QImage whole = paint(0, drawn, std::nullopt);
  int inked = 0;
  for (int y = 0; y < whole.height(); ++y)
    for (int x = 0; x < whole.width(); ++x)
      inked += whole.pixel(x, y) != qRgb(255, 255, 255);
  EXPECT_GT(inked, 3000);
  const TRect part{37, 52, 261, 139};
  for (const std::optional<TRect> &clip : {std::optional<TRect>(), std::optional<TRect>(part)}) {
    SCOPED_TRACE(clip ? "clipped" : "whole");
    QImage alone = whole;
    if (clip) {
      alone.fill(Qt::white);
      const QRect r(part.Left, part.Top, part.Right - part.Left, part.Bottom - part.Top);
      for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
          alone.setPixel(x, y, whole.pixel(x, y));
      EXPECT_TRUE(paint(0, drawn, clip) == alone);
    }
    const int rows = clip ? part.Bottom - part.Top : whole.height();
    for (int bands : {1, 2, 3, 7, 200}) {
      SCOPED_TRACE(bands);
      const QImage image = paint(bands, drawn, clip);
      EXPECT_EQ(drawn, std::min(bands, rows));
      EXPECT_TRUE(image == alone);
    }
  }
}

// With auto-calculation a repaint runs the formulas at each size it draws. Several sizes run
// together and then paint as a plan without formulas would; formulas that write a curve, whose
// control points all sizes share, leave only the last size's curve standing and paint size after
// size. Either way the pixels are those of running and painting one size after the other.
TEST(Drawing, SizesTheFormulasRanTogetherPaintAsSizeAfterSize)
{
  const struct {
    const char *What;
    QStringList Lines;
    bool Share;
  } cases[] = {
      {"points and lines",
       {"P2=Point[P1+5;P1-2]", "P3=PointOnLine[P1;P2;3;True;True]", "P4=MiddleOfLine[P1;P3]"},
       false},
      {"a curve", {"P2=Point[P1*2;P1+1]", "K=CurveOnLen[P1;P2;4;True]", "P3=BezierPoint[K[1]]"}, true},
  };
  const std::vector<int> sizes{0, 1, 2, -1};
  for (const auto &c : cases)
    for (int bands : {1, 3}) {
      SCOPED_TRACE(QStringLiteral("%1, bands %2").arg(QLatin1String(c.What)).arg(bands).toStdString());
      bool share = false;
      auto paint = [&](bool Together) {
        TFakeDocument d;
        d.AutoCalculate = true;
        for (const char *size : {"38", "40", "42"})
          d.Sizes.AddSize(size);
        TModelPoint *p1 = d.Point(3, 4, "P1");
        TModelPoint *p2 = d.Point(0, 0, "P2"), *p3 = d.Point(0, 0, "P3"), *p4 = d.Point(0, 0, "P4");
        for (int s = 0; s < 3; ++s)
          p1->SetOffset(s, 1.5L * s, -0.75L * s);
        d.Line(p1, p2);
        d.Line(p3, p4);
        TModelCurve curve(p1, p2, ExtPoint2D(4, 9), ExtPoint2D(7, 1));
        curve.SetName("K");
        d.Plan.GetBeziers()->AddClone(curve);
        InstallModelFormulas(d.Plan)->SetLines(c.Lines);
        d.Plan.SetCalcSize(-1);
        d.Plan.GetPainter().SetPaintBands(bands);
        QImage image(200, 150, QImage::Format_RGB32);
        image.fill(Qt::white);
        TCanvas canvas(&image);
        TExtCanvas ext(&canvas);
        ext.Scale = 0.05L;
        if (Together) {
          d.Plan.PaintSizes(ext, sizes);
          share = d.Plan.GetFormulas()->SizesShare();
        } else {
          for (int s : sizes)
            d.Plan.Paint(ext, s);
        }
        canvas.EndPaint();
        return image;
      };
      const QImage alone = paint(false);
      EXPECT_TRUE(paint(true) == alone);
      EXPECT_EQ(share, c.Share);
    }
}

// A repaint makes kept names only for the names on the image; one that comes into view later, on
// the same canvas (the view scrolled), or that reaches in from beyond an edge, is drawn all the
// same, and so is a mark that reaches in with the names hidden: the pixels are those of painting
// size after size on a fresh image.
TEST(Drawing, NamesAndMarksComingIntoViewOnTheSameCanvasAreDrawn)
{
  TFakeDocument d;
  for (const char *size : {"38", "40"})
    d.Sizes.AddSize(size);
  for (int i = 0; i < 80; ++i) {
    TModelPoint *p = d.Point(1 + (i % 10) * 3.3L, 1 + (i / 10) * 3.3L, QStringLiteral("Name%1").arg(i + 1));
    p->SetDX(1, 1.1L * (i % 3));
  }
  const std::vector<int> sizes{0, 1, -1};
  auto view = [](TCanvas &Canvas, int X, int Y) {
    auto ext = std::make_unique<TExtCanvas>(&Canvas);
    ext->Scale = 0.1L;
    ext->SetOffsetX(X);
    ext->SetOffsetY(Y);
    return ext;
  };
  auto alone = [&](int X, int Y) {
    QImage image(160, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    const auto ext = view(canvas, X, Y);
    for (int s : sizes)
      d.Plan.Paint(*ext, s);
    canvas.EndPaint();
    return image;
  };
  const std::pair<int, int> views[] = {{0, 0}, {150, 100}, {47, 23}, {190, 20}, {-37, -41}, {0, 0}};
  for (const auto &[names, bands] : {std::pair{true, 1}, std::pair{true, 3}, std::pair{false, 3}}) {
    SCOPED_TRACE(QStringLiteral("names %1, bands %2").arg(names).arg(bands).toStdString());
    d.Plan.GetPoints()->SetShowNames(names);
    d.Plan.GetPainter().SetPaintBands(bands);
    QImage image(160, 100, QImage::Format_RGB32);
    TCanvas canvas(&image);
    for (const auto &[x, y] : views) {
      SCOPED_TRACE(QStringLiteral("%1, %2").arg(x).arg(y).toStdString());
      canvas.GetBrush()->SetStyle(bsSolid);
      canvas.GetBrush()->SetColor(clWhite);
      canvas.FillRect(TRect{0, 0, 160, 100});
      d.Plan.PaintSizes(*view(canvas, x, y), sizes);
      canvas.EndPaint();
      const QImage expected = alone(x, y);
      int inked = 0;
      for (int py = 0; py < expected.height(); ++py)
        for (int px = 0; px < expected.width(); ++px)
          inked += expected.pixel(px, py) != qRgb(255, 255, 255);
      EXPECT_GT(inked, names ? 300 : 30);
      EXPECT_TRUE(image == expected);
    }
  }
}

// Banded repaints from several threads at once share the workers, with more bands waiting than
// there are workers: each thread's image is the one painted size after size, and a plan (with its
// painter) let go right after each repaint leaves no work behind for the next.
TEST(Drawing, BandedRepaintsOnSeveralThreadsAtOnceShareTheWorkers)
{
  const std::vector<int> sizes{0, 1, -1};
  // Bands 0 paints size after size.
  auto paint = [&](int Bands) {
    TFakeDocument d;
    d.Sizes.AddSize("40");
    d.Sizes.AddSize("42");
    std::vector<TModelPoint *> points;
    for (int i = 0; i < 40; ++i) {
      points.push_back(d.Point(1 + (i % 8) * 3.7L, 1 + (i / 8) * 3.9L, QStringLiteral("P%1").arg(i + 1)));
      points.back()->SetDX(1, 0.6L * (i % 3));
    }
    for (size_t i = 0; i + 1 < points.size(); ++i)
      d.Line(points[i], points[(i + 1 + (i % 4 == 0 ? 8 : 0)) % points.size()]);
    QImage image(320, 220, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    TExtCanvas ext(&canvas);
    ext.Scale = 0.1L;
    if (Bands == 0) {
      for (int s : sizes)
        d.Plan.Paint(ext, s);
    } else {
      d.Plan.GetPainter().SetPaintBands(Bands);
      d.Plan.PaintSizes(ext, sizes);
    }
    canvas.EndPaint();
    return image;
  };
  const QImage alone = paint(0);
  constexpr int Threads = 4, Rounds = 3;
  std::vector<int> same(Threads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < Threads; ++t)
    threads.emplace_back([&, t] {
      for (int r = 0; r < Rounds; ++r)
        same[size_t(t)] += paint(16 + t) == alone;
    });
  for (std::thread &t : threads)
    t.join();
  EXPECT_EQ(same, std::vector<int>(Threads, Rounds));
}

} // namespace
