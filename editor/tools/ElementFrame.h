// What the drawing-tool controller (ElementOperations.h) and a drawing page say to each other: the
// page as the controller sees it (IElementFrame, and IPartElementFrame on the parts page), and
// the document as the controller sees it (IElementOpModel). The numberings they pass are in
// ToolCodes.h.
#pragma once

#include "ToolCodes.h"
#include "framework/widgets/uDraperonSettings.h"
#include "model/document/Model.h"
#include "platform/core/Extended.h"

class TModelPlan;
class TModelPartList;

// The page that a drawing-tool controller works for.
class IElementFrame {
public:
  // The tool of the pressed tool button.
  virtual TToolCode GetToolCode() = 0;
  // The cursor of the current tool.
  virtual TCursorNumber GetCursor() = 0;
  // Selects exactly these elements, then refreshes the edit actions.
  virtual void SelectElements(const TSelectionIndices &Indices) = 0;
  virtual void RefreshWordLists() = 0;
  virtual void Redraw() = 0;
  // Shows an element just added and selected; the page may repaint only its pixels.
  virtual void RedrawAdded(const TModelElement *) { Redraw(); }
  virtual void UpdateEditActions() = 0;
  virtual void SelectElement(int PointIndex, bool Exclusive) = 0;
  // Presses the arrow button (tool code 0).
  virtual void ResetTool() = 0;

protected:
  ~IElementFrame() = default;
};

// The parts page adds the part being edited.
class IPartElementFrame : public IElementFrame {
public:
  // Index of the part being edited in the document's part list; -1 when none is chosen.
  virtual int GetCurrentPart() = 0;

protected:
  ~IPartElementFrame() = default;
};

// What the controller needs of the pattern document. TElementOpModelOf adapts the document class
// (TDrpModel, or any class with these members) without the model knowing of the editor.
class IElementOpModel {
public:
  virtual TModelPlan *GetPlan() const = 0;
  virtual TModelPartList *GetParts() const = 0;
  // The plan's extents that the views show.
  virtual Extended GetWorkAreaWidth() const = 0;
  virtual void SetWorkAreaWidth(Extended Value) = 0;
  virtual Extended GetWorkAreaHeight() const = 0;
  virtual void SetWorkAreaHeight(Extended Value) = 0;
  // Pixels per inch of the screen (format settings) over the plan's unit factor.
  virtual int GetScreenScale() const = 0;
  virtual void Undo() = 0;
  virtual void Redo() = 0;

protected:
  ~IElementOpModel() = default;
};

template <typename TDocument> class TElementOpModelOf final : public IElementOpModel {
public:
  explicit TElementOpModelOf(TDocument *ADocument) : FDocument(ADocument) {}
  TDocument *GetDocument() const { return FDocument; }

  TModelPlan *GetPlan() const override { return FDocument->GetPlan(); }
  TModelPartList *GetParts() const override { return FDocument->GetParts(); }
  Extended GetWorkAreaWidth() const override { return FDocument->GetWorkAreaWidth(); }
  void SetWorkAreaWidth(Extended Value) override { FDocument->SetWorkAreaWidth(Value); }
  Extended GetWorkAreaHeight() const override { return FDocument->GetWorkAreaHeight(); }
  void SetWorkAreaHeight(Extended Value) override { FDocument->SetWorkAreaHeight(Value); }
  int GetScreenScale() const override { return FDocument->GetScreenScale(GetMonitorPpi()); }
  void Undo() override { FDocument->Undo(); }
  void Redo() override { FDocument->Redo(); }

private:
  TDocument *FDocument;
};

// What the pages hand their controller.
using TDrpModelOps = TElementOpModelOf<TDrpModel>;
