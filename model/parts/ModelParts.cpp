// Parts at work: their element sub-lists, their per-size instances and the contour rebuild that
// turns a part's elements into outlines for the markers. A part only refers to plan elements, so
// it must let go of them whenever the plan drops one.
#include "ModelParts.h"

#include "cadview/LwGraphics.h"
#include "model/elements/ModelCurves.h"
#include "model/elements/ModelPoints.h"
#include "platform/core/Rounding.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

namespace {

// A position is inside a view rectangle by its truncated pixel.
bool PixelInRect(TExtPoint2D P, const TRect &R, Extended Scale)
{
  // A position maps to its pixel by dividing by Scale and truncating. The rectangle includes Left
  // and Top but excludes Right and Bottom: with Scale 2, X = 12.7 gives 6, which is inside a
  // rectangle whose Right is 7 but not one whose Right is 6.
  const int64_t x = Trunc(P.X / Scale), y = Trunc(P.Y / Scale);
  return x >= R.Left && x < R.Right && y >= R.Top && y < R.Bottom;
}

// These are the six element types a part holds. Construction, batches, copying and the modified
// flags all walk them in this order, and TPartBatch treats etText on its own.
constexpr int PartTypes[] = {etPoint, etLine, etPolyline, etBezier, etSpline, etText};

// The part's sub-lists locked for a batch and unlocked on every way out, the text list last: its
// lock is what keeps the part's change handler quiet meanwhile.
class TPartBatch {
public:
  // Texts is locked first because SubListChanged tests only Texts.IsUpdating, so every change the
  // batch makes stays silent. The other five sub-lists and the notches are locked after it.
  explicit TPartBatch(TCustomPartElementList &Part) : FPart(Part)
  {
    FPart.Texts.BeginUpdate();
    for (int t : PartTypes)
      if (t != etText)
        FPart.SubList(t)->BeginUpdate();
    FPart.Notches.BeginUpdate();
  }
  // Unlocking runs in reverse with Texts last, so the part's handler stays quiet while the other
  // lists finish their own updates.
  ~TPartBatch()
  {
    FPart.Notches.EndUpdate();
    for (int t : PartTypes)
      if (t != etText)
        FPart.SubList(t)->EndUpdate();
    FPart.Texts.EndUpdate();
  }

private:
  TCustomPartElementList &FPart;
};

// The plan's selection lock, released on every way out.
class TSelectionLock {
public:
  // A null document is accepted, and the lock then does nothing.
  explicit TSelectionLock(IPartsDocument *ADoc) : FDoc(ADoc)
  {
    if (FDoc)
      FDoc->LockSelectionNotify();
  }
  ~TSelectionLock()
  {
    if (FDoc)
      FDoc->UnlockSelectionNotify();
  }

private:
  IPartsDocument *FDoc;
};

} // namespace

// ---- TCustomPartElementList ----

TCustomPartElementList::TCustomPartElementList()
{
  // Each of the six sub-lists reports its changes through SubListChanged, which passes them on to
  // the part's own OnChange.
  for (int t : PartTypes)
    SubList(t)->OnChange = [this](int Code, const TNotifyArg &Arg) { SubListChanged(Code, Arg); };
}

// The handlers capture this, so they are detached here and no sub-list calls back into a part that
// is being destroyed.
TCustomPartElementList::~TCustomPartElementList()
{
  for (int t : PartTypes)
    SubList(t)->OnChange = nullptr;
}

// Maps an element type to its sub-list. The const_cast lets const callers such as ContainsElement
// and HitList reach the same lists. Callers treat a null result as a type the part does not hold.
TCustomElementList *TCustomPartElementList::SubList(int Type) const
{
  auto *self = const_cast<TCustomPartElementList *>(this);
  return PickListOfType<TCustomElementList>(
      Type, {&self->Points, &self->Lines, &self->Polylines, &self->Beziers, &self->Splines, &self->Texts});
}

// Returns false for a null element or for one whose type has no sub-list.
bool TCustomPartElementList::ContainsElement(const TModelElement *Element) const
{
  const TCustomElementList *list = Element ? SubList(Element->GetType()) : nullptr;
  return list && list->IndexOf(Element) >= 0;
}

// Returns false for a null element, a type without a sub-list, or an element already held. Copying
// onto a part that shares elements therefore adds each element only once.
bool TCustomPartElementList::AddElement(TModelElement *Element)
{
  TCustomElementList *list = Element ? SubList(Element->GetType()) : nullptr;
  if (!list || list->IndexOf(Element) >= 0)
    return false;
  list->Add(Element);
  return true;
}

// Notches that refer to the element, either as their element or as their point, are deleted with
// it. The scan runs backwards so a deletion cannot shift an unvisited notch into the slot just
// checked.
void TCustomPartElementList::RemoveElement(TModelElement *Element)
{
  if (TCustomElementList *list = Element ? SubList(Element->GetType()) : nullptr)
    list->Remove(Element);
  for (int i = Notches.GetCount() - 1; i >= 0; --i) {
    const TModelNotch *n = Notches.GetNotch(i);
    if (n->GetElement() == Element || n->GetPoint() == Element)
      Notches.Delete(i);
  }
}

// Stays silent while Texts is locked, which is exactly the span of a TPartBatch.
void TCustomPartElementList::SubListChanged(int Code, const TNotifyArg &Arg)
{
  if (!Texts.IsUpdating() && OnChange)
    OnChange(Code, Arg);
}

// Returns the whole document selection, which may include elements of other parts and none of this
// one. It is empty when there is no document.
std::vector<TModelElement *> TCustomPartElementList::GetSelectedElements() const
{
  IPartsDocument *doc = GetDocument();
  return doc ? doc->GetSelectedElements() : std::vector<TModelElement *>{};
}

void TCustomPartElementList::AppendSelection()
{
  for (TModelElement *e : GetSelectedElements())
    AddElement(e);
}

// All removals happen inside one batch. An element whose type has no sub-list stops the loop, but
// the removals already made are kept. The error is raised only after the batch has unlocked, and
// the single change notification is sent only when there was no error.
void TCustomPartElementList::DeleteSelectedElements()
{
  std::optional<QString> error;
  {
    TPartBatch batch(*this);
    for (TModelElement *e : GetSelectedElements()) {
      TCustomElementList *list = SubList(e->GetType());
      if (!list) {
        error = QStringLiteral("Невалиден елемент в списъка на маркираните елементи!");
        break;
      }
      list->Remove(e);
    }
  }
  if (error)
    throw Exception(*error);
  SubListChanged(1, TNotifyArg::Nil());
}

void TCustomPartElementList::DeselectForeign()
{
  // Selection notifications are held while selected elements outside this part are deselected.
  TSelectionLock lock(GetDocument());
  for (TModelElement *e : GetSelectedElements())
    if (!ContainsElement(e))
      e->SetSelected(false);
}

const TCustomElementList &TCustomPartElementList::HitList(TElementType Type) const
{
  return *SubList(Type);
}

// An element counts only when it has the requested type and is held in that type's sub-list.
std::vector<TModelElement *> TCustomPartElementList::SelectedOfKind(TElementType Type) const
{
  std::vector<TModelElement *> selected;
  for (TModelElement *e : GetSelectedElements())
    if (e->GetType() == Type && SubList(Type)->IndexOf(e) >= 0)
      selected.push_back(e);
  return selected;
}

// The hit index is the element's own index, whatever list is passed.
int TCustomPartElementList::HitIndex(const TCustomElementList &, const TModelElement *Element) const
{
  return Element->GetIndex();
}

void TCustomPartElementList::SelectInRect(int X1, int Y1, int X2, int Y2, Extended Scale)
{
  // A zero, negative or NaN scale selects nothing, because the comparison fails for all three.
  if (!(Scale > 0))
    return;
  const TRect r = NormalizeRect(TPoint{X1, Y1}, TPoint{X2, Y2});
  auto inside = [&](TExtPoint2D P) {
    // The part's offset is added before the test, so the rectangle is compared with the part as
    // drawn.
    return PixelInRect(ExtPoint2D(P.X + FOffsetX, P.Y + FOffsetY), r, Scale);
  };
  TSelectionLock lock(GetDocument());
  // A point inside the rectangle selects itself and every attached element that this part also
  // holds.
  for (int i = 0; i < Points.GetCount(); ++i) {
    TModelPoint *p = Points.GetElement(i);
    if (!inside(p->GetPos()))
      continue;
    p->SetSelected(true);
    for (int k = 0; k < p->GetAttachedCount(); ++k)
      if (ContainsElement(p->GetAttached(k)))
        p->GetAttached(k)->SetSelected(true);
  }
  // A line is selected when either of its ends lies inside; a missing end is simply not tested.
  for (int i = 0; i < Lines.GetCount(); ++i) {
    TModelLine *l = Lines.GetElement(i);
    if ((l->GetFirstPoint() && inside(l->GetFirstPoint()->GetPos())) ||
        (l->GetSecondPoint() && inside(l->GetSecondPoint()->GetPos())))
      l->SetSelected(true);
  }
  // A text is selected when any of its placed corners lies inside.
  for (int i = 0; i < Texts.GetCount(); ++i) {
    TModelElement *t = Texts.GetElement(i);
    const TPointsArray corners = t->GetPlacedCorners();
    if (std::any_of(corners.begin(), corners.end(), inside))
      t->SetSelected(true);
  }
}

void TCustomPartElementList::SelectInRect(const TRect &Rect, Extended Scale)
{
  SelectInRect(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, Scale);
}

// ---- TModelPartSize ----

TModelPartSize::TModelPartSize(const QString &AName) : FName(AName) {}

// Pieces are removed while the instance is still whole.
TModelPartSize::~TModelPartSize()
{
  RemoveAllPieces();
}

TModelPart *TModelPartSize::GetPart() const
{
  auto *list = dynamic_cast<TModelPartSizeList *>(GetOwner());
  return list ? list->GetPart() : nullptr;
}

// Returns the instance's position in its owner list, or -1 when it has none; this is the size
// index used for drawing.
int TModelPartSize::GetSizeIndex() const
{
  auto *list = dynamic_cast<TModelPartSizeList *>(GetOwner());
  return list ? list->IndexOf(this) : -1;
}

// Takes ownership of the outline, then reports the replacement through OutlineReplaced.
void TModelPartSize::SetPolygon(std::unique_ptr<TPolygon> APolygon)
{
  FPolygon = std::move(APolygon);
  OutlineReplaced();
}

// The colour follows the position of this instance's name among the part's sizes. With no part the
// index is -1, and PartSizeColor returns 0 for it.
int TModelPartSize::GetColor() const
{
  const TModelPart *part = GetPart();
  return PartSizeColor(part ? part->GetSizes()->IndexOfName(FName) : -1);
}

int TModelPartSize::RequiredOpposite() const
{
  const TModelPart *part = GetPart();
  return part ? part->GetOppositeCount() : 0;
}

int TModelPartSize::RequiredStraight() const
{
  const TModelPart *part = GetPart();
  return part ? part->GetStraightCount() : 0;
}

void TModelPartSize::Draw(TExtCanvas &Canvas, const TTransform2D &Transform, bool Filled) const
{
  // Corners that ToPixel rejects are dropped. An unfilled outline is closed by repeating its first
  // pixel.
  if (FPolygon && FPolygon->Count() > 0 && Canvas.Canvas) {
    std::vector<TPoint> pixels;
    for (const TExtPoint2D &p : FPolygon->GetTransformedPoints(Transform)) {
      TPoint px;
      if (Canvas.ToPixel(p.X, p.Y, px))
        pixels.push_back(px);
    }
    if (Filled) {
      Canvas.Canvas->Polygon(pixels.data(), int(pixels.size()));
    } else if (!pixels.empty()) {
      pixels.push_back(pixels.front());
      Canvas.Canvas->Polyline(pixels.data(), int(pixels.size()));
    }
  }
  // The part's elements are drawn on top, moved by FShift. With AllElements false, only elements
  // off the contour are drawn, and none at all when the part has no contour.
  if (const TModelPart *part = GetPart())
    DrawModelPart(*part, Canvas, GetSizeIndex(), false, false,
                  MultiplyTransform2D(Translate2D(FShift.X, FShift.Y), Transform));
}

// ---- TModelPartSizeList ----

TModelPartSizeList::TModelPartSizeList(TModelPart *APart) : FPart(APart)
{
  SetOwner(APart);
}

TModelPartSizeList::~TModelPartSizeList()
{
  Clear();
}

TModelPartSize *TModelPartSizeList::GetPartSize(int Index) const
{
  if (Index < 0 || Index >= GetCount())
    throw Exception(QStringLiteral("Part size index out of bounds: %1").arg(Index));
  return static_cast<TModelPartSize *>(GetItem(Index));
}

// Each new instance takes its name from the size and starts with the default copy limit.
TModelPartSize *TModelPartSizeList::AddPartSize(const TModelSize &Size)
{
  auto instance = std::make_unique<TModelPartSize>(Size.GetName());
  instance->SetCopyLimit(TModelPartSize::DefaultCopyLimit);
  return static_cast<TModelPartSize *>(TAbstractPartSizeList::AddPartSize(std::move(instance)));
}

// A negative index is ignored. The pieces are removed before the base deletes the instance.
void TModelPartSizeList::Delete(int Index)
{
  if (Index < 0)
    return;
  GetPartSize(Index)->RemoveAllPieces();
  TAbstractPartSizeList::Delete(Index);
}

void TModelPartSizeList::Clear()
{
  // Pieces go while their instance is still whole.
  for (int i = 0; i < GetCount(); ++i)
    GetPartSize(i)->RemoveAllPieces();
  TAbstractPartSizeList::Clear();
}

// Returns the first instance whose name is exactly equal, or -1.
int TModelPartSizeList::IndexOfName(const QString &Name) const
{
  for (int i = 0; i < GetCount(); ++i)
    if (static_cast<TModelPartSize *>(GetItem(i))->GetName() == Name)
      return i;
  return -1;
}

// ---- TModelPart ----

TModelPart::TModelPart() : FSizes(std::make_unique<TModelPartSizeList>(this)) {}

TModelPart::~TModelPart()
{
  // The instances delete their marker pieces while the part is still whole.
  FSizes.reset();
}

TModelPartList *TModelPart::GetPartList() const
{
  return dynamic_cast<TModelPartList *>(GetOwner());
}

IPartsDocument *TModelPart::GetDocument() const
{
  const TModelPartList *list = GetPartList();
  return list ? list->GetModel() : nullptr;
}

// The part counts as modified when its own flag, the notches, the size instances or any sub-list
// is set.
bool TModelPart::GetModified() const
{
  if (TCustomPartElementList::GetModified() || Notches.GetModified() || FSizes->GetModified())
    return true;
  // A sub-list's own flag only: the plan elements in it are the plan's to report.
  for (int t : PartTypes)
    if (SubList(t)->TSubjectObjectList::GetModified())
      return true;
  return false;
}

// Setting true marks only the part. Setting false clears the part, the notches, the instances and
// all six sub-list flags.
void TModelPart::SetModified(bool AValue)
{
  TCustomPartElementList::SetModified(AValue);
  if (AValue)
    return;
  Notches.SetModified(false);
  FSizes->SetModified(false);
  for (int t : PartTypes)
    SubList(t)->TSubjectObjectList::SetModified(false);
}

// A linear search of the current contour; it returns false for everything once the contour has
// been cleared.
bool TModelPart::IsOnContour(const TModelElement *Element) const
{
  return std::find(FContour.begin(), FContour.end(), Element) != FContour.end();
}

namespace {

// The element references of one part given to another, and copies of its notches.
void CopyElements(const TCustomPartElementList &From, TCustomPartElementList &To)
{
  // Element references go through AddElement, so elements the target already holds are skipped.
  // Every notch, however, is cloned and appended.
  for (int t : PartTypes) {
    const TCustomElementList *list = From.SubList(t);
    for (int i = 0; i < list->GetCount(); ++i)
      To.AddElement(list->GetElement(i));
  }
  for (int i = 0; i < From.Notches.GetCount(); ++i)
    To.Notches.AddClone(*From.Notches.GetNotch(i));
}

} // namespace

// The fields below are copied, the source's elements are shared by reference, and its notches are
// cloned.
std::unique_ptr<TModelPart> TModelPart::Clone() const
{
  auto part = std::make_unique<TModelPart>();
  part->FName = FName;
  part->FNote = FNote;
  part->FStraightCount = FStraightCount;
  part->FOppositeCount = FOppositeCount;
  part->FGroupIndex = FGroupIndex;
  part->FPageWidth = FPageWidth;
  part->FPageHeight = FPageHeight;
  part->FHidden = FHidden;
  part->FColor = FColor;
  part->FIsMirror = FIsMirror;
  part->FMirrorPoint1 = FMirrorPoint1;
  part->FMirrorPoint2 = FMirrorPoint2;
  CopyElements(*this, *part);
  return part;
}

// Offsets go through their setters. The source's elements are merged into those this part already
// holds.
void TModelPart::AssignFrom(const TModelPart &Source)
{
  FName = Source.FName;
  FStraightCount = Source.FStraightCount;
  FOppositeCount = Source.FOppositeCount;
  FText4 = Source.FText4;
  FTag = Source.FTag;
  FHidden = Source.FHidden;
  SetOffsetX(Source.GetOffsetX());
  SetOffsetY(Source.GetOffsetY());
  FGroupIndex = Source.FGroupIndex;
  FNote = Source.FNote;
  FText2 = Source.FText2;
  FText3 = Source.FText3;
  FColor = Source.FColor;
  FMirrorPoint1 = Source.FMirrorPoint1;
  FMirrorPoint2 = Source.FMirrorPoint2;
  FIsMirror = Source.FIsMirror;
  FPageWidth = Source.FPageWidth;
  FPageHeight = Source.FPageHeight;
  CopyElements(Source, *this);
}

// The walk starts at the end of the first element that the last element also touches, so it closes
// on itself. For the contour AB, BC, CA, A is an end of CA, so the walk starts at A. If the first
// point is not shared, the second point is used.
std::unique_ptr<TPolygon> TModelPart::TraceOutline(int SizeIndex) const
{
  if (FContour.empty())
    return nullptr;
  const TConnectPointElement *first = FContour.front(), *last = FContour.back();
  const TModelPoint *start = first->GetFirstPoint();
  if (start != last->GetFirstPoint() && start != last->GetSecondPoint())
    start = first->GetSecondPoint();
  auto polygon = std::make_unique<TPolygon>();
  TraceContour(*polygon, FContour, start, SizeIndex);
  return polygon;
}

void TModelPart::RebuildContour()
{
  FContour.clear();
  // A graph error is kept rather than raised at once, so every size instance still receives an
  // outline. The contour then stays empty, and each instance gets the 5 by 5 square.
  std::optional<EGraphError> error;
  try {
    TModelPartGraph graph;
    FContour = graph.BuildContour(*this);
  } catch (const EGraphError &e) {
    error = e;
  }
  for (int i = 0; i < FSizes->GetCount(); ++i) {
    std::unique_ptr<TPolygon> polygon = TraceOutline(i);
    if (!polygon)
      polygon = std::make_unique<TPolygon>(TPolygon::RectToPolygon(ExtRect2D(0, 0, 5, 5)));
    // The bounds before and after centring give the move that centring applied, which is stored as
    // the instance's shift. If Left goes from 10 to -3, the shift X is -13.
    const TExtRect2D b0 = polygon->GetBounds();
    polygon->CenterAtOrigin();
    const TExtRect2D b1 = polygon->GetBounds();
    TModelPartSize *instance = FSizes->GetPartSize(i);
    instance->SetPolygon(std::move(polygon));
    instance->SetShift(ExtPoint2D(b1.Left - b0.Left, b1.Top - b0.Top));
  }
  // The error is raised only after every instance has been updated.
  if (error)
    throw *error;
}

void TModelPart::RemoveElement(TModelElement *Element)
{
  TCustomPartElementList::RemoveElement(Element);
  // A contour through the element is gone; the outlines stay as they were until the next rebuild.
  if (IsOnContour(Element))
    FContour.clear();
  // The mirror points are cleared so the part keeps no reference to an element the plan has
  // removed.
  if (FMirrorPoint1 == Element)
    FMirrorPoint1 = nullptr;
  if (FMirrorPoint2 == Element)
    FMirrorPoint2 = nullptr;
}

// ---- groups ----

void TModelPartGroup::SetName(const QString &AValue)
{
  // Each setter marks the group modified; AddCopy clears that flag after copying.
  FName = AValue;
  SetModified(true);
}

void TModelPartGroup::SetFlag(bool AValue)
{
  FFlag = AValue;
  SetModified(true);
}

void TModelPartGroup::SetText2(const QString &AValue)
{
  FText2 = AValue;
  SetModified(true);
}

void TModelPartGroup::SetText3(const QString &AValue)
{
  FText3 = AValue;
  SetModified(true);
}

TModelPartGroup *TModelPartGroupList::GetGroup(int Index) const
{
  if (Index < 0 || Index >= GetCount())
    throw Exception(QStringLiteral("ChastGroup index out of bounds: %1").arg(Index));
  return static_cast<TModelPartGroup *>(GetItem(Index));
}

// Any part still carrying the index the new group is about to take is reset to -1, so it does not
// join the new group. With 3 groups, parts with index 3 become -1.
int TModelPartGroupList::AddGroup(const QString &Name)
{
  if (FParts)
    for (int i = 0; i < FParts->GetCount(); ++i)
      if (TModelPart *p = FParts->GetPart(i); p->GetGroupIndex() == GetCount())
        p->SetGroupIndex(-1);
  auto group = std::make_unique<TModelPartGroup>(Name);
  group->SetOwner(this);
  return Add(std::move(group));
}

int TModelPartGroupList::AddCopy(const TModelPartGroup &Group)
{
  auto group = std::make_unique<TModelPartGroup>(Group.GetName());
  group->SetOwner(this);
  group->SetFlag(Group.GetFlag());
  group->SetText2(Group.GetText2());
  group->SetText3(Group.GetText3());
  // The setters above marked the copy modified; a fresh copy starts unmodified.
  group->SetModified(false);
  return Add(std::move(group));
}

// After the deletion, parts in that group lose their group and parts in later groups move down by
// one. Deleting group 1 turns 1 into -1 and 3 into 2.
void TModelPartGroupList::Delete(int Index)
{
  if (Index < 0)
    return;
  TModelObjectList::Delete(Index);
  if (!FParts)
    return;
  for (int i = 0; i < FParts->GetCount(); ++i) {
    TModelPart *p = FParts->GetPart(i);
    if (p->GetGroupIndex() == Index)
      p->SetGroupIndex(-1);
    else if (p->GetGroupIndex() > Index)
      p->SetGroupIndex(p->GetGroupIndex() - 1);
  }
}

// Group indexes follow the move. Moving 1 to 3 sends parts in group 1 to 3 and moves groups 2 and
// 3 down to 1 and 2. Moving 3 to 1 sends 3 to 1 and moves groups 1 and 2 up to 2 and 3.
void TModelPartGroupList::Move(int CurIndex, int NewIndex)
{
  if (CurIndex == NewIndex)
    return;
  TModelObjectList::Move(CurIndex, NewIndex);
  if (!FParts)
    return;
  for (int i = 0; i < FParts->GetCount(); ++i) {
    TModelPart *p = FParts->GetPart(i);
    const int g = p->GetGroupIndex();
    if (g == CurIndex)
      p->SetGroupIndex(NewIndex);
    else if (NewIndex < CurIndex && g >= NewIndex && g < CurIndex)
      p->SetGroupIndex(g + 1);
    else if (NewIndex > CurIndex && g > CurIndex && g <= NewIndex)
      p->SetGroupIndex(g - 1);
  }
}

// ---- TModelPartList ----

TModelPartList::TModelPartList(IPartsDocument *AModel)
    : FModel(AModel), FGroups(std::make_unique<TModelPartGroupList>(this))
{
  FGroups->SetOwner(this);
}

TModelPartList::~TModelPartList()
{
  // The document is going too: nobody is left to tell.
  TAbstractMarkerPartList::Clear();
}

// The list is modified when the parts or the groups are. Clearing the flag clears both.
bool TModelPartList::GetModified() const
{
  return TAbstractMarkerPartList::GetModified() || FGroups->GetModified();
}

void TModelPartList::SetModified(bool AValue)
{
  TAbstractMarkerPartList::SetModified(AValue);
  if (!AValue)
    FGroups->SetModified(false);
}

TModelPart *TModelPartList::GetPart(int Index) const
{
  if (Index < 0 || Index >= GetCount())
    throw Exception(QStringLiteral("Part index out of bounds: %1").arg(Index));
  return static_cast<TModelPart *>(GetItem(Index));
}

// The owner is set first, then the fields and elements are copied. One instance per document size
// is added before the part joins the list and CodeAdded is sent.
int TModelPartList::AddCopy(const TModelPart &Part)
{
  auto part = std::make_unique<TModelPart>();
  TModelPart *p = part.get();
  p->SetOwner(this);
  p->AssignFrom(Part);
  if (TModelSizeList *sizes = FModel ? FModel->GetSizes() : nullptr)
    for (int i = 0; i < sizes->GetCount(); ++i)
      p->GetSizes()->AddPartSize(*sizes->GetSize(i));
  const int index = Add(std::move(part));
  Notify(CodeAdded, p);
  return index;
}

// The document hears PartDeleting for every part before any part is removed. The groups are
// cleared too, and one CodeInstancesChanged follows.
void TModelPartList::Clear()
{
  if (FModel)
    for (int i = 0; i < GetCount(); ++i)
      FModel->PartDeleting(GetPart(i));
  TAbstractMarkerPartList::Clear();
  FGroups->Clear();
  Notify(CodeInstancesChanged, TNotifyArg::Nil());
}

// Notices go in this order: the document first, then CodeDeleting with the index, then the
// deletion, then CodeDeleted with the same index.
void TModelPartList::Delete(int Index)
{
  if (Index < 0)
    return;
  if (FModel)
    FModel->PartDeleting(GetPart(Index));
  Notify(CodeDeleting, TNotifyArg::Idx(Index));
  TAbstractMarkerPartList::Delete(Index);
  Notify(CodeDeleted, TNotifyArg::Idx(Index));
}

// Every part is rebuilt even after one fails. Only the first failure is raised, prefixed with that
// part's name, as in "Name: message".
void TModelPartList::RebuildContours()
{
  std::optional<EGraphError> first;
  for (int i = 0; i < GetCount(); ++i) {
    try {
      GetPart(i)->RebuildContour();
    } catch (const EGraphError &e) {
      if (!first)
        first = EGraphError(QStringLiteral("%1: %2").arg(GetPart(i)->GetName(), e.Message()));
    }
  }
  if (first)
    throw *first;
}

void TModelPartList::RemoveElement(TModelElement *Element)
{
  for (int i = 0; i < GetCount(); ++i)
    GetPart(i)->RemoveElement(Element);
}

std::vector<TModelPart *> TModelPartList::PartsContaining(const TModelElement *Element) const
{
  std::vector<TModelPart *> result;
  for (int i = 0; i < GetCount(); ++i)
    if (GetPart(i)->ContainsElement(Element))
      result.push_back(GetPart(i));
  return result;
}

// Only parts holding fewer than SizeCount instances get a new one, so a part that is already level
// does not receive a second instance of the same size.
void TModelPartList::SizeAdded(TModelSize *Size, int SizeCount)
{
  for (int i = 0; i < GetCount(); ++i)
    if (GetPart(i)->GetSizes()->GetCount() < SizeCount)
      GetPart(i)->GetSizes()->AddPartSize(*Size);
  Notify(CodeInstancesChanged, TNotifyArg::Nil());
}

void TModelPartList::SizeDeleting(int Index)
{
  for (int i = 0; i < GetCount(); ++i)
    GetPart(i)->GetSizes()->Delete(Index);
  Notify(CodeInstancesChanged, TNotifyArg::Nil());
}

// Size numbers are one-based here: deleting index 1 removes parts numbered 2 and renumbers 3 as 2.
// A deletion leaves i where it is, because the next part has moved into that slot, but it still
// counts towards MaxSizePartScan, which caps the iterations.
void TModelPartList::SizeDeleted(int Index)
{
  const int deleted = Index + 1;
  int i = 0;
  for (int scanned = 0; scanned < MaxSizePartScan && i < GetCount(); ++scanned) {
    TModelPart *part = GetPart(i);
    if (part->GetSizeNumber() == deleted) {
      Delete(i);
      continue;
    }
    if (part->GetSizeNumber() > deleted)
      part->SetSizeNumber(part->GetSizeNumber() - 1);
    ++i;
  }
}

void TModelPartList::SizeRenamed(int Index, TModelSize *Size)
{
  // The index is checked against each part's own instance count, so parts with fewer instances are
  // skipped.
  for (int i = 0; i < GetCount(); ++i)
    if (Index >= 0 && Index < GetPart(i)->GetSizes()->GetCount())
      GetPart(i)->GetSizes()->GetPartSize(Index)->SetName(Size->GetName());
  Notify(CodeInstancesChanged, TNotifyArg::Nil());
}

// Each part is filled from its own instance count upward: with 2 instances and 5 sizes it gets
// sizes 2, 3 and 4.
void TModelPartList::LevelSizeEntries(const TModelSizeList &Sizes)
{
  for (int i = 0; i < GetCount(); ++i) {
    TModelPartSizeList *instances = GetPart(i)->GetSizes();
    for (int k = instances->GetCount(); k < Sizes.GetCount(); ++k)
      instances->AddPartSize(*Sizes.GetSize(k));
  }
  Notify(CodeInstancesChanged, TNotifyArg::Nil());
}

// ---- colours ----

int PartSizeColor(int Index)
{
  // Indexes below 10 are used as they are; from 10 on they fold by 9, so 10 maps to 1 and 18 to 0.
  // Negative indexes, such as -1 for an unknown name, fall through to the default of 0.
  const int k = Index < 10 ? Index : Index % 9;
  switch (k) {
  case 0:
    return 0x80FFFF;
  case 1:
  case 6:
    return 0x80C800;
  case 2:
  case 7:
    return 0xC88000;
  case 3:
  case 8:
    return 0x338EF4;
  case 4:
  case 9:
    return 0xCACA;
  case 5:
    return 0xC8C8FF;
  default:
    return 0;
  }
}

// ---- drawing ----

namespace {

struct TPartPainter {
  const TModelPart &Part;
  TExtCanvas &Canvas;
  TCanvas *C;
  IPartsDocument *Doc;
  int SizeIndex;
  TDrawParams Params;

  int SelectedColor() const { return Doc ? Doc->GetSelectedColor() : clRed; }
  // The pen follows the document's plan list for the type. A positive DefaultWidth overrides the
  // list's width, and without a document or list the pen is black with width 1.
  void KindPen(int Type, int DefaultWidth = -1)
  {
    const TModelElementList *list = Doc ? Doc->GetPlanList(Type) : nullptr;
    C->GetPen()->SetColor(list ? list->GetColor() : clBlack);
    C->GetPen()->SetWidth(DefaultWidth > 0 ? DefaultWidth : list ? list->GetWidth() : 1);
  }
  void SelectedPen(int Color)
  {
    C->GetPen()->SetColor(Color);
    C->GetPen()->SetWidth(2);
  }
  // Returns the first Bezier in the document's selection order, which Connected marks as the
  // active curve.
  TModelElement *FirstSelectedBezier() const
  {
    if (!Doc)
      return nullptr;
    for (TModelElement *e : Doc->GetSelectedElements())
      if (e->GetType() == etBezier)
        return e;
    return nullptr;
  }

  // With AllElements false, contour elements are skipped, and so are all elements when the part
  // has no contour. Selected Beziers are drawn in red, and other selected elements in the
  // selection colour.
  template <typename List> void Connected(const List &L, int Type, bool AllElements)
  {
    TModelElement *active = Type == etBezier ? FirstSelectedBezier() : nullptr;
    for (int i = 0; i < L.GetCount(); ++i) {
      auto *e = L.GetElement(i);
      if (!AllElements && (Part.GetContour().empty() || Part.IsOnContour(e)))
        continue;
      if (e->GetSelected())
        SelectedPen(Type == etBezier ? clRed : SelectedColor());
      else
        KindPen(Type);
      // Only lists whose elements are TModelCurve get the active flag, which is set on the one
      // chosen curve and cleared on the rest.
      if constexpr (std::is_same_v<std::remove_cvref_t<decltype(*e)>, TModelCurve>)
        e->SetActive(e == active);
      e->Draw(Canvas, Params, SizeIndex);
    }
  }

  void Mirror();
};

// The mirror image in the line through the two mirror points (base positions). An axis through
// unset or coincident points has no mirror image: nothing is drawn.
void TPartPainter::Mirror()
{
  const TModelPoint *p1 = Part.GetMirrorPoint1(), *p2 = Part.GetMirrorPoint2();
  if (!p1 || !p2 || isSamePt(p1->GetPos(), p2->GetPos()))
    return;
  const TExtLine2D axis = ExtLine2D2(p1->GetPos(), p2->GetPos());
  auto image = [&](TExtPoint2D P) { return TransformPoint2D(SymmetryPoint(axis, P), Params.Transform); };
  C->GetPen()->SetColor(clBlue);
  C->GetPen()->SetWidth(1);
  C->GetBrush()->SetStyle(bsClear);
  C->GetFont()->SetSize(7);
  C->GetFont()->SetColor(clBlue);
  // Point markers are circles of radius twice the canvas scale, and their labels are offset by
  // twice that radius in both coordinates.
  const Extended r = 2 * Canvas.Scale;
  for (int i = 0; i < Part.Points.GetCount(); ++i) {
    const TModelPoint *p = Part.Points.GetElement(i);
    // The mirror points lie on the axis, so they are not drawn again.
    if (p == p1 || p == p2)
      continue;
    const TExtPoint2D m = image(p->GetPos());
    Canvas.Ellipse(m.X - r, m.Y - r, m.X + r, m.Y + r);
    Canvas.TextOut(m.X + 2 * r, m.Y + 2 * r, p->GetName());
  }
  for (int i = 0; i < Part.Lines.GetCount(); ++i) {
    const TModelLine *l = Part.Lines.GetElement(i);
    const TModelPoint *a = l->GetFirstPoint(), *b = l->GetSecondPoint();
    // Lines with a missing end are skipped, and so is the line that runs along the axis itself.
    if (!a || !b || (a == p1 && b == p2) || (a == p2 && b == p1))
      continue;
    const TExtPoint2D ma = image(a->GetPos()), mb = image(b->GetPos());
    Canvas.MoveTo(ma.X, ma.Y);
    Canvas.LineTo(mb.X, mb.Y);
  }
  for (int i = 0; i < Part.Beziers.GetCount(); ++i) {
    // The control polygon is taken at base size (-1), and its first four points are mirrored.
    const TPointsArray ctrl = Part.Beziers.GetElement(i)->GetControlPolygon(-1);
    TExtPoint2D m[4];
    for (int k = 0; k < 4; ++k)
      m[k] = image(ctrl[size_t(k)]);
    Canvas.Bezier(m[0].X, m[0].Y, m[1].X, m[1].Y, m[2].X, m[2].Y, m[3].X, m[3].Y);
  }
  for (int i = 0; i < Part.Polylines.GetCount(); ++i) {
    TPointsArray v = Part.Polylines.GetElement(i)->GetPolyPoints(-1);
    for (TExtPoint2D &p : v)
      p = image(p);
    Canvas.PolyLine(v);
  }
}

} // namespace

void DrawModelPart(const TModelPart &Part, TExtCanvas &Canvas, int SizeIndex, bool AllElements, bool Details,
                   const TTransform2D &ViewTransform)
{
  TCanvas *c = Canvas.Canvas;
  if (!c)
    return;
  TPartPainter painter{Part, Canvas, c, Part.GetDocument(), SizeIndex, {}};
  // Element positions get the part's offset before the view transform.
  painter.Params.Transform =
      MultiplyTransform2D(Translate2D(Part.GetOffsetX(), Part.GetOffsetY()), ViewTransform);
  // Connected elements are drawn first, then points when Details is set, then texts, then notches,
  // and the mirror image last on top.
  painter.Connected(Part.Lines, etLine, AllElements);
  painter.Connected(Part.Polylines, etPolyline, AllElements);
  painter.Connected(Part.Beziers, etBezier, AllElements);
  painter.Connected(Part.Splines, etSpline, AllElements);
  if (Details) {
    c->GetFont()->SetSize(7);
    c->GetFont()->SetStyle({});
    c->GetBrush()->SetStyle(bsClear);
    for (int i = 0; i < Part.Points.GetCount(); ++i) {
      TModelPoint *p = Part.Points.GetElement(i);
      if (p->GetSelected()) {
        painter.SelectedPen(painter.SelectedColor());
        c->GetFont()->SetColor(painter.SelectedColor());
      } else {
        painter.KindPen(etPoint);
        c->GetFont()->SetColor(clBlue);
      }
      p->Draw(Canvas, painter.Params, SizeIndex);
    }
    c->GetBrush()->SetStyle(bsSolid);
  }
  for (int i = 0; i < Part.Texts.GetCount(); ++i) {
    TModelElement *t = Part.Texts.GetElement(i);
    if (t->GetSelected())
      painter.SelectedPen(painter.SelectedColor());
    else
      painter.KindPen(etText, 1);
    t->Draw(Canvas, painter.Params, SizeIndex);
  }
  // All notches share one pen of width 1 in the point list's colour.
  painter.KindPen(etPoint, 1);
  for (int i = 0; i < Part.Notches.GetCount(); ++i)
    Part.Notches.GetNotch(i)->Draw(Canvas, painter.Params, SizeIndex);
  if (Details && Part.GetIsMirror())
    painter.Mirror();
}
