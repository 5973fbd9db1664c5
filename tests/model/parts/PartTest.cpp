// Parts: contours and outlines per size, groups, per-size instances and their pieces, selection
// operations, hit tests, rectangle selection, drawing with the mirror image, and the cleanup
// when a plan element goes away.
#include "cadview/LwGraphics.h"
#include "model/parts/ModelParts.h"
#include "tests/model/ElementFixture.h"
#include "tests/model/ThrownMessage.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QColor>

#include <algorithm>

namespace {

// A text stand-in: the part code knows texts only as elements of type 6 with a box.
class TTestText : public TModelElement {
public:
  // The box is the element's only geometry: GetBounds returns it as given and GetPlacedCorners
  // derives its four corners from it, so outline and rectangle-selection code see it as an
  // axis-aligned rectangle.
  explicit TTestText(TExtRect2D ABox = NilRect()) : TModelElement(etText), FBox(ABox) {}
  std::unique_ptr<TModelElement> Clone() const override
  {
    // The clone is built from the same box, and CopyBase then copies the base element state from
    // the source, so a text added with AddClone keeps that state along with its box.
    auto t = std::make_unique<TTestText>(FBox);
    t->CopyBase(*this);
    return t;
  }
  TExtRect2D GetBounds() const override { return FBox; }
  void Draw(TExtCanvas &, const TDrawParams &, int) const override {}
  // Corners run left-top, right-top, right-bottom, left-bottom; for ExtRect2D(60, 60, 65, 62) they
  // are (60, 60), (65, 60), (65, 62) and (60, 62), and the first of these is the corner the
  // rectangle-selection case hits.
  TPointsArray GetPlacedCorners() const override
  {
    return {ExtPoint2D(FBox.Left, FBox.Top), ExtPoint2D(FBox.Right, FBox.Top),
            ExtPoint2D(FBox.Right, FBox.Bottom), ExtPoint2D(FBox.Left, FBox.Bottom)};
  }

private:
  TExtRect2D FBox;
};

// A document with plan lists, sizes and a selection kept from the lists' selection events.
struct TPartsDoc : TElementFixture, IPartsDocument {
  // Texts is the sixth plan list beside the fixture's five; the part list gets this document as
  // its IPartsDocument, and Locks counts lock calls minus unlock calls, so zero after an operation
  // means every lock was paired with an unlock.
  TModelElementList Texts{&Owner};
  TModelSizeList Sizes;
  TModelPartList Parts{this};
  std::vector<TModelElement *> Selection;
  int Locks = 0;

  TPartsDoc()
  {
    // Registering the part list with the sizes is what makes adding, renaming and deleting a size
    // reach every part's instances; the size tests depend on it.
    Sizes.AddEntryHolder(&Parts);
    // Every plan list, texts included, reports selection changes into Selection, so the vector
    // holds the selected plan elements in the order they were selected.
    for (TModelElementList *l :
         std::initializer_list<TModelElementList *>{&Points, &Lines, &Polylines, &Beziers, &Splines, &Texts})
      l->OnSelect = [this](TObject *, TModelElement *E) {
        // A selection event only adds an element that is absent and only erases one that is
        // present, so repeated events for one element never create duplicates or fail.
        const auto it = std::find(Selection.begin(), Selection.end(), E);
        if (E->GetSelected() && it == Selection.end())
          Selection.push_back(E);
        else if (!E->GetSelected() && it != Selection.end())
          Selection.erase(it);
      };
  }
  // The destructor body runs before any member is destroyed, and Parts is destroyed before Sizes
  // because it is declared later, so unregistering here keeps Sizes from holding a pointer to a
  // destroyed part list.
  ~TPartsDoc() { Sizes.RemoveEntryHolder(&Parts); }

  // The interface getter is const but hands out a mutable list, hence the const_cast.
  TModelSizeList *GetSizes() const override { return const_cast<TModelSizeList *>(&Sizes); }
  // The vector is returned by value, so erasures made by the OnSelect handler during an operation
  // do not change a copy the caller already holds.
  std::vector<TModelElement *> GetSelectedElements() const override { return Selection; }
  void LockSelectionNotify() override { ++Locks; }
  void UnlockSelectionNotify() override { --Locks; }
  // clRed is the only colour handed to the part code as the selected colour.
  int GetSelectedColor() const override { return clRed; }
  // The same six lists are offered in the same order as in the constructor, and PickListOfType
  // chooses among them by Type.
  TModelElementList *GetPlanList(int Type) const override
  {
    auto *self = const_cast<TPartsDoc *>(this);
    return PickListOfType<TModelElementList>(
        Type, {&self->Points, &self->Lines, &self->Polylines, &self->Beziers, &self->Splines, &self->Texts});
  }

  // AddClone stores a copy and returns it as a base element; the cast gives back the stored line,
  // which is the pointer parts must refer to.
  TModelLine *Line(TModelPoint *A, TModelPoint *B)
  {
    return static_cast<TModelLine *>(Lines.AddClone(TModelLine(A, B)));
  }
  // A part in the list made from the given elements.
  TModelPart *NewPart(std::initializer_list<TModelElement *> Elements, const QString &Name = "part")
  {
    // The part is assembled in a temporary and copied into the list by AddCopy; the returned index
    // locates the stored copy, which receives one instance per size and refers to the same plan
    // elements.
    TModelPart temp;
    temp.SetName(Name);
    for (TModelElement *e : Elements)
      temp.AddElement(e);
    return Parts.GetPart(Parts.AddCopy(temp));
  }
};

// A marker piece as the instance sees it; it may refuse to leave its marker.
struct TFakePiece : TAbstractMarkerPiece {
  // Instance may be null at construction; the tests set it before AddPiece, because
  // DeleteFromMarker goes through it.
  TFakePiece(TAbstractPartSize *AInstance, bool AOpposite, bool ARefuses = false)
      : Instance(AInstance), Opposite(AOpposite), Refuses(ARefuses)
  {
  }
  bool GetOpposite() const override { return Opposite; }
  // Only this flag records the notice, so a test can check that rebuilding the contours reached
  // the piece.
  void OutlineChanged() override { BoundsValid = false; }
  // Every request is counted; a piece that does not refuse removes itself from its instance, which
  // is how the instance's piece list shrinks, while a refusing piece stays put.
  void DeleteFromMarker() override
  {
    ++DeleteRequests;
    if (!Refuses)
      Instance->RemovePiece(this);
  }
  TAbstractPartSize *Instance;
  bool Opposite, Refuses;
  bool BoundsValid = true;
  int DeleteRequests = 0;
};

// Each side is compared as a double within 1e-12.
void ExpectRect(const TExtRect2D &R, Extended L, Extended T, Extended Rt, Extended B)
{
  EXPECT_NEAR(double(R.Left), double(L), 1e-12);
  EXPECT_NEAR(double(R.Top), double(T), 1e-12);
  EXPECT_NEAR(double(R.Right), double(Rt), 1e-12);
  EXPECT_NEAR(double(R.Bottom), double(B), 1e-12);
}

// ---- contours and outlines ----

TEST(Parts, RectangleOutlineAtEachSizeCentredWithShift)
{
  TPartsDoc doc;
  TModelPoint *a = doc.Add(10, 20, 2), *b = doc.Add(20, 20, 2), *c = doc.Add(20, 25, 2),
              *d = doc.Add(10, 25, 2);
  doc.Sizes.AddSize("40");
  doc.Sizes.AddSize("42");
  // Size 40 keeps the plain 5 cm height, while size 42 moves c and d from y 25 to 26.
  c->SetDY(1, 1); // size 42 is one centimetre taller
  d->SetDY(1, 1);
  // The text and the point a belong to the part but are no contour edges, which is why the contour
  // still has 4 elements.
  TModelElement *text = doc.Texts.AddClone(TTestText(ExtRect2D(12, 21, 14, 22)));
  TModelPart *part = doc.NewPart({doc.Line(a, b), doc.Line(b, c), doc.Line(c, d), doc.Line(d, a), text, a});
  ASSERT_EQ(part->GetSizes()->GetCount(), 2);
  // Contours and outlines are only computed here; until this call nothing about them is checked.
  doc.Parts.RebuildContours();
  EXPECT_EQ(part->GetContour().size(), 4u);
  struct TCase {
    Extended Height, CentreY;
  };
  // Size 40 spans y 20 to 25: height 5, centre (15, 22.5), bounds -5..5 by -2.5..2.5, area 50 and
  // shift (-15, -22.5). Size 42 spans 20 to 26: height 6, centre 23, area 60.
  const TCase cases[] = {{5, 22.5L}, {6, 23}};
  for (int i = 0; i < 2; ++i) {
    TModelPartSize *s = part->GetSizes()->GetPartSize(i);
    ExpectRect(s->GetPolygon()->GetBounds(), -5, -cases[i].Height / 2, 5, cases[i].Height / 2);
    EXPECT_EQ(s->GetPolygon()->Area(), 10 * cases[i].Height);
    ExpectPt(s->GetShift(), -15, -cases[i].CentreY);
  }
}

TEST(Parts, NoClosedContourGivesTheDefaultSquare)
{
  TPartsDoc doc;
  // Neither part closes a contour: one holds only points, the other the single open line a-b.
  TModelPoint *a = doc.Add(3, 4), *b = doc.Add(30, 40);
  doc.Sizes.AddSize("1");
  TModelPart *onlyPoints = doc.NewPart({a, b});
  TModelPart *openChain = doc.NewPart({doc.Line(a, b)});
  doc.Parts.RebuildContours();
  for (TModelPart *part : {onlyPoints, openChain}) {
    EXPECT_TRUE(part->GetContour().empty());
    TModelPartSize *s = part->GetSizes()->GetPartSize(0);
    ASSERT_TRUE(s->GetPolygon());
    EXPECT_EQ(s->GetPolygon()->Count(), 4);
    // The default is a 5 by 5 square centred on the origin, and its shift (-2.5, -2.5) does not
    // depend on where the part's points lie.
    ExpectRect(s->GetPolygon()->GetBounds(), -2.5L, -2.5L, 2.5L, 2.5L);
    ExpectPt(s->GetShift(), -2.5L, -2.5L);
  }
}

// A search past the work budget: that part gets the default outline and no contour, the other
// parts are rebuilt all the same, and the error names the part.
TEST(Parts, SearchPastTheBudgetKeepsTheDefaultOutline)
{
  TPartsDoc doc;
  doc.Sizes.AddSize("1");
  std::vector<TModelPoint *> pts;
  // Twelve points joined pairwise give 66 lines, whose cycles exceed the work budget.
  for (int i = 0; i < 12; ++i)
    pts.push_back(doc.Add(i, (i * i) % 11, 1));
  TModelPart temp;
  temp.SetName("мрежа");
  for (size_t i = 0; i < pts.size(); ++i)
    for (size_t j = i + 1; j < pts.size(); ++j)
      temp.AddElement(doc.Line(pts[i], pts[j]));
  TModelPart *dense = doc.Parts.GetPart(doc.Parts.AddCopy(temp));
  // The triangle is added after the dense part, yet it gets its 3-element contour, so the error is
  // raised only after the later parts have been rebuilt.
  TModelPart *triangle =
      doc.NewPart({doc.Line(pts[0], pts[1]), doc.Line(pts[1], pts[2]), doc.Line(pts[2], pts[0])});
  // The message is the graph error's text preceded by the part name and ": ".
  EXPECT_EQ(ThrownMessage([&] { doc.Parts.RebuildContours(); }),
            "мрежа: Контурът не може да се намери: елементите образуват твърде много пътища!");
  EXPECT_TRUE(dense->GetContour().empty());
  ExpectRect(dense->GetSizes()->GetPartSize(0)->GetPolygon()->GetBounds(), -2.5L, -2.5L, 2.5L, 2.5L);
  EXPECT_EQ(triangle->GetContour().size(), 3u);
}

// ---- groups ----

TEST(Parts, GroupDeleteAndMoveRenumberTheParts)
{
  struct TCase {
    const char *Name;
    std::function<void(TModelPartGroupList &)> Act;
    std::vector<int> Expected; // group index of parts that were in groups 0, 1, 2, 3, -1
  };
  // Delete 1 sends the part of group 1 to -1 and moves groups 2 and 3 down to 1 and 2; move 3 to 1
  // puts D at 1 and pushes B and C up to 2 and 3; move 0 to 2 gives A index 2 and moves B and C
  // down to 0 and 1.
  const TCase cases[] = {
      {"delete 1", [](TModelPartGroupList &g) { g.Delete(1); }, {0, -1, 1, 2, -1}},
      {"delete 0", [](TModelPartGroupList &g) { g.Delete(0); }, {-1, 0, 1, 2, -1}},
      {"move 3 to 1", [](TModelPartGroupList &g) { g.Move(3, 1); }, {0, 2, 3, 1, -1}},
      {"move 0 to 2", [](TModelPartGroupList &g) { g.Move(0, 2); }, {2, 0, 1, 3, -1}},
      {"move 2 to 2", [](TModelPartGroupList &g) { g.Move(2, 2); }, {0, 1, 2, 3, -1}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TPartsDoc doc;
    TModelPartGroupList &groups = *doc.Parts.GetGroups();
    for (const char *n : {"A", "B", "C", "D"})
      groups.AddGroup(n);
    std::vector<TModelPart *> parts;
    for (int g : {0, 1, 2, 3, -1}) {
      parts.push_back(doc.NewPart({}));
      // Parts are made before their group indexes are set because a copy's group index comes from
      // the temporary, not from these loop values.
      parts.back()->SetGroupIndex(g);
    }
    c.Act(groups);
    for (size_t i = 0; i < parts.size(); ++i)
      EXPECT_EQ(parts[i]->GetGroupIndex(), c.Expected[i]) << i;
    // Each part still names the group it was in.
    for (size_t i = 0; i < 4; ++i) {
      if (c.Expected[i] >= 0) {
        // The group at a part's new index must bear the letter of the part's old index, so
        // renumbering and reordering the groups agree.
        EXPECT_EQ(groups.GetGroup(c.Expected[i])->GetName(), QString(QChar('A' + int(i))));
      }
    }
  }
  TPartsDoc doc;
  // With no groups or parts, index 0 of the groups and index 2 of the parts are both out of
  // bounds.
  EXPECT_EQ(ThrownMessage([&] { doc.Parts.GetGroups()->GetGroup(0); }), "ChastGroup index out of bounds: 0");
  EXPECT_EQ(ThrownMessage([&] { doc.Parts.GetPart(2); }), "Part index out of bounds: 2");
}

// ---- instances and pieces ----

TEST(Parts, SizeColours)
{
  // Index 10 takes the colour of 1 and 18 that of 0, while 9 has a colour of its own, and a
  // negative index gives 0.
  EXPECT_EQ(PartSizeColor(10), PartSizeColor(1));
  EXPECT_EQ(PartSizeColor(18), PartSizeColor(0));
  EXPECT_EQ(PartSizeColor(0), 0x80FFFF);
  EXPECT_EQ(PartSizeColor(5), 0xC8C8FF);
  EXPECT_EQ(PartSizeColor(9), 0xCACA);
  EXPECT_EQ(PartSizeColor(-1), 0);
}

TEST(Parts, PlacedPiecesCountAndCompleteTheInstance)
{
  std::vector<std::unique_ptr<TFakePiece>> pieces; // outlive the instances they are placed from
  TPartsDoc doc;
  doc.Sizes.AddSize("38");
  TModelPart *part = doc.NewPart({});
  part->SetStraightCount(2);
  part->SetOppositeCount(1);
  TModelPartSize *s = part->GetSizes()->GetPartSize(0);
  // The copy limit is the straight count plus the opposite count: 2 + 1 = 3.
  EXPECT_EQ(s->GetCopyLimit(), 3);
  // Each piece points back at the same instance s, so its DeleteFromMarker would remove it from
  // there.
  auto place = [&](bool opposite) {
    pieces.push_back(std::make_unique<TFakePiece>(s, opposite));
    s->AddPiece(pieces.back().get());
  };
  EXPECT_FALSE(s->IsComplete(false));
  EXPECT_EQ(s->RemainingStraight(), 2);
  place(false);
  EXPECT_EQ(s->PlacedStraight(), 1);
  EXPECT_EQ(s->RemainingStraight(), 1);
  EXPECT_FALSE(s->IsComplete(false));
  place(false);
  // Two placed straight pieces meet the straight count of 2, but the one opposite piece is still
  // missing, so IsComplete(true) stays false until the third placement.
  EXPECT_TRUE(s->IsComplete(false));
  EXPECT_FALSE(s->IsComplete(true));
  place(true);
  EXPECT_TRUE(s->IsComplete(true));
  EXPECT_EQ(s->RemainingOpposite(), 0);
  // Placed pieces are no copies: the copy count stays below the limit.
  EXPECT_EQ(s->GetCopyCount(), 0);
  EXPECT_EQ(s->GetCopyLimit(), 3);
  s->RemovePiece(pieces[0].get());
  // Removing one of the two straight pieces brings the remaining straight count back from 0 to 1.
  EXPECT_EQ(s->RemainingStraight(), 1);
  // A part that needs no straight pieces is complete for that kind at once.
  TModelPart *none = doc.NewPart({});
  EXPECT_TRUE(none->GetSizes()->GetPartSize(0)->IsComplete(false));
}

TEST(Parts, PieceNoticesAndANewOutlineInvalidatesTheirBounds)
{
  // The piece is declared before the document, so it outlives the instance it is added to.
  TFakePiece piece(nullptr, false);
  TPartsDoc doc;
  doc.Sizes.AddSize("38");
  TModelPart *part = doc.NewPart({doc.Add(1, 1)});
  TModelPartSize *s = part->GetSizes()->GetPartSize(0);
  struct TObserver : IModelObserver {
    std::vector<int> Codes;
    void Update(IModelSubject *, int Code, const TNotifyArg &) override { Codes.push_back(Code); }
    void SetSubject(IModelSubject *, const QString &) override {}
  } observer;
  s->Attach(&observer);
  piece.Instance = s;
  s->AddPiece(&piece);
  // The second AddPiece of the same piece is ignored: the observer sees one code 5, not two.
  s->AddPiece(&piece); // once only
  doc.Parts.RebuildContours();
  // The part has no closed contour and so gets the default outline, and giving it that outline is
  // enough to notify the placed piece.
  EXPECT_FALSE(piece.BoundsValid);
  s->RemovePiece(&piece);
  // Exactly 5 for the addition and 6 for the removal reach the observer; rebuilding the contours
  // sends it nothing.
  EXPECT_EQ(observer.Codes, (std::vector<int>{5, 6}));
  s->Detach(&observer);
}

// Deleting an instance (with its part or its size) asks each piece's marker to delete it; a piece
// the marker keeps is let go instead of looping for ever.
TEST(Parts, DeletingInstancesReleasesEveryPiece)
{
  // kept refuses to leave its marker, gone and other remove themselves; all three are declared
  // before the document and so outlive it.
  TFakePiece kept(nullptr, false, true), gone(nullptr, true), other(nullptr, false);
  TPartsDoc doc;
  doc.Sizes.AddSize("38");
  doc.Sizes.AddSize("40");
  TModelPart *part = doc.NewPart({});
  TModelPartSize *s0 = part->GetSizes()->GetPartSize(0);
  TModelPartSize *s1 = part->GetSizes()->GetPartSize(1);
  kept.Instance = gone.Instance = s0;
  other.Instance = s1;
  s0->AddPiece(&kept);
  s0->AddPiece(&gone);
  s1->AddPiece(&other);
  // Deleting size 38 deletes instance s0, which asks kept and gone once each; kept stays placed
  // but is not asked again.
  doc.Sizes.Delete(0);
  EXPECT_EQ(kept.DeleteRequests, 1);
  EXPECT_EQ(gone.DeleteRequests, 1);
  ASSERT_EQ(part->GetSizes()->GetCount(), 1);
  EXPECT_EQ(part->GetSizes()->GetPartSize(0)->GetName(), "40");
  // Deleting the only part deletes its remaining instance s1, which asks other to leave.
  doc.Parts.Delete(0);
  EXPECT_EQ(other.DeleteRequests, 1);
}

TEST(Parts, InstancesFollowTheSizes)
{
  TPartsDoc doc;
  // The part exists before any size, so each AddSize below gives it a new instance.
  TModelPart *part = doc.NewPart({});
  doc.Sizes.AddSize("38");
  doc.Sizes.AddSize("40");
  doc.Sizes.AddSize("42");
  ASSERT_EQ(part->GetSizes()->GetCount(), 3);
  doc.Sizes.GetSize(1)->SetName("40A");
  EXPECT_EQ(part->GetSizes()->GetPartSize(1)->GetName(), "40A");
  EXPECT_EQ(part->GetSizes()->GetPartSize(1)->GetColor(), PartSizeColor(1));
  doc.Sizes.Delete(0);
  ASSERT_EQ(part->GetSizes()->GetCount(), 2);
  EXPECT_EQ(part->GetSizes()->GetPartSize(0)->GetName(), "40A");
  // The instance's colour follows its position: after size 38 goes, "40A" moves to index 0 and
  // takes PartSizeColor(0).
  EXPECT_EQ(part->GetSizes()->GetPartSize(0)->GetColor(), PartSizeColor(0));
  // A part added later gets one instance per size; levelling tops up a part that lacks some.
  TModelPart *later = doc.NewPart({});
  EXPECT_EQ(later->GetSizes()->GetCount(), 2);
  later->GetSizes()->Delete(1);
  // Levelling adds back the instance the later part lost, bringing it to one per size again.
  doc.Parts.LevelSizeEntries(doc.Sizes);
  EXPECT_EQ(later->GetSizes()->GetCount(), 2);
  EXPECT_EQ(ThrownMessage([&] { later->GetSizes()->GetPartSize(2); }), "Part size index out of bounds: 2");
}

// Deleting size i takes the parts of size number i + 1 with it and moves later sizes' parts down;
// base parts (0) stay whatever goes.
TEST(Parts, DeletingASizeDeletesItsPartsAndRenumbersTheLaterOnes)
{
  TPartsDoc doc;
  for (const char *name : {"38", "40", "42"})
    doc.Sizes.AddSize(name);
  const std::pair<const char *, int> parts[] = {{"base", 0}, {"a38", 1}, {"a40", 2},
                                                {"a42", 3},  {"b38", 1}, {"b42", 3}};
  // The size number is set after NewPart because a copy always starts as a base part with size
  // number 0.
  for (const auto &[name, number] : parts)
    doc.NewPart({}, name)->SetSizeNumber(number);
  std::vector<int> codes;
  struct TObserver : IModelObserver {
    std::vector<int> &Codes;
    explicit TObserver(std::vector<int> &C) : Codes(C) {}
    void Update(IModelSubject *, int Code, const TNotifyArg &) override { Codes.push_back(Code); }
    void SetSubject(IModelSubject *, const QString &) override {}
  } observer(codes);
  doc.Parts.Attach(&observer);

  // Size 38 is number 1: a38 and b38 go, hence two CodeDeleted notices, and numbers 2 and 3 become
  // 1 and 2.
  doc.Sizes.Delete(0);
  std::vector<std::pair<QString, int>> left;
  for (int i = 0; i < doc.Parts.GetCount(); ++i)
    left.emplace_back(doc.Parts.GetPart(i)->GetName(), doc.Parts.GetPart(i)->GetSizeNumber());
  EXPECT_EQ(left, (std::vector<std::pair<QString, int>>{{"base", 0}, {"a40", 1}, {"a42", 2}, {"b42", 2}}));
  EXPECT_EQ(std::count(codes.begin(), codes.end(), TModelPartList::CodeDeleted), 2);
  for (int i = 0; i < doc.Parts.GetCount(); ++i)
    EXPECT_EQ(doc.Parts.GetPart(i)->GetSizes()->GetCount(), 2);

  // The last size: its parts go, the base part stays.
  doc.Sizes.Delete(1);
  // Deleting "42", now number 2, removes a42 and b42; base and a40 remain, and a40 keeps number 1.
  ASSERT_EQ(doc.Parts.GetCount(), 2);
  EXPECT_EQ(doc.Parts.GetPart(1)->GetSizeNumber(), 1);
  doc.Parts.Detach(&observer);
}

TEST(Parts, ASizeDeletionLooksAtNoMorePartsThanTheScanLimit)
{
  TPartsDoc doc;
  doc.Sizes.AddSize("38");
  // Every part has size number 1, so each part the deletion looks at is deleted; two more than the
  // limit are created.
  const int count = TModelPartList::MaxSizePartScan + 2;
  for (int i = 0; i < count; ++i)
    doc.NewPart({})->SetSizeNumber(1);
  doc.Sizes.Delete(0);
  // Exactly the two parts past the scan limit survive the deletion.
  EXPECT_EQ(doc.Parts.GetCount(), 2);
}

// ---- copying ----

TEST(Parts, AddCopyAndClone)
{
  TPartsDoc doc;
  doc.Sizes.AddSize("38");
  TModelPoint *a = doc.Add(0, 0), *b = doc.Add(5, 0);
  TModelLine *ab = doc.Line(a, b);
  TModelPart source;
  source.SetName("Гръб");
  source.SetStraightCount(1);
  source.SetOppositeCount(2);
  source.SetText4("t4");
  source.SetTag(7);
  source.SetHidden(-1);
  source.SetOffsetX(3);
  source.SetOffsetY(4);
  source.SetGroupIndex(0);
  source.SetNote("бележка");
  source.SetColor(0x123456);
  source.SetMirrorPoint1(a);
  source.SetMirrorPoint2(b);
  source.SetIsMirror(true);
  source.SetPageWidth(30);
  source.SetPageHeight(40);
  source.SetSizeNumber(1);
  source.AddElement(a);
  source.AddElement(ab);
  TModelNotch notch;
  notch.SetElement(ab);
  notch.SetDistance(2);
  source.Notches.AddClone(notch);
  // AddCopy keeps name, counts, texts, tag, offsets, mirror points and page size, but the copy
  // gets its own instances and resets the size number to 0.
  TModelPart *copy = doc.Parts.GetPart(doc.Parts.AddCopy(source));
  EXPECT_EQ(copy->GetName(), "Гръб");
  EXPECT_EQ(copy->GetOppositeCount(), 2);
  EXPECT_EQ(copy->GetText4(), "t4");
  EXPECT_EQ(copy->GetTag(), 7);
  EXPECT_EQ(copy->GetOffsetX(), 3);
  EXPECT_EQ(copy->GetMirrorPoint2(), b);
  EXPECT_EQ(copy->GetPageHeight(), 40);
  EXPECT_TRUE(copy->ContainsElement(ab));
  // The copy holds the same plan line, not a new one, and its notch points at that same line.
  EXPECT_EQ(copy->Lines.GetElement(0), ab); // by reference
  ASSERT_EQ(copy->Notches.GetCount(), 1);
  EXPECT_EQ(copy->Notches.GetNotch(0)->GetElement(), ab);
  EXPECT_EQ(copy->GetSizes()->GetCount(), 1);
  EXPECT_EQ(copy->GetPartList(), &doc.Parts);
  EXPECT_EQ(copy->GetSizeNumber(), 0) << "a copy starts as a base part";

  // The clone keeps name, note, hidden state, elements and notches, but offset, Text4 and tag go
  // back to 0 or empty and it has no instances: offset X was 3 on the copy and is 0 here.
  const std::unique_ptr<TModelPart> clone = copy->Clone();
  EXPECT_EQ(clone->GetName(), "Гръб");
  EXPECT_EQ(clone->GetNote(), "бележка");
  EXPECT_EQ(clone->GetHidden(), -1);
  EXPECT_EQ(clone->GetOffsetX(), 0);
  EXPECT_EQ(clone->GetText4(), "");
  EXPECT_EQ(clone->GetTag(), 0);
  EXPECT_EQ(clone->GetSizes()->GetCount(), 0);
  EXPECT_TRUE(clone->ContainsElement(a));
  EXPECT_EQ(clone->Notches.GetCount(), 1);
}

// A plan element going away leaves nothing of the part referring to it.
TEST(Parts, RemovedPlanElementLeavesNoReference)
{
  TPartsDoc doc;
  doc.Sizes.AddSize("38");
  TModelPoint *a = doc.Add(0, 0), *b = doc.Add(10, 0), *c = doc.Add(10, 5);
  TModelLine *ab = doc.Line(a, b), *bc = doc.Line(b, c), *ca = doc.Line(c, a);
  TModelPart *part = doc.NewPart({a, b, ab, bc, ca});
  part->SetMirrorPoint1(a);
  part->SetMirrorPoint2(b);
  TModelNotch onLine, fromPoint;
  onLine.SetElement(ab);
  fromPoint.SetElement(bc);
  fromPoint.SetPoint(b);
  part->Notches.AddClone(onLine);
  part->Notches.AddClone(fromPoint);
  doc.Parts.RebuildContours();
  ASSERT_EQ(part->GetContour().size(), 3u);
  // Removing ab drops it from the part, breaks the triangle so the contour is cleared, and takes
  // the notch on ab with it.
  doc.Parts.RemoveElement(ab);
  EXPECT_FALSE(part->ContainsElement(ab));
  EXPECT_TRUE(part->GetContour().empty());
  EXPECT_EQ(part->Notches.GetCount(), 1);
  // Removing b clears only the mirror point that was b and deletes the notch measured from b, even
  // though that notch's element bc stays in the part.
  doc.Parts.RemoveElement(b);
  EXPECT_EQ(part->GetMirrorPoint2(), nullptr);
  EXPECT_EQ(part->GetMirrorPoint1(), a);
  EXPECT_EQ(part->Notches.GetCount(), 0);
  EXPECT_EQ(doc.Parts.PartsContaining(bc), std::vector<TModelPart *>{part});
}

// ---- selection ----

TEST(Parts, AppendDeleteAndDeselectForeign)
{
  TPartsDoc doc;
  TModelPoint *a = doc.Add(0, 0), *b = doc.Add(10, 0);
  TModelLine *ab = doc.Line(a, b);
  TModelElement *text = doc.Texts.AddClone(TTestText());
  TModelPart *part = doc.NewPart({});
  std::vector<int> codes;
  // Each change code the part reports is recorded in order.
  part->OnChange = [&](int Code, const TNotifyArg &) { codes.push_back(Code); };
  for (TModelElement *e : std::initializer_list<TModelElement *>{a, ab, text})
    e->SetSelected(true);
  part->AppendSelection();
  // Each of the three appended elements, of three different kinds, reports code 2.
  EXPECT_EQ(codes, (std::vector<int>{2, 2, 2}));
  // The part (and so the document) reports the change; saving clears the part, not the plan.
  EXPECT_TRUE(part->GetModified());
  doc.Parts.SetModified(false);
  EXPECT_FALSE(doc.Parts.GetModified());
  a->SetModified(true);
  // Marking a plan element modified does not mark the part.
  EXPECT_FALSE(part->GetModified());
  // Everything selected is already in the part, so a second append adds nothing and reports no
  // code.
  part->AppendSelection();
  EXPECT_EQ(codes.size(), 3u);
  EXPECT_EQ(part->Points.GetCount() + part->Lines.GetCount() + part->Texts.GetCount(), 3);

  // Deleting the selection from the part: one batch (the per-element codes stay inside it), then
  // code 1; the plan keeps the elements.
  codes.clear();
  // text is deselected first so that only a and ab are deleted from the part.
  text->SetSelected(false);
  part->DeleteSelectedElements();
  EXPECT_FALSE(part->ContainsElement(a));
  EXPECT_FALSE(part->ContainsElement(ab));
  EXPECT_TRUE(part->ContainsElement(text));
  EXPECT_EQ(codes, (std::vector<int>{0, 1}));
  EXPECT_EQ(doc.Points.GetCount(), 2);

  // Foreign elements are deselected; the part's stay selected.
  b->SetSelected(true);
  text->SetSelected(true);
  part->DeselectForeign();
  // b was never in the part and a and ab have left it, so all three are foreign; only text, still
  // in the part, stays selected.
  EXPECT_EQ(doc.Selection, (std::vector<TModelElement *>{text}));
  EXPECT_EQ(doc.Locks, 0);
}

TEST(Parts, DeletingACorruptSelectionRaisesAfterUnlocking)
{
  TPartsDoc doc;
  TModelPoint *a = doc.Add(0, 0);
  TModelPart *part = doc.NewPart({a});
  TModelNotch notch;
  // The selection holds a notch, which is no plan element, between two entries for the point a.
  doc.Selection = {a, &notch, a};
  EXPECT_EQ(ThrownMessage([&] { part->DeleteSelectedElements(); }),
            "Невалиден елемент в списъка на маркираните елементи!");
  // Every element sub-list and the notch list must have left the update state, even though the
  // delete raised.
  for (int t = etPoint; t <= etText; ++t)
    EXPECT_FALSE(part->SubList(t)->IsUpdating()) << t;
  EXPECT_FALSE(part->Notches.IsUpdating());
  // a, listed before the notch, is still removed from the part.
  EXPECT_FALSE(part->ContainsElement(a));
}

TEST(Parts, HitTestsAnswerPlanIndexesSelectedFirst)
{
  TPartsDoc doc;
  TModelPoint *outside = doc.Add(50, 50);
  (void)outside;
  TModelPoint *a = doc.Add(0, 0), *b = doc.Add(10, 0), *c = doc.Add(10, 10);
  doc.Line(outside, c); // plan line 0, not in the part
  TModelLine *ab = doc.Line(a, b), *ab2 = doc.Line(a, b);
  TModelPart *part = doc.NewPart({a, b, ab, ab2});
  int index = -1;
  EXPECT_TRUE(part->FindPointAt(ExtPoint2D(10.1L, 0), 0.5L, index));
  // The answer is b's plan index, 2, not its position within the part.
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(part->FindPointAt(ExtPoint2D(50, 50), 0.5L, index)); // not the part's
  TExtPoint2D pos = ExtPoint2D(5, 0.2L);
  EXPECT_TRUE(part->FindLineAt(pos, 0.5L, true, index));
  EXPECT_EQ(index, 1);
  // After this call pos lies on the found line, so later calls start from (5, 0).
  EXPECT_EQ(pos.Y, 0);
  ab2->SetSelected(true);
  EXPECT_TRUE(part->FindLineAt(pos, 0.5L, false, index));
  // With both lines under pos, the selected one, ab2, is answered first.
  EXPECT_EQ(index, 2);
  // The part holds no polyline, so the search fails.
  EXPECT_FALSE(part->FindPolylineAt(pos, 0.5L, index, index));
}

TEST(Parts, RectangleSelectionWithThePartOffset)
{
  TPartsDoc doc;
  // Plan points a, b and far get pixels (30, 20), (70, 20) and (210, 210) with the offset of 5 and
  // scale 0.5.
  TModelPoint *a = doc.Add(10, 10), *b = doc.Add(30, 10), *far = doc.Add(100, 100);
  TModelLine *ab = doc.Line(a, b), *bFar = doc.Line(b, far);
  TModelLine *foreign = doc.Line(a, far);
  TModelElement *text = doc.Texts.AddClone(TTestText(ExtRect2D(60, 60, 65, 62)));
  TModelPart *part = doc.NewPart({a, b, far, ab, bFar, text});
  part->SetOffsetX(5);
  (void)foreign;
  // Scale 0.5: pixel = trunc(2 * (X + 5)); a is at pixel 30, b at 70.
  struct TCase {
    TRect Rect;
    std::vector<TModelElement *> Selected;
  };
  // Each rectangle is given as left, top, right, bottom, and passed to SelectInRect as right,
  // bottom, left, top; a point counts when left <= x < right and top <= y < bottom.
  const TCase cases[] = {
      {{30, 20, 31, 21}, {a, ab}},       // left/top edge included; a's part elements
      {{20, 10, 30, 20}, {}},            // right edge excluded
      {{69, 19, 71, 21}, {b, ab, bFar}}, // b and both lines at it
      {{129, 119, 131, 121}, {text}},    // a corner of the text box
  };
  for (const TCase &c : cases) {
    doc.Selection.clear();
    // Deselecting goes through OnSelect, so each case starts with nothing selected; foreign lies
    // at a but is never selected because it is not in the part.
    for (TModelElement *e : std::initializer_list<TModelElement *>{a, b, far, ab, bFar, foreign, text})
      e->SetSelected(false);
    doc.Selection.clear();
    part->SelectInRect(c.Rect.Right, c.Rect.Bottom, c.Rect.Left, c.Rect.Top, 0.5L);
    std::vector<TModelElement *> got = doc.Selection, want = c.Selected;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << c.Rect.Left;
    EXPECT_EQ(doc.Locks, 0);
  }
}

// ---- drawing ----

// Blue pixels right of and below Corner (the point names are blue too: they lie elsewhere).
int BluePixels(const QImage &Image, QPoint Corner = QPoint(0, 0))
{
  // Only exact pure-blue pixels are counted, from Corner to the right and bottom edges of the
  // image.
  int n = 0;
  for (int y = Corner.y(); y < Image.height(); ++y)
    for (int x = Corner.x(); x < Image.width(); ++x)
      n += Image.pixel(x, y) == qRgb(0, 0, 255);
  return n;
}

TEST(Parts, MirrorImageIsDrawnOnlyForARealAxis)
{
  struct TCase {
    const char *Name;
    bool SecondPointSet;
    Extended SecondX, SecondY;
    bool Drawn;
  };
  // The axis through (40, 10) and (40, 80) is x = 40; a zero-length axis or a missing second point
  // gives nothing to mirror about.
  const TCase cases[] = {
      {"vertical axis", true, 40, 80, true},
      {"coincident axis points", true, 40, 10, false},
      {"unset axis point", false, 0, 0, false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TPartsDoc doc;
    TModelPoint *m1 = doc.Add(40, 10), *m2 = doc.Add(c.SecondX, c.SecondY);
    // The part line runs along x = 20 from y 20 to 60, left of the counted area, so only its
    // mirror image can add blue pixels there.
    TModelPoint *p = doc.Add(20, 20), *q = doc.Add(20, 60);
    TModelPart *part = doc.NewPart({m1, m2, p, q, doc.Line(p, q)});
    part->SetIsMirror(true);
    part->SetMirrorPoint1(m1);
    part->SetMirrorPoint2(c.SecondPointSet ? m2 : nullptr);
    TBitmap bitmap(100, 100);
    bitmap.GetCanvas()->GetBrush()->SetColor(clWhite);
    bitmap.GetCanvas()->FillRect(TRect{0, 0, 100, 100});
    TExtCanvas canvas(bitmap.GetCanvas());
    canvas.Scale = 1;
    // Even the degenerate axes must draw without an exception.
    EXPECT_NO_THROW(DrawModelPart(*part, canvas, -1, true, true, IdentityTransf2D));
    // Painting ends before the image is read, so the counted pixels include everything drawn.
    bitmap.GetCanvas()->EndPaint();
    // Where the mirrored line would run, away from the names.
    const int blue = BluePixels(bitmap.Image(), QPoint(50, 25));
    if (c.Drawn) {
      // The line at x = 20 mirrors to x = 60.
      EXPECT_GT(blue, 30);
      EXPECT_EQ(bitmap.Image().pixel(60, 40), qRgb(0, 0, 255));
    } else {
      EXPECT_EQ(blue, 0);
    }
    // The image is saved only where the mirror image is drawn.
    if (c.Drawn)
      bitmap.Image().save(TestArtefactPath("part_mirror.png"));
  }
}

} // namespace
