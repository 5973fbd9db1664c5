// Points: per-size positions, the move events, hit test and bounds, and the name display switch.
#include "model/elements/ModelPoints.h"

#include <gtest/gtest.h>

namespace {

void ExpectEntriesFollow(const TModelPoint &P)
{
  for (int i = 0; i < P.GetSizeCount(); ++i) {
    EXPECT_EQ(P.GetPos(i).X, P.GetX() + P.GetDX(i)) << "entry " << i;
    EXPECT_EQ(P.GetPos(i).Y, P.GetY() + P.GetDY(i)) << "entry " << i;
  }
}

// Three size entries are added, one with offsets (1.5, -2). After SetXY(10, 20) and SetDX(2, 4),
// entry 2 reads 10 + 4 = 14 and entry 1 still reads 10 + 1.5 = 11.5. Every setter below is
// followed by the invariant check.
TEST(Points, PerSizePositionsFollowEveryChange)
{
  TModelPointList points;
  TModelPoint *p = points.AddPoint(TModelPoint(2, 3));
  p->AddSizeEntry();
  p->AddSizeEntry(1.5L, -2);
  p->AddSizeEntry();
  ExpectEntriesFollow(*p);

  p->SetXY(10, 20);
  ExpectEntriesFollow(*p);
  p->SetDX(2, 4);
  p->SetDY(0, -1);
  ExpectEntriesFollow(*p);
  EXPECT_EQ(p->GetX(2), 14);
  EXPECT_EQ(p->GetX(1), 11.5L) << "changing entry 2 leaves the others";
  p->SetX(-1);
  p->SetY(0.25L);
  ExpectEntriesFollow(*p);
  // SetXYDirect places the point by code rather than through the move path, so it is checked on
  // its own; the entries must follow it as well.
  p->SetXYDirect(7, 8);
  ExpectEntriesFollow(*p);

  // Clone hands back an owning pointer to the base type, hence the cast. The copy keeps the three
  // entries and their offsets but starts with no attached elements and no size references.
  auto copy = p->Clone();
  auto *cp = static_cast<TModelPoint *>(copy.get());
  ASSERT_EQ(cp->GetSizeCount(), 3);
  ExpectEntriesFollow(*cp);
  EXPECT_EQ(cp->GetDX(2), 4);
  EXPECT_EQ(cp->GetAttachedCount(), 0);
  EXPECT_TRUE(cp->GetSizeRefs().empty());
}

// Base (5, 6) with a single entry of offset (1, 1). Index 0 gives (6, 7), while -1, 1 and 25 lie
// outside the entries and fall back to the base with offset 0. The setter is stricter: SetDY on
// index 1 throws ECutFileError.
TEST(Points, SizeIndexOutsideTheEntriesGivesTheBase)
{
  TModelPoint p(5, 6);
  p.AddSizeEntry(1, 1);
  struct TCase {
    int SizeIndex;
    Extended X, Y, DX;
  };
  for (const TCase &c : {TCase{-1, 5, 6, 0}, TCase{0, 6, 7, 1}, TCase{1, 5, 6, 0}, TCase{25, 5, 6, 0}}) {
    EXPECT_EQ(p.GetX(c.SizeIndex), c.X) << c.SizeIndex;
    EXPECT_EQ(p.GetY(c.SizeIndex), c.Y) << c.SizeIndex;
    EXPECT_EQ(p.GetDX(c.SizeIndex), c.DX) << c.SizeIndex;
  }
  EXPECT_THROW(p.SetDY(1, 2), ECutFileError);
}

TEST(Points, MoveEvents)
{
  TModelPointList points;
  TModelPoint *p = points.AddPoint(TModelPoint(1, 1));
  p->AddSizeEntry(0, 2);
  // Clears the modified state that AddPoint and AddSizeEntry left behind, so the checks below see
  // only what SetXY does.
  points.SetModified(false);
  std::vector<std::string> events;
  // The handler receives X and Y by reference. Adding 100 to X makes SetXY(2, 3) land at X = 102,
  // and entry 0 at Y = 3 + 2 = 5.
  points.OnPointMoving = [&](TObject *, TModelPoint *, Extended &X, Extended &Y) {
    events.push_back("moving");
    X += 100; // the handler may redirect the move
    (void)Y;
  };
  points.OnPointMoved = [&](TObject *, TModelPoint *) { events.push_back("moved"); };

  // This is the position the point already has, so neither event fires and the list stays
  // unmodified.
  p->SetXY(1, 1);
  EXPECT_TRUE(events.empty()) << "same position: nothing happens";
  EXPECT_FALSE(points.GetModified());

  p->SetXY(2, 3);
  EXPECT_EQ(events, (std::vector<std::string>{"moving", "moved"}));
  EXPECT_EQ(p->GetX(), 102);
  EXPECT_EQ(p->GetY(0), 5);
  EXPECT_TRUE(p->GetModified());

  // A raising handler still leaves X, Y and the entries in agreement.
  points.OnPointMoving = [](TObject *, TModelPoint *, Extended &, Extended &) { throw Exception("stop"); };
  // After the exception X holds the requested 50, and the per-size entries still agree with X and
  // Y.
  EXPECT_THROW(p->SetXY(50, 60), Exception);
  EXPECT_EQ(p->GetX(), 50);
  ExpectEntriesFollow(*p);
}

// OnPointChanged fires for an offset change and once for a new extra info. Setting the same extra
// info again fires nothing.
TEST(Points, ChangeNotificationsReachTheList)
{
  TModelPointList points;
  int changes = 0;
  TModelPoint *last = nullptr;
  points.OnPointChanged = [&](TObject *, TModelPoint *P) {
    ++changes;
    last = P;
  };
  TModelPoint *p = points.AddPoint(TModelPoint(0, 0, "A"));
  p->AddSizeEntry();
  // Resets the count because AddPoint and AddSizeEntry may already have notified.
  changes = 0;
  p->SetDX(0, 3);
  // Only that a notification arrives is pinned, not how many one SetDX sends.
  EXPECT_GE(changes, 1);
  changes = 0;
  p->SetExtraInfo("x");
  EXPECT_EQ(changes, 1);
  p->SetExtraInfo("x");
  EXPECT_EQ(changes, 1);
  // last still points at p here, so Clear must call the handler with a null point to make it
  // nullptr.
  points.Clear();
  EXPECT_EQ(last, nullptr) << "Clear reports with no point";
}

TEST(Points, HitTestAndBounds)
{
  TModelPointList points;
  TModelPoint *p = points.AddPoint(TModelPoint(10, 10));
  TModelPoint *q = points.AddPoint(TModelPoint(10.5L, 10));
  q->AddSizeEntry(0, 5);
  TExtPoint2D at = ExtPoint2D(10.25L, 10);
  // The distance from (10.25, 10) to p is 0.25. With tolerance 0.5 this is a hit; with tolerance
  // 0.25 it is a miss, so equal to the tolerance does not count.
  EXPECT_TRUE(p->HitTest(at, 0.5L, -1));
  EXPECT_FALSE(p->HitTest(at, 0.25L, -1)) << "strictly closer than the tolerance";
  // (10.4, 10) lies within 0.5 of both p (0.4 away) and q (0.1 away). FindPointAt returns the
  // first in list order, not the nearest.
  EXPECT_EQ(points.FindPointAt(-1, 0.5L, ExtPoint2D(10.4L, 10)), 0) << "first in list order";
  // With size index 0, q is sought at its size position (10.5, 10 + 5).
  EXPECT_EQ(points.FindPointAt(0, 0.2L, ExtPoint2D(10.5L, 15)), 1) << "at the size's position";
  EXPECT_EQ(points.FindPointAt(0, 0.2L, ExtPoint2D(30, 30)), -1);
  // The bounds are not centred on the point at (10, 10): they run one unit before it and ten units
  // after, on both axes.
  const TExtRect2D b = p->GetBounds();
  EXPECT_EQ(b.Left, 9);
  EXPECT_EQ(b.Top, 9);
  EXPECT_EQ(b.Right, 20);
  EXPECT_EQ(b.Bottom, 20);
}

// Turning ShowNames off must send exactly one update with code 7 and no argument, and fire
// OnShowNamesChanged once.
TEST(Points, ShowNamesSendsCode7AndFiresOnce)
{
  struct TLog : IModelObserver {
    std::vector<int> Codes;
    void Update(IModelSubject *, int Code, const TNotifyArg &Arg) override
    {
      Codes.push_back(Code);
      EXPECT_EQ(Arg.Kind, TNotifyArg::TKind::None);
    }
    void SetSubject(IModelSubject *, const QString &) override {}
  } log;
  TModelPointList points;
  points.Attach(&log);
  int fired = 0;
  points.OnShowNamesChanged = [&](TObject *) { ++fired; };
  EXPECT_TRUE(points.GetShowNames());
  points.SetShowNames(false);
  EXPECT_EQ(log.Codes, (std::vector<int>{7}));
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(points.GetShowNames());
  // Removes the list's pointer to the local observer before the test ends.
  points.Detach(&log);
}

} // namespace
