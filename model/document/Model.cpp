// The pattern document's glue: it ties the plan, parts, sizes, size rules and markers together and
// does the clean-ups between them (an element leaving every part, a rule or part going) that none
// could do alone, since each sees the others only through the document.
#include "Model.h"

#include "model/formulas/FormulasDrp.h"

#include "model/measures/uModelMeasures.h"
#include "platform/core/Rounding.h"

#include <algorithm>

// ---- TDrpModel ----

TDrpModel::TDrpModel(TLwCustomFiles *Files, bool IsNew, const QString &FileName)
    : TLwFile(Files, IsNew, FileName)
{
  FPlan = std::make_unique<TModelPlan>(this);
  FPlan->SetOwner(this);
  InstallModelFormulas(*FPlan);
  FParts = std::make_unique<TModelPartList>(this);
  FParts->SetOwner(this);
  FMarkers = std::make_unique<TModelMarkerList>(this, FParts.get());
  FSizes = std::make_unique<TModelSizeList>(this);
  // Points, measures and texts first, then the parts' instances, as a size comes and goes.
  FSizes->AddEntryHolder(FPlan.get());
  FSizes->AddEntryHolder(FParts.get());
  FSizeRules = std::make_unique<TSizeRuleList>(this);
  FSizeRules->SetOwner(this);
  // Measures leaving the plan are dropped from every size rule through this hook, so no rule keeps
  // a pointer to a freed measure.
  FPlan->GetMeasures()->OnMeasureDeleting = [this](TModelMeasure *Measure) {
    FSizeRules->ForgetMeasure(Measure);
  };
}

TDrpModel::~TDrpModel()
{
  // The hook captures this and calls into FSizeRules, which is freed a few steps below; it is
  // cleared first so a measure deleted during teardown reaches no freed list.
  FPlan->GetMeasures()->OnMeasureDeleting = nullptr;
  FMarkers.reset();
  // The size list is told to let go of each holder before that holder is freed, so it never keeps
  // a pointer to a freed part list or plan.
  FSizes->RemoveEntryHolder(FParts.get());
  FParts.reset();
  FSizeRules.reset();
  FSizes->RemoveEntryHolder(FPlan.get());
  FSizes.reset();
  FPlan.reset();
}

bool TDrpModel::GetModified() const
{
  // The base flag also feeds the cached answer, so from then on a yes comes back without any walk.
  if (FKnownModified || TLwFile::GetModified())
    return FKnownModified = true;
  // No flag was set since a walk last found every one clear, so that walk's no still holds.
  if (!TModelObject::NotedSince(FFoundClear))
    return false;
  // The stamp is taken before the walk, so a flag set during or after it counts as noted since and
  // forces a new walk next time.
  const uint64_t stamp = TModelObject::TakeModifiedStamp();
  FKnownModified = FPlan->GetModified() || FParts->GetModified() || FSizes->GetModified() ||
                   FMarkers->GetModified() || FSizeRules->GetModified();
  // A yes keeps no stamp, since FKnownModified already answers; a no keeps the stamp that the next
  // call compares against.
  FFoundClear = FKnownModified ? 0 : stamp;
  return FKnownModified;
}

void TDrpModel::SetModified(bool Value)
{
  if (Value)
    return;
  FKnownModified = false;
  TLwFile::SetModified(false);
  // Cleared before, and nothing set since: every flag is as that left it.
  if (!TModelObject::NotedSince(FCleared)) {
    FFoundClear = FCleared;
    return;
  }
  // Taken before any child is cleared, so a flag set after the clearing counts as noted since this
  // stamp.
  const uint64_t stamp = TModelObject::TakeModifiedStamp();
  // Zeroed while clearing, so a clearing cut short by an exception leaves no stamp claiming that
  // every flag is clear.
  FCleared = 0;
  FPlan->SetModified(false);
  FParts->SetModified(false);
  FSizes->SetModified(false);
  FMarkers->SetModified(false);
  FSizeRules->SetModified(false);
  // Every flag is clear now, as a walk would find it: asking walks again only once one is set.
  FCleared = FFoundClear = stamp;
}

void TDrpModel::InitNew()
{
  // Not the base's: a new model that nobody touched has nothing to save.
  FWorkAreaWidth = 90.0L;
  FWorkAreaHeight = 120.0L;
  FMargin = 2.0L;
  FPlan->ClearSelection();
  // 0 is ContentChanged; the event goes out directly, without SetModified or the update counter.
  DoChange(0);
}

void TDrpModel::LoadFromStream(QIODevice &Stream)
{
  TLwFile::LoadFromStream(Stream);
  // After the base load, so every per-size list matches the number of sizes read.
  FSizes->SyncSizeEntries();
  // Cleared after the sync, so edits the sync makes to level the lists do not leave a just-opened
  // model marked modified.
  SetModified(false);
}

void TDrpModel::SetSizesMode(bool Value)
{
  if (Value == FSizesMode)
    return;
  FSizesMode = Value;
  // The view switches the mode around every repaint: the recomputation is no change of the model.
  const bool pending = FChangePending;
  // While the count is raised, any PlanChanged from the recomputation only sets FChangePending and
  // raises no event.
  ++FUpdateCount;
  const TModelPointList *points = FPlan->GetPoints();
  for (int i = 0; i < points->GetCount(); ++i)
    points->GetPoint(i)->RecalcSizes();
  --FUpdateCount;
  // Restoring the saved flag drops a pending change caused by the recomputation but keeps one left
  // by an enclosing BeginUpdate; the count is lowered directly, without EndUpdate, so nothing is
  // raised here.
  FChangePending = pending;
}

void TDrpModel::SetAutoCalculate(bool Value)
{
  // SetSizesMode would return early too, but this check also keeps the change event from being
  // raised when the switch already has that value.
  if (Value == FSizesMode)
    return;
  SetSizesMode(Value);
  Changed(ContentChanged);
}

void TDrpModel::SetModelName(const QString &Value)
{
  // Cut before comparing, so a value whose first 255 characters equal the current name changes
  // nothing and raises no event.
  const QString name = Value.left(255);
  if (name == FModelName)
    return;
  FModelName = name;
  Changed(ContentChanged);
}

void TDrpModel::SetShortName(const QString &Value)
{
  const QString name = Value.left(255);
  if (name == FShortName)
    return;
  FShortName = name;
  Changed(ContentChanged);
}

void TDrpModel::SetWorkAreaWidth(Extended Value)
{
  if (Value == FWorkAreaWidth)
    return;
  FWorkAreaWidth = Value;
  Changed(ContentChanged);
}

void TDrpModel::SetWorkAreaHeight(Extended Value)
{
  if (Value == FWorkAreaHeight)
    return;
  FWorkAreaHeight = Value;
  Changed(ContentChanged);
}

void TDrpModel::SetDescription(const QByteArray &Value)
{
  if (Value == FDescription)
    return;
  FDescription = Value;
  Changed(ContentChanged);
}

void TDrpModel::SetShowPointNames(bool Value)
{
  FPlan->GetPoints()->SetShowNames(Value);
}

void TDrpModel::Undo()
{
  FPlan->Undo();
}

void TDrpModel::Redo()
{
  FPlan->Redo();
}

void TDrpModel::RemovePointFromParts(int Index)
{
  // Only the parts are touched here; size rules naming the point keep it, whereas RemoveFromParts
  // clears both.
  FParts->RemoveElement(FPlan->GetPoints()->GetPoint(Index));
}

void TDrpModel::RemoveLineFromParts(int Index)
{
  FParts->RemoveElement(FPlan->GetLines()->GetLine(Index));
}

void TDrpModel::RemovePolyLineFromParts(int Index)
{
  FParts->RemoveElement(FPlan->GetPolylines()->GetPolyline(Index));
}

void TDrpModel::RemoveBezierFromParts(int Index)
{
  FParts->RemoveElement(FPlan->GetBeziers()->GetCurve(Index));
}

void TDrpModel::RemoveSplineFromParts(int Index)
{
  FParts->RemoveElement(FPlan->GetSplines()->GetSpline(Index));
}

void TDrpModel::RemoveTextFromParts(TModelElement *Text)
{
  FParts->RemoveElement(Text);
}

bool TDrpModel::SetPartPosition(int Index, Extended X, Extended Y)
{
  TModelPart *part = FParts->GetPart(Index);
  part->SetOffsetX(X);
  part->SetOffsetY(Y);
  // Returns true whenever GetPart returned a part.
  return true;
}

TDrpModel::TPartInfo TDrpModel::GetPartInfo(int Index) const
{
  const TModelPart *part = FParts->GetPart(Index);
  TPartInfo info{part->GetName(), part->GetStraightCount(), part->GetOppositeCount()};
  const TModelPartSizeList *instances = part->GetSizes();
  // Placed counts are summed over every size instance of the part: instances placing 1 and 2
  // straight pieces give PlacedStraight 3.
  for (int i = 0; i < instances->GetCount(); ++i) {
    info.PlacedStraight += instances->GetPartSize(i)->PlacedStraight();
    info.PlacedOpposite += instances->GetPartSize(i)->PlacedOpposite();
  }
  return info;
}

void TDrpModel::DrawPart(int Index, TExtCanvas &Canvas, int SizeIndex) const
{
  // The identity transform draws the part in its own coordinates, without its offset on the parts
  // page.
  DrawModelPart(*FParts->GetPart(Index), Canvas, SizeIndex, true, true, IdentityTransf2D);
}

void TDrpModel::DrawMarker(int Index, TExtCanvas &Canvas) const
{
  FMarkers->GetMarker(Index)->Draw(Canvas);
}

int TDrpModel::GetScreenScale(int ScreenPpi) const
{
  const int factor = FPlan->GetUnitFactor();
  // Example: 96 ppi over a factor of 25 is 3.84, rounded to 4; a factor of zero or less would make
  // the division meaningless, so the ppi is returned unscaled.
  return factor > 0 ? int(Round(Extended(ScreenPpi) / factor)) : ScreenPpi;
}

bool TDrpModel::IsValidName(const QString &Name, QChar &BadChar)
{
  if (Name.isEmpty()) {
    BadChar = u' ';
    return false;
  }
  // Letters above 191 in the model files' code page are exactly the Cyrillic А..я.
  auto letter = [](QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' ||
           (c.unicode() >= 0x0410 && c.unicode() <= 0x044F);
  };
  for (qsizetype i = 0; i < Name.size(); ++i) {
    const QChar c = Name[i];
    // Digits pass only after the first character: "a1" is valid, while "1a" fails with BadChar
    // '1'.
    if (!letter(c) && !(i > 0 && c >= u'0' && c <= u'9')) {
      BadChar = c;
      return false;
    }
  }
  return true;
}

void TDrpModel::EndUpdate()
{
  // An EndUpdate with no open update is ignored; only the outermost one raises an event, and only
  // when a change was held back.
  if (FUpdateCount > 0 && --FUpdateCount == 0 && FChangePending) {
    FChangePending = false;
    DoChange(ContentChanged);
  }
}

void TDrpModel::PlanChanged()
{
  if (FUpdateCount > 0) {
    FChangePending = true;
    return;
  }
  DoChange(ContentChanged);
}

void TDrpModel::RemoveFromParts(TModelElement *Element)
{
  FParts->RemoveElement(Element);
  // A point also leaves every size rule, since rules hold points as raw pointers too.
  if (Element->GetType() == etPoint)
    FSizeRules->ForgetPoint(static_cast<const TModelPoint *>(Element));
}

std::vector<TObject *> TDrpModel::PartsContaining(const TModelElement *Element) const
{
  std::vector<TObject *> holders;
  for (TModelPart *p : FParts->PartsContaining(Element))
    holders.push_back(p);
  // Parts come first, then rules; the caller gets plain TObject holders, which AddToPart tells
  // apart by dynamic_cast.
  if (Element->GetType() == etPoint)
    for (TSizeRule *r : FSizeRules->RulesWithPoint(static_cast<const TModelPoint *>(Element)))
      holders.push_back(r);
  return holders;
}

void TDrpModel::AddToPart(TObject *Part, TModelElement *Element)
{
  // A size rule only takes points; any other element given with a rule, or a holder that is
  // neither a rule nor a part, is ignored.
  if (auto *rule = dynamic_cast<TSizeRule *>(Part)) {
    if (Element->GetType() == etPoint)
      rule->AddPoint(static_cast<TModelPoint *>(Element));
  } else if (auto *part = dynamic_cast<TModelPart *>(Part)) {
    part->AddElement(Element);
  }
}

std::vector<TPartLink> TDrpModel::PartLinksOf(const TModelElement *Element) const
{
  std::vector<TPartLink> links;
  // Elements are recorded by plan index, and null becomes -1, which RestorePartLink's lookup turns
  // back into null.
  const auto indexOf = [this](const TModelElement *E) { return E ? FPlan->IndexOfElement(E) : -1; };
  const auto member = [&](const TObject *Holder, int Position) {
    TPartLink link;
    link.Part = Holder;
    link.Position = Position;
    link.ElementType = Element->GetType();
    link.ElementIndex = indexOf(Element);
    links.push_back(link);
  };
  for (int i = 0; i < FParts->GetCount(); ++i) {
    const TModelPart *part = FParts->GetPart(i);
    // A part may have no sub-list for this element type; then it cannot hold the element as a
    // member.
    if (const TCustomElementList *list = part->SubList(Element->GetType())) {
      const int at = list->IndexOf(Element);
      if (at >= 0)
        member(part, at);
    }
    for (int n = 0; n < part->Notches.GetCount(); ++n) {
      const TModelNotch *notch = part->Notches.GetNotch(n);
      // A notch is linked when it sits on the element or is measured from it as its point.
      if (notch->GetElement() != Element && notch->GetPoint() != Element)
        continue;
      // The copy keeps the notch's own settings with both references cleared, so the link holds no
      // pointer to the element; the restore reattaches them by index.
      auto copy = std::unique_ptr<TModelNotch>(static_cast<TModelNotch *>(notch->Clone().release()));
      copy->SetElement(nullptr);
      copy->SetPoint(nullptr);
      TPartLink link;
      link.Part = part;
      link.Kind = TPartLink::Notch;
      link.Position = n;
      link.Copy = std::move(copy);
      // 0 stands for a notch that has no element.
      link.ElementType = notch->GetElement() ? notch->GetElement()->GetType() : 0;
      link.ElementIndex = indexOf(notch->GetElement());
      link.PointIndex = indexOf(notch->GetPoint());
      links.push_back(link);
    }
    // One point can be both mirror points of a part, which gives two links.
    for (auto [kind, mirror] : {std::pair{TPartLink::MirrorPoint1, part->GetMirrorPoint1()},
                                std::pair{TPartLink::MirrorPoint2, part->GetMirrorPoint2()}})
      if (mirror == Element) {
        TPartLink link;
        link.Part = part;
        link.Kind = kind;
        link.ElementType = etPoint;
        link.ElementIndex = indexOf(Element);
        links.push_back(link);
      }
  }
  if (Element->GetType() == etPoint)
    for (TSizeRule *r : FSizeRules->RulesWithPoint(static_cast<const TModelPoint *>(Element)))
      member(r, r->IndexOfPoint(static_cast<const TModelPoint *>(Element)));
  return links;
}

bool TDrpModel::MayHoldElements() const
{
  return FParts->GetCount() > 0 || FSizeRules->GetCount() > 0;
}

void TDrpModel::RestorePartLink(const TPartLink &Link)
{
  // Links store holders as const; restoring has to change them.
  auto *holder = const_cast<TObject *>(Link.Part);
  const auto element = [this](int Type, int Index) {
    return Index < 0 ? nullptr : FPlan->ElementByTypeAndIndex(uint8_t(Type), Index);
  };
  if (auto *rule = dynamic_cast<TSizeRule *>(holder)) {
    auto *point = static_cast<TModelPoint *>(element(etPoint, Link.ElementIndex));
    rule->AddPoint(point);
    // The position is clamped to the last index: a point recorded at position 5 in a rule now
    // holding 3 points goes to position 2.
    rule->MovePoint(rule->IndexOfPoint(point), std::clamp(Link.Position, 0, rule->PointCount() - 1));
    return;
  }
  auto *part = dynamic_cast<TModelPart *>(holder);
  if (!part)
    return;
  switch (Link.Kind) {
  case TPartLink::Member: {
    TModelElement *e = element(Link.ElementType, Link.ElementIndex);
    part->AddElement(e);
    TCustomElementList *list = part->SubList(Link.ElementType);
    // Same clamp for members: the element is appended, then moved back to its recorded place or
    // the last one.
    list->Move(list->IndexOf(e), std::clamp(Link.Position, 0, list->GetCount() - 1));
    break;
  }
  case TPartLink::Notch: {
    std::unique_ptr<TModelElement> notch = Link.Copy->Clone();
    auto *n = static_cast<TModelNotch *>(notch.get());
    n->SetElement(static_cast<TConnectPointElement *>(element(Link.ElementType, Link.ElementIndex)));
    n->SetPoint(static_cast<TModelPoint *>(element(etPoint, Link.PointIndex)));
    // Clamped to the count, not count-1, since an insertion may go at the end: position 4 with 2
    // notches inserts at 2.
    part->Notches.InsertOwned(std::move(notch), std::clamp(Link.Position, 0, part->Notches.GetCount()));
    break;
  }
  // A mirror point chosen since the element went stays: the user's later choice wins.
  case TPartLink::MirrorPoint1:
    if (!part->GetMirrorPoint1())
      part->SetMirrorPoint1(static_cast<TModelPoint *>(element(etPoint, Link.ElementIndex)));
    break;
  case TPartLink::MirrorPoint2:
    if (!part->GetMirrorPoint2())
      part->SetMirrorPoint2(static_cast<TModelPoint *>(element(etPoint, Link.ElementIndex)));
    break;
  }
}

std::vector<TModelElement *> TDrpModel::GetSelectedElements() const
{
  return FPlan->GetSelection()->Items();
}

void TDrpModel::LockSelectionNotify()
{
  FPlan->LockSelectionNotify();
}

void TDrpModel::UnlockSelectionNotify()
{
  FPlan->UnlockSelectionNotify();
}

TModelElementList *TDrpModel::GetPlanList(int Type) const
{
  return FPlan->ListOfType(Type);
}

void TDrpModel::PartDeleting(const TModelPart *Part)
{
  FPlan->PartDeleting(Part);
}

void TDrpModel::SizeRuleDeleting(const TSizeRule *Rule)
{
  // A rule goes through the same plan call as a part, since undo records hold both as holders.
  FPlan->PartDeleting(Rule);
}

// ---- TDrpModelFiles ----

std::unique_ptr<TLwFile> TDrpModelFiles::CreateFile(const QString &FileName, bool IsNew)
{
  auto model = TLwFile::Create<TDrpModel>(this, IsNew, FileName);
  if (IsNew)
    model->SetSizesMode(false);
  return model;
}

void TDrpModelFiles::GetFileType(QString &Description, QString &Extension) const
{
  Description = QStringLiteral("Draperon Designer Model(*.drp)");
  Extension = QStringLiteral("Drp");
}
