// The per-size value frames of the sizes page (uSizesFrame.h): one tree of the model's points,
// measures or texts with an edit panel that shows and writes the selected element's value at one
// size. TfamSizeElement is their base; TfamSizePoints edits a point's X and Y offsets,
// TfamSizeMeasures a measure's value, TfamSizeTexts a text's size text. TfamSizeElementLists holds
// the three on tabs, bound to a document, and repaints the page's work area after each change.
//
// The frames keep no element pointers: a node is an element index, looked up in the document each
// time it is needed, so an element deleted elsewhere can only make a node show nothing. The same
// virtual node list (TSizeNodeModel) serves the sizes tree of the page.
#pragma once

#include "editor/pages/uEditorFrame.h"
#include "editor/pages/uListFrames.h"
#include "framework/widgets/VirtualList.h"

#include <array>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class TDrpModel;
class TLwExtEdit;
class TLwViewPort2D;
class TModelMeasure;
class TModelObject;
class TModelPoint;
class TModelText;

// A flat list of Count rows whose texts are asked for when shown; editable in place when
// OnSetText is assigned, and its rows draggable when Draggable is set.
class TSizeNodeModel : public TCountedListModel {
public:
  using TCountedListModel::TCountedListModel;

  std::function<QString(int Row)> OnGetText;
  // A text typed in place; the model keeps no text of its own.
  std::function<void(int Row, const QString &Text)> OnSetText;
  bool Draggable = false;

  // Rows are added or removed at the end, so the rows that stay keep their selection.
  void SetCount(int Count) { ResizeCount(Count); }
  // Every row's text is asked again.
  void Refresh() { RepaintRows({Qt::DisplayRole}); }

  QVariant data(const QModelIndex &Index, int Role) const override;
  bool setData(const QModelIndex &Index, const QVariant &Value, int Role) override;
  Qt::ItemFlags flags(const QModelIndex &Index) const override;
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
};

class TfamSizeElement : public TfamCustom {
  Q_OBJECT

public:
  explicit TfamSizeElement(QWidget *Parent = nullptr);

  TLwTreeView *vtMain;
  QWidget *pnlEdit;
  QAction *actApply;
  QAction *actCancel;
  QPushButton *btnApply;
  QPushButton *btnCancel;

  // The element of a node (nullptr for none or an index below 0).
  std::function<TModelObject *(int Index)> OnGetElement;
  // After values were written.
  std::function<void()> OnChanged;

  int GetSizeIndex() const { return FSizeIndex; }
  // -1: none; the fields follow.
  void SetSizeIndex(int Value);
  int GetCount() const { return FNodes->GetCount(); }
  void SetCount(int Value);
  // Selects that node alone and loads it.
  void SelectItem(int Index);
  // The selected node, -1 when none is.
  int SelectedIndex() const;
  // The node texts are asked again.
  void RefreshNodes() { FNodes->Refresh(); }

  // The edit fields from the selected element at SizeIndex; the fields are disabled without one.
  virtual void LoadValues() = 0;
  // The fields into the element; the base only fires OnChanged.
  virtual void ApplyValues();

protected:
  virtual QString NodeText(int Index) const = 0;
  // The element of the selected node.
  TModelObject *SelectedElement() const;
  // The selected element when values may be written or shown: one exists and a size is set.
  template <class T> T *Editable() const
  {
    return FSizeIndex >= 0 ? dynamic_cast<T *>(SelectedElement()) : nullptr;
  }
  // A row of the edit panel: caption and field.
  void AddField(QLabel *Caption, QWidget *Field);
  // The fields, apply and revert are offered only with a value to edit.
  void SetEditable(bool Value);

private:
  TSizeNodeModel *FNodes;
  int FSizeIndex = -1;
};

class TfamSizePoints : public TfamSizeElement {
  Q_OBJECT

public:
  explicit TfamSizePoints(QWidget *Parent = nullptr);

  QLabel *lblXOfs;
  TLwExtEdit *edtXOfs;
  QLabel *lblYOfs;
  TLwExtEdit *edtYOfs;

  void LoadValues() override;
  void ApplyValues() override;

protected:
  QString NodeText(int Index) const override;
};

class TfamSizeMeasures : public TfamSizeElement {
  Q_OBJECT

public:
  explicit TfamSizeMeasures(QWidget *Parent = nullptr);

  QLabel *lblIzmer;
  TLwExtEdit *edtIzmer;

  void LoadValues() override;
  void ApplyValues() override;

protected:
  QString NodeText(int Index) const override;
};

class TfamSizeTexts : public TfamSizeElement {
  Q_OBJECT

public:
  explicit TfamSizeTexts(QWidget *Parent = nullptr);

  QLabel *lblText;
  QLineEdit *edtText;

  void LoadValues() override;
  void ApplyValues() override;

protected:
  QString NodeText(int Index) const override;
};

class TfamSizeElementLists : public TfamElementLists {
  Q_OBJECT

public:
  explicit TfamSizeElementLists(QWidget *Parent = nullptr);

  QWidget *tsPoints;
  QWidget *tsMeasures;
  QWidget *tsTexts;
  TfamSizePoints *famSizePoints;
  TfamSizeMeasures *famSizeMeasures;
  TfamSizeTexts *famSizeTexts;

  TDrpModel *GetModel() const { return FModel; }
  // The frames look their elements up in this document (nullptr: none).
  void SetModel(TDrpModel *Value);
  // Repainted after every change of a value.
  void SetWorkArea(TLwViewPort2D *Value) { FWorkArea = Value; }
  // The three frames.
  std::array<TfamSizeElement *, 3> Frames() const { return {famSizePoints, famSizeMeasures, famSizeTexts}; }

private:
  void Changed();

  TDrpModel *FModel = nullptr;
  TLwViewPort2D *FWorkArea = nullptr;
};
