// Element lists: type codes, copies on add, generated names through the name index, Index
// upkeep, list events, and the point connections of connected elements.
#include "ModelLines.h"
#include "ModelPoints.h"

#include <gtest/gtest.h>

#include <QObject>

namespace {

// Records only the notification codes, in order, for comparing with expected sequences.
struct TCodeLog : IModelObserver {
  std::vector<int> Codes;
  void Update(IModelSubject *, int Code, const TNotifyArg &) override { Codes.push_back(Code); }
  void SetSubject(IModelSubject *, const QString &) override {}
};

// A plan-like owner, so connected lists connect their elements to points.
struct TOwner : TObject {};

// Element names in list order.
std::vector<QString> Names(const TModelElementList &List)
{
  std::vector<QString> result;
  for (int i = 0; i < List.GetCount(); ++i)
    result.push_back(List.GetElement(i)->GetName());
  return result;
}

// Checks that each element's Index equals its position, which the list keeps after insert, move
// and delete.
void ExpectIndexesMatchPositions(const TModelElementList &List)
{
  for (int i = 0; i < List.GetCount(); ++i)
    EXPECT_EQ(List.GetElement(i)->GetIndex(), i) << "element " << i;
}

TEST(ElementType, Conversions)
{
  // Only codes 0 to 7 are valid after the high bit is dropped, so 0x85 gives 5.
  EXPECT_EQ(ElementTypeFromByte(0x85), etSpline); // the high bit is not part of the code
  EXPECT_EQ(ElementTypeFromByte(7), etNotch);
  // 0x88 still fails with its high bit dropped because 8 remains; 0x7F is 127.
  for (uint8_t bad : {uint8_t(8), uint8_t(0x88), uint8_t(0x7F)}) {
    // Reaching ADD_FAILURE means nothing was thrown; the catch checks the message.
    try {
      ElementTypeFromByte(bad);
      ADD_FAILURE() << int(bad);
    } catch (const Exception &e) {
      EXPECT_STREQ(e.what(), "Invalid element type!");
    }
  }
  EXPECT_EQ(ElementTypeFromInt(6), etText);
  // Integers get no high-bit masking, so 0x88 is rejected here.
  for (int bad : {-1, 8, 0x88}) {
    try {
      ElementTypeFromInt(bad);
      ADD_FAILURE() << bad;
    } catch (const Exception &e) {
      EXPECT_STREQ(e.what(), "Invalid integer value for element type!");
    }
  }
}

TEST(ElementNames, PointNamingTable)
{
  TModelPointList points;
  TModelPoint temp(1, 2);
  // AddPoint stores a copy each time, so one temporary yields P1, P2 and P3.
  for (int i = 0; i < 3; ++i)
    points.AddPoint(temp);
  EXPECT_EQ(Names(points), (std::vector<QString>{"P1", "P2", "P3"}));
  EXPECT_TRUE(temp.GetName().isEmpty()) << "the caller's element is not touched";

  points.Delete(1);
  // After P2 is deleted the next name is P4, not the freed P2.
  EXPECT_EQ(points.AddPoint(temp)->GetName(), "P4") << "the counter never goes back";

  // A given name is kept even when it clashes by letter case; lookups find the first of them.
  TModelPoint named(0, 0, "p3");
  EXPECT_EQ(points.AddPoint(named)->GetName(), "p3");
  // Lookups ignore letter case: after the delete the list is P1, P3, P4, p3, so both spellings
  // find P3 at index 1 before p3 at 3.
  EXPECT_EQ(points.IndexOfName("P3"), 1);
  EXPECT_EQ(points.IndexOfName("p3"), 1);
  EXPECT_EQ(points.IndexOfName("nothing"), -1);

  // Clearing keeps the counter.
  points.Clear();
  // Clear leaves the counter at 5.
  EXPECT_EQ(points.AddPoint(temp)->GetName(), "P5");
}

TEST(ElementNames, PointCounterSkipsTakenNamesAndStopsAtItsLimit)
{
  TModelPointList points;
  points.AddPoint(TModelPoint(0, 0, "P1"));
  points.AddPoint(TModelPoint(0, 0, "p2"));
  // P1 and p2 are taken, the latter matched ignoring case, so the counter skips to 3 and then
  // stands at 4.
  EXPECT_EQ(points.AddPoint(TModelPoint())->GetName(), "P3");
  EXPECT_EQ(points.GetNameCounter(), 4);

  // From this counter value on no name is given; one below still yields a name.
  points.SetNameCounter(2147473648);
  EXPECT_TRUE(points.AddPoint(TModelPoint())->GetName().isEmpty());
  points.SetNameCounter(2147473647);
  EXPECT_EQ(points.AddPoint(TModelPoint())->GetName(), "P2147473647");
}

TEST(ElementNames, ConnectedNamesAndSuffixes)
{
  TOwner owner;
  TModelPointList points(&owner);
  TModelPoint *p1 = points.AddPoint(TModelPoint(0, 0));
  TModelPoint *p2 = points.AddPoint(TModelPoint(10, 0));
  TModelLineList lines(&owner);
  TModelLine line(p1, p2);
  // A line is named L followed by its end points' names.
  EXPECT_EQ(lines.InsertAt(line, -1)->GetName(), "LP1P2");
  // Repeats of a name get _1, _2 and so on.
  EXPECT_EQ(lines.InsertAt(line, -1)->GetName(), "LP1P2_1");
  EXPECT_EQ(lines.InsertAt(line, -1)->GetName(), "LP1P2_2");
  lines.Delete(1);
  EXPECT_EQ(lines.InsertAt(line, -1)->GetName(), "LP1P2_1") << "a freed suffix is taken again";

  // Polylines and curves share the prefix, but live in other lists.
  TModelPolyLines polylines(&owner);
  // Polylines use the prefix BC and live in their own list, so no suffix is needed here.
  EXPECT_EQ(polylines.AddClone(TModelPolyline(p1, p2))->GetName(), "BCP1P2");

  // A missing end point contributes nothing rather than a crash.
  TModelLine loose(p1, nullptr);
  EXPECT_EQ(lines.AddClone(loose)->GetName(), "LP1");
  TModelLine bare;
  // With no end points only the prefix is left.
  EXPECT_EQ(lines.AddClone(bare)->GetName(), "L");
}

// L and L_1 to L_10000 are all taken, and suffixes stop at 10000, so the new line gets no name.
TEST(ElementNames, AllSuffixesTakenLeavesTheElementUnnamed)
{
  TModelLineList lines;
  TModelLine line;
  lines.AddClone(TModelLine(nullptr, nullptr, "L"));
  for (int i = 1; i <= 10000; ++i) {
    TModelLine taken;
    taken.SetName("L_" + QString::number(i));
    lines.AddClone(taken);
  }
  EXPECT_TRUE(lines.AddClone(line)->GetName().isEmpty());
}

// Notches are numbered by the lowest free number rather than a counter, so the deleted N1 is taken
// again.
TEST(ElementNames, NumberedNamesOfNotches)
{
  TModelNotchList notches;
  TModelNotch n;
  EXPECT_EQ(notches.AddClone(n)->GetName(), "N1");
  EXPECT_EQ(notches.AddClone(n)->GetName(), "N2");
  notches.Delete(0);
  EXPECT_EQ(notches.AddClone(n)->GetName(), "N1");
}

TEST(ElementNames, NameIndexFollowsRenameDeleteAndMove)
{
  TModelPointList points;
  for (int i = 0; i < 4; ++i)
    points.AddPoint(TModelPoint());
  TModelPoint *p2 = points.GetPoint(1);
  p2->SetName("Neck");
  // Renaming updates the name index: the old name is gone and the new one is found ignoring case.
  EXPECT_EQ(points.IndexOfName("P2"), -1);
  EXPECT_EQ(points.IndexOfName("NECK"), 1);
  EXPECT_EQ(points.GetNames()[1], "P2") << "the stored-name list keeps the name at storing";

  // Moving carries the name index with the element.
  points.Move(1, 3);
  EXPECT_EQ(points.IndexOfName("neck"), 3);
  ExpectIndexesMatchPositions(points);

  // Deleting removes the name, and a new point with it is found at its own index 3.
  points.Delete(3);
  EXPECT_EQ(points.IndexOfName("neck"), -1);
  TModelPoint again(0, 0, "neck");
  points.AddPoint(again);
  EXPECT_EQ(points.IndexOfName("Neck"), 3);
}

TEST(ElementLists, InsertAtRenumbersAndNotifies)
{
  TModelPointList points;
  TCodeLog log;
  points.Attach(&log);
  std::vector<int> indexesSeenOnAdd;
  // OnAdd runs after the new element has its index and the others are renumbered, so the check
  // inside holds even for an insert at position 0.
  points.OnAdd = [&](TObject *, TModelObject *Item) {
    indexesSeenOnAdd.push_back(static_cast<TModelElement *>(Item)->GetIndex());
    ExpectIndexesMatchPositions(points);
  };
  for (int i = 0; i < 3; ++i)
    points.AddPoint(TModelPoint());
  TModelPoint first(0, 0, "First");
  // InsertAt stores a copy owned by the list and returns it.
  TModelElement *stored = points.InsertAt(first, 0);
  EXPECT_NE(stored, &first);
  EXPECT_EQ(stored->GetList(), &points);
  EXPECT_EQ(Names(points), (std::vector<QString>{"First", "P1", "P2", "P3"}));
  ExpectIndexesMatchPositions(points);
  // Three appends were seen at 0, 1 and 2, then the insert at the front at 0.
  EXPECT_EQ(indexesSeenOnAdd, (std::vector<int>{0, 1, 2, 0}));
  EXPECT_EQ(points.GetNames(), (QStringList{"First", "P1", "P2", "P3"}));

  log.Codes.clear();
  points.Move(0, 2);
  // A move sends the single code 6.
  EXPECT_EQ(log.Codes, (std::vector<int>{6}));
  ExpectIndexesMatchPositions(points);
  EXPECT_EQ(points.GetNames(), (QStringList{"P1", "P2", "First", "P3"}));

  log.Codes.clear();
  points.Delete(1);
  // A delete sends code 3 and then code 4.
  EXPECT_EQ(log.Codes, (std::vector<int>{3, 4}));
  ExpectIndexesMatchPositions(points);
  EXPECT_EQ(points.GetNames(), (QStringList{"P1", "First", "P3"}));
  // With three elements, position 4 is out of range.
  EXPECT_THROW(points.InsertAt(first, 4), EListError);
  // The log is destroyed before the list, so it is detached first.
  points.Detach(&log);
}

TEST(ElementLists, TypedGettersRaiseTheirMessages)
{
  TModelPointList points;
  TModelLineList lines;
  TModelPolyLines polylines;
  TModelNotchList notches;
  // ECutFileError is caught first and tagged cut:, so the expectations tell it apart from other
  // exceptions.
  auto message = [](auto &&Call) {
    try {
      Call();
    } catch (const ECutFileError &e) {
      return "cut:" + std::string(e.what());
    } catch (const Exception &e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(message([&] { points.GetPoint(0); }), "Point index out of bounds: 0");
  EXPECT_EQ(message([&] { lines.GetLine(-1); }), "Line index out of bounds: -1");
  EXPECT_EQ(message([&] { polylines.GetPolyline(3); }), "ModelPolyLine index out of bounds: 3");
  // Only the notch getter raises ECutFileError.
  EXPECT_EQ(message([&] { notches.GetNotch(1); }), "cut:Notch index out of bounds: 1");
}

TEST(ElementLists, ModifiedFlagAggregatesElements)
{
  TModelPointList points;
  points.AddPoint(TModelPoint())->AddSizeEntry();
  points.SetModified(false);
  EXPECT_FALSE(points.GetModified());
  EXPECT_FALSE(points.GetPoint(0)->GetModified()) << "clearing reaches the per-size entries";
  points.GetPoint(0)->SetDX(0, 1);
  EXPECT_TRUE(points.GetModified()) << "an entry's change shows on the list";
  // The point has one size entry, so entry 1 is out of range.
  EXPECT_THROW(points.GetPoint(0)->SetDX(1, 1), ECutFileError);
}

TEST(ElementLists, SelectionNoticeGoesThroughOnSelectAndCode5)
{
  TModelPointList points;
  TCodeLog log;
  points.AddPoint(TModelPoint());
  points.Attach(&log);
  TModelElement *seen = nullptr;
  points.OnSelect = [&](TObject *, TModelElement *E) { seen = E; };
  points.GetPoint(0)->SetSelected(true);
  // Selecting an already selected point changes nothing, so only one code 5 arrives.
  points.GetPoint(0)->SetSelected(true);
  EXPECT_EQ(seen, points.GetPoint(0));
  EXPECT_EQ(log.Codes, (std::vector<int>{5}));
  points.Detach(&log);
}

TEST(ConnectedElements, ConnectOnAddAndDisconnectOnDeleteAndClear)
{
  TOwner owner;
  TModelPointList points(&owner);
  TModelPoint *p1 = points.AddPoint(TModelPoint(0, 0));
  TModelPoint *p2 = points.AddPoint(TModelPoint(10, 0));
  TModelLineList lines(&owner);
  TModelLine *a = static_cast<TModelLine *>(lines.AddClone(TModelLine(p1, p2)));
  lines.AddClone(TModelLine(p1, p2));
  // Both lines are attached to p1, in the order they were added.
  ASSERT_EQ(p1->GetAttachedCount(), 2);
  EXPECT_EQ(p1->GetAttached(0), a);

  // Deleting a line detaches it from both of its ends.
  lines.Delete(0);
  EXPECT_EQ(p1->GetAttachedCount(), 1);
  EXPECT_EQ(p2->GetAttachedCount(), 1);

  lines.Clear();
  EXPECT_EQ(p1->GetAttachedCount(), 0) << "no dangling entry after Clear";
  EXPECT_EQ(p2->GetAttachedCount(), 0);
}

TEST(ConnectedElements, BothEndsOnOnePointAttachAndDetachOnce)
{
  TOwner owner;
  TModelPointList points(&owner);
  TModelPoint *p = points.AddPoint(TModelPoint(0, 0));
  TModelPolyLines polylines(&owner);
  polylines.AddClone(TModelPolyline(p, p, {ExtPoint2D(0, 0), ExtPoint2D(5, 5), ExtPoint2D(0, 0)}));
  // A polyline with both ends on one point is attached there once, and deleting it detaches it
  // once without throwing.
  EXPECT_EQ(p->GetAttachedCount(), 1);
  EXPECT_NO_THROW(polylines.Delete(0));
  EXPECT_EQ(p->GetAttachedCount(), 0);
}

TEST(ConnectedElements, AttachChecksAndPointRemoval)
{
  TModelPoint p(0, 0, "P");
  TModelLine line;
  // Without lists the point is attached to directly; a second attach or detach of the same element
  // throws.
  p.AttachElement(&line);
  try {
    p.AttachElement(&line);
    ADD_FAILURE();
  } catch (const ECutFileError &e) {
    EXPECT_EQ(e.Message(), "Опит да се свърже повторно елемент към точка");
  }
  p.DetachElement(&line);
  try {
    p.DetachElement(&line);
    ADD_FAILURE();
  } catch (const ECutFileError &e) {
    EXPECT_EQ(e.Message(), "Опит да се развърже несвързан елемент към точка");
  }

  // A point deleted under a line that still hangs on it is forgotten by the line.
  TOwner owner;
  TModelPointList points(&owner);
  TModelPoint *p1 = points.AddPoint(TModelPoint(0, 0));
  TModelPoint *p2 = points.AddPoint(TModelPoint(3, 4));
  TModelLineList lines(&owner);
  TModelLine *l = static_cast<TModelLine *>(lines.AddClone(TModelLine(p1, p2)));
  // Deleting p1 clears the line's first end; a line lacking an end has length 0.
  points.Delete(0);
  EXPECT_EQ(l->GetFirstPoint(), nullptr);
  EXPECT_EQ(l->GetSecondPoint(), p2);
  EXPECT_EQ(l->GetLength(), 0);
}

TEST(ConnectedElements, ChangingAnEndOfAConnectedElementMovesItsRegistration)
{
  TOwner owner;
  TModelPointList points(&owner);
  TModelPoint *p1 = points.AddPoint(TModelPoint(0, 0));
  TModelPoint *p2 = points.AddPoint(TModelPoint(3, 4));
  TModelPoint *p3 = points.AddPoint(TModelPoint(6, 8));
  TModelLineList lines(&owner);
  auto *l = static_cast<TModelLine *>(lines.AddClone(TModelLine(p1, p2)));
  // Setting an end moves the line's registration from the old point to the new one.
  l->SetSecondPoint(p3);
  EXPECT_FALSE(p2->HasAttached(l));
  EXPECT_TRUE(p3->HasAttached(l));
  l->SetSecondPoint(p1); // both ends on p1: still one registration there
  EXPECT_EQ(p1->GetAttachedCount(), 1);
  EXPECT_FALSE(p3->HasAttached(l));
  // p1 keeps the registration because it is still the second end.
  l->SetFirstPoint(p2);
  EXPECT_TRUE(p1->HasAttached(l)) << "still the second end";
  EXPECT_TRUE(p2->HasAttached(l));
}

TEST(ElementsMap, FirstPairWins)
{
  TElementsMap map;
  map.Add(3, 30);
  map.Add(3, 31);
  map.Add(4, 40);
  EXPECT_EQ(map.Find(3), 30);
  EXPECT_EQ(map.Find(4), 40);
  EXPECT_EQ(map.Find(5), -1);
  // Find returns the value of the first pair with the key, and -1 for an absent key, yet every
  // pair is counted.
  EXPECT_EQ(map.GetCount(), 3);
}

} // namespace

namespace {

TEST(ElementNames, NumberedNamesFollowRenamesAndLetterCase)
{
  TModelNotchList notches;
  TModelNotch n;
  for (int i = 0; i < 3; ++i)
    notches.AddClone(n); // N1 N2 N3
  notches.GetNotch(1)->SetName("Front");
  // Numbered names take the lowest free number, and the rename freed 2.
  EXPECT_EQ(notches.AddClone(n)->GetName(), "N2") << "a renamed element frees its number";
  TModelNotch odd;
  odd.SetName("n5");
  notches.AddClone(odd);
  odd.SetName("N04"); // not the name N4
  notches.AddClone(odd);
  // N4 is free, as N04 does not count as it.
  EXPECT_EQ(notches.AddClone(n)->GetName(), "N4");
  EXPECT_EQ(notches.AddClone(n)->GetName(), "N6") << "n5 takes N5, ignoring letter case";
  notches.Clear();
  // Clear frees every number.
  EXPECT_EQ(notches.AddClone(n)->GetName(), "N1");
}

TEST(ElementNames, NumberedNamesRunOutAtTenThousand)
{
  TModelNotchList notches;
  TModelNotch n;
  for (int i = 1; i <= 10000; ++i)
    notches.AddClone(n);
  EXPECT_EQ(notches.GetNotch(9999)->GetName(), "N10000");
  // 10000 is the highest number, so the next notch gets no name.
  EXPECT_TRUE(notches.AddClone(n)->GetName().isEmpty());
  notches.Delete(4999);
  // Index 4999 holds N5000, whose number is taken again after the delete.
  EXPECT_EQ(notches.AddClone(n)->GetName(), "N5000");
}

} // namespace
