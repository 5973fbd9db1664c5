// Parts (pattern pieces): a named selection of plan elements with cutting data. A part refers to
// plan elements through six non-owning sub-lists and owns only its notches. For the markers every
// part keeps one per-size instance (TModelPartSize) per model size, holding the outline at that
// size, traced along the contour that the contour graph (ModelGraph.h) finds, and the marker
// pieces placed from it (uAbstractMarker.h). The part list also owns the part groups and keeps
// the instances in step with the model's sizes (IPerSizeData of ModelSizes.h).
//
// Parts hold raw references to plan elements: the document calls RemoveElement on every part
// before a plan element dies, which also drops the contour, notches and mirror points that refer
// to it. Contours and outlines are rebuilt only by RebuildContours.
#pragma once

#include "ModelGraph.h"
#include "model/elements/ElementHitTests.h"
#include "model/elements/ModelCurves.h"
#include "model/elements/ModelLines.h"
#include "model/elements/Polygon.h"
#include "model/objects/DraperonIntf.h"
#include "model/sizes/ModelSizes.h"
#include "uAbstractMarker.h"

#include <functional>
#include <memory>

class TExtCanvas;
class TModelPart;
class TModelPartList;
class TModelPartSizeList;

// What the parts need of the document that owns them: its sizes, and of its plan the selection
// and the pens of each element kind.
class IPartsDocument {
public:
  virtual TModelSizeList *GetSizes() const = 0;
  // The plan's selected elements in the order they were selected.
  virtual std::vector<TModelElement *> GetSelectedElements() const = 0;
  // Bulk selection changes: one notice at the last unlock.
  virtual void LockSelectionNotify() = 0;
  virtual void UnlockSelectionNotify() = 0;
  // The pen colour of selected elements.
  virtual int GetSelectedColor() const = 0;
  // The plan list of an element type 1..6 (its colour and width are the kind's pen).
  virtual TModelElementList *GetPlanList(int Type) const = 0;
  // A part is about to be freed: whatever refers to it (the plan's undo records) lets go.
  virtual void PartDeleting(const TModelPart *) {}

protected:
  ~IPartsDocument() = default;
};

// A non-owning sub-list of a part: plan elements of one kind, added by reference.
template <typename T> class TPartSubList : public TCustomElementList {
public:
  explicit TPartSubList(TObject *AOwner) : TCustomElementList(AOwner, false) {}
  T *GetElement(int Index) const { return static_cast<T *>(GetItem(Index)); }
};

class TPartPointList : public TPartSubList<TModelPoint> {
  using TPartSubList::TPartSubList;
};
class TPartLineList : public TPartSubList<TModelLine> {
  using TPartSubList::TPartSubList;
};
class TPartBezierList : public TPartSubList<TModelCurve> {
  using TPartSubList::TPartSubList;
};
class TPartPolyList : public TPartSubList<TModelPolyline> {
  using TPartSubList::TPartSubList;
};
class TPartSplineList : public TPartSubList<TModelSplineCurve> {
  using TPartSubList::TPartSubList;
};
class TPartTextList : public TPartSubList<TModelElement> {
  using TPartSubList::TPartSubList;
};

// The element set of a part.
class TCustomPartElementList : public TAbstractMarkerPart, public TElementHitTests {
public:
  TCustomPartElementList();
  ~TCustomPartElementList() override;
  TCustomPartElementList(const TCustomPartElementList &) = delete;
  TCustomPartElementList &operator=(const TCustomPartElementList &) = delete;

  TPartPointList Points{this};
  TPartLineList Lines{this};
  TPartBezierList Beziers{this};
  TPartPolyList Polylines{this};
  TPartSplineList Splines{this};
  TPartTextList Texts{this};
  TModelNotchList Notches{this};

  Extended GetOffsetX() const { return FOffsetX; }
  void SetOffsetX(Extended AValue) { FOffsetX = AValue; }
  Extended GetOffsetY() const { return FOffsetY; }
  void SetOffsetY(Extended AValue) { FOffsetY = AValue; }

  // The sub-list of an element type 1..6; nullptr for any other.
  TCustomElementList *SubList(int Type) const;
  // An element of type 1..6 in the sub-list of its type.
  bool ContainsElement(const TModelElement *Element) const;
  // Adds an element of type 1..6 to its sub-list unless it is there; false when not added.
  bool AddElement(TModelElement *Element);
  // A plan element is going away: out of its sub-list, and whatever else of the part refers to
  // it (notches on it or measured from it) goes too.
  virtual void RemoveElement(TModelElement *Element);

  // The hit tests (TElementHitTests) search the part's elements; each answers the index in the
  // plan list of the element's kind.

  // Rectangle selection in view pixels of the given scale (model units per pixel): the part's
  // points inside (offset by the part's shift) with the part's elements hanging on them, its
  // lines with an end inside, its texts with a corner of their box inside.
  void SelectInRect(int X1, int Y1, int X2, int Y2, Extended Scale) override;
  void SelectInRect(const TRect &Rect, Extended Scale) override;

  // The document whose plan the elements belong to; nullptr for a free-standing part.
  virtual IPartsDocument *GetDocument() const { return nullptr; }
  // The plan's selection (empty without a document).
  std::vector<TModelElement *> GetSelectedElements() const;
  // Adds every selected element of type 1..6 to the part, unless it is there already.
  void AppendSelection();
  // Takes every selected element out of the part (the plan keeps it). Raises "Невалиден елемент в
  // списъка на маркираните елементи!" for an element of no part kind, after unlocking.
  void DeleteSelectedElements();
  // Deselects every selected element the part does not hold.
  void DeselectForeign();

  // Code and object of a change in a sub-list.
  std::function<void(int Code, const TNotifyArg &Arg)> OnChange;

protected:
  virtual void SubListChanged(int Code, const TNotifyArg &Arg);

private:
  // ---- TElementHitTests ----
  const TCustomElementList &HitList(TElementType Type) const override;
  std::vector<TModelElement *> SelectedOfKind(TElementType Type) const override;
  int HitIndex(const TCustomElementList &List, const TModelElement *Element) const override;

  Extended FOffsetX = 0;
  Extended FOffsetY = 0;
};

class TModelPartSize : public TAbstractPartSize {
public:
  static constexpr int DefaultCopyLimit = 3;

  explicit TModelPartSize(const QString &AName = QString());
  ~TModelPartSize() override;

  // The part this instance belongs to (through its list).
  TModelPart *GetPart() const;
  // Its position in the part's instances, which is the size index it stands for.
  int GetSizeIndex() const;

  QString GetName() const override { return FName; }
  void SetName(const QString &AName) override { FName = AName; }
  TPolygon *GetPolygon() const override { return FPolygon.get(); }
  // Marker pieces placed from the old outline drop their cached bounds.
  void SetPolygon(std::unique_ptr<TPolygon> APolygon) override;
  // Stays 0: copies are never counted, so none is refused.
  int GetCopyCount() const override { return FCopyCount; }
  int GetCopyLimit() const override { return FCopyLimit; }
  void SetCopyLimit(int AValue) override { FCopyLimit = AValue; }
  // PartSizeColor of the instance's position among the part's instances by name.
  int GetColor() const override;
  void SetColor(int AValue) override { FStoredColor = AValue; }
  int GetStoredColor() const { return FStoredColor; }
  int GetTag() const override { return FTag; }
  void SetTag(int AValue) override { FTag = AValue; }
  TExtPoint2D GetShift() const override { return FShift; }
  void SetShift(TExtPoint2D AValue) override { FShift = AValue; }
  int RequiredOpposite() const override;
  int RequiredStraight() const override;
  // The outline, filled with the current brush or as a closed outline, then the part's elements
  // off the contour, texts and notches inside it.
  void Draw(TExtCanvas &Canvas, const TTransform2D &Transform, bool Filled) const override;

private:
  QString FName;
  int FStoredColor = 0xC8C8FF;
  std::unique_ptr<TPolygon> FPolygon;
  int FCopyCount = 0;
  int FCopyLimit = DefaultCopyLimit;
  int FTag = 0;
  TExtPoint2D FShift{0, 0};
};

class TModelPartSizeList : public TAbstractPartSizeList {
public:
  explicit TModelPartSizeList(TModelPart *APart);
  ~TModelPartSizeList() override;

  TModelPart *GetPart() const { return FPart; }
  // Checked: raises "Part size index out of bounds: %d".
  TModelPartSize *GetPartSize(int Index) const;
  // A new instance named like the size, CopyLimit 3, appended.
  TModelPartSize *AddPartSize(const TModelSize &Size);
  // Deletes the instance's marker pieces first.
  void Delete(int Index) override;
  void Clear() override;
  // Exact, case-sensitive; -1 when none.
  int IndexOfName(const QString &Name) const;

private:
  TModelPart *FPart;
};

class TModelPart : public TCustomPartElementList {
public:
  TModelPart();
  ~TModelPart() override;

  QString GetName() const override { return FName; }
  void SetName(const QString &AName) override { FName = AName; }
  TModelPartSizeList *GetSizes() const override { return FSizes.get(); }
  TModelPartList *GetPartList() const;
  IPartsDocument *GetDocument() const override;

  // Modified when the part's own flag is set or any of its sub-lists, notches or instances is.
  bool GetModified() const override;
  void SetModified(bool AValue) override;

  int GetStraightCount() const { return FStraightCount; }
  void SetStraightCount(int AValue) { FStraightCount = AValue; }
  int GetOppositeCount() const { return FOppositeCount; }
  void SetOppositeCount(int AValue) { FOppositeCount = AValue; }
  Extended GetPageHeight() const { return FPageHeight; }
  void SetPageHeight(Extended AValue) { FPageHeight = AValue; }
  Extended GetPageWidth() const { return FPageWidth; }
  void SetPageWidth(Extended AValue) { FPageWidth = AValue; }
  bool GetIsMirror() const { return FIsMirror; }
  void SetIsMirror(bool AValue) { FIsMirror = AValue; }
  TModelPoint *GetMirrorPoint1() const { return FMirrorPoint1; }
  void SetMirrorPoint1(TModelPoint *AValue) { FMirrorPoint1 = AValue; }
  TModelPoint *GetMirrorPoint2() const { return FMirrorPoint2; }
  void SetMirrorPoint2(TModelPoint *AValue) { FMirrorPoint2 = AValue; }
  // The index of the part's group; any value outside the group list (a file may hold one) means
  // no group and is kept as it is.
  int GetGroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int AValue) { FGroupIndex = AValue; }
  // -1 hidden, 0 shown.
  int GetHidden() const { return FHidden; }
  void SetHidden(int AValue) { FHidden = AValue; }
  const QString &GetNote() const { return FNote; }
  void SetNote(const QString &AValue) { FNote = AValue; }
  int GetColor() const { return FColor; }
  void SetColor(int AValue) { FColor = AValue; }
  const QString &GetText2() const { return FText2; }
  void SetText2(const QString &AValue) { FText2 = AValue; }
  const QString &GetText3() const { return FText3; }
  void SetText3(const QString &AValue) { FText3 = AValue; }
  const QString &GetText4() const { return FText4; }
  void SetText4(const QString &AValue) { FText4 = AValue; }
  int GetTag() const { return FTag; }
  void SetTag(int AValue) { FTag = AValue; }
  // The size the part belongs to: 0 a base part, otherwise 1 + the size's index. The model file
  // has no place for it, so every loaded part is a base part; copies start as base parts too.
  int GetSizeNumber() const { return FSizeNumber; }
  void SetSizeNumber(int AValue) { FSizeNumber = AValue; }

  // The plan elements of the contour in walking order; empty when the part has none.
  const TContourElements &GetContour() const { return FContour; }
  bool IsOnContour(const TModelElement *Element) const;

  // A free-standing copy: name, note, counts, group, page, hidden, colour, mirror data, the same
  // element references and copies of the notches (no offsets, extra texts, tag or instances).
  std::unique_ptr<TModelPart> Clone() const;
  // Copies what the part list's AddCopy takes from a source part.
  void AssignFrom(const TModelPart &Source);

  // The contour and every instance's outline anew. Raises EGraphError when the search gives up;
  // the part then has no contour and the default outline at every size.
  void RebuildContour();
  // The outline at the size along the contour; nullptr without a contour.
  std::unique_ptr<TPolygon> TraceOutline(int SizeIndex) const;

  void RemoveElement(TModelElement *Element) override;

private:
  QString FName;
  int FStraightCount = 0;
  int FOppositeCount = 0;
  Extended FPageHeight = 0;
  Extended FPageWidth = 0;
  bool FIsMirror = false;
  TModelPoint *FMirrorPoint1 = nullptr;
  TModelPoint *FMirrorPoint2 = nullptr;
  int FGroupIndex = -1;
  int FHidden = 0;
  QString FNote;
  int FColor = 0xC8C8FF; // RGB(255, 200, 200)
  TContourElements FContour;
  std::unique_ptr<TModelPartSizeList> FSizes;
  QString FText2, FText3, FText4;
  int FTag = 0;
  int FSizeNumber = 0;
};

class TModelPartGroup : public TModelObject {
public:
  explicit TModelPartGroup(const QString &AName = QString()) : FName(AName) {}

  const QString &GetName() const { return FName; }
  void SetName(const QString &AValue);
  bool GetFlag() const { return FFlag; }
  void SetFlag(bool AValue);
  const QString &GetText2() const { return FText2; }
  void SetText2(const QString &AValue);
  const QString &GetText3() const { return FText3; }
  void SetText3(const QString &AValue);

private:
  QString FName;
  bool FFlag = true;
  QString FText2, FText3;
};

class TModelPartGroupList : public TModelObjectList {
public:
  explicit TModelPartGroupList(TModelPartList *AParts) : FParts(AParts) {}

  // Raises "ChastGroup index out of bounds: %d".
  TModelPartGroup *GetGroup(int Index) const;
  // A new group with Flag true; its index. A part whose index outside the list was that index
  // stays without a group.
  int AddGroup(const QString &Name);
  int AddCopy(const TModelPartGroup &Group);
  // The parts of the group lose it (-1); parts of later groups follow their group down.
  void Delete(int Index) override;
  // The parts follow their groups to the new places.
  void Move(int CurIndex, int NewIndex) override;

private:
  TModelPartList *FParts;
};

// Observers hear 2 (a part added, the part), 3 and 4 (a part about to be deleted and deleted,
// the index) and 0 when the instances changed (a size added, deleted or renamed, the instances
// levelled after loading, the list cleared), so a view of the parts never shows one that is gone.
class TModelPartList : public TAbstractMarkerPartList, public IPerSizeData {
public:
  static constexpr int CodeInstancesChanged = 0;
  static constexpr int CodeAdded = 2;
  static constexpr int CodeDeleting = 3;
  static constexpr int CodeDeleted = 4;

  explicit TModelPartList(IPartsDocument *AModel = nullptr);
  ~TModelPartList() override;

  IPartsDocument *GetModel() const { return FModel; }
  TModelPartGroupList *GetGroups() const { return FGroups.get(); }

  bool GetModified() const override;
  void SetModified(bool AValue) override;

  // Raises "Part index out of bounds: %d".
  TModelPart *GetPart(int Index) const;
  // A new part copied from Part with one instance per size of the document; its index.
  int AddCopy(const TModelPart &Part);
  // Parts, then groups.
  void Clear() override;
  // The document hears of each part before it is freed.
  void Delete(int Index) override;
  void Remove(TModelObject *Obj) override { Delete(IndexOf(Obj)); }

  // RebuildContour of every part; the first search that gave up is raised after all are done.
  void RebuildContours();

  // ---- keeping parts in step with the plan ----
  void RemoveElement(TModelElement *Element);
  std::vector<TModelPart *> PartsContaining(const TModelElement *Element) const;

  // ---- per-size instances ----
  void SizeAdded(TModelSize *Size, int SizeCount) override;
  void SizeDeleting(int Index) override;
  // The parts of the deleted size go (at most MaxSizePartScan are looked at); parts of later
  // sizes follow their size down.
  void SizeDeleted(int Index) override;
  static constexpr int MaxSizePartScan = 10001;
  void SizeRenamed(int Index, TModelSize *Size) override;
  void LevelSizeEntries(const TModelSizeList &Sizes) override;

private:
  IPartsDocument *FModel;
  std::unique_ptr<TModelPartGroupList> FGroups;
};

// The instance colour of position i (colours in blue-green-red order): i < 10 itself, else
// i mod 9; 0 for a negative position.
int PartSizeColor(int Index);

// Draws a part on an extended canvas at a size, shifted by its offset and then the view
// transform. AllElements: also the elements on the contour (which a marker's outline shows);
// Details: the points, and the mirror image when the part has one.
void DrawModelPart(const TModelPart &Part, TExtCanvas &Canvas, int SizeIndex, bool AllElements, bool Details,
                   const TTransform2D &ViewTransform);
