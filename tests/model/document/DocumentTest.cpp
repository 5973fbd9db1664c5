// The pattern document: a new model, the modified question, per-size entries as sizes come and
// go, names formulas can use, references that leave parts and size rules when plan objects go
// (and come back with undo), the order the document is torn down in, undo with the plan flagged
// as replaying, and model documents made, read and closed through the file manager.
#include "framework/widgets/LwFileManager.h"
#include "model/document/Model.h"
#include "model/elements/ModelTexts.h"
#include "model/file/ModelFile.h"
#include "model/measures/uModelMeasures.h"
#include "model/plan/UndoRedoDrp.h"
#include "tests/model/ThrownMessage.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Each call makes a fresh model document named "Model1.Drp", not registered with any file manager.
std::unique_ptr<TDrpModel> NewModel()
{
  return TLwFile::Create<TDrpModel>(nullptr, true, QStringLiteral("Model1.Drp"));
}

// A model with three points A, B, C and two measures.
struct TModelFixture {
  // Members initialise in declaration order: Doc must come first, because Plan and every point and
  // measure below are reached through it.
  std::unique_ptr<TDrpModel> Doc = NewModel();
  TModelPlan &Plan = *Doc->GetPlan();
  TModelPoint *A = AddPoint(1, 1, "A");
  TModelPoint *B = AddPoint(2, 2, "B");
  TModelPoint *C = AddPoint(3, 3, "C");
  TModelMeasure *Waist = AddMeasure("Waist", 70);
  TModelMeasure *Hips = AddMeasure("Hips", 96);

  TModelPoint *AddPoint(Extended X, Extended Y, const char *Name)
  {
    return Plan.GetPoints()->AddPoint(TModelPoint(X, Y, QString::fromUtf8(Name)));
  }
  TModelMeasure *AddMeasure(const char *Name, Extended Value)
  {
    TModelMeasure m;
    m.SetName(QString::fromUtf8(Name));
    m.SetValue(Value);
    // Add returns the new measure's index, and the fixture keeps the measure the list holds at
    // that index.
    return Plan.GetMeasures()->Get(Plan.GetMeasures()->Add(m));
  }
  // Two pieces of it are cut straight.
  TModelPart *AddPart(std::initializer_list<TModelElement *> Elements)
  {
    TModelPart part;
    part.SetStraightCount(2);
    for (TModelElement *e : Elements)
      part.AddElement(e);
    // The fixture keeps the part the list holds, not the local copy it was built from.
    return Doc->GetParts()->GetPart(Doc->GetParts()->AddCopy(part));
  }
  TMarkerPieceList *AddMarker()
  {
    auto marker = std::make_unique<TMarkerPieceList>();
    // A marker of width 110 and maximum length 240, with no pieces yet.
    marker->SetWidth(110);
    marker->SetMaxLength(240);
    TModelMarkerList *markers = Doc->GetMarkers();
    return markers->GetMarker(markers->AddMarker(std::move(marker)));
  }
  TSizeRule *AddRule(const char *Name, std::initializer_list<TModelPoint *> Points,
                     std::initializer_list<TModelMeasure *> Measures = {})
  {
    TSizeRuleList *rules = Doc->GetSizeRules();
    // AddRule returns the index, from which the rule the list holds is fetched.
    TSizeRule *r = rules->GetRule(rules->AddRule(QString::fromUtf8(Name)));
    for (TModelPoint *p : Points)
      r->AddPoint(p);
    for (TModelMeasure *m : Measures)
      r->AddMeasure(m);
    return r;
  }
  // Every point a rule names is in the plan: the file writer finds an index for each.
  void ExpectRulesResolve() const
  {
    // Points are checked by their index in the plan and measures by their name in the measure
    // list, the two ways a rule's contents can be resolved.
    const TSizeRuleList *rules = Doc->GetSizeRules();
    for (int i = 0; i < rules->GetCount(); ++i) {
      for (const TModelPoint *p : rules->GetRule(i)->GetPoints())
        EXPECT_GE(Plan.IndexOfElement(p), 0);
      for (const TModelMeasure *m : rules->GetRule(i)->GetMeasures())
        EXPECT_GE(Plan.GetMeasures()->IndexOfName(m->GetName()), 0);
    }
  }
};

TEST(Document, ANewModelIsEmptyAndUnmodified)
{
  auto doc = NewModel();
  EXPECT_FALSE(doc->GetModified());
  EXPECT_TRUE(doc->GetIsNew());
  EXPECT_EQ(doc->GetSizes()->GetCount(), 0);
  // The new model's defaults: a 90 by 120 work area and a margin of 2.
  EXPECT_EQ(doc->GetWorkAreaWidth(), 90);
  EXPECT_EQ(doc->GetWorkAreaHeight(), 120);
  EXPECT_EQ(doc->GetMargin(), 2);
  EXPECT_FALSE(doc->GetSizesMode());
  EXPECT_EQ(doc->GetSelectedColor(), 255);
  EXPECT_TRUE(doc->GetModelName().isEmpty());
  EXPECT_EQ(doc->GetPlan()->GetPoints()->GetCount(), 0);
  EXPECT_EQ(doc->GetParts()->GetCount(), 0);
  EXPECT_EQ(doc->GetSizeRules()->GetCount(), 0);
  EXPECT_EQ(doc->GetPlan()->GetModel(), doc.get());
  EXPECT_EQ(doc->GetParts()->GetModel(), doc.get());
}

TEST(Document, EveryOwnedPartAnswersTheModifiedQuestionAndSavingClearsThemAll)
{
  // Each entry changes one thing in a fresh fixture; the loop checks that it alone makes the
  // document modified and that saving clears it again.
  const std::vector<std::pair<const char *, std::function<void(TModelFixture &)>>> changes = {
      {"model name", [](TModelFixture &F) { F.Doc->SetModelName(QStringLiteral("Жакет")); }},
      {"short name", [](TModelFixture &F) { F.Doc->SetShortName(QStringLiteral("Ж1")); }},
      {"plan", [](TModelFixture &F) { F.AddPoint(5, 5, "D"); }},
      {"measure", [](TModelFixture &F) { F.Waist->SetValue(72); }},
      {"parts", [](TModelFixture &F) { F.AddPart({F.A}); }},
      {"sizes", [](TModelFixture &F) { F.Doc->GetSizes()->AddSize(QStringLiteral("40")); }},
      {"markers", [](TModelFixture &F) { F.AddMarker(); }},
      {"size rules", [](TModelFixture &F) { F.AddRule("Rule1", {}); }},
      {"a point moved", [](TModelFixture &F) { F.B->SetXY(7, 8); }},
      {"formula lines",
       [](TModelFixture &F) { F.Plan.GetFormulas()->SetLines({QStringLiteral("D=Point[1;1]")}); }},
      {"a selection deleted",
       [](TModelFixture &F) {
         // A and B are selected so that one deletion removes both.
         F.Plan.GetSelection()->Add(F.A);
         F.Plan.GetSelection()->Add(F.B);
         F.Plan.DeleteSelected();
       }},
      {"a deletion undone after a save",
       [](TModelFixture &F) {
         F.Plan.GetSelection()->Add(F.A);
         F.Plan.GetSelection()->Add(F.B);
         F.Plan.DeleteSelected();
         // Cleared between the deletion and the undo, so only the undo can set the flag again.
         F.Doc->SetModified(false);
         ASSERT_FALSE(F.Doc->GetModified());
         F.Plan.Undo();
       }},
      {"a deletion redone after a save",
       [](TModelFixture &F) {
         F.Plan.GetSelection()->Add(F.A);
         F.Plan.GetSelection()->Add(F.B);
         F.Plan.DeleteSelected();
         F.Plan.Undo();
         // The deletion and its undo happen before the flag is cleared, so only the redo can set
         // it again.
         F.Doc->SetModified(false);
         ASSERT_FALSE(F.Doc->GetModified());
         F.Plan.Redo();
       }},
  };
  for (const auto &[what, change] : changes) {
    SCOPED_TRACE(what);
    TModelFixture f;
    // Another document found clear and then cleared again, on either side of this one's answer:
    // the answer the walk gave is remembered only until a flag turns true anywhere.
    TModelFixture other;
    f.Doc->SetModified(false);
    ASSERT_FALSE(f.Doc->GetModified());
    other.Doc->SetModified(false);
    ASSERT_FALSE(other.Doc->GetModified());
    f.Doc->SetModified(false);
    ASSERT_FALSE(f.Doc->GetModified());
    // The change comes only after three clear answers, testing that a remembered clear state gives
    // way to the change.
    change(f);
    EXPECT_TRUE(f.Doc->GetModified());
    EXPECT_FALSE(other.Doc->GetModified());
    // Clearing the other document must not clear this one.
    other.Doc->SetModified(false);
    EXPECT_TRUE(f.Doc->GetModified());
    // Setting true and then false is the save: afterwards the document, its plan and its sizes all
    // read clear.
    f.Doc->SetModified(true);
    f.Doc->SetModified(false);
    EXPECT_FALSE(f.Doc->GetModified());
    EXPECT_FALSE(f.Plan.GetModified());
    EXPECT_FALSE(f.Doc->GetSizes()->GetModified());
  }

  TModelFixture f;
  // SetModified(true) on a clear document does not by itself make it modified, as the message
  // below states.
  f.Doc->SetModified(false);
  f.Doc->SetModified(true);
  EXPECT_FALSE(f.Doc->GetModified()) << "setting the flag is no change";
  f.Doc->SetModelName(QString());
  EXPECT_FALSE(f.Doc->GetModified()) << "the same name again";
  // A name of 300 characters is cut to 255, and the cut name counts as a change.
  f.Doc->SetModelName(QString(300, u'м'));
  EXPECT_EQ(f.Doc->GetModelName(), QString(255, u'м'));
  EXPECT_TRUE(f.Doc->GetModified());
}

// The plan, asked directly as the formula page asks it, remembers that it found or made its flags
// clear only until a flag anywhere in it turns true, however deep: a value at one size included.
TEST(Document, APlanFoundClearIsModifiedByAnyLaterChangeInIt)
{
  // The size-dependent entries write to size index 0, which the loop creates before clearing the
  // flags.
  const std::vector<std::pair<const char *, std::function<void(TModelFixture &)>>> changes = {
      {"a point added", [](TModelFixture &F) { F.AddPoint(5, 5, "D"); }},
      {"a point moved", [](TModelFixture &F) { F.B->SetXY(7, 8); }},
      {"a point's value at a size", [](TModelFixture &F) { F.B->SetDX(0, 1.5L); }},
      {"a measure", [](TModelFixture &F) { F.Waist->SetValue(72); }},
      {"a measure's value at a size", [](TModelFixture &F) { F.Hips->GetSizes()->Get(0)->SetValue(99); }},
      {"formula lines",
       [](TModelFixture &F) { F.Plan.GetFormulas()->SetLines({QStringLiteral("D=Point[1;1]")}); }},
  };
  for (const auto &[what, change] : changes) {
    SCOPED_TRACE(what);
    TModelFixture f;
    // The size is added before the flags are cleared, so that adding it does not count as the
    // change under test.
    f.Doc->GetSizes()->AddSize(QStringLiteral("40"));
    f.Doc->SetModified(false);
    ASSERT_FALSE(f.Plan.GetModified());
    // Asked twice: the second answer comes from the remembered clear state, which the change must
    // then override.
    ASSERT_FALSE(f.Plan.GetModified());
    change(f);
    EXPECT_TRUE(f.Plan.GetModified());
    EXPECT_TRUE(f.Doc->GetModified());
    // Clearing the plan also clears its point list, as the last check shows.
    f.Plan.SetModified(false);
    EXPECT_FALSE(f.Plan.GetModified());
    EXPECT_FALSE(f.Plan.GetPoints()->GetModified());
  }
}

// Every stored field that changes makes the model modified and raises a change; the same value
// again does neither, and saving clears it.
TEST(Document, FormulaLinesDescriptionAndWorkAreaAreChanges)
{
  // Each edit takes a value, so the same value can be applied again and then a different one.
  const std::vector<std::pair<const char *, std::function<void(TDrpModel &, int)>>> edits = {
      {"formula lines",
       [](TDrpModel &M, int V) {
         M.GetPlan()->GetFormulas()->SetLines({QStringLiteral("A=Point[%1;0]").arg(V)});
       }},
      {"description", [](TDrpModel &M, int V) { M.SetDescription(QByteArray::number(V)); }},
      {"work area width", [](TDrpModel &M, int V) { M.SetWorkAreaWidth(V); }},
      {"work area height", [](TDrpModel &M, int V) { M.SetWorkAreaHeight(V); }},
  };
  for (const auto &[name, edit] : edits) {
    SCOPED_TRACE(name);
    auto doc = NewModel();
    // The first edit sets the value, so the repeated edit with 1 below is a no-op that must
    // neither notify nor modify.
    edit(*doc, 1);
    doc->SetModified(false);
    int changes = 0;
    // Counts every change notification the document raises from here on.
    doc->OnChange = [&](TObject *, uint16_t) { ++changes; };
    edit(*doc, 1);
    EXPECT_FALSE(doc->GetModified());
    EXPECT_EQ(changes, 0);
    edit(*doc, 2);
    EXPECT_TRUE(doc->GetModified());
    EXPECT_GE(changes, 1);
    doc->SetModified(false);
    EXPECT_FALSE(doc->GetModified());
  }
}

// Observers of the document (the file manager, the window) hear of a change of many elements once.
TEST(Document, ADeletionOfManyElementsAndItsUndoAndRedoEachRaiseOneChange)
{
  TModelFixture f;
  f.Doc->SetModified(false);
  int changes = 0;
  f.Doc->OnChange = [&](TObject *, uint16_t) { ++changes; };
  // Everything is selected once; delete, undo and redo all act on this same set of elements.
  f.Plan.SelectAll();
  const std::pair<const char *, std::function<void()>> steps[] = {
      {"delete", [&] { f.Plan.DeleteSelected(); }},
      {"undo", [&] { f.Plan.Undo(); }},
      {"redo", [&] { f.Plan.Redo(); }},
  };
  for (const auto &[name, step] : steps) {
    SCOPED_TRACE(name);
    // Reset for each step, so each step must raise exactly one notification of its own.
    changes = 0;
    step();
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(f.Doc->GetModified());
  }
  // After the redo the deletion stands again, so no point is left.
  EXPECT_EQ(f.Plan.GetPoints()->GetCount(), 0);
}

TEST(Document, AddingASizeGivesEveryPointMeasureTextAndPartOneMoreEntry)
{
  TModelFixture f;
  TModelSizeList *sizes = f.Doc->GetSizes();
  // Size 38 exists before the text and the part are made, so each of them starts with one entry.
  sizes->AddSize(QStringLiteral("38"));
  f.Plan.GetTexts()->AddClone(TModelText());
  auto *text = static_cast<TModelText *>(f.Plan.GetTexts()->GetElement(0));
  TModelPart *part = f.AddPart({f.A, f.B});
  ASSERT_EQ(text->GetSizeCount(), 1);
  ASSERT_EQ(part->GetSizes()->GetCount(), 1);

  TModelSize *s40 = sizes->AddSize(QStringLiteral("40"));
  for (const TModelPoint *p : {f.A, f.B, f.C}) {
    EXPECT_EQ(p->GetSizeCount(), 2);
    // The new size's offset starts at 0, and the size reference added last is the new size.
    EXPECT_EQ(p->GetDX(1), 0);
    EXPECT_EQ(p->GetSizeRefs().back(), s40);
  }
  EXPECT_EQ(f.Waist->GetSizes()->GetCount(), 2);
  EXPECT_EQ(f.Waist->GetSizes()->Get(1)->GetValue(), 70) << "a new size starts at the base value";
  EXPECT_EQ(f.Hips->GetSizes()->Get(1)->GetValue(), 96);
  EXPECT_EQ(text->GetSizeCount(), 2);
  ASSERT_EQ(part->GetSizes()->GetCount(), 2);
  EXPECT_EQ(part->GetSizes()->GetPartSize(1)->GetName(), "40");
}

TEST(Document, FormulasOfANewModelRunPerSize)
{
  TModelFixture m;
  m.Doc->GetSizes()->AddSize(QStringLiteral("48"));
  // Waist is 70 at the base and 74 at size 0.
  m.Waist->GetSizes()->Get(0)->SetValue(74);
  m.Plan.GetFormulas()->SetLines({QStringLiteral("A=Point[Waist;10]")});
  // Point[Waist;10] places A at X 70 for the base; at size 0 it places A at 74 there while its
  // base X stays 70.
  m.Plan.SetCalcSize(-1);
  EXPECT_EQ(m.A->GetX(), 70);
  m.Plan.SetCalcSize(0);
  EXPECT_EQ(m.A->GetX(0), 74);
  EXPECT_EQ(m.A->GetX(), 70);
}

TEST(Document, IsValidNameTakesLettersUnderscoreAndCyrillicThenDigits)
{
  struct TCase {
    QString Name;
    bool Valid;
    // The character IsValidName reports as the first invalid one.
    QChar Bad;
  };
  // An empty name is invalid and reports a blank as its bad character.
  const TCase cases[] = {
      {QStringLiteral("_a1"), true, {}},
      {QStringLiteral("Талия"), true, {}},
      {QStringLiteral("P12_Гръд"), true, {}},
      {QStringLiteral("1a"), false, u'1'},
      {QStringLiteral("a-b"), false, u'-'},
      {QStringLiteral("a b"), false, u' '},
      {QString(), false, u' '},
      // Ё is in the code page, but below its Cyrillic letter block.
      {QStringLiteral("Ёлка"), false, u'Ё'},
      {QStringLiteral("aß"), false, u'ß'},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name.toStdString());
    // Preset to a character no case expects, so an invalid name that leaves it unwritten fails the
    // check.
    QChar bad = u'?';
    EXPECT_EQ(TDrpModel::IsValidName(c.Name, bad), c.Valid);
    if (!c.Valid) {
      EXPECT_EQ(bad, c.Bad);
    }
  }
}

TEST(Document, ADeletedPointLeavesEveryPartAndRuleAndUndoPutsItBack)
{
  TModelFixture f;
  // A size is added so that the points carry size entries through the deletion and its undo.
  f.Doc->GetSizes()->AddSize(QStringLiteral("40"));
  TSizeRule *r1 = f.AddRule("Rule1", {f.A, f.B});
  TSizeRule *r2 = f.AddRule("Rule2", {f.B, f.C});
  TModelPart *part = f.AddPart({f.A, f.B});

  // B is deleted directly from the point list by index, without going through the selection.
  f.Plan.GetPoints()->Delete(f.Plan.IndexOfElement(f.B));
  EXPECT_EQ(r1->GetPoints(), (std::vector<TModelPoint *>{f.A}));
  EXPECT_EQ(r2->GetPoints(), (std::vector<TModelPoint *>{f.C}));
  EXPECT_FALSE(part->ContainsElement(f.B));
  f.ExpectRulesResolve();

  f.Doc->Undo();
  // The restored point is looked up by name, and the rules and the part are checked against what
  // the plan now holds.
  TModelPoint *b = f.Plan.FindPointByName(QStringLiteral("B"));
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(r1->HasPoint(b));
  EXPECT_TRUE(r2->HasPoint(b));
  EXPECT_TRUE(part->ContainsElement(b));
  f.ExpectRulesResolve();

  f.Doc->Redo();
  EXPECT_EQ(f.Plan.FindPointByName(QStringLiteral("B")), nullptr);
  // After the redo b is only compared against the rules' contents, never dereferenced.
  EXPECT_FALSE(r1->HasPoint(b));
  EXPECT_FALSE(r2->HasPoint(b));
  f.ExpectRulesResolve();

  // Deleting the selection (points with what hangs on them) goes the same way.
  f.Doc->Undo();
  f.Plan.SelectAll();
  f.Plan.DeleteSelected();
  // Once every point is deleted, both rules are empty.
  EXPECT_EQ(r1->PointCount(), 0);
  EXPECT_EQ(r2->PointCount(), 0);
}

// A part of a size goes with that size; undoing a point deletion recorded while that part held
// the point puts the point back into the parts that are left, with the entries of the sizes left.
TEST(Document, APartOfADeletedSizeLeavesTheUndoHistoryBehind)
{
  const std::pair<const char *, std::function<void(TModelFixture &)>> deletions[] = {
      {"the point alone", [](TModelFixture &F) { F.Plan.GetPoints()->Delete(F.Plan.IndexOfElement(F.B)); }},
      {"a selection with the point",
       [](TModelFixture &F) {
         F.Plan.ClearSelection();
         F.A->SetSelected(true);
         F.B->SetSelected(true);
         F.Plan.DeleteSelected();
       }},
  };
  for (const auto &[what, deletion] : deletions) {
    SCOPED_TRACE(what);
    TModelFixture f;
    TModelSizeList *sizes = f.Doc->GetSizes();
    // The parts of sizes 38 and 40 carry size numbers 1 and 2, one more than each size's index.
    for (const char *name : {"38", "40"})
      sizes->AddSize(QString::fromLatin1(name));
    TModelPart *base = f.AddPart({f.A, f.B});
    TModelPart *of38 = f.AddPart({f.B});
    of38->SetSizeNumber(1);
    TModelPart *of40 = f.AddPart({f.B});
    of40->SetSizeNumber(2);
    deletion(f);

    // Deleting size 38 takes its part with it and renumbers the part of size 40 from 2 to 1.
    sizes->Delete(0);
    ASSERT_EQ(f.Doc->GetParts()->GetCount(), 2);
    EXPECT_EQ(f.Doc->GetParts()->GetPart(1), of40);
    EXPECT_EQ(of40->GetSizeNumber(), 1);

    // The undo record dates from before the size deletion, yet the points return into the two
    // remaining parts, each with a single size entry.
    f.Doc->Undo();
    TModelPoint *a = f.Plan.FindPointByName(QStringLiteral("A"));
    TModelPoint *b = f.Plan.FindPointByName(QStringLiteral("B"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // In the part's order.
    ASSERT_EQ(base->SubList(etPoint)->GetCount(), 2);
    EXPECT_EQ(base->SubList(etPoint)->GetElement(0), a);
    EXPECT_EQ(base->SubList(etPoint)->GetElement(1), b);
    EXPECT_TRUE(of40->ContainsElement(b));
    EXPECT_EQ(a->GetSizeCount(), 1);
    EXPECT_EQ(b->GetSizeCount(), 1);
  }
}

TEST(Document, PartInfoIsWhatTheThumbnailShows)
{
  TModelFixture f;
  f.Doc->GetSizes()->AddSize(QStringLiteral("38"));
  f.Doc->GetSizes()->AddSize(QStringLiteral("40"));
  TModelPart *part = f.AddPart({f.A});
  part->SetName(QStringLiteral("Гръб"));
  part->SetOppositeCount(1);
  f.Doc->GetParts()->RebuildContours();
  TMarkerPieceList *marker = f.AddMarker();
  // Placed on the marker: one straight piece of size 0, one straight of size 1 and one opposite of
  // size 1, so the counts read 2 straight and 1 opposite.
  marker->AddPiece(part->GetSizes()->GetPartSize(0), false);
  marker->AddPiece(part->GetSizes()->GetPartSize(1), false);
  marker->AddPiece(part->GetSizes()->GetPartSize(1), true);

  const TDrpModel::TPartInfo info = f.Doc->GetPartInfo(0);
  EXPECT_EQ(info.Name, QStringLiteral("Гръб"));
  EXPECT_EQ(info.StraightCount, 2);
  EXPECT_EQ(info.OppositeCount, 1);
  EXPECT_EQ(info.PlacedStraight, 2);
  EXPECT_EQ(info.PlacedOpposite, 1);
  // With one part, both -1 and 1 lie outside the valid range and raise the same message.
  for (int bad : {-1, 1})
    EXPECT_EQ(ThrownMessage([&] { f.Doc->GetPartInfo(bad); }),
              QStringLiteral("Part index out of bounds: %1").arg(bad));
}

// Undoing a deletion gives back all that parts and rules kept of the elements: the notches on
// them or measured from them, the mirror points, and each element's place among the part's and
// the rule's elements. Redo takes it all away again. The file shows every one of them.
TEST(Document, UndoingADeletionGivesBackNotchesMirrorPointsAndPlaces)
{
  TModelFixture f;
  // Two lines, a rule and a part that list elements in a non-plan order, mirror points B and D,
  // and four notches on the lines measured from points, so every kind of reference a deletion can
  // remove is present.
  TModelPoint *d = f.AddPoint(4, 1, "D");
  auto *ab = static_cast<TModelLine *>(f.Plan.GetLines()->AddClone(TModelLine(f.A, f.B)));
  auto *cd = static_cast<TModelLine *>(f.Plan.GetLines()->AddClone(TModelLine(f.C, d)));
  f.AddRule("Rule1", {f.C, f.B, f.A});
  TModelPart *part = f.AddPart({f.C, f.B, f.A, d, cd, ab});
  part->SetIsMirror(true);
  part->SetMirrorPoint1(f.B);
  part->SetMirrorPoint2(d);
  TModelNotch notch;
  for (auto [element, point, distance] : {std::tuple{cd, f.C, 1.5L}, std::tuple{ab, f.A, 0.5L},
                                          std::tuple{cd, f.B, 2.0L}, std::tuple{ab, f.B, 0.25L}}) {
    notch.SetElement(element);
    notch.SetPoint(point);
    notch.SetDistance(distance);
    part->Notches.AddClone(notch);
  }
  // The whole file image is compared, so any reference that is not restored, or is restored out of
  // order, shows up as a difference.
  const QByteArray before = ModelFileBytes(*f.Doc);
  for (const std::function<void()> &remove : std::initializer_list<std::function<void()>>{
           [&] { f.Plan.GetPoints()->Delete(f.Plan.IndexOfElement(f.B)); },
           [&] {
             f.Plan.ClearSelection();
             f.Plan.GetLines()->GetLine(0)->SetSelected(true);
             f.Plan.GetPoints()->GetPoint(3)->SetSelected(true);
             f.Plan.DeleteSelected();
           },
           [&] {
             f.Plan.SelectAll();
             f.Plan.DeleteSelected();
           }}) {
    remove();
    const QByteArray after = ModelFileBytes(*f.Doc);
    // The removal must change the file, or the undo checks below would prove nothing.
    ASSERT_NE(after, before);
    f.Doc->Undo();
    EXPECT_EQ(ModelFileBytes(*f.Doc), before);
    EXPECT_TRUE(f.Doc->GetParts()->GetPart(0)->GetMirrorPoint1());
    // Redo then undo again, so both directions are checked, and the next removal starts from the
    // original state.
    f.Doc->Redo();
    EXPECT_EQ(ModelFileBytes(*f.Doc), after);
    f.Doc->Undo();
    EXPECT_EQ(ModelFileBytes(*f.Doc), before);
  }
}

// A mirror point chosen after the old one was deleted stays when the deletion is undone and redone:
// the later choice is the user's work too.
TEST(Document, UndoingADeletionKeepsAMirrorPointChosenSince)
{
  TModelFixture f;
  TModelPart *part = f.AddPart({f.A, f.B, f.C});
  part->SetIsMirror(true);
  part->SetMirrorPoint1(f.B);
  f.Plan.GetPoints()->Delete(f.Plan.IndexOfElement(f.B));
  // A new mirror point is chosen while B is deleted; undo and redo must not overwrite this choice.
  part->SetMirrorPoint1(f.C);
  f.Doc->Undo();
  EXPECT_EQ(part->GetMirrorPoint1(), f.C);
  f.Doc->Redo();
  EXPECT_EQ(part->GetMirrorPoint1(), f.C);
}

// An element added, then given to a part and notched, and the addition undone: redo gives back
// the element with its place in the part and its notch.
TEST(Document, RedoingAnAdditionGivesBackWhatThePartGainedSince)
{
  TModelFixture f;
  TModelPart *part = f.AddPart({f.A, f.B});
  // The line is added after the part exists, so its addition is the last undoable step, and the
  // undo removes it along with its place in the part and its notch.
  auto *ab = static_cast<TModelLine *>(f.Plan.GetLines()->AddClone(TModelLine(f.A, f.B)));
  part->AddElement(ab);
  TModelNotch notch;
  notch.SetElement(ab);
  notch.SetPoint(f.A);
  part->Notches.AddClone(notch);
  const QByteArray withLine = ModelFileBytes(*f.Doc);
  f.Doc->Undo();
  EXPECT_EQ(part->Notches.GetCount(), 0);
  f.Doc->Redo();
  EXPECT_EQ(ModelFileBytes(*f.Doc), withLine);
}

TEST(Document, AnUndoRecordForgetsARuleThatWasDeleted)
{
  TModelFixture f;
  f.AddRule("Rule1", {f.B});
  TSizeRule *r2 = f.AddRule("Rule2", {f.B});
  TModelPart *p1 = f.AddPart({f.B});
  TModelPart *p2 = f.AddPart({f.B});
  f.Plan.GetPoints()->Delete(f.Plan.IndexOfElement(f.B));
  // The first rule and the first part are deleted after the point deletion was recorded, so the
  // undo has to skip them.
  f.Doc->GetSizeRules()->Delete(0);
  f.Doc->GetParts()->Delete(0);
  (void)p1;
  f.Doc->Undo();
  TModelPoint *b = f.Plan.FindPointByName(QStringLiteral("B"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(r2->GetPoints(), (std::vector<TModelPoint *>{b}));
  EXPECT_TRUE(p2->ContainsElement(b));
  // The deleted rule does not come back with the point.
  EXPECT_EQ(f.Doc->GetSizeRules()->GetCount(), 1);
}

TEST(Document, ADeletedMeasureLeavesEveryRuleEvenInsideABatch)
{
  TModelFixture f;
  TSizeRule *r1 = f.AddRule("Rule1", {}, {f.Waist, f.Hips});
  TSizeRule *r2 = f.AddRule("Rule2", {}, {f.Waist});
  TModelMeasureList *measures = f.Plan.GetMeasures();
  // The measure is found by name, since Delete takes an index.
  measures->Delete(measures->IndexOfName(QStringLiteral("Waist")));
  EXPECT_EQ(r1->GetMeasures(), (std::vector<TModelMeasure *>{f.Hips}));
  EXPECT_EQ(r2->MeasureCount(), 0);

  // Observers hear nothing until the batch ends; the rules must not wait for that.
  measures->BeginUpdate();
  measures->Delete(measures->IndexOfName(QStringLiteral("Hips")));
  EXPECT_EQ(r1->MeasureCount(), 0);
  measures->EndUpdate();
  // After the batch ends, every measure still named by a rule exists in the plan.
  f.ExpectRulesResolve();
}

// Reads the current size on every notification, as the sizes page does.
struct TCurrentSizeWatcher : IModelObserver {
  TModelSizeList *Sizes = nullptr;
  std::vector<std::pair<int, QString>> Seen;
  void Update(IModelSubject *, int Code, const TNotifyArg &) override
  {
    // A null current size is recorded as "none".
    const TModelSize *current = Sizes->GetCurrent();
    Seen.emplace_back(Code, current ? current->GetName() : QStringLiteral("none"));
  }
  void SetSubject(IModelSubject *, const QString &) override {}
};

TEST(Document, DeletingTheCurrentSizeNeverHandsOutTheFreedSize)
{
  TModelFixture f;
  TModelSizeList *sizes = f.Doc->GetSizes();
  for (const char *name : {"38", "40", "42"})
    sizes->AddSize(QString::fromLatin1(name));
  TModelPart *part = f.AddPart({f.A});
  auto *text = static_cast<TModelText *>(f.Plan.GetTexts()->AddClone(TModelText()));
  TMarkerPieceList *marker = f.AddMarker();
  TMarkerPiece *of38 = marker->AddPiece(part->GetSizes()->GetPartSize(0), false);
  marker->AddPiece(part->GetSizes()->GetPartSize(1), false);
  // A's offset at sizes 0, 1 and 2 is 1, 2 and 3, so it is clear which entry survives.
  for (int j = 0; j < 3; ++j)
    f.A->SetDX(j, j + 1);
  // Size 40, the one about to be deleted, is made current.
  sizes->SetCurrentIndex(1);
  TCurrentSizeWatcher watcher;
  watcher.Sizes = sizes;
  sizes->Attach(&watcher);

  sizes->Delete(1);
  // Only the first notification still sees 40 as current; the later ones already see no current
  // size.
  const std::vector<std::pair<int, QString>> seen{{3, "40"}, {4, "none"}, {8, "none"}};
  EXPECT_EQ(watcher.Seen, seen);
  EXPECT_EQ(sizes->GetCurrentIndex(), -1);
  EXPECT_EQ(f.A->GetSizeCount(), 2);
  // Size 42's offset, 3, has moved down to index 1.
  EXPECT_EQ(f.A->GetDX(1), 3);
  EXPECT_EQ(f.Waist->GetSizes()->GetCount(), 2);
  EXPECT_EQ(text->GetSizeCount(), 2);
  ASSERT_EQ(part->GetSizes()->GetCount(), 2);
  EXPECT_EQ(part->GetSizes()->GetPartSize(1)->GetName(), "42");
  ASSERT_EQ(marker->GetCount(), 1) << "the piece of size 40 left its marker";
  EXPECT_EQ(marker->GetPiece(0), of38);

  // With none current, grading counts from the first size.
  TSizeRule *r = f.AddRule("Rule1", {f.A});
  r->SetStepX(1);
  f.Doc->GetSizeRules()->ApplyAll();
  EXPECT_EQ(f.A->GetDX(0), 1);
  // Step 1 counted from the first size gives offsets 1 and 2 at indexes 0 and 1, replacing the
  // earlier 1 and 3.
  EXPECT_EQ(f.A->GetDX(1), 2);
  // Detached while the watcher is still alive, since it is destroyed before the fixture that owns
  // the sizes list.
  sizes->Detach(&watcher);
}

// Records which subjects let go of it, in order, as they die.
struct TTeardownLog : IModelObserver {
  std::vector<QString> Gone;
  void Update(IModelSubject *, int, const TNotifyArg &) override {}
  void SetSubject(IModelSubject *Subject, const QString &ClassName) override
  {
    // Only a null subject is recorded, together with the class name passed along with it.
    if (!Subject)
      Gone.push_back(ClassName);
  }
};

TEST(Document, TearsDownMarkersPartsRulesSizesAndThePlanInThatOrder)
{
  // Declared outside the block, so the log outlives the fixture and can be read after teardown.
  TTeardownLog log;
  {
    TModelFixture f;
    f.Doc->GetSizes()->AddSize(QStringLiteral("40"));
    TModelPart *part = f.AddPart({f.A, f.B});
    f.AddRule("Rule1", {f.A, f.B}, {f.Waist});
    TMarkerPieceList *marker = f.AddMarker();
    ASSERT_NE(marker->AddPiece(part->GetSizes()->GetPartSize(0), false), nullptr);
    // Undo records that refer to the part and the rule outlive neither.
    f.Plan.GetPoints()->Delete(f.Plan.IndexOfElement(f.B));
    marker->Attach(&log);
    part->GetSizes()->GetPartSize(0)->Attach(&log);
    f.Doc->GetSizeRules()->Attach(&log);
    f.Doc->GetSizes()->Attach(&log);
    f.Plan.GetPoints()->Attach(&log);
  }
  EXPECT_EQ(log.Gone, (std::vector<QString>{"TMarkerPieceList", "TModelPartSize", "TSizeRuleList",
                                            "TModelSizeList", "TModelPointList"}));
}

TEST(Document, UndoAndRedoRunWithThePlanReplaying)
{
  TModelFixture f;
  std::vector<bool> replaying;
  // Each added or deleted element records whether the plan was replaying at that moment.
  f.Plan.OnElementAdded = [&](TObject *, TModelElement *) { replaying.push_back(f.Plan.GetReplaying()); };
  f.Plan.OnElementDeleted = [&](TObject *, int) { replaying.push_back(f.Plan.GetReplaying()); };
  f.AddPoint(4, 4, "D");
  f.Doc->Undo();
  f.Doc->Redo();
  // The plain addition was not replaying; the undo that removed the point and the redo that
  // restored it were.
  EXPECT_EQ(replaying, (std::vector<bool>{false, true, true}));
  EXPECT_FALSE(f.Plan.GetReplaying());
  EXPECT_EQ(f.Plan.GetPoints()->GetCount(), 4);

  // A step whose record no longer fits the lists fails, and the plan is not left replaying.
  f.Plan.RecordAction(TUnReDoElementMove(&f.Plan, etLine, 7, 8));
  EXPECT_EQ(ThrownMessage([&] { f.Doc->Undo(); }), "List index out of bounds (8)");
  EXPECT_FALSE(f.Plan.GetReplaying());
}

TEST(Document, ElementsLeavePartsByKindAndIndex)
{
  TModelFixture f;
  TModelPlan &plan = f.Plan;
  plan.GetLines()->AddClone(TModelLine(f.A, f.B));
  plan.GetPolylines()->AddClone(TModelPolyline(f.A, f.C, {ExtPoint2D(1, 1), ExtPoint2D(3, 3)}));
  plan.GetBeziers()->AddClone(TModelCurve(f.B, f.C, ExtPoint2D(2, 3), ExtPoint2D(3, 2)));
  plan.GetSplines()->AddClone(TModelSplineCurve({f.A, f.B, f.C}));
  plan.GetTexts()->AddClone(TModelText());
  std::vector<TModelElement *> all;
  // One element of each type from etPoint to etText, each the first of its list, all added to both
  // parts.
  for (int type = etPoint; type <= etText; ++type)
    all.push_back(plan.ListOfType(type)->GetElement(0));
  TModelPart *p1 = f.AddPart({});
  TModelPart *p2 = f.AddPart({});
  for (TModelElement *e : all) {
    p1->AddElement(e);
    p2->AddElement(e);
  }

  // Each removal takes an index into its plan list, except texts, which are removed by element.
  const std::vector<std::function<void()>> removals = {
      [&] { f.Doc->RemovePointFromParts(0); },    [&] { f.Doc->RemoveLineFromParts(0); },
      [&] { f.Doc->RemovePolyLineFromParts(0); }, [&] { f.Doc->RemoveBezierFromParts(0); },
      [&] { f.Doc->RemoveSplineFromParts(0); },   [&] { f.Doc->RemoveTextFromParts(all[5]); },
  };
  for (size_t i = 0; i < removals.size(); ++i) {
    SCOPED_TRACE(i);
    removals[i]();
    EXPECT_FALSE(p1->ContainsElement(all[i]));
    EXPECT_FALSE(p2->ContainsElement(all[i]));
    // Removal from parts leaves each element in the plan at index 0.
    EXPECT_EQ(plan.IndexOfElement(all[i]), 0) << "the plan keeps the element";
  }
  // The fixture has three points and one line, so indexes 3 and 1 are one past the end.
  EXPECT_EQ(ThrownMessage([&] { f.Doc->RemovePointFromParts(3); }), "Point index out of bounds: 3");
  EXPECT_EQ(ThrownMessage([&] { f.Doc->RemoveLineFromParts(1); }), "Line index out of bounds: 1");

  // Index 1 is the second part, p2, whose offsets receive the new position.
  EXPECT_TRUE(f.Doc->SetPartPosition(1, 2.5L, -1));
  EXPECT_EQ(p2->GetOffsetX(), 2.5L);
  EXPECT_EQ(p2->GetOffsetY(), -1);
}

TEST(Document, ScreenScaleIsThePixelsPerInchOverTheUnitFactor)
{
  auto doc = NewModel();
  struct TCase {
    int Ppi;
    int UnitFactor;
    int Scale;
  };
  // The quotient is rounded to nearest: 96/5 = 19.2 gives 19, 110/4 = 27.5 gives 28, and 120/5 and
  // 96/4 give 24 exactly.
  for (const TCase &c : {TCase{96, 5, 19}, TCase{120, 5, 24}, TCase{96, 4, 24}, TCase{110, 4, 28}}) {
    SCOPED_TRACE(c.Ppi);
    doc->GetPlan()->SetUnitFactor(c.UnitFactor);
    EXPECT_EQ(doc->GetScreenScale(c.Ppi), c.Scale);
  }
}

// ---- through the file manager ----

// Reads and writes the model name, so opened documents have something in them.
class TNameLoader : public TSaveLoader {
public:
  bool CanHandle(TLwFile *File) override { return dynamic_cast<TDrpModel *>(File) != nullptr; }
  void LoadFromStream(TLwFile *File, QIODevice &Stream) override
  {
    auto *model = static_cast<TDrpModel *>(File);
    // The first line, trimmed, becomes the model name; a point and then a size are added, so the
    // loaded point carries one size entry.
    model->SetModelName(QString::fromUtf8(Stream.readLine().trimmed()));
    model->GetPlan()->GetPoints()->AddPoint(TModelPoint(1, 2, QStringLiteral("A")));
    model->GetSizes()->AddSize(QStringLiteral("40"));
  }
  void SaveToStream(TLwFile *File, QIODevice &Stream) override
  {
    // The name is written without a line end, so the saved file holds exactly the name.
    Stream.write(static_cast<TDrpModel *>(File)->GetModelName().toUtf8());
  }
};

class DocumentFiles : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Registered here and removed in TearDown, so the loader is active for one test only.
    Loader = SaveLoaderManager().RegisterSaveLoader<TNameLoader>();
    Files.SetFileManager(&Manager);
    Manager.SetNewFileName(QStringLiteral("Model"));
    // Counts every close question and answers each with 7.
    Manager.OnFileClose = [this](TObject *, int, int &Action) {
      ++CloseQuestions;
      Action = 7;
    };
    Manager.OnFileDataChanged = [this](TObject *, uint16_t Code) { DataChanges.push_back(Code); };
  }
  void TearDown() override { SaveLoaderManager().UnregisterSaveLoader(Loader); }

  // Null when the manager's file at that index is not a model.
  TDrpModel *Model(int Index) const { return dynamic_cast<TDrpModel *>(Manager.GetFile(Index)); }

  TSaveLoader *Loader = nullptr;
  TDrpModelFiles Files;
  TLwFileManager Manager;
  int CloseQuestions = 0;
  std::vector<uint16_t> DataChanges;
};

TEST_F(DocumentFiles, NewModelsAreNumberedAndTheCounterNeverGoesBack)
{
  QString description, extension;
  Files.GetFileType(description, extension);
  EXPECT_EQ(description, "Draperon Designer Model(*.drp)");
  EXPECT_EQ(extension, "Drp");

  Manager.NewFile();
  Manager.NewFile();
  ASSERT_NE(Model(0), nullptr);
  ASSERT_NE(Model(1), nullptr);
  EXPECT_EQ(Model(0)->GetFileName(), "Model1.Drp");
  EXPECT_EQ(Model(1)->GetFileName(), "Model2.Drp");
  EXPECT_FALSE(Model(1)->GetSizesMode());
  // Closing untouched new models asks no question.
  EXPECT_TRUE(Manager.CloseAll());
  EXPECT_EQ(CloseQuestions, 0) << "an untouched new model has nothing to save";
  Manager.NewFile();
  // After everything is closed, the next new model is still numbered 3.
  EXPECT_EQ(Manager.GetCurrentFile()->GetFileName(), "Model3.Drp");

  // Only the third model is open now, at index 0; renaming it makes it need a close question.
  Model(0)->SetModelName(QStringLiteral("Рокля"));
  EXPECT_TRUE(Manager.GetIsModified());
  EXPECT_TRUE(Manager.CloseCurrent());
  EXPECT_EQ(CloseQuestions, 1);
}

TEST_F(DocumentFiles, AModelReadFromAFileIsUnmodified)
{
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/Рокля.drp");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The loader reads this first line as the model name.
  file.write("Рокля\n");
  file.close();

  Manager.OpenFile(path);
  TDrpModel *model = Model(0);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->GetModelName(), "Рокля");
  // The loader added the size after the point, and the point still gained an entry for it.
  EXPECT_EQ(model->GetPlan()->GetPoints()->GetPoint(0)->GetSizeCount(), 1);
  EXPECT_FALSE(model->GetModified());
  EXPECT_FALSE(model->GetIsNew());

  // Renaming is a change to save; saving clears it.
  model->SetModelName(QStringLiteral("Рокля 2"));
  EXPECT_TRUE(Manager.GetIsModified());
  EXPECT_TRUE(Manager.SaveCurrent());
  EXPECT_FALSE(model->GetModified());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(file.readAll()), "Рокля 2");
  EXPECT_TRUE(Manager.CloseCurrent());
  // Saved just before, so closing asks nothing.
  EXPECT_EQ(CloseQuestions, 0);
}

TEST_F(DocumentFiles, ModelChangesReachTheManagerAndGradingRaisesOne)
{
  Manager.NewFile();
  TDrpModel *model = Model(0);
  TModelPlan *plan = model->GetPlan();
  DataChanges.clear();
  TModelPoint *p = plan->GetPoints()->AddPoint(TModelPoint(1, 1));
  EXPECT_FALSE(DataChanges.empty());
  // Adding a point raises ContentChanged as its last notification.
  EXPECT_EQ(DataChanges.back(), TDrpModel::ContentChanged);

  for (const char *name : {"38", "40", "42"})
    model->GetSizes()->AddSize(QString::fromLatin1(name));
  plan->GetPoints()->AddPoint(TModelPoint(2, 2));
  TSizeRuleList *rules = model->GetSizeRules();
  TSizeRule *r = rules->GetRule(rules->AddRule(QStringLiteral("Rule1")));
  r->SetStepX(1);
  r->SetStepY(1);
  // Both points are graded by a rule with step 1 in X and Y over the three sizes.
  r->AddPoint(p);
  r->AddPoint(plan->GetPoints()->GetPoint(1));
  DataChanges.clear();
  rules->ApplyAll();
  // Grading both points raises a single ContentChanged notification.
  EXPECT_EQ(DataChanges, (std::vector<uint16_t>{TDrpModel::ContentChanged}));
  // With no current size, size index 2 lies three steps from the start, so DX is 3.
  EXPECT_EQ(p->GetDX(2), 3);

  // The view flips the offset mode around each repaint: no change, nothing to save.
  model->SetModified(false);
  DataChanges.clear();
  model->SetSizesMode(true);
  // Turning the mode on and off again must raise nothing and leave the model unmodified.
  model->SetSizesMode(false);
  EXPECT_TRUE(DataChanges.empty());
  EXPECT_FALSE(model->GetModified());
  // Base X 1 plus the offset 3 gives 4 at size index 2.
  EXPECT_EQ(p->GetX(2), 4);
}

// A formula run moves every point it places, at the base as at a size; the manager hears of
// the run once, when it ends, and not at all when it changes nothing.
TEST_F(DocumentFiles, AFormulaRunReachesTheManagerOnce)
{
  Manager.NewFile();
  TDrpModel *model = Model(0);
  TModelPlan *plan = model->GetPlan();
  model->GetSizes()->AddSize(QStringLiteral("40"));
  for (int i = 0; i < 4; ++i)
    plan->GetPoints()->AddPoint(TModelPoint(1, 1, QStringLiteral("P%1").arg(i)));
  TModelMeasure waist;
  waist.SetName(QStringLiteral("W"));
  plan->GetMeasures()->Add(waist);
  // W is 5 at the base and 7 at size 0.
  plan->GetMeasures()->Get(0)->SetValue(5);
  plan->GetMeasures()->Get(0)->GetSizes()->Get(0)->SetValue(7);
  // Each point builds on the previous one: at the base P0..P3 have X 5, 6, 7, 8; at size 0, X 7,
  // 8, 9, 10.
  plan->GetFormulas()->SetLines(
      {"P0=Point[W;6]", "P1=Point[P0+1;7]", "P2=Point[P1+1;8]", "P3=Point[P2+1;9]"});
  const struct {
    const char *What;
    int Size;
    size_t Changes;
    Extended X;
  } runs[] = {{"the base", -1, 1, 8},
              {"the base again", -1, 0, 8},
              {"a size", 0, 1, 10},
              {"the size again", 0, 0, 10}};
  for (const auto &r : runs) {
    SCOPED_TRACE(r.What);
    DataChanges.clear();
    plan->SetCalcSize(r.Size);
    EXPECT_EQ(DataChanges.size(), r.Changes);
    // GetX with -1 reads the base position and with 0 the position at the size.
    EXPECT_EQ(plan->GetPoints()->GetPoint(3)->GetX(r.Size), r.X);
  }
}

} // namespace
