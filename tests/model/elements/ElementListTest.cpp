// Element lists: type codes, copies on add, generated names through the name index, Index
// upkeep, list events, and the point connections of connected elements.
#include "model/elements/ModelLines.h"
#include "model/elements/ModelPoints.h"

#include <gtest/gtest.h>

#include <QObject>

#include <map>
#include <random>
#include <set>
#include <utility>

namespace {

// Observer that records the code of each Update it receives, in order, and ignores the argument.
struct TCodeLog : IModelObserver {
  std::vector<int> Codes;
  void Update(IModelSubject *, int Code, const TNotifyArg &) override { Codes.push_back(Code); }
  void SetSubject(IModelSubject *, const QString &) override {}
};

// A plan-like owner, so connected lists connect their elements to points.
struct TOwner : TObject {};

// Collects the element names in list order.
std::vector<QString> Names(const TModelElementList &List)
{
  std::vector<QString> result;
  for (int i = 0; i < List.GetCount(); ++i)
    result.push_back(List.GetElement(i)->GetName());
  return result;
}

// Checks that every element's stored Index equals its position in the list.
void ExpectIndexesMatchPositions(const TModelElementList &List)
{
  for (int i = 0; i < List.GetCount(); ++i)
    EXPECT_EQ(List.GetElement(i)->GetIndex(), i) << "element " << i;
}

// ElementTypeFromByte drops the high bit before checking, so 0x85 reads as 5 (etSpline), while
// 0x88 reads as 8 and fails like 8 itself. ElementTypeFromInt drops no bit, so 0x88 fails there as
// it stands.
TEST(ElementType, Conversions)
{
  EXPECT_EQ(ElementTypeFromByte(0x85), etSpline); // the high bit is not part of the code
  EXPECT_EQ(ElementTypeFromByte(7), etNotch);
  for (uint8_t bad : {uint8_t(8), uint8_t(0x88), uint8_t(0x7F)}) {
    try {
      ElementTypeFromByte(bad);
      ADD_FAILURE() << int(bad);
    } catch (const Exception &e) {
      EXPECT_STREQ(e.what(), "Invalid element type!");
    }
  }
  EXPECT_EQ(ElementTypeFromInt(6), etText);
  for (int bad : {-1, 8, 0x88}) {
    try {
      ElementTypeFromInt(bad);
      ADD_FAILURE() << bad;
    } catch (const Exception &e) {
      EXPECT_STREQ(e.what(), "Invalid integer value for element type!");
    }
  }
}

// AddPoint stores a copy and names that copy from the list's counter, P1 to P3, leaving the
// caller's point unnamed.
TEST(ElementNames, PointNamingTable)
{
  TModelPointList points;
  TModelPoint temp(1, 2);
  for (int i = 0; i < 3; ++i)
    points.AddPoint(temp);
  EXPECT_EQ(Names(points), (std::vector<QString>{"P1", "P2", "P3"}));
  EXPECT_TRUE(temp.GetName().isEmpty()) << "the caller's element is not touched";

  points.Delete(1);
  EXPECT_EQ(points.AddPoint(temp)->GetName(), "P4") << "the counter never goes back";

  // A given name is kept even when it clashes by letter case; lookups find the first of them.
  TModelPoint named(0, 0, "p3");
  // The list is now P1, P3, P4, p3. IndexOfName ignores letter case and returns the first match,
  // so both "P3" and "p3" give 1.
  EXPECT_EQ(points.AddPoint(named)->GetName(), "p3");
  EXPECT_EQ(points.IndexOfName("P3"), 1);
  EXPECT_EQ(points.IndexOfName("p3"), 1);
  EXPECT_EQ(points.IndexOfName("nothing"), -1);

  // Clearing keeps the counter.
  points.Clear();
  EXPECT_EQ(points.AddPoint(temp)->GetName(), "P5");
}

// The counter passes over P1 and, ignoring case, p2, so the new point gets P3 and the counter
// moves on to 4.
TEST(ElementNames, PointCounterSkipsTakenNamesAndStopsAtItsLimit)
{
  TModelPointList points;
  points.AddPoint(TModelPoint(0, 0, "P1"));
  points.AddPoint(TModelPoint(0, 0, "p2"));
  EXPECT_EQ(points.AddPoint(TModelPoint())->GetName(), "P3");
  EXPECT_EQ(points.GetNameCounter(), 4);

  // With the counter at 2147473648 the point is left unnamed. One lower still yields a name.
  points.SetNameCounter(2147473648);
  EXPECT_TRUE(points.AddPoint(TModelPoint())->GetName().isEmpty());
  points.SetNameCounter(2147473647);
  EXPECT_EQ(points.AddPoint(TModelPoint())->GetName(), "P2147473647");
}

// Lines take "L" plus the names of both end points. A name already used gets the first free suffix
// _1, _2 and so on, and a suffix freed by a deletion is used again.
TEST(ElementNames, ConnectedNamesAndSuffixes)
{
  TOwner owner;
  TModelPointList points(&owner);
  TModelPoint *p1 = points.AddPoint(TModelPoint(0, 0));
  TModelPoint *p2 = points.AddPoint(TModelPoint(10, 0));
  TModelLineList lines(&owner);
  TModelLine line(p1, p2);
  EXPECT_EQ(lines.InsertAt(line, -1)->GetName(), "LP1P2");
  EXPECT_EQ(lines.InsertAt(line, -1)->GetName(), "LP1P2_1");
  EXPECT_EQ(lines.InsertAt(line, -1)->GetName(), "LP1P2_2");
  lines.Delete(1);
  EXPECT_EQ(lines.InsertAt(line, -1)->GetName(), "LP1P2_1") << "a freed suffix is taken again";

  // Polylines and curves share the prefix, but live in other lists.
  TModelPolyLines polylines(&owner);
  // The polyline list is separate from the line list, so its "BCP1P2" needs no suffix.
  EXPECT_EQ(polylines.AddClone(TModelPolyline(p1, p2))->GetName(), "BCP1P2");

  // A missing end point contributes nothing rather than a crash.
  TModelLine loose(p1, nullptr);
  EXPECT_EQ(lines.AddClone(loose)->GetName(), "LP1");
  TModelLine bare;
  EXPECT_EQ(lines.AddClone(bare)->GetName(), "L");
}

// With "L" and every suffix L_1 to L_10000 taken, a new line is left without a name.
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

// Unlike the point counter, notch numbers take the lowest free one, so deleting N1 makes it the
// next name.
TEST(ElementNames, NumberedNamesOfNotches)
{
  TModelNotchList notches;
  TModelNotch n;
  EXPECT_EQ(notches.AddClone(n)->GetName(), "N1");
  EXPECT_EQ(notches.AddClone(n)->GetName(), "N2");
  notches.Delete(0);
  EXPECT_EQ(notches.AddClone(n)->GetName(), "N1");
}

// Renaming updates the name index, so "P2" is no longer found and "NECK" is found at 1 whatever
// the case. GetNames keeps the name each element had when it was stored.
TEST(ElementNames, NameIndexFollowsRenameDeleteAndMove)
{
  TModelPointList points;
  for (int i = 0; i < 4; ++i)
    points.AddPoint(TModelPoint());
  TModelPoint *p2 = points.GetPoint(1);
  p2->SetName("Neck");
  EXPECT_EQ(points.IndexOfName("P2"), -1);
  EXPECT_EQ(points.IndexOfName("NECK"), 1);
  EXPECT_EQ(points.GetNames()[1], "P2") << "the stored-name list keeps the name at storing";

  // Move keeps both the name index and every element's Index in step with the new order.
  points.Move(1, 3);
  EXPECT_EQ(points.IndexOfName("neck"), 3);
  ExpectIndexesMatchPositions(points);

  points.Delete(3);
  EXPECT_EQ(points.IndexOfName("neck"), -1);
  TModelPoint again(0, 0, "neck");
  points.AddPoint(again);
  EXPECT_EQ(points.IndexOfName("Neck"), 3);
}

// InsertAt stores a copy owned by the list. OnAdd runs only once indexes are renumbered, so an
// insertion at 0 reports index 0 and every other element is already shifted.
TEST(ElementLists, InsertAtRenumbersAndNotifies)
{
  TModelPointList points;
  TCodeLog log;
  points.Attach(&log);
  std::vector<int> indexesSeenOnAdd;
  points.OnAdd = [&](TObject *, TModelObject *Item) {
    indexesSeenOnAdd.push_back(static_cast<TModelElement *>(Item)->GetIndex());
    ExpectIndexesMatchPositions(points);
  };
  for (int i = 0; i < 3; ++i)
    points.AddPoint(TModelPoint());
  TModelPoint first(0, 0, "First");
  TModelElement *stored = points.InsertAt(first, 0);
  EXPECT_NE(stored, &first);
  EXPECT_EQ(stored->GetList(), &points);
  EXPECT_EQ(Names(points), (std::vector<QString>{"First", "P1", "P2", "P3"}));
  ExpectIndexesMatchPositions(points);
  EXPECT_EQ(indexesSeenOnAdd, (std::vector<int>{0, 1, 2, 0}));
  EXPECT_EQ(points.GetNames(), (QStringList{"First", "P1", "P2", "P3"}));

  log.Codes.clear();
  points.Move(0, 2);
  // Move raises code 6, once.
  EXPECT_EQ(log.Codes, (std::vector<int>{6}));
  ExpectIndexesMatchPositions(points);
  EXPECT_EQ(points.GetNames(), (QStringList{"P1", "P2", "First", "P3"}));

  log.Codes.clear();
  points.Delete(1);
  // Delete raises code 3 and then code 4.
  EXPECT_EQ(log.Codes, (std::vector<int>{3, 4}));
  ExpectIndexesMatchPositions(points);
  EXPECT_EQ(points.GetNames(), (QStringList{"P1", "First", "P3"}));
  // With three elements, index 4 is past the end (3 would append), so InsertAt throws EListError.
  EXPECT_THROW(points.InsertAt(first, 4), EListError);
  points.Detach(&log);
}

// Each typed getter throws its own out-of-range message. Only the notch list throws ECutFileError;
// the others throw a plain Exception.
TEST(ElementLists, TypedGettersRaiseTheirMessages)
{
  TModelPointList points;
  TModelLineList lines;
  TModelPolyLines polylines;
  TModelNotchList notches;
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
  EXPECT_EQ(message([&] { notches.GetNotch(1); }), "cut:Notch index out of bounds: 1");
}

// SetModified(false) clears the list and each element's per-size entries. A change to entry 0 sets
// the list's flag again, and size 1 does not exist, so SetDX there throws.
TEST(ElementLists, ModifiedFlagAggregatesElements)
{
  TModelPointList points;
  points.AddPoint(TModelPoint())->AddSizeEntry();
  points.SetModified(false);
  EXPECT_FALSE(points.GetModified());
  EXPECT_FALSE(points.GetPoint(0)->GetModified()) << "clearing reaches the per-size entries";
  points.GetPoint(0)->SetDX(0, 1);
  EXPECT_TRUE(points.GetModified()) << "an entry's change shows on the list";
  EXPECT_THROW(points.GetPoint(0)->SetDX(1, 1), ECutFileError);
}

// Selecting an already selected point does nothing more: OnSelect fires with the element, and
// observers get code 5 only once for the two calls.
TEST(ElementLists, SelectionNoticeGoesThroughOnSelectAndCode5)
{
  TModelPointList points;
  TCodeLog log;
  points.AddPoint(TModelPoint());
  points.Attach(&log);
  TModelElement *seen = nullptr;
  points.OnSelect = [&](TObject *, TModelElement *E) { seen = E; };
  points.GetPoint(0)->SetSelected(true);
  points.GetPoint(0)->SetSelected(true);
  EXPECT_EQ(seen, points.GetPoint(0));
  EXPECT_EQ(log.Codes, (std::vector<int>{5}));
  points.Detach(&log);
}

// Lines stored in a list with an owner attach themselves to both ends. Delete and Clear detach
// them, leaving each point with no attached entry for them.
TEST(ConnectedElements, ConnectOnAddAndDisconnectOnDeleteAndClear)
{
  TOwner owner;
  TModelPointList points(&owner);
  TModelPoint *p1 = points.AddPoint(TModelPoint(0, 0));
  TModelPoint *p2 = points.AddPoint(TModelPoint(10, 0));
  TModelLineList lines(&owner);
  TModelLine *a = static_cast<TModelLine *>(lines.AddClone(TModelLine(p1, p2)));
  lines.AddClone(TModelLine(p1, p2));
  ASSERT_EQ(p1->GetAttachedCount(), 2);
  EXPECT_EQ(p1->GetAttached(0), a);

  lines.Delete(0);
  EXPECT_EQ(p1->GetAttachedCount(), 1);
  EXPECT_EQ(p2->GetAttachedCount(), 1);

  lines.Clear();
  EXPECT_EQ(p1->GetAttachedCount(), 0) << "no dangling entry after Clear";
  EXPECT_EQ(p2->GetAttachedCount(), 0);
}

// A polyline with both ends on one point is attached there once, and deleting it detaches it once
// without throwing.
TEST(ConnectedElements, BothEndsOnOnePointAttachAndDetachOnce)
{
  TOwner owner;
  TModelPointList points(&owner);
  TModelPoint *p = points.AddPoint(TModelPoint(0, 0));
  TModelPolyLines polylines(&owner);
  polylines.AddClone(TModelPolyline(p, p, {ExtPoint2D(0, 0), ExtPoint2D(5, 5), ExtPoint2D(0, 0)}));
  EXPECT_EQ(p->GetAttachedCount(), 1);
  EXPECT_NO_THROW(polylines.Delete(0));
  EXPECT_EQ(p->GetAttachedCount(), 0);
}

// Attaching an element twice, or detaching one that is not attached, throws ECutFileError.
TEST(ConnectedElements, AttachChecksAndPointRemoval)
{
  TModelPoint p(0, 0, "P");
  TModelLine line;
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
  // Deleting p1 clears the line's first end but keeps the second. A line with one end gives length
  // 0.
  points.Delete(0);
  EXPECT_EQ(l->GetFirstPoint(), nullptr);
  EXPECT_EQ(l->GetSecondPoint(), p2);
  EXPECT_EQ(l->GetLength(), 0);
}

// Changing an end moves the attachment from the old point to the new one. A point that is still
// the other end keeps it, and a point holding both ends holds a single attachment.
TEST(ConnectedElements, ChangingAnEndOfAConnectedElementMovesItsRegistration)
{
  TOwner owner;
  TModelPointList points(&owner);
  TModelPoint *p1 = points.AddPoint(TModelPoint(0, 0));
  TModelPoint *p2 = points.AddPoint(TModelPoint(3, 4));
  TModelPoint *p3 = points.AddPoint(TModelPoint(6, 8));
  TModelLineList lines(&owner);
  auto *l = static_cast<TModelLine *>(lines.AddClone(TModelLine(p1, p2)));
  l->SetSecondPoint(p3);
  EXPECT_FALSE(p2->HasAttached(l));
  EXPECT_TRUE(p3->HasAttached(l));
  l->SetSecondPoint(p1); // both ends on p1: still one registration there
  EXPECT_EQ(p1->GetAttachedCount(), 1);
  EXPECT_FALSE(p3->HasAttached(l));
  l->SetFirstPoint(p2);
  EXPECT_TRUE(p1->HasAttached(l)) << "still the second end";
  EXPECT_TRUE(p2->HasAttached(l));
}

// A key added twice keeps its first value, yet GetCount counts every Add, so it is 3 here.
TEST(ElementsMap, FirstPairWins)
{
  TElementsMap map;
  map.Add(3, 30);
  map.Add(3, 31);
  map.Add(4, 40);
  EXPECT_EQ(map.Find(3), 30);
  EXPECT_EQ(map.Find(4), 40);
  EXPECT_EQ(map.Find(5), -1);
  EXPECT_EQ(map.GetCount(), 3);
}

} // namespace

namespace {

// Numbered names are matched without letter case but by exact digits. Renaming N2 to Front frees
// 2, "n5" takes 5, and "N04" takes nothing, so after N2 the next names are N4 and then N6.
TEST(ElementNames, NumberedNamesFollowRenamesAndLetterCase)
{
  TModelNotchList notches;
  TModelNotch n;
  for (int i = 0; i < 3; ++i)
    notches.AddClone(n); // N1 N2 N3
  notches.GetNotch(1)->SetName("Front");
  EXPECT_EQ(notches.AddClone(n)->GetName(), "N2") << "a renamed element frees its number";
  TModelNotch odd;
  odd.SetName("n5");
  notches.AddClone(odd);
  odd.SetName("N04"); // not the name N4
  notches.AddClone(odd);
  EXPECT_EQ(notches.AddClone(n)->GetName(), "N4");
  EXPECT_EQ(notches.AddClone(n)->GetName(), "N6") << "n5 takes N5, ignoring letter case";
  notches.Clear();
  EXPECT_EQ(notches.AddClone(n)->GetName(), "N1");
}

// Notch numbering stops after N10000, leaving the next notch unnamed. A number freed below that is
// taken again.
TEST(ElementNames, NumberedNamesRunOutAtTenThousand)
{
  TModelNotchList notches;
  TModelNotch n;
  for (int i = 1; i <= 10000; ++i)
    notches.AddClone(n);
  EXPECT_EQ(notches.GetNotch(9999)->GetName(), "N10000");
  EXPECT_TRUE(notches.AddClone(n)->GetName().isEmpty());
  notches.Delete(4999);
  EXPECT_EQ(notches.AddClone(n)->GetName(), "N5000");
}

// ---- bulk changes ----

// Every notification with its index (or the added element's name) and what the list looked like
// from the handler: its count and, for code 3, the element at the index.
struct TBulkLog : IModelObserver {
  // The observed list, read from inside the handler to log its state at each notice.
  TModelElementList *List = nullptr;
  std::vector<QString> Lines;
  // Logs the code, then either the index or the added element as name@index, then the count. For
  // code 3 it also logs the element still at the index, which shows the element is still in place
  // when that notice arrives.
  void Update(IModelSubject *, int Code, const TNotifyArg &Arg) override
  {
    QString line = QString::number(Code) + QLatin1Char(' ');
    if (Arg.IsIndex())
      line += QString::number(Arg.Index);
    else if (auto *e = Arg.As<TModelElement>())
      line += e->GetName() + QLatin1Char('@') + QString::number(e->GetIndex());
    line += QStringLiteral(" n=%1").arg(List->GetCount());
    if (Code == 3)
      line += QLatin1Char(' ') + List->GetElement(Arg.Index)->GetName();
    Lines.push_back(line);
  }
  void SetSubject(IModelSubject *, const QString &) override {}
};

// One step of a bulk case: a deletion at Index, an insertion of Name at Index, or a look at
// Index (element, its position, and a search for it) in the middle of the batch.
struct TBulkStep {
  // Delete and Insert change the list at Index; Look only logs what is there.
  enum { Delete, Insert, Look } Kind;
  int Index;
  // Name of the inserted point. It is unused for the other kinds.
  const char *Name = "";
};

// What observers of the list hear when its additions are told once, before its next other notice
// or at the end: a log of one change after another with each run of additions made one.
std::vector<QString> AdditionsTogether(const std::vector<QString> &Lines)
{
  // A run of code 2 lines becomes one line, "2  n=" plus the count from the last of them, with no
  // name. It is written out before the next notice line (one starting with a digit) or at the end.
  // Look lines starting with "look" pass straight through, so in "2 a@1 n=11", "look ...", "3 ..."
  // the look line comes before "2  n=11".
  std::vector<QString> together;
  QString pending;
  for (const QString &line : Lines) {
    if (line.startsWith(QLatin1String("2 "))) {
      pending = QStringLiteral("2  ") + line.mid(line.indexOf(QLatin1String("n=")));
      continue;
    }
    if (!pending.isEmpty() && line.front().isDigit())
      together.push_back(std::exchange(pending, QString()));
    together.push_back(line);
  }
  if (!pending.isEmpty())
    together.push_back(pending);
  return together;
}

// The same steps with and without a bulk change must look the same to everyone, while and after,
// but that the observers hear of additions together.
TEST(ElementLists, ABulkChangeLooksLikeOneChangeAfterAnother)
{
  using S = TBulkStep;
  const struct {
    const char *What;
    std::vector<TBulkStep> Steps;
  } cases[] = {
      {"falling deletions", {{S::Delete, 8}, {S::Delete, 5}, {S::Delete, 2}, {S::Delete, 0}}},
      {"rising insertions",
       {{S::Insert, 1, "a"}, {S::Insert, 4, "b"}, {S::Insert, 5, "c"}, {S::Insert, 13, "d"}}},
      {"looks past the first waiting change",
       {{S::Delete, 7},
        {S::Look, 8},
        {S::Delete, 3},
        {S::Look, 2},
        {S::Look, 3},
        {S::Delete, 1},
        {S::Insert, 1, "a"},
        {S::Look, 1},
        {S::Insert, 3, "b"},
        {S::Look, 5},
        {S::Insert, 9, "c"}}},
      {"out of order",
       {{S::Delete, 2},
        {S::Delete, 6},
        {S::Insert, 4, "a"},
        {S::Insert, 1, "b"},
        {S::Insert, 1, "c"},
        {S::Delete, 0}}},
      {"appends between",
       {{S::Delete, 6},
        {S::Insert, 9, "end"},
        {S::Delete, 2},
        {S::Insert, 3, "a"},
        {S::Insert, 9, "end2"},
        {S::Look, 9}}},
      {"undo of a scattered deletion",
       {{S::Delete, 9},
        {S::Delete, 6},
        {S::Delete, 2},
        {S::Insert, 2, "P3"},
        {S::Insert, 6, "P7"},
        {S::Insert, 9, "P10"}}},
  };
  // Each case runs once without a bulk change (bulk = 0, the reference) and once inside one, both
  // starting from points P1 to P10.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<QString> seen[2];
    std::vector<QString> names[2];
    for (int bulk = 0; bulk < 2; ++bulk) {
      TModelPointList points;
      for (int i = 0; i < 10; ++i)
        points.AddPoint(TModelPoint());
      TBulkLog log;
      log.List = &points;
      points.Attach(&log);
      if (bulk)
        points.BeginBulk();
      for (const TBulkStep &step : c.Steps) {
        switch (step.Kind) {
        case S::Delete:
          points.Delete(step.Index);
          break;
        case S::Insert:
          points.InsertAt(TModelPoint(0, 0, step.Name), step.Index);
          break;
        case S::Look: {
          TModelElement *e = points.GetElement(step.Index);
          log.Lines.push_back(QStringLiteral("look %1 %2 %3 %4")
                                  .arg(e->GetName())
                                  .arg(e->GetIndex())
                                  .arg(points.IndexOf(e))
                                  .arg(points.IndexOfName(e->GetName())));
          break;
        }
        }
        // Every element knows its place at every step.
        for (int i = 0; i < points.GetCount(); ++i)
          if (points.GetElement(i)->GetIndex() != i)
            log.Lines.push_back(QStringLiteral("misnumbered %1").arg(i));
      }
      // Additions still waiting are told here, as one code 2 notice.
      if (bulk)
        points.EndBulk();
      seen[bulk] = log.Lines;
      names[bulk] = Names(points);
      ExpectIndexesMatchPositions(points);
      EXPECT_EQ(points.GetNames(), QStringList(names[bulk].begin(), names[bulk].end()));
      points.Detach(&log);
    }
    // The bulk run must log exactly the reference log with its additions merged, and leave the
    // same names.
    EXPECT_EQ(seen[1], AdditionsTogether(seen[0]));
    EXPECT_EQ(names[1], names[0]);
  }
}

// Clear runs while deletions are still waiting. The counter keeps going after P1 to P6, so the
// next unnamed point is P7.
TEST(ElementLists, ABulkListEmptiedOrFreedWithChangesWaitingLosesNothingAndLeaksNothing)
{
  TModelPointList points;
  for (int i = 0; i < 6; ++i)
    points.AddPoint(TModelPoint());
  points.BeginBulk();
  points.Delete(4);
  points.Delete(1);
  EXPECT_EQ(points.GetCount(), 4);
  points.Clear();
  EXPECT_EQ(points.GetCount(), 0);
  points.AddPoint(TModelPoint());
  points.InsertAt(TModelPoint(0, 0, "first"), 0);
  points.InsertAt(TModelPoint(0, 0, "third"), 2);
  EXPECT_EQ(Names(points), (std::vector<QString>{"first", "P7", "third"}));
  auto other = std::make_unique<TModelPointList>();
  other->AddPoint(TModelPoint());
  other->AddPoint(TModelPoint());
  other->BeginBulk();
  other->InsertAt(TModelPoint(), 1);
  other->Delete(0);
  // Freed with an insertion waiting: the sanitizer build sees that nothing leaks.
  other->InsertAt(TModelPoint(), 0);
  other.reset();
  points.EndBulk();
  ExpectIndexesMatchPositions(points);
}

void AddPoints(TModelPointList &Points, int Count)
{
  for (int i = 0; i < Count; ++i)
    Points.AddPoint(TModelPoint());
}

// Points named n0, n1, ... handed over at Indexes.
struct TGiven {
  // The test owns the points. At pairs each index with a pointer to its unique_ptr, so the list
  // can take ownership, and a null one can stand for an absent element.
  std::vector<std::unique_ptr<TModelElement>> Elements;
  std::vector<TModelElementList::TOwnedAt> At;
  explicit TGiven(const std::vector<int> &Indexes)
  {
    for (size_t k = 0; k < Indexes.size(); ++k)
      Elements.push_back(std::make_unique<TModelPoint>(0, 0, QStringLiteral("n%1").arg(k)));
    for (size_t k = 0; k < Indexes.size(); ++k)
      At.push_back({&Elements[k], Indexes[k]});
  }
};

// Elements handed over many at once land where the same insertions one after another put them,
// and the list's observers hear of them once, when all are in.
TEST(ElementLists, ManyElementsHandedOverLandAsOneAfterAnotherWithOneNotice)
{
  // An index of -1 appends. In the "at the end" case, 11 is the end after one append to the ten
  // points.
  const struct {
    const char *What;
    std::vector<int> Indexes;
  } cases[] = {
      {"rising", {1, 4, 5, 13}},
      {"out of order", {4, 1, 1, 0}},
      {"at the end", {-1, 11, -1}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<QString> names[2];
    for (int many = 0; many < 2; ++many) {
      TModelPointList points;
      AddPoints(points, 10);
      TCodeLog log;
      points.Attach(&log);
      TGiven given(c.Indexes);
      if (many) {
        // InsertOwnedMany must raise a single code 2, while InsertOwned raises one per element.
        points.InsertOwnedMany(given.At);
        EXPECT_EQ(log.Codes, std::vector<int>{2});
      } else {
        for (const auto &a : given.At)
          points.InsertOwned(std::move(*a.Element), a.Index);
        EXPECT_EQ(log.Codes, std::vector<int>(c.Indexes.size(), 2));
      }
      names[many] = Names(points);
      ExpectIndexesMatchPositions(points);
      // IndexOfName ignores case, so "N0" finds the point named "n0".
      for (size_t k = 0; k < c.Indexes.size(); ++k)
        EXPECT_GE(points.IndexOfName(QStringLiteral("N%1").arg(k)), 0) << k;
      points.Detach(&log);
    }
    EXPECT_EQ(names[1], names[0]);
  }
}

// A bad index or a missing element anywhere among them is found before anything moves.
TEST(ElementLists, ManyElementsWithABadOneLeaveTheListAndEveryElementAsTheyWere)
{
  // With three points, index 6 is past the end even after the first two insertions, since 3 + 2 =
  // 5. Each failure must leave the names unchanged, raise no notice and leave every element with
  // the caller.
  const struct {
    const char *What;
    std::vector<int> Indexes;
    bool Missing;
    const char *Message;
  } cases[] = {
      {"past the end once the others are in", {1, 3, 6}, false, "List index out of bounds (6)"},
      {"negative", {0, -2}, false, "List index out of bounds (-2)"},
      {"no element", {0, 1}, true, "No element to insert"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.What);
    TModelPointList points;
    AddPoints(points, 3);
    const std::vector<QString> before = Names(points);
    TCodeLog log;
    points.Attach(&log);
    TGiven given(c.Indexes);
    if (c.Missing)
      given.Elements.back().reset();
    try {
      points.InsertOwnedMany(given.At);
      ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
    EXPECT_EQ(Names(points), before);
    EXPECT_TRUE(log.Codes.empty());
    // The element reset to null is left out of the check.
    for (size_t k = 0; k + (c.Missing ? 1 : 0) < given.Elements.size(); ++k)
      EXPECT_NE(given.Elements[k], nullptr) << k;
    points.Detach(&log);
  }
}

// ---- the name index ----

// Names added, renamed and removed at random (many of one name, letter case mixed) are found
// as a scan of the list finds them, and so is the first free number; also while the list holds a
// bulk change, whose removals the index puts off until it is next read or changed.
TEST(ElementNames, TheNameIndexAgreesWithAScanThroughRandomEdits)
{
  // Three thousand random steps over forty names in both letter cases. In bulk mode a change
  // begins every 40 steps and ends at step % 40 == 37. Checks run every 50 steps, which can fall
  // inside a bulk change, and right after each EndBulk.
  for (const bool bulk : {false, true}) {
    SCOPED_TRACE(bulk ? "in bulk changes" : "one change at a time");
    std::mt19937 random(7);
    TModelPointList points;
    auto pick = [&](int N) { return int(random() % unsigned(N)); };
    auto someName = [&] {
      const int n = pick(40);
      return (pick(2) ? QStringLiteral("p%1") : QStringLiteral("P%1")).arg(n);
    };
    points.FirstFreeNumber(QStringLiteral("P"), 1);
    for (int step = 0; step < 3000; ++step) {
      // Bulk changes of a few dozen steps, looked into now and then.
      if (bulk && step % 40 == 0)
        points.BeginBulk();
      const int action = pick(10);
      if (action < 5 || points.GetCount() < 5)
        points.InsertAt(TModelPoint(0, 0, someName()), pick(points.GetCount() + 1));
      else if (action < 8)
        points.Delete(pick(points.GetCount()));
      else
        points.GetPoint(pick(points.GetCount()))->SetName(someName());
      if (bulk && step % 40 == 37)
        points.EndBulk();
      if (step % 50 != 0 && step % 40 != 37)
        continue;
      std::set<int> taken;
      for (int n = 0; n < 40; ++n) {
        const QString name = QStringLiteral("P%1").arg(n);
        int first = -1;
        for (int i = 0; i < points.GetCount() && first < 0; ++i)
          if (points.GetElement(i)->GetName().compare(name, Qt::CaseInsensitive) == 0)
            first = i;
        // The scan above finds the first name equal to P<n> without letter case, and the
        // lower-cased query must find the same index.
        ASSERT_EQ(points.IndexOfName(name.toLower()), first) << name.toStdString() << " at step " << step;
        ASSERT_EQ(points.IsNameFree(name), first < 0);
        if (first >= 0)
          taken.insert(n);
      }
      // The expected first free number is the smallest n from 1 up that no name P<n> takes,
      // ignoring case.
      int free = 1;
      while (taken.count(free))
        ++free;
      ASSERT_EQ(points.FirstFreeNumber(QStringLiteral("P"), 1), free) << "at step " << step;
    }
  }
}

// FirstAbsentFrom(From) gives the smallest number at least From that is not in the set. With 1 to
// 70000 put, any From up to 70001 gives 70001 (From 0 also gives 70001, not 0). Near far = 2^24 +
// 5, the gap at far + 2 and the end at far + 4 are found.
TEST(ElementNames, TheFirstFreeNumberSkipsLongTakenStretchesAndFarNumbers)
{
  TNumberSet set;
  for (int64_t n = 1; n <= 70000; ++n)
    set.Put(n, true);
  const int64_t far = (int64_t(1) << 24) + 5;
  for (int64_t n : {far, far + 1, far + 3})
    set.Put(n, true);
  const struct {
    int64_t From, Expected;
  } cases[] = {{1, 70001},         {64, 70001},    {70001, 70001},     {70002, 70002},    {0, 70001},
               {far - 1, far - 1}, {far, far + 2}, {far + 2, far + 2}, {far + 3, far + 4}};
  for (const auto &c : cases)
    EXPECT_EQ(set.FirstAbsentFrom(c.From), c.Expected) << c.From;
  // Removing 4096 * 3 + 7 opens a gap inside the long run, found from 1, while a search starting
  // just past it runs on to 70001.
  set.Put(4096 * 3 + 7, false);
  set.Put(far, false);
  EXPECT_EQ(set.FirstAbsentFrom(1), 4096 * 3 + 7);
  EXPECT_EQ(set.FirstAbsentFrom(4096 * 3 + 8), 70001);
  EXPECT_EQ(set.FirstAbsentFrom(far), far);
  set.Put(4096 * 3 + 7, true);
  EXPECT_EQ(set.FirstAbsentFrom(1), 70001);
  set.Clear();
  EXPECT_EQ(set.FirstAbsentFrom(5), 5);
}

// The counter names a new point with the first free P number from the counter up, then sets the
// counter one past it. Numbers below the counter are never taken. From counter 1, 10000 taken
// names still leave P10001, but with p10001 also taken the point is unnamed and the counter stays
// 1.
TEST(ElementNames, ThePointCounterFindsTheFirstFreeNumberWithinItsWindow)
{
  // Points P1..PCount, then Extra, then the one named P + Removed deleted; the counter set.
  const struct {
    const char *What;
    int Count;
    std::vector<const char *> Extra;
    int Removed;
    int Counter;
    const char *Expected;
    int CounterAfter;
  } cases[] = {
      {"a loaded model's first new point", 10000, {}, 0, 1, "P10001", 10002},
      {"a freed number inside the taken run", 10000, {}, 4321, 1, "P4321", 4322},
      {"numbers below the counter are not looked at", 10000, {}, 20, 5000, "P10001", 10002},
      {"letter case does not free a number", 5, {"p6"}, 0, 1, "P7", 8},
      {"a leading zero is another name", 2, {"P03"}, 0, 1, "P3", 4},
      {"nothing free in the counter's window", 10000, {"p10001"}, 0, 1, "", 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.What);
    TModelPointList points;
    for (int i = 1; i <= c.Count; ++i)
      points.AddPoint(TModelPoint(0, 0, QStringLiteral("P%1").arg(i)));
    for (const char *name : c.Extra)
      points.AddPoint(TModelPoint(0, 0, QString::fromLatin1(name)));
    if (c.Removed > 0)
      points.Delete(points.IndexOfName(QStringLiteral("P%1").arg(c.Removed)));
    points.SetNameCounter(c.Counter);
    EXPECT_EQ(points.AddPoint(TModelPoint())->GetName(), QString::fromLatin1(c.Expected));
    EXPECT_EQ(points.GetNameCounter(), c.CounterAfter);
  }
}

} // namespace
