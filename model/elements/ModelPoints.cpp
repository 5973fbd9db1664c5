// Points and their per-size offsets. Everything else hangs on points, so a point keeps the elements
// attached to it (which forget it when it goes) and its per-size positions ready for the many
// reads of a redraw or a formula run.
#include "ModelPoints.h"

#include "model/sizes/ModelSizes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
[[noreturn]] void SizeIndexError(int Index)
{
  throw ECutFileError(QStringLiteral("Size index out of bounds: %1").arg(Index));
}
} // namespace

// ---- TModelPoint ----

TModelPoint::TModelPoint() : TModelElement(etPoint) {}

TModelPoint::TModelPoint(Extended AX, Extended AY, const QString &AName)
    : TModelElement(etPoint), FX(AX), FY(AY)
{
  if (!AName.isEmpty())
    SetName(AName);
  SetModified(false);
}

TModelPoint::~TModelPoint() = default;

void TModelPoint::SetOwner(TObject *AOwner)
{
  TModelElement::SetOwner(AOwner);
  // A point owned by anything but a point list gets no list, so its changes are told to no one.
  FPointList = dynamic_cast<TModelPointList *>(AOwner);
}

void TModelPoint::SetPointList(TModelPointList *AList)
{
  SetList(AList);
}

Extended TModelPoint::GetX(int SizeIndex) const
{
  // GetPos turns a negative index into a huge unsigned one, so -1 reads the base position just
  // like an index past the entries.
  return GetPos(SizeIndex).X;
}

Extended TModelPoint::GetY(int SizeIndex) const
{
  return GetPos(SizeIndex).Y;
}

Extended TModelPoint::GetDX(int SizeIndex) const
{
  return HasEntry(SizeIndex) ? FOffsets[size_t(SizeIndex)].X : 0;
}

Extended TModelPoint::GetDY(int SizeIndex) const
{
  return HasEntry(SizeIndex) ? FOffsets[size_t(SizeIndex)].Y : 0;
}

TExtPoint2D &TModelPoint::CheckedOffset(int SizeIndex)
{
  // Setters raise on a missing entry instead of growing the entries, while reads give the base
  // position or 0.
  if (!HasEntry(SizeIndex))
    SizeIndexError(SizeIndex);
  return FOffsets[size_t(SizeIndex)];
}

void TModelPoint::SizesModified()
{
  FSizesModified = true;
  NoteModified();
}

void TModelPoint::SetDX(int SizeIndex, Extended AValue)
{
  // Goes through SetOffset with the other axis as it is, so an unchanged value gives no notice; a
  // missing entry raises first.
  SetOffset(SizeIndex, AValue, CheckedOffset(SizeIndex).Y);
}

void TModelPoint::SetDY(int SizeIndex, Extended AValue)
{
  SetOffset(SizeIndex, CheckedOffset(SizeIndex).X, AValue);
}

void TModelPoint::SetOffset(int SizeIndex, Extended ADX, Extended ADY)
{
  TExtPoint2D &offset = CheckedOffset(SizeIndex);
  // Exact comparison: only a real change marks the sizes modified and tells the attached elements
  // and then the list.
  if (ADX == offset.X && ADY == offset.Y)
    return;
  offset = TExtPoint2D{ADX, ADY};
  SizesModified();
  PositionsChanged();
  NotifyChanged();
}

void TModelPoint::SetXY(Extended AX, Extended AY)
{
  if (AX == FX && AY == FY)
    return;
  TModelPointList *list = GetPointList();
  try {
    // The handler takes AX and AY by reference and may change where the point goes.
    if (list && list->OnPointMoving)
      list->OnPointMoving(list, this, AX, AY);
  } catch (...) {
    // The target as the handler left it is still taken, so entries never disagree with X and Y.
    SetXYDirect(AX, AY);
    throw;
  }
  FX = AX;
  FY = AY;
  // RecalcSizes runs before the moved event, so by then the attached elements have already heard
  // of the new position.
  RecalcSizes();
  if (list && list->OnPointMoved)
    list->OnPointMoved(list, this);
  SetModified(true);
}

void TModelPoint::SetXYDirect(Extended AX, Extended AY)
{
  FX = AX;
  FY = AY;
  RecalcSizes();
  SetModified(true);
}

void TModelPoint::PositionsChanged()
{
  // FHearing counts the attached elements that hear position changes, so a point none of them
  // hears skips the walk.
  if (FHearing == 0)
    return;
  for (TConnectPointElement *e : FAttached)
    if (e->HearsPointChanges())
      e->PointChanged(this);
}

void TModelPoint::RecalcSizes()
{
  // One notice for all sizes: a move of many points would otherwise tell of each.
  PositionsChanged();
  // Without entries the list hears nothing here; SetXY still raises its moved event.
  if (FOffsets.empty())
    return;
  NotifyChanged();
}

void TModelPoint::SetExtraInfo(const QString &AValue)
{
  if (AValue == FExtraInfo)
    return;
  FExtraInfo = AValue;
  NotifyChanged();
}

void TModelPoint::AddSizeEntry(Extended ADX, Extended ADY)
{
  FOffsets.push_back(TExtPoint2D{ADX, ADY});
  SizesModified();
  PositionsChanged();
  NotifyChanged();
}

void TModelPoint::SetSizeEntries(std::vector<TExtPoint2D> &&Offsets)
{
  // Both empty is the one case that changes nothing; any other call replaces the entries and
  // notifies, equal or not.
  if (Offsets.empty() && FOffsets.empty())
    return;
  FOffsets = std::move(Offsets);
  SizesModified();
  PositionsChanged();
  NotifyChanged();
}

void TModelPoint::DeleteSizeEntry(int Index)
{
  if (!HasEntry(Index))
    SizeIndexError(Index);
  DeleteSizeEntryAt(Index);
}

void TModelPoint::LevelSizeEntries(int Count)
{
  // Only grows: a point with 3 entries and Count 5 gets two zero entries, and one with more than
  // Count keeps them all.
  ReserveSizeEntries(Count);
  while (GetSizeCount() < Count)
    AddSizeEntry();
}

void TModelPoint::DeleteSizeEntryAt(int Index)
{
  if (HasEntry(Index)) {
    FOffsets.erase(FOffsets.begin() + Index);
    SizesModified();
    PositionsChanged();
  }
}

void TModelPoint::RemoveSizeRef(int Index)
{
  if (Index >= 0 && Index < int(FSizeRefs.size()))
    FSizeRefs.erase(FSizeRefs.begin() + Index);
}

bool TModelPoint::HasAttached(const TConnectPointElement *Element) const
{
  return std::find(FAttached.begin(), FAttached.end(), Element) != FAttached.end();
}

void TModelPoint::AttachElement(TConnectPointElement *Element)
{
  if (HasAttached(Element))
    throw ECutFileError("Опит да се свърже повторно елемент към точка");
  FAttached.push_back(Element);
  if (!HasAttached(Element))
    throw ECutFileError("Неуспешен опит да се свърже елемент към точка");
  // The hearing count rises here and falls in DetachElement only for elements that hear point
  // changes, so the two keep it equal to the hearing elements in the list.
  if (Element->HearsPointChanges())
    ++FHearing;
}

void TModelPoint::DetachElement(TConnectPointElement *Element)
{
  // Attaching refuses a second entry, so there is one to take out.
  const auto it = std::find(FAttached.begin(), FAttached.end(), Element);
  if (it == FAttached.end())
    throw ECutFileError("Опит да се развърже несвързан елемент към точка");
  if (Element->HearsPointChanges())
    --FHearing;
  FAttached.erase(it);
}

void TModelPoint::ReleaseAttached()
{
  // Mostly empty by now: a deletion takes what hangs on a point first. Its storage stays for
  // undo, which attaches them again.
  if (FAttached.empty())
    return;
  // The list is moved out and emptied before any element is told, so the loop walks its own copy
  // whatever ForgetPoint does to this point.
  const auto attached = std::move(FAttached);
  FAttached.clear();
  FHearing = 0;
  for (TConnectPointElement *e : attached)
    e->ForgetPoint(this);
}

void TModelPoint::Assign(const TModelPoint &Source)
{
  SetName(Source.GetName());
  // Each axis goes through SetXY, so the moving and moved events can run twice; offsets, size
  // references and extra info are not taken.
  SetX(Source.GetX());
  SetY(Source.GetY());
  NotifyChanged();
}

void TModelPoint::NotifyChanged()
{
  if (TModelPointList *list = GetPointList())
    list->PointChanged(this);
}

void TModelPoint::Changed()
{
  SetModified(true);
  NotifyChanged();
}

bool TModelPoint::GetModified() const
{
  // A change of entries counts as a modification; SetModified(false) clears both.
  return TModelElement::GetModified() || FSizesModified;
}

void TModelPoint::SetModified(bool AValue)
{
  TModelElement::SetModified(AValue);
  if (!AValue)
    FSizesModified = false;
}

std::unique_ptr<TModelElement> TModelPoint::Clone() const
{
  auto copy = std::make_unique<TModelPoint>();
  copy->FX = FX;
  copy->FY = FY;
  copy->FOffsets = FOffsets;
  // A copy with entries starts modified; its attached elements and size references are not copied,
  // so nothing hangs on it.
  if (!FOffsets.empty())
    copy->SizesModified();
  copy->CopyBase(*this);
  copy->FPointList = FPointList;
  copy->FExtraInfo = FExtraInfo;
  copy->SetInfo(GetInfo());
  return copy;
}

TExtRect2D TModelPoint::GetBounds() const
{
  return ExtRect2D(FX - 1, FY - 1, FX + 10, FY + 10);
}

bool TModelPoint::HitTest(TExtPoint2D &Pos, Extended Tolerance, int SizeIndex) const
{
  const TExtPoint2D p = GetPos(SizeIndex);
  // Farther on one axis alone is farther in all.
  if (std::fabs(Pos.X - p.X) >= Tolerance || std::fabs(Pos.Y - p.Y) >= Tolerance)
    return false;
  // Strictly less: with Tolerance 5, Pos offset by (3,4) passes the box test but, at distance
  // exactly 5, misses.
  return get2PointsLen(Pos, p) < Tolerance;
}

// ---- TModelPointList ----

TModelPointList::TModelPointList(TObject *AOwner, bool AOwnsObjects) : TModelElementList(AOwner, AOwnsObjects)
{
  SetColor(0);
}

TModelPointList::~TModelPointList()
{
  // Attached elements forget the points before an owning list frees them.
  if (GetOwnsObjects())
    for (TModelObject *o : Items())
      static_cast<TModelPoint *>(o)->ReleaseAttached();
}

TModelPoint *TModelPointList::GetPoint(int Index) const
{
  if (!InRange(Index))
    throw Exception(QStringLiteral("Point index out of bounds: %1").arg(Index));
  return static_cast<TModelPoint *>(GetElement(Index));
}

void TModelPointList::PointChanged(TModelPoint *Point)
{
  // While held, changes only mark that one happened; which point changed is not kept.
  if (FNoticesHeld > 0) {
    FNoticePending = true;
    return;
  }
  if (OnPointChanged)
    OnPointChanged(this, Point);
}

void TModelPointList::ReleaseChangeNotices()
{
  // An unmatched release does nothing; only the last release notifies, once, with nullptr, and
  // only if a change came while held: hold twice, change three points, release twice and the
  // handler runs once.
  if (FNoticesHeld > 0 && --FNoticesHeld == 0 && std::exchange(FNoticePending, false))
    PointChanged(nullptr);
}

int TModelPointList::FindPointAt(int SizeIndex, Extended Tolerance, TExtPoint2D Pos) const
{
  for (int i = 0; i < GetCount(); ++i)
    if (static_cast<TModelPoint *>(GetElement(i))->HitTest(Pos, Tolerance, SizeIndex))
      return i;
  return -1;
}

void TModelPointList::SetShowNames(bool AValue)
{
  FShowNames = AValue;
  Notify(7, TNotifyArg::Nil());
  if (OnShowNamesChanged)
    OnShowNamesChanged(this);
}

QString TModelPointList::MakeName(TModelElement *)
{
  // Keeps counter + 10000 inside the 32-bit range.
  if (FNameCounter >= 2147473648LL)
    return {};
  // The first free "P" + number among the counter and the 10000 numbers after it.
  const int64_t n = FirstFreeNumber(QStringLiteral("P"), FNameCounter);
  // A name more than 10000 numbers past the counter gives no name at all. Example: counter 5 with
  // P5 and P6 taken gives P7 and leaves the counter at 8.
  if (n > int64_t(FNameCounter) + 10000)
    return {};
  FNameCounter = int(std::min<int64_t>(n + 1, INT32_MAX));
  return QLatin1Char('P') + QString::number(n);
}

void TModelPointList::Clear()
{
  TModelElementList::Clear();
  PointChanged(nullptr);
}

void TModelPointList::ElementLeaving(TModelElement *Element)
{
  // A point leaving the list lets go of what hangs on it, as the destructor does for an owning
  // list.
  static_cast<TModelPoint *>(Element)->ReleaseAttached();
}

void TModelPointList::AddSizeEntries(std::span<TModelSize *const> Sizes, int SizeCount)
{
  for (int i = 0; i < GetCount(); ++i) {
    TModelPoint *p = static_cast<TModelPoint *>(GetElement(i));
    p->AddSizeRefs(Sizes);
    p->LevelSizeEntries(SizeCount);
  }
}

void TModelPointList::DeleteSizeEntries(int Index)
{
  for (int i = 0; i < GetCount(); ++i) {
    TModelPoint *p = static_cast<TModelPoint *>(GetElement(i));
    // Reference and entry go at the same index so the two stay parallel; a point without them is
    // left alone.
    p->RemoveSizeRef(Index);
    p->DeleteSizeEntryAt(Index);
  }
}

void TModelPointList::LevelSizeEntries(const TModelSizeList &Sizes)
{
  const int count = Sizes.GetCount();
  for (int i = 0; i < GetCount(); ++i) {
    TModelPoint *p = static_cast<TModelPoint *>(GetElement(i));
    // References are filled from the first missing one: a point with 2 references and 4 sizes gets
    // sizes 2 and 3.
    while (int(p->GetSizeRefs().size()) < count)
      p->AddSizeRef(Sizes.GetSize(int(p->GetSizeRefs().size())));
    p->LevelSizeEntries(count);
  }
}
