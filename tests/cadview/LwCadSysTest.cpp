// The view port family on the offscreen platform: coordinate spaces and zoom limits, the
// clamping of the logical area, scroll steps, the paint lock and the partial screen update, the
// mouse pipeline with its double clicks and held-button clamping, links, the grid, and values
// that must not overflow.
#include "cadview/LwCadSys.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Shows the control and sizes it so that its client area is Width x Height.
void SetClientSize(TCustomScrollControl &Control, int Width, int Height)
{
  // Shown and made the active window before anything is measured, so the resize below acts on the
  // widget as it is laid out. The new outer size is the current outer size plus the gap between
  // the wanted and the present client size. For example, a control 520 wide with a 500 wide client
  // area, asked for 300, becomes 320 wide. The two asserts check that the client area came out
  // exact; a failing ASSERT returns from this helper only.
  Control.show();
  QApplication::setActiveWindow(&Control);
  Control.resize(Control.width() + Width - Control.ClientWidth(),
                 Control.height() + Height - Control.ClientHeight());
  ASSERT_EQ(Control.ClientWidth(), Width);
  ASSERT_EQ(Control.ClientHeight(), Height);
}

// Builds the event with the local point and its global counterpart and delivers it at once through
// sendEvent, so every handler has run when this returns. Button is the button that changed; Held
// is the set still down after the event, which is why a release passes NoButton.
void SendMouse(QWidget *To, QEvent::Type Type, QPoint At, Qt::MouseButton Button, Qt::MouseButtons Held)
{
  QMouseEvent e(Type, QPointF(At), To->mapToGlobal(QPointF(At)), Button, Held, Qt::NoModifier);
  QApplication::sendEvent(To, &e);
}

// A link that writes down what it is told.
class RecordingLink : public TViewPort2DLink {
public:
  explicit RecordingLink(std::vector<std::string> *Log, std::string Name) : FLog(Log), FName(std::move(Name))
  {
  }
  // Each notification becomes one entry, "Name:Event", with "@X,Y" added when a point comes with
  // it (e.g. "first:2@10,20"). The tests compare whole lists of these strings, so this format must
  // match their expected entries.
  void ViewPortEvent(TViewPortEvent Event, const TPoint *Point) override
  {
    std::string s = FName + ":" + std::to_string(int(Event));
    if (Point)
      s += "@" + std::to_string(Point->X) + "," + std::to_string(Point->Y);
    FLog->push_back(s);
  }

private:
  // Not owned, and shared with the test and other recorders, so one log shows the order of calls
  // across all of them; it must outlive the link.
  std::vector<std::string> *FLog;
  std::string FName;
};

// A drawing layer that only logs that a press reached it and that a logical paint ran; the
// arguments are ignored.
class RecordingElements : public TLwViewPort2DElements {
public:
  explicit RecordingElements(std::vector<std::string> *Log) : FLog(Log) {}
  void MouseDown(TObject *, TMouseButton, TShiftState, int, int, int, int, Extended, Extended) override
  {
    FLog->push_back("elements down");
  }
  void PaintLogical() override { FLog->push_back("elements paint"); }

private:
  std::vector<std::string> *FLog;
};

TEST(FormatControl, CoordinateSpacesRoundTrip)
{
  TLwViewPort2D vp;
  SetClientSize(vp, 500, 300);
  // At format 0.026 the expected readings match (logical + 0.5) × 0.026 shown to two decimals. For
  // logical 100 that is 100.5 × 0.026 = 2.613, read as 2.61; for logical 0 it is 0.013, read as
  // 0.01. Both come back to logical 100.
  vp.SetFormatBounds(100, 100, 0.026L);
  const TExtPoint2D f = vp.LogicalToFormat(100, 0);
  EXPECT_DOUBLE_EQ(double(f.X), 2.61);
  EXPECT_DOUBLE_EQ(double(f.Y), 0.01);
  EXPECT_EQ(vp.FormatToLogical(f).X, 100);
  EXPECT_EQ(vp.FormatToLogical(2.61L, 0).X, 100);

  // Scrolled: screen = logical + (LogicalLeft, LogicalTop).
  vp.SetLogicalBounds(-1000, -700, vp.GetLogicalWidth(), vp.GetLogicalHeight());
  EXPECT_EQ(vp.GetLogicalLeft(), -1000);
  EXPECT_EQ(vp.GetLogicalTop(), -700);
  EXPECT_EQ(vp.ScreenToLogical(5, 6).X, 1005);
  EXPECT_EQ(vp.ScreenToLogical(5, 6).Y, 706);
  EXPECT_EQ(vp.LogicalToScreen(1005, 706).X, 5);
  EXPECT_EQ(vp.FormatToScreen(2.61L, 0).X, 100 - 1000);
  // Screen 0 is logical 1000 after the scroll: 1000.5 × 0.026 = 26.013, read as 26.01. The 500
  // pixel width ends at logical 1500, so Right is 39.01.
  EXPECT_DOUBLE_EQ(double(vp.ScreenToFormat(0, 0).X), 26.01);
  const TExtRect2D visible = vp.VisibleFormatRect();
  EXPECT_DOUBLE_EQ(double(visible.Left), 26.01);
  EXPECT_DOUBLE_EQ(double(visible.Right), 39.01);
  const TRect screen = vp.FormatToScreen(ExtRect2D(26.01L, 18.21L, 39.01L, 26.01L));
  EXPECT_EQ(screen.Left, 0);
  EXPECT_EQ(screen.Top, 0);
  EXPECT_EQ(screen.Right, 500);
  EXPECT_EQ(screen.Bottom, 300);
}

TEST(FormatControl, FormatIsKeptWithinItsLimitsAndSizesTheSheet)
{
  TLwFormatControl c;
  EXPECT_EQ(c.GetFormat(), 1.0L);
  EXPECT_EQ(c.GetExtScreenCanvas()->Scale, 1.0L);
  // The format is clamped to [0.005, 100] and the canvas scale follows it. A NaN is refused and
  // the last value (100) is kept.
  c.SetFormat(0.001L);
  EXPECT_EQ(c.GetFormat(), 0.005L);
  c.SetFormat(250);
  EXPECT_EQ(c.GetFormat(), 100.0L);
  c.SetFormat(std::numeric_limits<Extended>::quiet_NaN());
  EXPECT_EQ(c.GetFormat(), 100.0L);
  EXPECT_EQ(c.GetExtScreenCanvas()->Scale, 100.0L);

  // Each sheet side is rounded up: 100 / 0.3 = 333.3 gives 334, and 50 / 0.3 = 166.7 gives 167.
  c.SetFormatBounds(100, 50, 0.3L);
  EXPECT_EQ(c.GetLogicalWidth(), 334);
  EXPECT_EQ(c.GetLogicalHeight(), 167);
  EXPECT_EQ(c.GetExtScreenCanvas()->Scale, 0.3L);
  // Set directly to 0 the format gives an empty sheet, and no division goes wrong.
  c.SetFormatBounds(100, 50, 0);
  EXPECT_EQ(c.GetLogicalWidth(), 0);
  EXPECT_EQ(c.GetLogicalHeight(), 0);
  EXPECT_EQ(c.FormatToLogical(5, 0).Y, 0);
}

TEST(FormatControl, HugeAndNonFiniteValuesNeverOverflow)
{
  const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
  const Extended inf = std::numeric_limits<Extended>::infinity();
  TLwViewPort2D vp;
  SetClientSize(vp, 200, 100);
  // 1e30 / 0.005 saturates at INT_MAX, and a NaN height gives 0. Below, an infinite format is
  // refused and 0.005 stays.
  vp.SetFormatBounds(1e30L, nan, 0.005L);
  EXPECT_EQ(vp.GetLogicalWidth(), INT_MAX);
  EXPECT_EQ(vp.GetLogicalHeight(), 0);
  vp.SetFormatBounds(1e30L, 1e30L, inf);
  EXPECT_EQ(vp.GetFormat(), 0.005L);
  EXPECT_EQ(vp.FormatToLogical(1e300L, -1e300L).X, INT_MAX);
  EXPECT_EQ(vp.FormatToLogical(1e300L, -1e300L).Y, INT_MIN);
  EXPECT_EQ(vp.FormatToLogical(nan, 0).X, 0);
  // The least left is the client width minus the sheet width, 200 − INT_MAX, computed without
  // overflow. Going back to screen space gives INT_MAX + 200 − INT_MAX = 200, and the reverse
  // direction saturates at INT_MAX.
  vp.SetLogicalLeft(INT_MIN);
  EXPECT_EQ(vp.GetLogicalLeft(), 200 - INT_MAX);
  EXPECT_EQ(vp.LogicalToScreen(INT_MAX, 0).X, 200);
  EXPECT_EQ(vp.ScreenToLogical(INT_MAX, 0).X, INT_MAX);
  vp.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
  vp.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(vp.GetLogicalLeft(), 0);
  // Non-finite rectangles given to scrolling, clipping and the bitmap copy must neither raise nor
  // leave a logical rectangle turned inside out.
  vp.ShowFormatRect(ExtRect2D(-1e300L, nan, inf, 1e300L));
  vp.SetClipRectFormat(ExtRect2D(nan, -inf, inf, 1e300L));
  vp.DrawScreenBitmap();
  const TRect logical = vp.LogicalRect();
  EXPECT_GE(logical.Right, logical.Left);
}

TEST(ScrollControl, LogicalLeftIsClampedToTheSheet)
{
  TCustomScrollControl c;
  // With a 500 wide window on an 800 wide sheet, the left may range over [−300, 0], so −400 clamps
  // to −300 and 20 to 0. Once the sheet (400) is narrower than the window, the left stays pinned
  // at 0.
  SetClientSize(c, 500, 200);
  c.SetLogicalWidth(800);
  c.SetLogicalLeft(-400);
  EXPECT_EQ(c.GetLogicalLeft(), -300);
  c.SetLogicalLeft(20);
  EXPECT_EQ(c.GetLogicalLeft(), 0);
  c.SetLogicalLeft(-250);
  EXPECT_EQ(c.GetLogicalLeft(), -250);
  c.SetLogicalWidth(400);
  EXPECT_EQ(c.GetLogicalLeft(), 0);
  c.SetLogicalLeft(-100);
  EXPECT_EQ(c.GetLogicalLeft(), 0);

  // The visible part of the sheet.
  c.SetLogicalBounds(-100, 0, 800, 100);
  const TRect v = c.VisibleLogicalRect();
  EXPECT_EQ(v.Left, 0);
  EXPECT_EQ(v.Right, 500);
  // Bottom is 100 because the sheet is only 100 high in a 200 high window.
  EXPECT_EQ(v.Bottom, 100);
  const TRect onScreen = c.LogicalRectOnScreen();
  EXPECT_EQ(onScreen.Right, 500);
  EXPECT_EQ(onScreen.Bottom, 100);
}

TEST(ScrollControl, ScrollBarsStepByTheControlsOwnAmounts)
{
  TCustomScrollControl c;
  SetClientSize(c, 300, 200);
  c.SetLogicalBounds(0, 0, 1000, 900);
  QScrollBar *v = c.verticalScrollBar();
  QScrollBar *h = c.horizontalScrollBar();
  EXPECT_TRUE(v->isEnabled());
  for (int i = 0; i < 3; ++i)
    v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(c.GetLogicalTop(), -30);
  EXPECT_EQ(v->value(), 30);
  v->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(c.GetLogicalTop(), -60);
  v->triggerAction(QAbstractSlider::SliderPageStepSub);
  v->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(c.GetLogicalTop(), -20);
  // The vertical range ends at 900 − 200 = 700, and a further step past it is ignored.
  v->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(c.GetLogicalTop(), -700);
  v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(c.GetLogicalTop(), -700);
  h->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(c.GetLogicalLeft(), -(1000 - 300));
  // Dragging the thumb follows its track position.
  h->setSliderPosition(123);
  h->triggerAction(QAbstractSlider::SliderMove);
  EXPECT_EQ(c.GetLogicalLeft(), -123);
  h->triggerAction(QAbstractSlider::SliderToMinimum);
  h->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(c.GetLogicalLeft(), 0);

  // A sheet that fits leaves its bar disabled, not hidden.
  c.SetLogicalBounds(0, 0, 100, 100);
  EXPECT_FALSE(h->isEnabled());
  EXPECT_TRUE(h->isVisible());
}

TEST(FormatControl, ZoomKeepsTheTopLeftModelPointInPlace)
{
  TLwFormatControl c;
  SetClientSize(c, 400, 300);
  // 100 / 0.1 gives a 1000 wide sheet. After the scroll, screen 0 is logical 500, and 500.5 × 0.1
  // = 50.05.
  c.SetFormatBounds(100, 100, 0.1L);
  ASSERT_EQ(c.GetLogicalWidth(), 1000);
  c.SetLogicalBounds(-500, -200, 1000, 1000);
  const TExtPoint2D before = c.ScreenToFormat(0, 0);
  EXPECT_NEAR(double(before.X), 50.05, 1e-9);
  c.SetFormat(0.05L);
  EXPECT_EQ(c.GetLogicalWidth(), 2000);
  // Within about a pixel of the old zoom (0.1), the readout's rounding included.
  EXPECT_NEAR(double(c.ScreenToFormat(0, 0).X), double(before.X), 0.15);
  EXPECT_NEAR(double(c.ScreenToFormat(0, 0).Y), double(before.Y), 0.15);
  // Until the sheet would leave the window's edge: then it goes back to it.
  c.SetFormat(1);
  EXPECT_EQ(c.GetLogicalLeft(), 0);
}

// Ctrl + wheel zooms about the cursor: the drawing point under it stays there, forward shows more
// detail and back less; the plain wheel scrolls and keeps the zoom.
TEST(FormatControl, CtrlWheelZoomsAboutTheCursorAndThePlainWheelScrolls)
{
  TLwViewPort2D c;
  SetClientSize(c, 400, 300);
  c.SetFormatBounds(200, 200, 0.1L);
  const QPoint at(250, 120);
  auto wheel = [&](int Delta, Qt::KeyboardModifiers Modifiers) {
    QWheelEvent e(QPointF(at), c.viewport()->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, Delta),
                  Qt::NoButton, Modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(c.viewport(), &e);
  };
  struct TCase {
    int Delta;
    bool CloserIn;
  };
  // A positive delta (forward) must lower the format, meaning more detail; the −240 step must
  // raise it. The tolerance of 1.5 × format is about a pixel and a half at the new zoom.
  for (const TCase &k : {TCase{120, true}, TCase{120, true}, TCase{-240, false}}) {
    const TExtPoint2D under = c.ScreenToFormat(at.x(), at.y());
    const Extended format = c.GetFormat();
    wheel(k.Delta, Qt::ControlModifier);
    EXPECT_EQ(c.GetFormat() < format, k.CloserIn) << k.Delta;
    // Within a pixel at the new zoom.
    EXPECT_NEAR(double(c.ScreenToFormat(at.x(), at.y()).X), double(under.X), double(c.GetFormat()) * 1.5);
    EXPECT_NEAR(double(c.ScreenToFormat(at.x(), at.y()).Y), double(under.Y), double(c.GetFormat()) * 1.5);
  }
  const Extended format = c.GetFormat();
  const int top = c.GetLogicalTop();
  // A plain wheel back scrolls down, which lowers the logical top, and leaves the format
  // untouched.
  wheel(-120, Qt::NoModifier);
  EXPECT_EQ(c.GetFormat(), format);
  EXPECT_LT(c.GetLogicalTop(), top);
}

TEST(ViewPort, PaintLockStopsRepaintsAndUnlockingDoesNotRepaint)
{
  TLwViewPort2D vp;
  SetClientSize(vp, 200, 100);
  int paints = 0;
  vp.OnPaintLogical = [&](TObject *) {
    ++paints;
    // Asked for from inside the paint handlers, a repaint does nothing.
    vp.LogicalPaint();
  };
  // Setting the bounds paints once. The nested LogicalPaint in the handler is ignored, or the
  // count would be 2 or it would recurse.
  vp.SetFormatBounds(100, 100, 1);
  EXPECT_EQ(paints, 1);
  vp.LockLogicalPaint();
  vp.LogicalPaint();
  vp.SetLogicalLeft(-50);
  EXPECT_EQ(paints, 1);
  // One lock, two unlocks: the count stays at 0 rather than going below. Unlocking repaints
  // nothing, so paints stays at 1 until LogicalPaint is called.
  vp.UnlockLogicalPaint();
  vp.UnlockLogicalPaint();
  EXPECT_EQ(vp.GetPaintLock(), 0);
  EXPECT_EQ(paints, 1);
  vp.LogicalPaint();
  EXPECT_EQ(paints, 2);

  // A handler that raises leaves the lock as it found it.
  vp.OnPaintLogical = [](TObject *) { throw std::runtime_error("paint failed"); };
  EXPECT_THROW(vp.LogicalPaint(), std::runtime_error);
  EXPECT_EQ(vp.GetPaintLock(), 0);
}

TEST(ViewPort, PaintsColourBackgroundGridHandlersAndElementsInOrder)
{
  std::vector<std::string> log;
  RecordingElements elements(&log);
  TLwViewPort2D vp;
  vp.SetElements(&elements);
  SetClientSize(vp, 300, 200);
  vp.SetColor(clRed);
  vp.SetBackColor(clYellow);
  vp.OnPaintLogical = [&](TObject *) { log.push_back("handler"); };
  log.clear();
  // Handlers run before the drawing layer. Inside the 100 × 50 sheet the background colour shows;
  // beyond it, to the right (150,20) and below (50,120), the control colour shows.
  vp.SetFormatBounds(100, 50, 1); // a 100 x 50 sheet in a 300 x 200 window
  EXPECT_EQ(log, (std::vector<std::string>{"handler", "elements paint"}));
  const QImage &screen = vp.ScreenImage();
  EXPECT_EQ(QColorToColor(screen.pixelColor(50, 20)), clYellow);
  EXPECT_EQ(QColorToColor(screen.pixelColor(150, 20)), clRed);
  EXPECT_EQ(QColorToColor(screen.pixelColor(50, 120)), clRed);
  // The drawing layer may go first; the view port forgets it.
  {
    // Destroyed while still set; the view port must drop its pointer, and the paint after the
    // block must not reach the freed layer.
    RecordingElements shortLived(&log);
    vp.SetElements(&shortLived);
  }
  EXPECT_EQ(vp.GetElements(), nullptr);
  vp.LogicalPaint();
}

TEST(ViewPort, ClipRectangleLimitsOnlyTheNextScreenUpdate)
{
  TLwViewPort2D vp;
  SetClientSize(vp, 200, 100);
  vp.GetGrid()->SetVisible(false);
  vp.SetBackColor(clRed);
  vp.SetFormatBounds(200, 100, 1);
  auto fill = [&](TColor Color) {
    vp.getScreenCanvas()->GetBrush()->SetColor(Color);
    // Drawn only on the off-screen canvas: nothing is shown until DrawScreenBitmap copies it.
    vp.getScreenCanvas()->FillRect(TRect{0, 0, 200, 100});
  };
  auto shown = [&](int X, int Y) { return QColorToColor(vp.ScreenImage().pixelColor(X, Y)); };
  ASSERT_EQ(shown(10, 10), clRed);

  fill(clBlue);
  // Clipped to the window, the rectangle keeps (150,50) as its corner, and Right and Bottom read
  // 50 and 50 (200 − 150 and 100 − 50). Only that area is copied, so blue appears there and red
  // stays just outside it.
  vp.SetClipRectFormat(ExtRect2D(150, 50, 300, 200)); // half outside the window
  const TRect clip = vp.GetClipRect();
  EXPECT_EQ(clip.Left, 150);
  EXPECT_EQ(clip.Top, 50);
  EXPECT_EQ(clip.Right, 50);
  EXPECT_EQ(clip.Bottom, 50);
  vp.DrawScreenBitmap();
  EXPECT_EQ(shown(160, 60), clBlue);
  EXPECT_EQ(shown(199, 99), clBlue);
  EXPECT_EQ(shown(149, 60), clRed);
  EXPECT_EQ(shown(160, 49), clRed);
  // After the update the clip reads the full window again, so the next copy covers everything.
  EXPECT_EQ(vp.GetClipRect().Right, 200);

  fill(clLime);
  vp.DrawScreenBitmap();
  EXPECT_EQ(shown(0, 0), clLime);
  EXPECT_EQ(shown(199, 99), clLime);

  // What is drawn on the screen canvas stays until the bitmap is copied over it.
  TCanvas *screen = vp.GetCanvas();
  // Drawn straight on the shown canvas in XOR mode, the line changes the image and the widget's
  // grab at once. The next bitmap copy wipes it.
  screen->GetPen()->SetMode(pmXor);
  screen->GetPen()->SetColor(clWhite);
  screen->MoveTo(0, 5);
  screen->LineTo(100, 5);
  EXPECT_EQ(shown(50, 5), clLime ^ clWhite);
  EXPECT_EQ(QColorToColor(vp.grab().toImage().pixelColor(50 + vp.viewport()->x(), 5 + vp.viewport()->y())),
            clLime ^ clWhite);
  vp.DrawScreenBitmap();
  EXPECT_EQ(shown(50, 5), clLime);
}

TEST(ViewPort, ShowFormatRectScrollsByTheLeastAmount)
{
  TLwViewPort2D vp;
  SetClientSize(vp, 200, 100);
  vp.SetFormatBounds(1000, 1000, 1);
  // The window is 200 × 100 at format 1. To bring x = 550 in view, the left moves just enough:
  // −(550 − 200) = −350. Rows 10 to 20 are already visible, so the top stays 0.
  vp.ShowFormatRect(ExtRect2D(500, 10, 550, 20));
  EXPECT_EQ(vp.GetLogicalLeft(), -350);
  EXPECT_EQ(vp.GetLogicalTop(), 0);
  // The left edge 100 lies before the view, so the left becomes −100. The bottom 310 is below it,
  // so the top becomes −(310 − 100) = −210.
  vp.ShowFormatRect(ExtRect2D(100, 300, 120, 310));
  EXPECT_EQ(vp.GetLogicalLeft(), -100);
  EXPECT_EQ(vp.GetLogicalTop(), -210);
  vp.ShowFormatRect(ExtRect2D(150, 250, 160, 260)); // already in view
  EXPECT_EQ(vp.GetLogicalLeft(), -100);
  // Larger than the view: its left and top edges win.
  vp.ShowFormatRect(ExtRect2D(40, 30, 900, 900));
  EXPECT_EQ(vp.GetLogicalLeft(), -40);
  EXPECT_EQ(vp.GetLogicalTop(), -30);
}

class ViewPortMouse : public ::testing::Test {
protected:
  // Format 0.5 gives a 2000 × 2000 logical sheet, scrolled by (100, 40). A press at screen (10,20)
  // is then logical (110,60) and format (110.5 × 0.5, 60.5 × 0.5) = (55.25, 30.25). First is added
  // before Second, so Second hears each event first.
  ViewPortMouse() : Elements(&Log), First(&Log, "first"), Second(&Log, "second")
  {
    Vp.SetElements(&Elements);
    SetClientSize(Vp, 300, 200);
    Vp.SetFormatBounds(1000, 1000, 0.5L);
    Vp.SetLogicalBounds(-100, -40, Vp.GetLogicalWidth(), Vp.GetLogicalHeight());
    First.SetViewPort(&Vp);
    Second.SetViewPort(&Vp);
    Vp.OnMouseDown = [&](TObject *, TMouseButton, TShiftState s, int X, int Y) {
      Log.push_back("mouse " + std::to_string(X) + "," + std::to_string(Y) +
                    (s.Contains(ssDouble) ? " double" : ""));
    };
    Vp.OnLogicalMouseDown = [&](TObject *, TMouseButton, TShiftState, int, int, int LogX, int LogY) {
      Log.push_back("logical " + std::to_string(LogX) + "," + std::to_string(LogY));
    };
    Vp.OnFormatMouseDown = [&](TObject *, TMouseButton b, TShiftState, int, int, int, int, Extended FmtX,
                               Extended FmtY) {
      Log.push_back("format " + QString::number(double(FmtX)).toStdString() + "," +
                    QString::number(double(FmtY)).toStdString() + (b == mbLeft ? " left" : " other"));
    };
    Vp.OnOperationMouseDown = [&](TObject *, TMouseButton, TShiftState, int X, int Y) {
      Log.push_back("operation " + std::to_string(X) + "," + std::to_string(Y));
    };
    Vp.OnDblClick = [&](TObject *) { Log.push_back("dblclick"); };
    Vp.OnFormatMouseMove = [&](TObject *, TShiftState, int X, int Y, int, int, Extended, Extended) {
      Moves.push_back(TPoint{X, Y});
    };
    Log.clear();
  }

  std::vector<std::string> Log;
  std::vector<TPoint> Moves;
  RecordingElements Elements;
  TLwViewPort2D Vp;
  RecordingLink First, Second;
};

TEST_F(ViewPortMouse, APressTravelsThroughEverySpaceAndTheLinksHearItLastAddedFirst)
{
  SendMouse(Vp.viewport(), QEvent::MouseButtonPress, QPoint(10, 20), Qt::LeftButton, Qt::LeftButton);
  // The press takes the focus (the links may hear of that too), then goes through every space.
  EXPECT_TRUE(Vp.hasFocus());
  // Entries ending ":7" are dropped because, as the links test below shows, 7 is the focus event,
  // and the press may or may not cause one.
  Log.erase(std::remove_if(Log.begin(), Log.end(), [](const std::string &s) { return s.ends_with(":7"); }),
            Log.end());
  EXPECT_EQ(Log, (std::vector<std::string>{"mouse 10,20", "logical 110,60", "second:2@10,20", "first:2@10,20",
                                           "format 55.25,30.25 left", "elements down", "operation 10,20"}));
}

TEST_F(ViewPortMouse, WhileAButtonIsHeldPositionsStayInsideTheView)
{
  SendMouse(Vp.viewport(), QEvent::MouseButtonPress, QPoint(10, 20), Qt::LeftButton, Qt::LeftButton);
  // With the left button held, a move to (−50,500) is clamped to the 300 × 200 view, giving
  // (0,199). The release at (400,−9) reaches the links as (299,0). The move after the release is
  // passed on unclamped.
  SendMouse(Vp.viewport(), QEvent::MouseMove, QPoint(-50, 500), Qt::NoButton, Qt::LeftButton);
  SendMouse(Vp.viewport(), QEvent::MouseButtonRelease, QPoint(400, -9), Qt::LeftButton, Qt::NoButton);
  SendMouse(Vp.viewport(), QEvent::MouseMove, QPoint(-50, 500), Qt::NoButton, Qt::NoButton);
  ASSERT_EQ(Moves.size(), 2u);
  EXPECT_EQ(Moves[0].X, 0);
  EXPECT_EQ(Moves[0].Y, 199);
  EXPECT_EQ(Moves[1].X, -50);
  EXPECT_EQ(Moves[1].Y, 500);
  EXPECT_NE(std::find(Log.begin(), Log.end(), "second:4@299,0"), Log.end());
}

TEST_F(ViewPortMouse, ADoubleClickIsAFlaggedPressThenTheDoubleClickAndNoPressForTheLinks)
{
  // A double click runs the whole press chain flagged as double, but the links hear no press event
  // (2). Then come OnDblClick and event 1 for the links.
  SendMouse(Vp.viewport(), QEvent::MouseButtonDblClick, QPoint(30, 40), Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(
      Log, (std::vector<std::string>{"mouse 30,40 double", "logical 130,80", "format 65.25,40.25 left",
                                     "elements down", "operation 30,40", "dblclick", "second:1", "first:1"}));
  // Nor is the cursor held in.
  SendMouse(Vp.viewport(), QEvent::MouseMove, QPoint(-5, 300), Qt::NoButton, Qt::LeftButton);
  ASSERT_EQ(Moves.size(), 1u);
  EXPECT_EQ(Moves[0].X, -5);
  // A right double click is only the flagged press.
  Log.clear();
  SendMouse(Vp.viewport(), QEvent::MouseButtonDblClick, QPoint(30, 40), Qt::RightButton, Qt::RightButton);
  EXPECT_EQ(Log.front(), "mouse 30,40 double");
  EXPECT_EQ(std::count(Log.begin(), Log.end(), "dblclick"), 0);
}

TEST_F(ViewPortMouse, EnterLeaveFocusAndResizeReachTheLinks)
{
  // Enter reaches the links as event 6 and leave as event 5. A scroll below sends event 0 and then
  // a logical paint.
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(Vp.viewport(), &enter);
  QApplication::sendEvent(Vp.viewport(), &leave);
  EXPECT_EQ(Log, (std::vector<std::string>{"second:6", "first:6", "second:5", "first:5"}));
  Log.clear();
  Vp.SetLogicalLeft(-200);
  EXPECT_EQ(Log, (std::vector<std::string>{"second:0", "first:0", "elements paint"}));
}

TEST_F(ViewPortMouse, HandlersThatRaiseDoNotEscapeTheEventLoop)
{
  QString reported;
  // The raised error is caught inside event delivery and handed to this handler. It is reset
  // afterwards so later tests do not write into this closed-over string.
  SetViewErrorHandler([&](const QString &Message) { reported = Message; });
  Vp.OnFormatMouseDown = [](TObject *, TMouseButton, TShiftState, int, int, int, int, Extended, Extended) {
    throw std::runtime_error("Невалидна точка");
  };
  SendMouse(Vp.viewport(), QEvent::MouseButtonPress, QPoint(10, 20), Qt::LeftButton, Qt::LeftButton);
  SetViewErrorHandler(nullptr);
  EXPECT_EQ(reported, QString::fromUtf8("Невалидна точка"));
}

TEST(ViewPortLinks, AreToldLastAddedFirstOnceForEachTimeAdded)
{
  std::vector<std::string> log;
  auto vp = std::make_unique<TLwViewPort2D>();
  RecordingLink a(&log, "a"), b(&log, "b");
  vp->AddViewPortLink(&a);
  vp->AddViewPortLink(&b);
  // A link added twice is told twice, and the count includes both entries.
  vp->AddViewPortLink(&a);
  EXPECT_EQ(a.GetViewPort(), vp.get());
  const TPoint p{3, 4};
  vp->NotifyViewPortLinks(vpeMouseMove, &p);
  EXPECT_EQ(log, (std::vector<std::string>{"a:3@3,4", "b:3@3,4", "a:3@3,4"}));

  // A link that dies leaves the list entirely.
  {
    RecordingLink c(&log, "c");
    c.SetViewPort(vp.get());
    vp->AddViewPortLink(&c);
  }
  // Link c was destroyed in the block above and is gone from the list, leaving a, b, a.
  EXPECT_EQ(vp->ViewPortLinkCount(), 3);
  // Removing a takes out every one of its entries, which is why only b hears the focus event (7)
  // below.
  vp->RemoveViewPortLink(&a);
  EXPECT_EQ(a.GetViewPort(), nullptr);
  log.clear();
  vp->NotifyViewPortLinks(vpeFocus, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"b:7"}));

  // A view port that dies first lets go of its links.
  vp.reset();
  EXPECT_EQ(b.GetViewPort(), nullptr);
}

TEST(ViewPort, OperationsTransformAndKeys)
{
  TLwViewPort2D vp;
  int data = 0;
  EXPECT_FALSE(vp.InOperation());
  // StartOperation returns false when it starts a new operation. It returns true, and changes
  // nothing, while one is running: 5 is refused and 3 with its data stays.
  EXPECT_FALSE(vp.StartOperation(3, &data));
  EXPECT_TRUE(vp.StartOperation(5, nullptr));
  EXPECT_EQ(vp.GetOperation(), 3);
  EXPECT_EQ(vp.GetOperationData(), &data);
  vp.EndOperation();
  EXPECT_FALSE(vp.InOperation());

  EXPECT_TRUE(isSameTr(vp.GetTransform(), IdentityTransf2D));
  TTransform2D shift = IdentityTransf2D;
  shift.m31 = 5;
  vp.SetTransform(shift);
  // SetTransform combines with the current transform instead of replacing it: two shifts of 5 give
  // m31 = 10.
  vp.SetTransform(shift);
  EXPECT_EQ(vp.GetTransform().m31, 10);

  // Tab and arrows reach the key handler instead of moving the focus.
  std::vector<int> keys;
  vp.OnKeyDown = [&](TObject *, int &Key, TShiftState) { keys.push_back(Key); };
  QTest::keyClick(&vp, Qt::Key_Tab);
  QTest::keyClick(&vp, Qt::Key_Left);
  EXPECT_EQ(keys, (std::vector<int>{Qt::Key_Tab, Qt::Key_Left}));
}

TEST(ViewPortGrid, DottedAndSolidLinesAtTheirRows)
{
  TLwViewPort2D vp;
  SetClientSize(vp, 400, 300);
  vp.SetFormatBounds(150, 100, 0.026L);
  TCanvas *c = vp.getScreenCanvas();
  const TColor grid = clSilver;
  // At the sheet's origin the first line is at 1.0 (row 38, dotted: two off, two on), the
  // second at 2.0 (row 76, solid); none at 0.
  for (int x = 0; x < 40; ++x)
    EXPECT_EQ(c->Pixels(x, 38) == grid, x % 4 >= 2) << x;
  for (int x = 0; x < 40; ++x)
    EXPECT_EQ(c->Pixels(x, 76), grid) << x;
  EXPECT_EQ(c->Pixels(3, 37), clWhite);
  EXPECT_EQ(c->Pixels(3, 0), clWhite);
  // Vertical lines alike.
  for (int y = 0; y < 40; ++y) {
    // The dotted column 38 is also grid coloured where it crosses the horizontal lines at rows 38
    // and 76.
    EXPECT_EQ(c->Pixels(38, y) == grid, y % 4 >= 2 || y == 38 || y == 76) << y;
    EXPECT_EQ(c->Pixels(76, y), grid) << y;
  }

  // 25 pixels are 0.66 units here, less than 1.0: the interval stays 1.0.
  EXPECT_DOUBLE_EQ(double(vp.LogicalToFormat(25, 0).X), 0.66);
  Extended interval = 1;
  vp.NormalizeInterval(interval, 25);
  EXPECT_EQ(interval, 1.0L);
  // At format 0.1, 25 pixels are 2.5 units, and the interval grows to 3.0. The dotted line falls
  // on row 30 and the solid one on row 60.
  vp.SetFormat(0.1L);
  interval = 1;
  vp.NormalizeInterval(interval, 25);
  EXPECT_DOUBLE_EQ(double(interval), 3.0);
  // The dotted line at 3.0 and the solid one at 6.0.
  EXPECT_EQ(c->Pixels(2, 30), grid);
  EXPECT_EQ(c->Pixels(0, 30), clWhite);
  EXPECT_EQ(c->Pixels(0, 60), grid);
}

TEST(ViewPortGrid, SettersRepaintUnlessLocked)
{
  TLwViewPort2D vp;
  SetClientSize(vp, 200, 100);
  vp.SetFormatBounds(100, 100, 0.1L);
  int paints = 0;
  vp.OnPaintLogical = [&](TObject *) { ++paints; };
  TLwViewPortGrid *grid = vp.GetGrid();
  // While the grid is locked its setters store values without repainting. The second unlock below
  // is harmless.
  grid->Lock();
  grid->SetColor(clRed);
  grid->SetDeltaX(12);
  EXPECT_EQ(paints, 0);
  EXPECT_EQ(grid->GetColor(), clRed);
  grid->Unlock();
  grid->Unlock();
  grid->SetColor(clBlue);
  EXPECT_EQ(paints, 1);
  // Setting the colour the grid already has does not repaint.
  grid->SetColor(clBlue);
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(vp.getScreenCanvas()->Pixels(2, 30), clBlue);
  grid->SetVisible(false);
  EXPECT_EQ(vp.getScreenCanvas()->Pixels(2, 30), clWhite);

  TLwViewPortGrid copy(nullptr);
  copy.SetColor(clGreen);
  copy.SetVisible(true);
  // Only the settings are taken from the copy; the view port's own grid object and its owner stay.
  vp.SetGrid(copy);
  EXPECT_EQ(grid->GetColor(), clGreen);
  EXPECT_EQ(grid->GetOwner(), &vp);
}

TEST(CadSysRoutines, RectanglesPointsAndParallelLines)
{
  const TRect r = NormalizeRect(TRect{10, 2, 3, 8});
  EXPECT_EQ(r.Left, 3);
  EXPECT_EQ(r.Right, 10);
  EXPECT_EQ(r.Top, 2);
  EXPECT_EQ(r.Bottom, 8);
  EXPECT_EQ(Point2d(4, 5).Y, 5);
  EXPECT_EQ(ExtPoint2d(1.5L, 2).X, 1.5L);

  TBitmap bitmap(30, 20);
  TCanvas *c = bitmap.GetCanvas();
  DrawParallelLines(c, 30, 20, 2, 5, true);
  for (int y = 0; y < 20; ++y)
    EXPECT_EQ(c->Pixels(29, y) == clBlack, y % 5 == 2 && y <= 17) << y;
  DrawParallelLines(c, 30, 20, 0, 0, false); // a step of 0 would never end
  // A step of 0 or below draws nothing and returns, which leaves the corner white.
  DrawParallelLines(c, 30, 20, 0, -3, false);
  EXPECT_EQ(c->Pixels(0, 0), clWhite);
}

} // namespace
