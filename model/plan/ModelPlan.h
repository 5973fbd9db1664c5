// The drawing plan of one pattern document: it owns the six element lists, the measures, the
// formula set, the element selection and the undo history, and it is the one receiver of the
// element lists' callbacks. For every add, delete, move and selection change it records undo
// (UndoRedoDrp.h), keeps the document's parts in step, gathers a dirty rectangle, and raises its
// events to the plan page. It also answers the drawing tools' hit tests (IElementList), has its
// painter (paint/PlanPainter.h) draw the plan, and prints measure sheets. It reaches its document only
// through IPlanDocument, and the sizes through the size list, for which it keeps the per-size entries of
// points, texts, measures and recorded undo copies.
#pragma once

#include "UndoRedoDrp.h"
#include "model/elements/ElementHitTests.h"
#include "model/elements/ModelCurves.h"
#include "model/elements/ModelLines.h"
#include "model/elements/ModelPoints.h"
#include "model/elements/ModelTexts.h"
#include "model/objects/DraperonIntf.h"
#include "model/objects/UndoRedo.h"
#include "model/paint/PlanPainter.h"
#include "model/sizes/ModelSizes.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

class QPagedPaintDevice;
class TExtCanvas;
class TModelMeasureList;
class TModelPlan;

// What the plan needs of the document that owns it (the pattern document implements it).
class IPlanDocument {
public:
  virtual Extended GetMargin() const = 0;
  // The pen colour of selected elements.
  virtual int GetSelectedColor() const = 0;
  // Formulas run for a size before it is painted.
  virtual bool GetAutoCalculate() const = 0;
  virtual TModelSizeList *GetSizes() const = 0;
  // The plan changed: the document's modified state and change event.
  virtual void PlanChanged() = 0;
  // Plan changes between these raise one change event at the end rather than one per element.
  virtual void BeginPlanChanges() {}
  virtual void EndPlanChanges() {}
  // Parts refer to plan elements by reference; the plan keeps them in step through these.
  virtual void RemoveFromParts(TModelElement *Element) = 0;
  // The parts holding the element, in part order.
  virtual std::vector<TObject *> PartsContaining(const TModelElement *Element) const = 0;
  virtual void AddToPart(TObject *Part, TModelElement *Element) = 0;
  // What the parts keep of the element, in the order RestorePartLink puts it back; both work on
  // the plan as it is while the element is in its list. A holder with a Member link takes the
  // element back through that link instead of AddToPart.
  virtual std::vector<TPartLink> PartLinksOf(const TModelElement *) const { return {}; }
  virtual void RestorePartLink(const TPartLink &) {}
  // False while nothing could hold an element: a deletion of thousands then asks none of the
  // above for each one.
  virtual bool MayHoldElements() const { return true; }

protected:
  ~IPlanDocument() = default;
};

// A formula line that the last run could not apply, and why: a line that is no formula, a
// function no kind knows, a name in an argument that names nothing (the argument counts 0), or a
// failure while it ran (the engine's message).
struct TFormulaError {
  enum TKind { NotAFormula, UnknownFunction, UnknownName, Failed };
  int Line; // from 0, in the formula lines
  TKind Kind;
  QString Detail; // the function's or the argument's name, or the failure's message
};

// The formula set a plan owns. The formula engine derives its formula set from this; until one
// is given, the plan has formula lines that nothing runs.
class TPlanFormulaSet : public TObject {
public:
  const QStringList &GetLines() const { return FLines; }
  // Other lines than the set has mark it modified and fire OnChange.
  void SetLines(const QStringList &ALines);
  bool GetModified() const { return FModified; }
  void SetModified(bool AValue)
  {
    FModified = AValue;
    if (AValue)
      TModelObject::NoteModified();
  }
  // Runs every formula for the size (-1 = the base size).
  virtual void SetCalcSize(int) {}
  // Runs every formula for each of the sizes, to the same end as SetCalcSize at each in turn.
  virtual void SetCalcSizes(std::span<const int> SizeIndexes)
  {
    for (int s : SizeIndexes)
      SetCalcSize(s);
  }
  // Whether the formulas were found reading or writing what all sizes share (a measure's result
  // slots, a curve's control points) since their lines last changed: after SetCalcSizes, only
  // the last size's results then stand.
  virtual bool SizesShare() const { return true; }
  // The lines the last run could not apply, in line order, each once.
  const std::vector<TFormulaError> &GetErrors() const { return FErrors; }
  // Tells the last run from every other run of any plan in the process, so that a report kept
  // aside can be matched with the run it came from; 0 before the first.
  uint64_t GetRunSerial() const { return FRunSerial; }

  std::function<void()> OnChange;
  // After every run, with its errors in place.
  std::function<void()> OnExecuted;

protected:
  // At the start of every run.
  void NewRunSerial();

  std::vector<TFormulaError> FErrors;

private:
  uint64_t FRunSerial = 0;
  QStringList FLines;
  bool FModified = false;
};

// The selected elements in the order they were selected, with the first selected element of
// each kind. Each element remembers its slot here, so adding, removing and testing are O(1)
// without a map beside the list, and a whole selection is cleared in one pass.
class TElementSelection {
public:
  explicit TElementSelection(TModelPlan *APlan) : FPlan(APlan) {}
  virtual ~TElementSelection() = default;

  // Raises ECutFileError "Selected element index out of bounds: %d!".
  virtual TModelElement *Get(int Index);
  virtual int Count() const { return FCount; }
  // The new index; -1 when already selected. Types other than 1..6 raise ECutFileError.
  int Add(TModelElement *Element);
  void Remove(TModelElement *Element);
  // -1 is ignored.
  void RemoveAt(int Index);
  int IndexOf(const TModelElement *Element);
  bool Contains(const TModelElement *Element) const
  {
    const size_t slot = Element->FSelectionSlot;
    return slot < FItems.size() && FItems[slot] == Element;
  }
  void Clear();
  // Every point, then every line, polyline, Bezier curve, spline and text, in list order.
  void SelectAll();
  // The first selected element of a type (1..6), or nullptr.
  TModelElement *GetFirstSelected(TElementType Type) const;
  // The live elements in selection order.
  std::vector<TModelElement *> Items() const;

private:
  void Compact();
  void Drop(const TModelElement *Element);

  TModelPlan *FPlan;
  // Selection order with holes (nullptr) where elements left; compacted when it is worth it.
  std::vector<TModelElement *> FItems;
  int FCount = 0;
  size_t FFirstLive = 0;
  TModelElement *FFirst[7] = {};
};

// One row of a printed measure sheet: where it goes (in multiples of the line height) and what
// it says.
struct TMeasureSheetRow {
  int Column; // 2 for the title and group names, 4 for measures
  int Line;
  QString Text;
};

class TModelPlan : public TModelObject,
                   public TElementHitTests,
                   public IElementListOwner,
                   public IPerSizeData {
public:
  explicit TModelPlan(IPlanDocument *AModel = nullptr);
  ~TModelPlan() override;
  TModelPlan(const TModelPlan &) = delete;
  TModelPlan &operator=(const TModelPlan &) = delete;

  std::function<void(TObject *Sender, TModelElement *Element)> OnElementAdded;
  std::function<void(TObject *Sender, int Index)> OnElementDeleted;
  // Element is nullptr after a bulk change.
  std::function<void(TObject *Sender, TModelElement *Element)> OnSelectionChanged;
  std::function<void(TObject *Sender, TModelElement *Element, int OldIndex, int NewIndex)>
      OnElementIndexChanged;
  std::function<void(TObject *Sender, bool Value)> OnShowNamesChanged;
  // Once a bulk change (a selection deleted, an undo or redo) is over, with every list in order;
  // what each element's notice asked for during it can be done here once.
  std::function<void(TObject *Sender)> OnBulkChangeEnded;

  IPlanDocument *GetModel() const { return FModel; }
  TModelPointList *GetPoints() const { return FPoints.get(); }
  TModelLineList *GetLines() const { return FLines.get(); }
  TModelPolyLines *GetPolylines() const { return FPolylines.get(); }
  TCadBezierList *GetBeziers() const { return FBeziers.get(); }
  TModelSplineList *GetSplines() const { return FSplines.get(); }
  TModelTextList *GetTexts() const { return FTexts.get(); }
  TModelMeasureList *GetMeasures() const { return FMeasures.get(); }
  TPlanFormulaSet *GetFormulas() const { return FFormulas.get(); }
  void SetFormulas(std::unique_ptr<TPlanFormulaSet> AFormulas);
  TElementSelection *GetSelection() { return &FSelection; }
  TUndoRedoMgr *GetUndoManager() { return &FUndoManager; }
  // The list of a type code 1..6; nullptr for any other.
  TModelElementList *ListOfType(int Type) const;

  bool GetKeepCallerColours() const { return FKeepCallerColours; }
  void SetKeepCallerColours(bool AValue) { FKeepCallerColours = AValue; }
  bool GetReplaying() const { return FReplaying; }
  void SetReplaying(bool AValue) { FReplaying = AValue; }
  bool GetLoading() const { return FLoading; }
  void SetLoading(bool AValue) { FLoading = AValue; }
  int GetUnitFactor() const { return FUnitFactor; }
  void SetUnitFactor(int AValue) { FUnitFactor = AValue; }
  int GetCurrentElement() const { return FCurrentElement; }
  void SetCurrentElement(int AValue) { FCurrentElement = AValue; }

  bool GetModified() const override;
  void SetModified(bool AValue) override;

  // ---- callbacks of the element lists ----
  virtual void Modified(bool Flag = true);
  virtual void ElementIndexChanged(TModelElement *Element, int OldIndex, int NewIndex);
  virtual void SelectedChanged(TModelElement *Element);
  virtual void PointAdded(TModelPoint *Point);
  virtual void PointDeleting(int Index);
  virtual void ElementDeleted(int Index);
  // NewPos may be changed (a polyline end lands on its refitted vertex).
  virtual void PointMoving(TModelPoint *Point, TExtPoint2D &NewPos, TExtPoint2D OldPos);
  virtual void PointMoved(TModelPoint *Point);
  virtual void ElementChanged();
  virtual void ShowNamesChanged(bool Value);
  virtual void ElementAdded(TModelElement *Element);
  virtual void LineDeleting(int Index);
  virtual void PolylineDeleting(int Index);
  virtual void BezierDeleting(int Index);
  virtual void SplineDeleting(int Index);
  virtual void TextAdded(TModelText *Text);
  virtual void TextDeleting(int Index);

  // ---- element access ----
  // Index in the list of its type, else -1.
  int IndexOfElement(const TModelElement *Element) const;
  // Types outside 1..6 raise "Invalid element type!".
  TModelElement *ElementByTypeAndIndex(uint8_t Type, int Index) const;
  TModelPoint *FindPointByName(const QString &Name) const;
  int IndexOfLine(const QString &Name) const { return FLines->IndexOfName(Name); }
  int IndexOfBezier(const QString &Name) const { return FBeziers->IndexOfName(Name); }
  int IndexOfMeasure(const QString &Name) const;
  TExtPoint2D GetPointAtSize(const TModelPoint *Point, int SizeIndex) const
  {
    return Point->GetPos(SizeIndex);
  }
  // The largest X and Y of the points (from 0), each plus the model's margin.
  TExtPoint2D GetExtents() const;

  // ---- formulas ----
  void SetCalcSize(int SizeIndex);
  // SetCalcSize at each of the sizes in turn, run together where the formulas allow.
  void SetCalcSizes(std::span<const int> SizeIndexes);
  int GetCalcSize() const { return FCalcSize; }

  // ---- selection ----
  int SelectedCount() const { return FSelection.Count(); }
  void LockSelectionNotify() { ++FSelectionLock; }
  // Raises when not locked; the last unlock sends one selection event and code 5 per list.
  void UnlockSelectionNotify();
  bool SelectionNotifyLocked() const override { return FSelectionLock > 0; }
  void ClearSelection();
  void SelectAll();
  // Indices in the order point, line, Bezier, polyline, text, spline; -1 = none.
  void ToggleSelection(int Point, int Line, int Bezier, int Polyline, int Text, int Spline);
  void SelectOnly(int Point, int Line, int Bezier, int Polyline, int Text, int Spline);
  // Deletes every selected element (with what hangs on deleted points) as one undo step.
  void DeleteSelected();
  // Inside a change of many elements at once (a deletion of the selection, an undo or redo
  // step): element events still come one by one, but what they show is best redone once after.
  bool GetInBulkChange() const { return FBulkDepth > 0; }

  // ---- dirty rectangle ----
  void AddToDirtyRect(const TModelElement *Element);
  void ClearDirtyRect() { FDirtyRect = NilRect(); }
  TExtRect2D GetDirtyRect() const { return FDirtyRect; }
  bool HasDirtyRect() const;

  // ---- IElementList (the searches are TElementHitTests') ----
  // The point list's own search.
  bool FindPointAt(TExtPoint2D Pos, Extended Tolerance, int &Index) override;
  void SelectInRect(int X1, int Y1, int X2, int Y2, Extended Scale) override;
  void SelectInRect(const TRect &Rect, Extended Scale) override;

  // ---- painting ----
  // Every element at the size (-1 = the base): lines, polylines, Bezier curves, splines, then
  // points with their names, then texts; selected ones in the selection colour, the first
  // selected Bezier curve with its handles. Runs the formulas for the size first when the
  // document calculates automatically. Clears the dirty rectangle.
  void Paint(TExtCanvas &Canvas, int SizeIndex);
  // PaintSizes of the painter at each size, after the formulas ran there when the document
  // calculates automatically; clears the dirty rectangle. Returns the bands it drew in.
  int PaintSizes(TExtCanvas &Canvas, const std::vector<int> &SizeIndexes);
  // The paint engine, for the pixels an element may touch and the bands of large repaints.
  TPlanPainter &GetPainter() { return FPainter; }
  const TPlanPainter &GetPainter() const { return FPainter; }

  // ---- measure sheets ----
  // The rows of a sheet: the title, then for the group (every group when Group < 0) its name
  // and one row per measure ("full name = value см."), an empty line after each group.
  std::vector<TMeasureSheetRow> MeasureSheet(int Group, int SizeIndex, const QString &Title) const;
  // Prints the sheet on Device (the editor's printer; tests print to PDF) in the given font.
  void PrintMeasures(QPagedPaintDevice &Device, int Group, int SizeIndex, const QString &Title,
                     const QString &FontName = QStringLiteral("Arial")) const;

  // ---- per-size upkeep (registered with the document's size list) ----
  void SizeAdded(TModelSize *Size, int SizeCount) override;
  void SizesAdded(std::span<TModelSize *const> Sizes, int SizeCount) override;
  void SizeDeleted(int Index) override;
  void LevelSizeEntries(const TModelSizeList &Sizes) override;
  // A part is about to be freed: undo records stop referring to it.
  void PartDeleting(const TObject *Part) { FUndoManager.PartGone(Part); }

  // What the records of moves and deletions do to the kinds that have an anchor or per-size
  // entries of their own (points, texts); nothing for the others.
  static void MoveElementBy(TModelElement *Element, Extended DX, Extended DY);
  static void DeleteSizeEntryOf(TModelElement *Element, int SizeIndex);

  // Empties the plan for a new document: selection, history, elements and measures.
  void Reset();

  // Undo and redo with the replaying flag set, so the replayed edits record nothing.
  void Undo();
  void Redo();
  // Records an action unless the plan is replaying.
  void RecordAction(const TUndoRedoAction &Action);
  void RecordAction(std::unique_ptr<TUndoRedoAction> Action);

private:
  // ---- TElementHitTests ----
  const TCustomElementList &HitList(TElementType Type) const override;
  std::vector<TModelElement *> SelectedOfKind(TElementType Type) const override;
  int HitIndex(const TCustomElementList &List, const TModelElement *Element) const override;
  void ConnectList(TModelElementList &List, int Type);
  void ListChanged(int Type, int Code, const TNotifyArg &Arg);
  void RecordAddDel(TModelElement *Element, bool IsAdd);
  void ElementDeleting(TModelElement *Element);
  void ConnectedDeleting(TConnectPointElement *Element);
  void SplineNodeRemoved(TModelSplineCurve *Spline, TModelPoint *Point, int Position);
  int SizeCount() const;
  template <typename Body> void UnderSelectionLock(Body &&B);
  friend class TPlanBulk;
  // How the painting looks now: selected colour, caller's colours, the curve showing handles.
  TPaintLook PaintLook() const;

  IPlanDocument *FModel;
  std::unique_ptr<TModelPointList> FPoints;
  std::unique_ptr<TModelLineList> FLines;
  std::unique_ptr<TModelPolyLines> FPolylines;
  std::unique_ptr<TCadBezierList> FBeziers;
  std::unique_ptr<TModelSplineList> FSplines;
  std::unique_ptr<TModelTextList> FTexts;
  std::unique_ptr<TModelMeasureList> FMeasures;
  std::unique_ptr<TPlanFormulaSet> FFormulas;
  TElementSelection FSelection{this};
  TExtRect2D FDirtyRect{0, 0, 0, 0};
  bool FKeepCallerColours = false;
  TUndoRedoMgr FUndoManager;
  bool FReplaying = false;
  bool FLoading = false;
  // The stamp under which every flag of the plan was last found or made clear (0: none that
  // holds), as the document keeps its own: asking again walks no element while none was set.
  mutable uint64_t FFoundClear = 0;
  int FSelectionLock = 0;
  int FBulkDepth = 0;
  // While the selection is deleted, deletions gather in one record (the last one recorded, so
  // the history keeps its order with whatever else is recorded between them).
  bool FBatchDeletes = false;
  TUnReDoDeleteBatch *FDeleteBatch = nullptr;
  int FUnitFactor = 5;
  int FCurrentElement = -1;
  int FCalcSize = -1;
  TPlanPainter FPainter{
      {FPoints.get(), FLines.get(), FPolylines.get(), FBeziers.get(), FSplines.get(), FTexts.get()}};
};

// A change of many elements at once (a selection deleted, an undo or redo step, a drawing
// imported): the plan's lists take it in bulk, the document tells of it once, and the pages redo
// what each element asked for once it is over (OnBulkChangeEnded). Scopes nest.
class TPlanBulk {
public:
  explicit TPlanBulk(TModelPlan &APlan);
  ~TPlanBulk();
  TPlanBulk(const TPlanBulk &) = delete;
  TPlanBulk &operator=(const TPlanBulk &) = delete;

private:
  TModelPlan &FPlan;
};
