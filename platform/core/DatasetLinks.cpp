// How a dataset's events reach what shows it: data sources and their links. Grids and detail
// tables hear every change through here and nowhere else, so a source that is disabled, or a
// link removed while an event is being delivered, is handled in one place.
#include "Dataset.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// Data links and data sources

TDataLink::~TDataLink()
{
  // Leaves the source's list without notifying: the derived part is already gone.
  if (FDataSource) {
    // The link is taken out of the source's list directly, so UpdateState and its virtual
    // notifications are never called from here.
    auto &links = FDataSource->FDataLinks;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
  }
}

void TDataLink::SetDataSource(TDataSource *Value)
{
  // Attaching to the same source again does nothing; a null source detaches the link, and
  // UpdateState then makes it inactive.
  if (Value == FDataSource)
    return;
  if (FDataSource) {
    auto &links = FDataSource->FDataLinks;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
  }
  FDataSource = Value;
  if (FDataSource)
    FDataSource->FDataLinks.push_back(this);
  UpdateState();
}

TDataSet *TDataLink::GetDataSet() const
{
  return FDataSource ? FDataSource->GetDataSet() : nullptr;
}

bool TDataLink::Edit()
{
  // Returns FEditing as it stands after the call, which stays false when the source declines, e.g.
  // with AutoEdit off.
  if (FDataSource && !FEditing)
    FDataSource->Edit();
  return FEditing;
}

void TDataLink::UpdateState()
{
  TDataSet *ds = GetDataSet();
  // Active needs a source that is enabled, a dataset and an active dataset; ActiveChanged fires
  // before EditingChanged.
  const bool active = FDataSource && FDataSource->GetEnabled() && ds && ds->GetActive();
  if (active != FActive) {
    FActive = active;
    ActiveChanged();
  }
  const bool editing = active && (ds->GetState() == dsEdit || ds->GetState() == dsInsert);
  if (editing != FEditing) {
    FEditing = editing;
    EditingChanged();
  }
}

void TDataLink::DataEvent(TDataEvent Event, TField *Field)
{
  // State updates pass even while inactive, which is how a link becomes active; every other event
  // is dropped until then.
  if (Event == deUpdateState) {
    UpdateState();
    return;
  }
  if (!FActive)
    return;
  switch (Event) {
  case deFieldChange:
  case deRecordChange:
    RecordChanged(Field);
    break;
  case deDataSetChange:
    DataSetChanged();
    break;
  case deDataSetScroll:
    DataSetScrolled();
    break;
  case deLayoutChange:
    LayoutChanged();
    break;
  case deUpdateRecord:
    UpdateData();
    break;
  case deCheckBrowseMode:
    CheckBrowseMode();
    break;
  case deUpdateState:
    break;
  }
}

TDataSource::TDataSource(TDataSet *DataSet)
{
  SetDataSet(DataSet);
}

TDataSource::~TDataSource()
{
  SetDataSet(nullptr);
  // A copy is iterated because SetDataSource erases each link from FDataLinks.
  for (TDataLink *link : std::vector<TDataLink *>(FDataLinks))
    link->SetDataSource(nullptr);
}

void TDataSource::SetDataSet(TDataSet *Value)
{
  if (Value == FDataSet)
    return;
  if (FDataSet)
    FDataSet->RemoveDataSource(this);
  FDataSet = Value;
  if (FDataSet)
    FDataSet->AddDataSource(this);
  NotifyState();
}

void TDataSource::SetEnabled(bool Value)
{
  if (Value == FEnabled)
    return;
  FEnabled = Value;
  NotifyState();
}

void TDataSource::Edit()
{
  if (FAutoEdit && FDataSet && FDataSet->GetState() == dsBrowse)
    FDataSet->Edit();
}

void TDataSource::NotifyState()
{
  TDataSetState state = dsInactive;
  if (FEnabled && FDataSet && FDataSet->GetActive())
    state = FDataSet->GetState();
  // Links are iterated from a copy and rechecked, because a link's handler may detach itself or
  // others; detached links are skipped.
  for (TDataLink *link : std::vector<TDataLink *>(FDataLinks))
    if (std::find(FDataLinks.begin(), FDataLinks.end(), link) != FDataLinks.end())
      link->UpdateState();
  // OnStateChange fires only when the computed state changes; a disabled source or inactive
  // dataset counts as dsInactive.
  if (state != FState) {
    FState = state;
    if (OnStateChange)
      OnStateChange(this);
  }
}

void TDataSource::DataEvent(TDataEvent Event, TField *Field)
{
  if (Event == deUpdateState) {
    NotifyState();
    return;
  }
  if (!FEnabled || FState == dsInactive)
    return;
  // Links receive each event before OnDataChange or OnUpdateData runs.
  for (TDataLink *link : std::vector<TDataLink *>(FDataLinks))
    if (std::find(FDataLinks.begin(), FDataLinks.end(), link) != FDataLinks.end())
      link->DataEvent(Event, Field);
  switch (Event) {
  case deFieldChange:
  case deRecordChange:
    if (OnDataChange)
      OnDataChange(this, Field);
    break;
  case deDataSetChange:
  case deDataSetScroll:
  case deLayoutChange:
    // Dataset-wide events report no particular field.
    if (OnDataChange)
      OnDataChange(this, nullptr);
    break;
  case deUpdateRecord:
    if (OnUpdateData)
      OnUpdateData(this);
    break;
  default:
    break;
  }
}

void TDataSet::AddDataSource(TDataSource *Source)
{
  // Duplicates are not checked here; SetDataSet returns early when given the dataset it already
  // has.
  FDataSources.push_back(Source);
}

void TDataSet::RemoveDataSource(TDataSource *Source)
{
  FDataSources.erase(std::remove(FDataSources.begin(), FDataSources.end(), Source), FDataSources.end());
}
