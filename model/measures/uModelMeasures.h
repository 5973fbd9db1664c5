// The measures of a pattern: named values in centimetres with one value per size, grouped into
// ordered measure groups. The plan owns one TModelMeasureList; formulas read measures by name and
// store results in them (a measure also has point, line and curve slots for construction
// results); the editor's measure tree observes the list through the codes below.
//
// Codes of TModelMeasureList: 2 added (the measure), 4 deleted (the measure, still alive during
// the update and used only as a key, and its former index), 6 moved, 9 group added (the group),
// 10 group deleted (its index), 11 group moved, 12 measure joined a group, 13 measure left a
// group, 14 measure moved within its group. Codes 6 and 11 to 14 carry a TMeasureNotice.
#pragma once

#include "geometry/Geometry.h"
#include "model/objects/ObserverObjects.h"
#include "platform/core/Exception.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

DRP_DECLARE_EXCEPTION(EModelMeasureError, Exception)

class TModelMeasure;
class TModelMeasureList;
class TMeasureGroup;
class TMeasureGroupList;

// A curve result of a formula: two plan point indexes and the two control points between them.
struct TCurveSlot {
  int32_t StartPoint = 0;
  TExtPoint2D Ctrl1{0, 0};
  TExtPoint2D Ctrl2{0, 0};
  int32_t EndPoint = 0;
};

// The record that codes 6 and 11 to 14 of the measure list carry. 6: the measure and its old and
// new list index; 11: the group and its old and new index; 12: the group, the measure and its index
// in the group (NewIndex); 13: the group, the measure and its former index in the group
// (OldIndex); 14: the group, the measure and its old and new index in the group.
class TMeasureNotice : public TObject {
public:
  TMeasureGroup *Group = nullptr;
  TModelMeasure *Measure = nullptr;
  int OldIndex = -1;
  int NewIndex = -1;
};

// One size's value of a measure.
class TModelMeasureSize : public TModelObject {
public:
  explicit TModelMeasureSize(TModelMeasure *AMeasure = nullptr, Extended AValue = 0);

  Extended GetValue() const { return FValue; }
  // Stores, marks modified and reports through the measure; the current value changes nothing.
  void SetValue(Extended AValue);

private:
  Extended FValue;
};

// The per-size values of one measure, in size order.
class TModelMeasureSizeTransform : public TModelObjectList {
public:
  explicit TModelMeasureSizeTransform(TModelMeasure *AMeasure) : FMeasure(AMeasure) {}

  TModelMeasureSize *Get(int Index) const;
  // Appends the entry of a new size.
  TModelMeasureSize *AddSize(Extended Value = 0);

private:
  TModelMeasure *FMeasure;
};

class TModelMeasure : public TModelObject {
public:
  TModelMeasure();
  ~TModelMeasure() override;

  // The measure counts as modified when any of its size values is.
  bool GetModified() const override;
  void SetModified(bool AValue) override;

  // The list the measure belongs to, nullptr for a template.
  TModelMeasureList *GetList() const;

  TMeasureGroup *GetGroup() const { return FGroup; }
  // Joining a group forgets the stored index below.
  void SetGroup(TMeasureGroup *AGroup);
  // What a model file gave as the group index of a measure in no group: -1, or any other negative
  // value, which the file keeps as it was read.
  int32_t GetNoGroupIndex() const { return FNoGroupIndex; }
  void SetNoGroupIndex(int32_t AValue) { FNoGroupIndex = AValue < 0 ? AValue : -1; }
  const QString &GetName() const { return FName; }
  void SetName(const QString &AName);
  Extended GetValue() const { return FValue; }
  void SetValue(Extended AValue);
  const QString &GetFullName() const { return FFullName; }
  void SetFullName(const QString &AName);
  const QString &GetText1() const { return FText1; }
  void SetText1(const QString &AText);
  const QString &GetText2() const { return FText2; }
  void SetText2(const QString &AText);
  int32_t GetTag() const { return FTag; }
  void SetTag(int32_t ATag) { FTag = ATag; }

  // Construction results; formulas write them on every run, so they do not mark the measure.
  const TCurveSlot &GetCurveSlot() const { return FCurveSlot; }
  void SetCurveSlot(const TCurveSlot &ASlot) { FCurveSlot = ASlot; }
  const TExtLine2D &GetLineSlot() const { return FLineSlot; }
  void SetLineSlot(const TExtLine2D &ASlot);
  const TExtPoint2D &GetPointSlot() const { return FPointSlot; }
  void SetPointSlot(const TExtPoint2D &ASlot);
  // The line and point slots as a model file gave them: 80 bytes, five 16-byte slots (line A, B,
  // C, point X, Y) with their padding; empty otherwise. The file keeps these bytes verbatim, so a
  // slot keeps its stored bytes until a different value is set in it, and bytes that hold no
  // finite value are kept as they were while the slot's value reads as 0.
  const QByteArray &GetStoredSlots() const { return FStoredSlots; }
  // All five slots hold the stored bytes from now on (none when AValue is not 80 bytes).
  void SetStoredSlots(const QByteArray &AValue);
  // Whether slot Index (0 to 4) still holds its stored bytes.
  bool HoldsStoredSlot(int Index) const { return (FStoredSlotMask >> Index) & 1; }

  TModelMeasureSizeTransform *GetSizes() const { return FSizes.get(); }

  void MoveUpInGroup();
  void MoveDownInGroup();

  // Tells the plan through the list that the model changed.
  void Changed();

private:
  friend class TModelMeasureList;
  void MoveInGroup(int Step);
  void SetSlot(int Index, Extended &Slot, Extended Value);

  TMeasureGroup *FGroup = nullptr;
  int32_t FNoGroupIndex = -1;
  QString FName;
  Extended FValue = 0;
  QString FFullName;
  QString FText1, FText2;
  TCurveSlot FCurveSlot;
  TExtLine2D FLineSlot{0, 0, 0};
  TExtPoint2D FPointSlot{0, 0};
  QByteArray FStoredSlots;
  uint8_t FStoredSlotMask = 0;
  int32_t FTag = 0;
  std::unique_ptr<TModelMeasureSizeTransform> FSizes;
};

class TMeasureGroup : public TModelObject {
public:
  // A group made outside a list is a template for TMeasureGroupList::Add.
  explicit TMeasureGroup(TMeasureGroupList *AList = nullptr);

  TMeasureGroupList *GetList() const { return FList; }
  const QString &GetName() const { return FName; }
  void SetName(const QString &AName);
  bool GetFlag() const { return FFlag; }
  void SetFlag(bool AFlag);
  const QString &GetDescription() const { return FDescription; }
  void SetDescription(const QString &ADescription);

  int Count() const { return int(FMeasures.size()); }
  TModelMeasure *Get(int Index) const;
  int IndexOf(const TModelMeasure *Measure) const;
  int IndexInList() const;
  // Within the group list; both return the group's index afterwards.
  int MoveUp();
  int MoveDown();
  // Within the group's measures.
  virtual void Move(int OldIndex, int NewIndex);
  virtual void Changed();

private:
  friend class TModelMeasure;
  friend class TMeasureGroupList;

  TMeasureGroupList *FList;
  QString FName;
  bool FFlag = true;
  QString FDescription;
  std::vector<TModelMeasure *> FMeasures;
};

class TMeasureGroupList : public TModelObjectList {
public:
  explicit TMeasureGroupList(TModelMeasureList *AMeasureList) : FMeasureList(AMeasureList) {}

  TModelMeasureList *GetMeasureList() const { return FMeasureList; }

  int AddGroup(const QString &Name);
  // Copies the template's name, flag and description into a new group.
  TMeasureGroup *Add(const TMeasureGroup &Template);
  int Add(std::unique_ptr<TModelObject> Obj) override;
  TMeasureGroup *FindByName(const QString &Name) const;
  TMeasureGroup *Get(int Index) const;

  // The group's measures leave it (code 13 each) and stay in the measure list; then code 10.
  void Delete(int Index) override;
  void Move(int OldIndex, int NewIndex) override;
  virtual void Changed();

private:
  int Append(std::unique_ptr<TMeasureGroup> Group);

  TModelMeasureList *FMeasureList;
};

class TModelMeasureList : public TModelObjectList {
public:
  explicit TModelMeasureList(TObject *APlan = nullptr);
  ~TModelMeasureList() override;

  // Fired on every change a measure or group reports; the plan binds it.
  std::function<void()> OnChanged;
  // The number of model sizes, asked when a measure is added; the plan binds it.
  std::function<int()> OnGetSizeCount;
  // Fired first when a measure is about to be deleted, batch or not; the document's size rules
  // let go of it here.
  std::function<void(TModelMeasure *Measure)> OnMeasureDeleting;

  TObject *GetPlan() const { return GetOwner(); }
  TMeasureGroupList *GetGroups() const { return FGroups.get(); }
  const QStringList &GetNames() const { return FNames; }
  // Grows with every change of a name or of a name's position: whoever indexes the names keeps
  // its index while this stays.
  uint64_t GetNamesStamp() const { return FNamesStamp; }

  bool GetModified() const override;
  void SetModified(bool AValue) override;

  int Count() const { return GetCount(); }
  TModelMeasure *Get(int Index) const;
  // Exact and case-sensitive; the first measure of that name.
  int IndexOfName(const QString &Name) const;

  // Adds a copy of the template with one zero value per model size; returns its index.
  int Add(const TModelMeasure &Template);
  int Add(std::unique_ptr<TModelObject> Obj) override;
  void Delete(int Index) override;
  void Clear() override;
  void Move(int OldIndex, int NewIndex) override;
  virtual void Changed();
  virtual void MeasureMovedInGroup(TModelMeasure *Measure, int OldPosition, int NewPosition);

  // Keeping the size values in step with the size list. A size was added: every measure with
  // fewer values than SizeCount gets ones equal to its base value.
  void AddSizeEntries(int SizeCount);
  // After loading: measures with fewer values than SizeCount get zero values.
  void LevelSizeEntries(int SizeCount);
  // The size at Index was deleted.
  void DeleteSizeEntries(int Index);

private:
  friend class TModelMeasure;
  friend class TMeasureGroupList;
  void NameChanged(TModelMeasure *Measure);
  void NotifyNotice(int Code, TMeasureNotice &Notice);
  void Append(std::unique_ptr<TModelMeasure> Measure);
  void NamesChanged()
  {
    FNameIndexValid = false;
    ++FNamesStamp;
  }

  std::unique_ptr<TMeasureGroupList> FGroups;
  QStringList FNames;
  // Built on the first look-up after a change: formulas look names up many times per run.
  mutable QHash<QString, int> FNameIndex;
  mutable bool FNameIndexValid = false;
  uint64_t FNamesStamp = 0;
};
