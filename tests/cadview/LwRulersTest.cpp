// The view-port ruler on the offscreen platform: ticks and numbers at two zooms and with no view
// port, the rows the ticks span, the track and range that follow the mouse in the view port, and
// a picture of a view with grid and rulers kept for a person to look at.
#include "cadview/LwRulers.h"

#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QGridLayout>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <vector>

namespace {

void SendMouse(QWidget *To, QEvent::Type Type, QPoint At, Qt::MouseButton Button, Qt::MouseButtons Held)
{
  QMouseEvent e(Type, QPointF(At), To->mapToGlobal(QPointF(At)), Button, Held, Qt::NoModifier);
  QApplication::sendEvent(To, &e);
}

// A view port 400 x 300 with a 150 x 100 cm sheet, a ruler along its top and one down its left.
class RulerTest : public ::testing::Test {
protected:
  RulerTest()
  {
    Vp.SetBorderStyle(bsNone);
    Vp.show();
    Vp.resize(Vp.width() + 400 - Vp.ClientWidth(), Vp.height() + 300 - Vp.ClientHeight());
    Vp.SetFormatBounds(150, 100, 0.026L);
    Top.resize(400, 21);
    Left.SetKind(rkLeft);
    Left.resize(21, 300);
    Top.SetViewPort(&Vp);
    Left.SetViewPort(&Vp);
  }

  static std::vector<QString> Numbers(const std::vector<TRulerTick> &Ticks)
  {
    std::vector<QString> n;
    for (const TRulerTick &t : Ticks)
      if (!t.Number.isEmpty())
        n.push_back(t.Number);
    return n;
  }
  static const TRulerTick *At(const std::vector<TRulerTick> &Ticks, int Position)
  {
    for (const TRulerTick &t : Ticks)
      if (t.Position == Position)
        return &t;
    return nullptr;
  }
  // The rows (or columns) of a line across the ruler at Position whose pixels have Color.
  static std::vector<int> Across(TLwViewPortRuler &Ruler, int Position, TColor Color)
  {
    std::vector<int> hits;
    TCanvas *c = Ruler.GetBitmap()->GetCanvas();
    const int extent = Ruler.Horizontal() ? Ruler.height() : Ruler.width();
    for (int i = 0; i < extent; ++i)
      if ((Ruler.Horizontal() ? c->Pixels(Position, i) : c->Pixels(i, Position)) == Color)
        hits.push_back(i);
    return hits;
  }

  TLwViewPort2D Vp;
  TLwViewPortRuler Top, Left;
};

TEST_F(RulerTest, AtFormat0026NumbersAreEvenUnitsWithMiddleTicksAtOddOnesAndSmallOnesEveryFifth)
{
  const std::vector<TRulerTick> ticks = Top.Ticks();
  const std::vector<QString> numbers = Numbers(ticks);
  ASSERT_GE(numbers.size(), 3u);
  EXPECT_EQ(numbers[0], "2");
  EXPECT_EQ(numbers[1], "4");
  EXPECT_EQ(numbers[2], "6");
  // 1.0 is 38 pixels in, 2.0 is 76, 3.0 is 115; 1.2 is 46.
  ASSERT_TRUE(At(ticks, 38) && At(ticks, 76) && At(ticks, 115) && At(ticks, 46));
  EXPECT_EQ(At(ticks, 38)->Kind, rtMiddle);
  EXPECT_EQ(At(ticks, 76)->Kind, rtLarge);
  EXPECT_EQ(At(ticks, 115)->Kind, rtMiddle);
  EXPECT_EQ(At(ticks, 46)->Kind, rtSmall);
  EXPECT_EQ(ticks[0].Position, 38);
  for (size_t i = 1; i < 5; ++i)
    EXPECT_EQ(ticks[i].Kind, rtSmall);
  // The tick area ends 10 pixels before the end; a number within 20 pixels of it is left out.
  const TRulerTick &last = ticks.back();
  EXPECT_LE(last.Position, 390);
  const TRulerTick *ten = At(ticks, 384); // 10.0
  ASSERT_NE(ten, nullptr);
  EXPECT_EQ(ten->Kind, rtLarge);
  EXPECT_TRUE(ten->Number.isEmpty());
  EXPECT_EQ(At(ticks, 307)->Number, "8");

  // An upright ruler needs only 15 pixels before the end: on 257 pixels, 6.0 (at 230) is written
  // down the side but not along the top.
  Top.resize(257, 21);
  Left.resize(21, 257);
  EXPECT_TRUE(At(Top.Ticks(), 230)->Number.isEmpty());
  EXPECT_EQ(At(Left.Ticks(), 230)->Number, "6");
  Left.resize(21, 300);

  // The upright ruler counts the same units down the side.
  const std::vector<QString> down = Numbers(Left.Ticks());
  ASSERT_GE(down.size(), 3u);
  EXPECT_EQ(down[0], "2");
  EXPECT_EQ(down[2], "6");
}

TEST_F(RulerTest, AtFormat01TheIntervalIsThreeUnits)
{
  Vp.SetFormat(0.1L);
  const std::vector<QString> numbers = Numbers(Top.Ticks());
  ASSERT_GE(numbers.size(), 3u);
  EXPECT_EQ(numbers[0], "6");
  EXPECT_EQ(numbers[1], "12");
  EXPECT_EQ(numbers[2], "18");
  // Small ticks every 0.6: six pixels apart.
  const std::vector<TRulerTick> ticks = Top.Ticks();
  EXPECT_NEAR(ticks[1].Position - ticks[0].Position, 6, 1);
}

TEST_F(RulerTest, TicksFollowTheViewPortsScroll)
{
  Vp.SetLogicalLeft(-1000); // 26.01 units at the left edge
  const std::vector<QString> numbers = Numbers(Top.Ticks());
  ASSERT_FALSE(numbers.empty());
  EXPECT_EQ(numbers[0], "28");
  // The first tick is 27.0: logical 1038, screen 38.
  EXPECT_EQ(Top.Ticks()[0].Position, 38);
  EXPECT_EQ(Top.Ticks()[0].Kind, rtMiddle);
}

TEST_F(RulerTest, WithoutAViewPortTicksArePixels)
{
  TLwViewPortRuler alone;
  const std::vector<TRulerTick> ticks = alone.Ticks();
  ASSERT_GE(ticks.size(), 14u);
  EXPECT_EQ(ticks[0].Position, 10);
  EXPECT_EQ(ticks[0].Kind, rtSmall);
  EXPECT_EQ(ticks[3].Position, 25);
  EXPECT_EQ(ticks[3].Kind, rtLarge);
  EXPECT_EQ(ticks[3].Number, "25");
  EXPECT_EQ(ticks[8].Position, 50);
  EXPECT_EQ(ticks[8].Kind, rtMiddle);
  EXPECT_EQ(ticks[13].Number, "75");
}

TEST_F(RulerTest, TicksSpanTheirStepsRows)
{
  // On a 21-pixel top ruler: large ticks from row 12 to 19, middle ones 14 to 18, small 16 to
  // 17 (the end row left out, as every line leaves out its end).
  EXPECT_EQ(Across(Top, 76, clBlack), (std::vector<int>{12, 13, 14, 15, 16, 17, 18}));
  EXPECT_EQ(Across(Top, 38, clBlack), (std::vector<int>{14, 15, 16, 17}));
  EXPECT_EQ(Across(Top, 46, 0x4B4B4B), (std::vector<int>{16}));
  // Down the left ruler the same columns; middle ticks are blue there.
  EXPECT_EQ(Across(Left, 76, clBlack), (std::vector<int>{12, 13, 14, 15, 16, 17, 18}));
  EXPECT_EQ(Across(Left, 38, clBlue), (std::vector<int>{14, 15, 16, 17}));

  // Turning a ruler swaps its sides.
  TLwViewPortRuler turned;
  EXPECT_EQ(turned.width(), 257);
  EXPECT_EQ(turned.height(), 21);
  turned.SetKind(rkRight);
  EXPECT_EQ(turned.width(), 21);
  EXPECT_EQ(turned.height(), 257);
}

TEST_F(RulerTest, TrackAndRangeFollowTheMouseInTheViewPort)
{
  auto shown = [](TLwViewPortRuler &R, int X, int Y) {
    return QColorToColor(R.ScreenImage().pixelColor(X, Y));
  };
  auto drawn = [](TLwViewPortRuler &R, int X, int Y) { return R.GetBitmap()->GetCanvas()->Pixels(X, Y); };

  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(Vp.viewport(), &enter);
  SendMouse(Vp.viewport(), QEvent::MouseButtonPress, QPoint(100, 50), Qt::LeftButton, Qt::LeftButton);
  SendMouse(Vp.viewport(), QEvent::MouseMove, QPoint(150, 60), Qt::NoButton, Qt::LeftButton);
  EXPECT_TRUE(Top.GetRange()->GetEnabled());
  EXPECT_EQ(Top.GetRange()->GetPosStart(), 100);
  EXPECT_EQ(Top.GetTrack()->GetPosition(), 150);
  EXPECT_EQ(Left.GetRange()->GetPosStart(), 50);
  EXPECT_EQ(Left.GetTrack()->GetPosition(), 60);
  // Two range lines 13 and 14 pixels from the edge, from the press to the track.
  for (int y : {13, 14})
    EXPECT_NE(shown(Top, 120, y), drawn(Top, 120, y)) << y;
  EXPECT_EQ(shown(Top, 120, 12), drawn(Top, 120, 12));
  EXPECT_EQ(shown(Top, 99, 13), drawn(Top, 99, 13));
  EXPECT_NE(shown(Top, 150, 5), drawn(Top, 150, 5));
  EXPECT_NE(shown(Left, 13, 55), drawn(Left, 13, 55));

  SendMouse(Vp.viewport(), QEvent::MouseButtonRelease, QPoint(150, 60), Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(Top.GetRange()->GetEnabled());
  EXPECT_EQ(shown(Top, 120, 13), drawn(Top, 120, 13));
  EXPECT_NE(shown(Top, 150, 5), drawn(Top, 150, 5));

  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(Vp.viewport(), &leave);
  EXPECT_FALSE(Top.GetTrack()->GetVisible());
  EXPECT_EQ(shown(Top, 150, 5), drawn(Top, 150, 5));
}

TEST_F(RulerTest, ARulerOutlivesItsViewPortAndTheOtherWayRound)
{
  {
    TLwViewPortRuler shortLived;
    shortLived.SetViewPort(&Vp);
    EXPECT_EQ(Vp.ViewPortLinkCount(), 3);
  }
  EXPECT_EQ(Vp.ViewPortLinkCount(), 2);
  auto vp = std::make_unique<TLwViewPort2D>();
  TLwViewPortRuler ruler;
  ruler.SetViewPort(vp.get());
  vp.reset();
  EXPECT_EQ(ruler.GetViewPort(), nullptr);
  ruler.LogicalPaint();
}

TEST(ViewPicture, GridRulersAndAPatternAreKeptAsAnImage)
{
  QWidget form;
  auto *layout = new QGridLayout(&form);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  auto *top = new TLwViewPortRuler;
  auto *left = new TLwViewPortRuler;
  auto *vp = new TLwViewPort2D;
  left->SetKind(rkLeft);
  top->setFixedHeight(21);
  left->setFixedWidth(21);
  vp->SetBorderStyle(bsNone);
  layout->addWidget(top, 0, 1);
  layout->addWidget(left, 1, 0);
  layout->addWidget(vp, 1, 1);
  top->SetViewPort(vp);
  left->SetViewPort(vp);
  vp->OnPaintLogical = [vp](TObject *) {
    TExtCanvas *ext = vp->GetExtScreenCanvas();
    TCanvas *c = ext->Canvas;
    c->GetPen()->SetColor(clBlack);
    c->GetPen()->SetWidth(1);
    // A bodice-like outline with a curved armhole, points marked, and a label.
    const TExtPoint2D outline[] = {ExtPoint2D(1, 1),   ExtPoint2D(4, 0.6), ExtPoint2D(7, 1.2),
                                   ExtPoint2D(7.2, 9), ExtPoint2D(1.2, 9), ExtPoint2D(1, 1)};
    ext->PolyLine(outline, 6);
    c->GetPen()->SetColor(clBlue);
    ext->Bezier(7, 1.2, 5.5, 2.5, 5.5, 4.5, 7.2, 5.5);
    c->GetPen()->SetColor(clRed);
    c->GetBrush()->SetStyle(bsClear);
    for (const TExtPoint2D &p : outline)
      ext->Ellipse(p.X - 2 * ext->Scale, p.Y - 2 * ext->Scale, p.X + 2 * ext->Scale, p.Y + 2 * ext->Scale);
    c->GetFont()->SetColor(clNavy);
    ext->TextOut(2.5, 4.5, QString::fromUtf8("Гръб"));
  };
  form.resize(520, 400);
  form.show();
  vp->SetFormatBounds(150, 100, 0.026L);
  SendMouse(vp->viewport(), QEvent::MouseButtonPress, QPoint(150, 120), Qt::LeftButton, Qt::LeftButton);
  SendMouse(vp->viewport(), QEvent::MouseMove, QPoint(230, 170), Qt::NoButton, Qt::LeftButton);

  const QImage picture = form.grab().toImage();
  EXPECT_TRUE(picture.save(TestArtefactPath("viewport_with_rulers.png")));
  // The ruler's ticks line up with the grid under them: 2.0 is at x 76 in both.
  const QPoint vpAt = vp->viewport()->mapTo(&form, QPoint(0, 0));
  const QPoint topAt = top->mapTo(&form, QPoint(0, 0));
  EXPECT_EQ(vpAt.x(), topAt.x());
  EXPECT_EQ(QColorToColor(picture.pixelColor(vpAt.x() + 76, vpAt.y() + 200)), clSilver);
  EXPECT_EQ(QColorToColor(picture.pixelColor(topAt.x() + 76, topAt.y() + 15)), clBlack);
}

} // namespace
