// The pattern document: one open model file. TDrpModel derives from the framework's document base
// (LwFiles.h) and owns every part of the model: the drawing plan (ModelPlan.h), the parts
// (ModelParts.h), the markers (MarkerPieces.h), the sizes (ModelSizes.h), the size rules
// (ModelSizeRules.h) and the description. The plan and the parts reach their document through
// IPlanDocument and IPartsDocument; the document keeps per-size data in step by registering the
// plan and the parts with the size list, and keeps raw references clean: a plan element that goes
// leaves every part, a point or measure that goes leaves every size rule. TDrpModelFiles is the
// collection that the file manager makes model documents through.
//
// Ownership runs one way, so the document is torn down in this order: markers (their pieces are
// listed by part instances), parts (they refer to plan elements and sizes), size rules (plan
// points and measures), sizes, and the plan last.
#pragma once

#include "ModelSizeRules.h"
#include "framework/core/LwFiles.h"
#include "model/markers/MarkerPieces.h"
#include "model/parts/ModelParts.h"
#include "model/plan/ModelPlan.h"
#include "model/sizes/ModelSizes.h"

#include <QByteArray>
#include <QString>
#include <memory>

class TExtCanvas;

class TDrpModel : public TLwFile, public IPlanDocument, public IPartsDocument {
public:
  // The version of the model files this program reads and writes.
  static constexpr int32_t CurrentFileVersion = 0x11000;
  // What the document raises when its content changes (the editor's description does the same).
  static constexpr uint16_t ContentChanged = 0;

  // Use TLwFile::Create<TDrpModel>(...) (or TDrpModelFiles), which also starts or loads it.
  TDrpModel(TLwCustomFiles *Files, bool IsNew, const QString &FileName);
  ~TDrpModel() override;

  TModelPlan *GetPlan() const { return FPlan.get(); }
  TModelPartList *GetParts() const { return FParts.get(); }
  TModelMarkerList *GetMarkers() const { return FMarkers.get(); }
  TModelSizeList *GetSizes() const override { return FSizes.get(); }
  TSizeRuleList *GetSizeRules() const { return FSizeRules.get(); }

  // The document's own flag, or any of plan, parts, sizes, markers and size rules. Once true it
  // stays so until the document is cleared (saved or loaded): the walk over every element is made
  // only while the answer is no, and not again while no flag anywhere turned true since.
  bool GetModified() const override;
  // True does nothing; false clears the document and everything it owns.
  void SetModified(bool Value) override;
  // A new model: 90 by 120 cm work area, margin 2, an empty plan and no sizes; unmodified.
  void InitNew() override;
  // Loads through the save-loaders, then brings every per-size list level with the sizes; a model
  // just read is unmodified.
  void LoadFromStream(QIODevice &Stream) override;

  int GetSelectedColor() const override { return FSelectedColor; }
  void SetSelectedColor(int Value) { FSelectedColor = Value; }
  // The size mode is the auto-calculation switch: with it on, painting runs the formulas at every
  // size drawn. It is stored in the file.
  bool GetSizesMode() const { return FSizesMode; }
  // Recomputes every size entry of every plan point when the mode changes. The views switch it
  // off around a repaint of their own, so this alone is no change of the document.
  void SetSizesMode(bool Value);
  const QString &GetModelName() const { return FModelName; }
  // Cut to 255 characters; a new name marks the document changed.
  void SetModelName(const QString &Value);
  const QString &GetShortName() const { return FShortName; }
  void SetShortName(const QString &Value);
  Extended GetWorkAreaWidth() const { return FWorkAreaWidth; }
  // Stored fields: a new value marks the document changed.
  void SetWorkAreaWidth(Extended Value);
  Extended GetWorkAreaHeight() const { return FWorkAreaHeight; }
  void SetWorkAreaHeight(Extended Value);
  Extended GetMargin() const override { return FMargin; }
  void SetMargin(Extended Value) { FMargin = Value; }
  bool GetAutoCalculate() const override { return FSizesMode; }
  // The user's switch: the size mode, and the document changed when it did.
  void SetAutoCalculate(bool Value);
  // The description's bytes (rich text), kept and stored verbatim.
  const QByteArray &GetDescription() const { return FDescription; }
  void SetDescription(const QByteArray &Value);
  int32_t GetFileVersion() const { return FFileVersion; }
  void SetFileVersion(int32_t Value) { FFileVersion = Value; }

  void SetShowPointNames(bool Value);

  // Replays a step of the plan's history with the plan flagged as replaying, so the replayed edits
  // record nothing; the flag is cleared when the step fails too.
  void Undo();
  void Redo();

  // The element of that kind at Index (its list's index error otherwise) leaves every part.
  void RemovePointFromParts(int Index);
  void RemoveLineFromParts(int Index);
  void RemovePolyLineFromParts(int Index);
  void RemoveBezierFromParts(int Index);
  void RemoveSplineFromParts(int Index);
  void RemoveTextFromParts(TModelElement *Text);

  // The part's shift on the parts page.
  bool SetPartPosition(int Index, Extended X, Extended Y);
  // What a part's thumbnail shows of it: its name, the pieces to cut straight and opposite, and
  // the pieces of it placed on markers, over all its sizes. The part list's index error for an
  // index out of range.
  struct TPartInfo {
    QString Name;
    int StraightCount = 0;
    int OppositeCount = 0;
    int PlacedStraight = 0;
    int PlacedOpposite = 0;
  };
  TPartInfo GetPartInfo(int Index) const;
  // The part with all its elements, its points and its mirror image, at the size (-1 = base).
  void DrawPart(int Index, TExtCanvas &Canvas, int SizeIndex) const;
  void DrawMarker(int Index, TExtCanvas &Canvas) const;
  // The screen's pixels per inch (ScreenPpi, which the editor takes from its format settings) over
  // the plan's unit factor, rounded.
  int GetScreenScale(int ScreenPpi) const;

  // Names formulas can use: a Latin letter, "_" or a Cyrillic letter first, then those or digits.
  // On failure BadChar is the first character that breaks the rule (a blank for an empty name).
  static bool IsValidName(const QString &Name, QChar &BadChar);

  // Changes made between BeginUpdate and EndUpdate raise one change event at the end instead of
  // one each (grading a model touches every entry of every point).
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();

  // ---- IPlanDocument ----
  void PlanChanged() override;
  void BeginPlanChanges() override { BeginUpdate(); }
  void EndPlanChanges() override { EndUpdate(); }
  void RemoveFromParts(TModelElement *Element) override;
  // The parts holding the element and, for a point, the size rules naming it: what an undo record
  // of a deletion gives the element back to.
  std::vector<TObject *> PartsContaining(const TModelElement *Element) const override;
  void AddToPart(TObject *Part, TModelElement *Element) override;
  // Its place in every part and rule holding it, the notches on it or measured from it, and the
  // mirror points it is.
  std::vector<TPartLink> PartLinksOf(const TModelElement *Element) const override;
  void RestorePartLink(const TPartLink &Link) override;
  // Any part or size rule.
  bool MayHoldElements() const override;

  // ---- IPartsDocument ----
  std::vector<TModelElement *> GetSelectedElements() const override;
  void LockSelectionNotify() override;
  void UnlockSelectionNotify() override;
  TModelElementList *GetPlanList(int Type) const override;
  void PartDeleting(const TModelPart *Part) override;

  // A size rule is about to be freed: undo records let go of it.
  void SizeRuleDeleting(const TSizeRule *Rule);

private:
  mutable bool FKnownModified = false;
  // The stamps under which the last walk found every flag clear, and the last clearing cleared
  // them (0: none that holds).
  mutable uint64_t FFoundClear = 0;
  uint64_t FCleared = 0;
  std::unique_ptr<TModelPlan> FPlan;
  std::unique_ptr<TModelPartList> FParts;
  std::unique_ptr<TModelMarkerList> FMarkers;
  std::unique_ptr<TModelSizeList> FSizes;
  std::unique_ptr<TSizeRuleList> FSizeRules;
  int FSelectedColor = 255;
  bool FSizesMode = false;
  QString FModelName;
  QString FShortName;
  Extended FWorkAreaWidth = 0;
  Extended FWorkAreaHeight = 0;
  // Not stored in the file, so an opened model has it as a new one does.
  Extended FMargin = 2;
  QByteArray FDescription;
  int32_t FFileVersion = CurrentFileVersion;
  int FUpdateCount = 0;
  bool FChangePending = false;
};

// The collection of open model documents that the file manager makes them through.
class TDrpModelFiles : public TLwCustomFiles {
public:
  std::unique_ptr<TLwFile> CreateFile(const QString &FileName, bool IsNew) override;
  // "Draperon Designer Model(*.drp)" and "Drp".
  void GetFileType(QString &Description, QString &Extension) const override;
};
