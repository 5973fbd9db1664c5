// Seeded runs of random edits on a pattern document, through the entry points the pages use, that
// check the model file after each one: saving, loading and saving again gives the same bytes, and
// undo and redo give back exactly the files of before and after. Shared by the property test of
// the editor's tests and the long-run program under bench/.
//
// A run is a row of segments. A segment begins with edits the undo history does not hold (renames,
// part edits, notches, sizes and grades; none in a run of undoable edits only), then makes undoable
// edits (add, delete, move, rotate,
// mirror, cut, combine, paste); undoing back to the segment's start gives the file of the start,
// redoing gives the file of the end. Then the whole history is undone and redone, across the
// segments, and must end on the segment's end again.
#pragma once

#include "editor/pages/sizes/uSizesFrame.h"
#include "editor/palette/Palette.h"
#include "model/document/Model.h"
#include "model/document/ModelSizeRules.h"
#include "model/elements/ModelTexts.h"
#include "model/file/ModelFile.h"
#include "model/measures/uModelMeasures.h"
#include "model/parts/ModelParts.h"
#include "model/plan/PlanOperations.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

// Every random choice goes through FRng, which is seeded once in the constructor, so the same seed
// and arguments draw the same sequence of numbers. Each edit adds a line to FLog, and Fault puts
// the seed and that log together, so a failing run can be traced edit by edit.
class TEditSequence {
public:
  // Without Mixed, only edits the undo history holds: then undoing all of it gives the file the
  // run started from, byte for byte.
  explicit TEditSequence(uint32_t Seed, bool Mixed = true) : FRng(Seed), FSeed(Seed), FMixed(Mixed)
  {
    // Building the palette item never calls Pick, so it takes nothing from FRng and the seed's
    // sequence starts untouched at the first edit.
    MakePaletteItem();
  }

  // Runs Segments segments of up to Steps undoable edits each; the first fault found, with the
  // edits that led to it, or nothing.
  std::optional<std::string> Run(int Segments, int Steps)
  {
    // Any std::exception thrown by the model during edits, undo, redo or the checks is turned into
    // a fault with the log, instead of ending the caller.
    try {
      const QByteArray first = Bytes();
      for (int s = 0; s < Segments; ++s) {
        // Pick is inclusive, so a mixed run does zero to three edits outside the history here. A
        // run without Mixed starts k at 0 and skips the loop.
        for (int k = FMixed ? Pick(0, 3) : 0; k > 0; --k)
          if (auto fault = Step(false))
            return fault;
        const QByteArray start = Bytes();
        // This is the history's current action before the segment's undoable edits. Undoing stops
        // once it is current again.
        const TUndoRedoAction *mark = Undo().GetCurrent();
        for (int k = Pick(1, Steps); k > 0; --k)
          if (auto fault = Step(true))
            return fault;
        const QByteArray end = Bytes();
        Log("undo the segment");
        // If the mark is no longer reachable, CanUndo turns false first and the run reports a
        // fault instead of looping forever. Each single undo is also checked by a save, load and
        // save.
        while (Undo().GetCurrent() != mark) {
          if (!Undo().CanUndo())
            return Fault("the segment's start is not in the history");
          FDoc->Undo();
          if (auto fault = CheckRoundTrip())
            return fault;
        }
        if (Bytes() != start)
          return Fault("undoing the segment did not give its start");
        Log("redo the segment");
        // Everything that can be redone is redone. After the undo loop above, that is exactly the
        // segment's own edits.
        while (Undo().CanRedo())
          FDoc->Redo();
        if (Bytes() != end)
          return Fault("redoing the segment did not give its end");
        // This runs after each segment, so the history of all earlier segments is undone and
        // redone too, not just the latest one.
        if (auto fault = UndoAllRedoAll(end))
          return fault;
      }
      // Only here can undoing everything reach the first file. In mixed runs, renames, parts,
      // sizes and grades stay in the file because the history does not hold them.
      if (!FMixed) {
        const QByteArray last = Bytes();
        Log("undo all to the start");
        while (Undo().CanUndo())
          FDoc->Undo();
        if (Bytes() != first)
          return Fault("undoing all did not give the file the run started from");
        while (Undo().CanRedo())
          FDoc->Redo();
        if (Bytes() != last)
          return Fault("redoing all did not give the last file");
      }
    } catch (const std::exception &e) {
      return Fault(std::string("raised: ") + e.what());
    }
    return std::nullopt;
  }

  const QStringList &GetLog() const { return FLog; }

private:
  // Undoes the whole history and redoes it, checking that each redo gives the file that the
  // matching undo started from; the first step that does not is named.
  std::optional<std::string> UndoAllRedoAll(const QByteArray &End)
  {
    Log("undo all, redo all");
    // This works as a stack. Suppose the history is A, B, C. Undoing pushes C first, then B, then
    // A, each with the hash of the file before that undo. The first redo re-applies A, whose entry
    // is at the back.
    std::vector<std::pair<size_t, std::string>> undone;
    while (Undo().CanUndo()) {
      const TUndoRedoAction *a = Undo().GetCurrent();
      // typeid of the dereferenced pointer gives the action's dynamic type, not the base class.
      // The exact text of the name depends on the compiler.
      std::string name = typeid(*a).name();
      if (const auto *addDel = dynamic_cast<const TUnReDoPointAddDel *>(a))
        name += (addDel->GetIsAdd() ? " add " : " delete ") + std::to_string(addDel->GetType()) + ":" +
                std::to_string(addDel->GetIndex());
      // Only a hash of each file is kept. A mismatch is certain, but a match does not strictly
      // prove equal bytes. The final comparison with End is byte for byte.
      undone.emplace_back(qHash(Bytes()), name);
      FDoc->Undo();
    }
    // The round trip is checked once, at the bottom of the history, where the file is furthest
    // from anything checked during the edits.
    if (auto fault = CheckRoundTrip())
      return fault;
    while (Undo().CanRedo()) {
      FDoc->Redo();
      const auto &[hash, name] = undone.back();
      // The size of undone at this point is the action's position counted from the start of the
      // history: 1 for the oldest action.
      if (qHash(Bytes()) != hash)
        return Fault("redo of the step ending in " + name + ", " + std::to_string(undone.size()) +
                     " from the start, did not give the file its undo started from");
      undone.pop_back();
    }
    if (Bytes() != End)
      return Fault("undo all and redo all did not give the segment's end");
    return std::nullopt;
  }

  // Only the state of the history is read here. The undos and redos themselves are made through
  // FDoc.
  TUndoRedoMgr &Undo() { return *FPlan.GetUndoManager(); }
  // Every comparison in the run uses the file exactly as it would be saved.
  QByteArray Bytes() { return ModelFileBytes(*FDoc); }

  int Pick(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(FRng); }
  // Positions on a quarter-centimetre grid inside the work area.
  Extended Coord() { return Extended(Pick(0, 400)) / 4; }
  template <class T> T *Any(const std::vector<T *> &Items)
  {
    // An empty list gives nullptr, which every caller tests. This also keeps Pick from being
    // called with a high bound of -1.
    return Items.empty() ? nullptr : Items[size_t(Pick(0, int(Items.size()) - 1))];
  }

  void Log(const QString &Text) { FLog << Text; }
  std::string Fault(const std::string &What) const
  {
    return "seed " + std::to_string(FSeed) + ": " + What + " after:\n  " + FLog.join("\n  ").toStdString();
  }

  std::vector<TModelElement *> Elements(int Type) const
  {
    std::vector<TModelElement *> items;
    const TModelElementList *list = FPlan.ListOfType(Type);
    for (int i = 0; i < list->GetCount(); ++i)
      items.push_back(list->GetElement(i));
    return items;
  }
  std::vector<TModelPoint *> Points() const
  {
    std::vector<TModelPoint *> items;
    for (int i = 0; i < FPlan.GetPoints()->GetCount(); ++i)
      items.push_back(FPlan.GetPoints()->GetPoint(i));
    return items;
  }
  std::vector<TModelPart *> Parts() const
  {
    std::vector<TModelPart *> items;
    for (int i = 0; i < FDoc->GetParts()->GetCount(); ++i)
      items.push_back(FDoc->GetParts()->GetPart(i));
    return items;
  }

  // Saving what was loaded gives the same bytes: nothing of the model is lost on the way.
  std::optional<std::string> CheckRoundTrip()
  {
    const QByteArray saved = Bytes();
    // The copy is a separate document, so loading it leaves FDoc and its history untouched.
    auto copy = TLwFile::Create<TDrpModel>(nullptr, true, QStringLiteral("Copy.Drp"));
    LoadModelFile(*copy, saved);
    if (ModelFileBytes(*copy) != saved)
      return Fault("save, load, save gave other bytes");
    return std::nullopt;
  }

  std::optional<std::string> Step(bool Undoable)
  {
    // If a branch's conditions fail, for example with too few points, a name clash or no pair to
    // combine, the edit logs nothing. "(nothing)" is logged instead, so each step still leaves
    // exactly one line in the log.
    const int before = FLog.size();
    if (Undoable)
      UndoableEdit();
    else
      OtherEdit();
    if (FLog.size() == before)
      Log("(nothing)");
    // The check runs after every step, including steps that changed nothing.
    return CheckRoundTrip();
  }

  // A random selection of up to Count elements of any kind.
  void SelectSome(int Count)
  {
    FPlan.ClearSelection();
    for (int k = 0; k < Count; ++k) {
      // Each try draws a type number from etPoint to etText, then an element of that type. Kinds
      // with no elements, and elements already selected, add nothing, so fewer than Count elements
      // may end up selected.
      const std::vector<TModelElement *> items = Elements(Pick(etPoint, etText));
      if (TModelElement *e = Any(items))
        if (!e->GetSelected())
          e->SetSelected(true);
    }
  }

  void UndoableEdit()
  {
    const std::vector<TModelPoint *> points = Points();
    // There are sixteen cases. Adding a point and adding a line each take two of them, so each
    // comes up with a chance of 2 in 16.
    switch (Pick(0, 15)) {
    case 0:
    case 1:
      Log("add point");
      FPlan.GetPoints()->AddPoint(TModelPoint(Coord(), Coord()));
      break;
    case 2:
    case 3: {
      TModelPoint *a = Any(points), *b = Any(points);
      // Drawing the same point twice makes no edit.
      if (a && b && a != b) {
        Log(QStringLiteral("add line %1 %2").arg(a->GetIndex()).arg(b->GetIndex()));
        FPlan.GetLines()->AddClone(TModelLine(a, b));
      }
      break;
    }
    case 4: {
      TModelPoint *a = Any(points), *b = Any(points);
      if (a && b && a != b) {
        Log(QStringLiteral("add polyline %1 %2").arg(a->GetIndex()).arg(b->GetIndex()));
        // The vertices start at a's position and end at b's, with zero to three random vertices in
        // between.
        TPointsArray v{a->GetPos()};
        for (int k = Pick(0, 3); k > 0; --k)
          v.push_back(ExtPoint2D(Coord(), Coord()));
        v.push_back(b->GetPos());
        AddPolyline(FPlan, v, b->GetIndex(), a->GetIndex());
      }
      break;
    }
    case 5: {
      TModelPoint *a = Any(points), *b = Any(points);
      if (a && b && a != b) {
        Log(QStringLiteral("add curve %1 %2").arg(a->GetIndex()).arg(b->GetIndex()));
        FPlan.GetBeziers()->AddClone(
            TModelCurve(a, b, ExtPoint2D(Coord(), Coord()), ExtPoint2D(Coord(), Coord())));
      }
      break;
    }
    case 6: {
      // A point drawn twice is added only once, so two to four draws may give fewer nodes. With
      // fewer than two nodes, no spline is added.
      std::vector<TModelPoint *> nodes;
      for (int k = Pick(2, 4); k > 0; --k)
        if (TModelPoint *p = Any(points); p && std::find(nodes.begin(), nodes.end(), p) == nodes.end())
          nodes.push_back(p);
      if (nodes.size() >= 2) {
        Log(QStringLiteral("add spline of %1").arg(nodes.size()));
        FPlan.GetSplines()->AddClone(TModelSplineCurve(nodes));
      }
      break;
    }
    case 7: {
      Log("add text");
      TModelText text;
      text.SetText(QStringLiteral("T%1").arg(Pick(0, 99)));
      text.SetHeight(1 + Pick(0, 3));
      text.SetX(Coord());
      text.SetY(Coord());
      FPlan.GetTexts()->AddText(text);
      break;
    }
    case 8:
      SelectSome(Pick(1, 3));
      // The count is logged after selecting and may be 0. DeleteSelected is still called then.
      Log(QStringLiteral("delete %1").arg(FPlan.SelectedCount()));
      FPlan.DeleteSelected();
      break;
    case 9: {
      SelectSome(Pick(1, 4));
      // The offsets are -5 to 5 in steps of 0.25. For example, a draw of -7 gives -1.75.
      const Extended dx = Extended(Pick(-20, 20)) / 4, dy = Extended(Pick(-20, 20)) / 4;
      Log(QStringLiteral("move %1 by %2 %3").arg(FPlan.SelectedCount()).arg(double(dx)).arg(double(dy)));
      // The move's undo is recorded first, while the selected elements still stand where they
      // were.
      RecordMoveUndo(FPlan, ExtPoint2D(0, 0));
      MoveSelection(FPlan, dx, dy);
      break;
    }
    case 10: {
      SelectSome(Pick(1, 4));
      // The angle is a whole number from -180 to 180, and the centre is a random grid position.
      const int angle = Pick(-180, 180);
      Log(QStringLiteral("rotate %1 by %2").arg(FPlan.SelectedCount()).arg(angle));
      RotateSelection(FPlan, ExtPoint2D(Coord(), Coord()), angle);
      break;
    }
    case 11: {
      TModelPoint *a = Any(points), *b = Any(points);
      if (a && b && a != b) {
        // Only when two distinct points were drawn is a selection made and mirrored about the line
        // through them.
        SelectSome(Pick(1, 4));
        Log(QStringLiteral("mirror %1 about %2 %3")
                .arg(FPlan.SelectedCount())
                .arg(a->GetIndex())
                .arg(b->GetIndex()));
        MirrorSelection(FPlan, a->GetIndex(), b->GetIndex());
      }
      break;
    }
    case 12: {
      TModelPoint *p = Any(points);
      if (TModelElement *line = Any(Elements(etLine)); line && p) {
        Log(QStringLiteral("cut line %1 at %2").arg(line->GetIndex()).arg(p->GetIndex()));
        InsertPointInElement(FPlan, etLine, line->GetIndex(), 0.5L, p->GetIndex(), 0);
      }
      break;
    }
    case 13: {
      TModelPoint *p = Any(points);
      if (auto *poly = static_cast<TModelPolyline *>(Any(Elements(etPolyline))); poly && p) {
        // Any vertex of the polyline can be picked, from 0 to VertexCount() - 1.
        const int node = Pick(0, poly->VertexCount() - 1);
        Log(QStringLiteral("cut polyline %1 at %2 node %3")
                .arg(poly->GetIndex())
                .arg(p->GetIndex())
                .arg(node));
        InsertPointInElement(FPlan, etPolyline, poly->GetIndex(), 0, p->GetIndex(), node);
      }
      break;
    }
    case 14: {
      // Two polylines where one ends and the other starts.
      for (TModelElement *e : Elements(etPolyline)) {
        auto *first = static_cast<TModelPolyline *>(e);
        TModelPoint *joint = first->GetSecondPoint();
        for (int i = 0; i < joint->GetAttachedCount(); ++i) {
          TConnectPointElement *next = joint->GetAttached(i);
          if (next != first && next->GetType() == etPolyline && next->GetFirstPoint() == joint) {
            FPlan.ClearSelection();
            first->SetSelected(true);
            next->SetSelected(true);
            Log(QStringLiteral("combine %1 %2").arg(first->GetIndex()).arg(next->GetIndex()));
            CombinePolylines(FPlan);
            return;
          }
        }
      }
      break;
    }
    case 15: {
      const TExtPoint2D at = ExtPoint2D(Coord(), Coord());
      Log(QStringLiteral("paste at %1 %2").arg(double(at.X)).arg(double(at.Y)));
      // The group object lives until the end of this case's block. Both the insertion and the
      // placement are made while it exists.
      TUndoGroup group(Undo());
      TPalette::InsertIntoPlan(*FItem, FPlan);
      PlaceSelectionAt(FPlan, at);
      break;
    }
    }
  }

  void OtherEdit()
  {
    const std::vector<TModelPoint *> points = Points();
    const std::vector<TModelPart *> parts = Parts();
    TModelSizeList &sizes = *FDoc->GetSizes();
    TSizeRuleList &rules = *FDoc->GetSizeRules();
    // There are ten cases. Adding selected elements to a part takes two of them.
    switch (Pick(0, 9)) {
    case 0:
      if (TModelPoint *p = Any(points)) {
        const QString name = QStringLiteral("R%1").arg(Pick(0, 999));
        // Names are drawn from R0 to R999. A name already used in the plan makes the step do
        // nothing.
        if (FPlan.FindPointByName(name))
          break;
        Log(QStringLiteral("rename point %1 to %2").arg(p->GetIndex()).arg(name));
        // The point keeps its coordinates and only gets the new name. Elements named after it are
        // then renamed by its index.
        p->Assign(TModelPoint(p->GetX(), p->GetY(), name));
        RenameAutoNamedElements(FPlan, p->GetIndex());
      }
      break;
    case 1: {
      Log("add part");
      TModelPart part;
      part.SetName(QStringLiteral("Part%1").arg(Pick(0, 99)));
      FDoc->GetParts()->AddCopy(part);
      break;
    }
    case 2:
    case 3:
      if (TModelPart *part = Any(parts)) {
        SelectSome(Pick(1, 5));
        Log(QStringLiteral("part %1 takes %2")
                .arg(FDoc->GetParts()->IndexOf(part))
                .arg(FPlan.SelectedCount()));
        part->AppendSelection();
      }
      break;
    case 4:
      if (TModelPart *part = Any(parts)) {
        TModelPoint *a = Any(points), *b = Any(points);
        Log(QStringLiteral("part %1 mirrors").arg(FDoc->GetParts()->IndexOf(part)));
        part->SetIsMirror(true);
        part->SetMirrorPoint1(a);
        part->SetMirrorPoint2(b);
      }
      break;
    case 5:
      if (TModelPart *part = Any(parts)) {
        std::vector<TModelElement *> carriers;
        // Notches are put only on lines, polylines and Bézier curves.
        for (int type : {etLine, etPolyline, etBezier})
          for (TModelElement *e : Elements(type))
            carriers.push_back(e);
        TModelPoint *p = Any(points);
        if (TModelElement *e = Any(carriers); e && p) {
          Log(QStringLiteral("notch on %1:%2 from %3")
                  .arg(e->GetType())
                  .arg(e->GetIndex())
                  .arg(p->GetIndex()));
          TModelNotch notch;
          notch.SetElement(static_cast<TConnectPointElement *>(e));
          notch.SetPoint(p);
          // The distance is 0 to 10 in steps of 0.25.
          notch.SetDistance(Extended(Pick(0, 40)) / 4);
          part->Notches.AddClone(notch);
        }
      }
      break;
    case 6:
      // The document never gets more than four sizes from this edit.
      if (sizes.GetCount() < 4) {
        Log("add size");
        sizes.AddSize(sizes.MakeUniqueName(QStringLiteral("Size")));
        rules.ApplyAll();
      }
      break;
    case 7:
      if (sizes.GetCount() > 0) {
        const int index = Pick(0, sizes.GetCount() - 1);
        Log(QStringLiteral("delete size %1").arg(index));
        sizes.Remove(sizes.GetSize(index));
      }
      break;
    case 8:
      if (sizes.GetCount() > 1) {
        // from and to are drawn independently, so they may be equal.
        const int from = Pick(0, sizes.GetCount() - 1), to = Pick(0, sizes.GetCount() - 1);
        Log(QStringLiteral("move size %1 to %2").arg(from).arg(to));
        MoveModelSize(*FDoc, from, to);
      }
      break;
    case 9: {
      Log("grade");
      // The steps are -2 to 2 in steps of 0.25. One to three point draws are made, and the same
      // point may be drawn more than once.
      TSizeRule *rule = rules.GetRule(rules.AddRule(QStringLiteral("Rule%1").arg(Pick(0, 999))));
      rule->SetStepX(Extended(Pick(-8, 8)) / 4);
      rule->SetStepY(Extended(Pick(-8, 8)) / 4);
      for (int k = Pick(1, 3); k > 0; --k)
        if (TModelPoint *p = Any(points))
          rule->AddPoint(p);
      rules.ApplyAll();
      break;
    }
    }
  }

  // A palette item with something of every kind, measures and formula lines.
  void MakePaletteItem()
  {
    FPalette.GetPages()->AddPage("Main");
    FItem = FPalette.GetItem(FPalette.AddItem("Dart", QStringLiteral("Вытачка"), 0));
    TModelPlan &plan = *FItem->GetPlan();
    // There are three named points. The line runs from A to B, the polyline from B to C through
    // the listed vertices, the Bézier curve from A to C with two control points, and the spline
    // passes through A, C and B.
    TModelPoint *a = plan.GetPoints()->AddPoint(TModelPoint(1, 2, "A"));
    TModelPoint *b = plan.GetPoints()->AddPoint(TModelPoint(11, 2, "B"));
    TModelPoint *c = plan.GetPoints()->AddPoint(TModelPoint(6, 8, "C"));
    plan.GetLines()->AddClone(TModelLine(a, b));
    plan.GetPolylines()->AddClone(TModelPolyline(b, c, {{11, 2}, {9, 6}, {6, 8}}));
    plan.GetBeziers()->AddClone(TModelCurve(a, c, {3, 5}, {5, 7}));
    plan.GetSplines()->AddClone(TModelSplineCurve({a, c, b}));
    TModelText text;
    text.SetText("Dart");
    text.SetX(4);
    text.SetY(3);
    plan.GetTexts()->AddText(text);
    TMeasureGroupList &groups = *plan.GetMeasures()->GetGroups();
    TModelMeasure m;
    m.SetName("Depth");
    m.SetValue(7.5L);
    m.SetGroup(groups.Get(groups.AddGroup("Darts")));
    plan.GetMeasures()->Add(m);
    plan.GetFormulas()->SetLines({"D=Point[1;2]"});
  }

  std::mt19937 FRng;
  uint32_t FSeed;
  bool FMixed;
  // Members are set up in declaration order. FDoc is declared before FPlan, which refers to it,
  // and FPalette is ready before the constructor body calls MakePaletteItem.
  std::unique_ptr<TDrpModel> FDoc = TLwFile::Create<TDrpModel>(nullptr, true, QStringLiteral("Model1.Drp"));
  TModelPlan &FPlan = *FDoc->GetPlan();
  TPalette FPalette;
  // FItem points to an item held by FPalette. The constructor sets it, and case 15 of UndoableEdit
  // pastes it.
  TPaletteItem *FItem = nullptr;
  // The log is never cleared, so a fault lists every edit since construction, across all segments.
  QStringList FLog;
};
