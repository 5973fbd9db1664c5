// Lists that show objects living elsewhere (a catalogue's tables, a model's markers, sizes or
// elements) and hold no items of their own: the owner says how many rows there are and the list
// asks for each row's text when it is painted, so a rename or a move shows as soon as the list
// repaints.
//
// TCountedListModel is the base of every such model: the row count and the two ways it changes
// (a reset that drops the selection, or rows added or taken at the end so the rows that stay keep
// theirs). TVirtualListModel asks through OnGetText and, when OnNewText is assigned, hands a text
// typed in place to its owner; TVirtualListView is the one-column view over it, with the few steps
// the frames need: the selected item, selecting one, opening and ending the in-place editor, and a
// key hook.
#pragma once

#include "platform/widgets/KeyHook.h"

#include <QAbstractListModel>
#include <QListView>

#include <functional>

class TCountedListModel : public QAbstractListModel {
public:
  using QAbstractListModel::QAbstractListModel;

  int GetCount() const { return FCount; }
  int rowCount(const QModelIndex &Parent = QModelIndex()) const override;

protected:
  // Rebuilds the list with Count rows; the selection is dropped.
  void ResetCount(int Count);
  // Rows are added or removed at the end, so the rows that stay keep their selection.
  void ResizeCount(int Count);
  // One row more at Row, or one fewer; the rows after it shift with their selection.
  void InsertCountRow(int Row);
  void RemoveCountRow(int Row);
  // Every row's Roles are asked again.
  void RepaintRows(const QList<int> &Roles);
  // Whether Index names one of the rows.
  bool HasRow(const QModelIndex &Index) const { return Index.isValid() && Index.row() < FCount; }

private:
  int FCount = 0;
};

class TVirtualListModel : public TCountedListModel {
public:
  using TCountedListModel::TCountedListModel;

  // Rebuilds the list with Count items; the selection is dropped.
  void SetCount(int Count) { ResetCount(Count); }
  // Every item's text is asked again.
  void Repaint() { RepaintRows({Qt::DisplayRole, Qt::EditRole}); }

  std::function<QString(int Index)> OnGetText;
  // Assigned: items are editable in place, and a typed text that differs from the item's arrives here.
  std::function<void(int Index, const QString &Text)> OnNewText;

  QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex &Index, const QVariant &Value, int Role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex &Index) const override;
};

class TVirtualListView : public QListView {
public:
  explicit TVirtualListView(QWidget *Parent = nullptr);

  TVirtualListModel *GetList() const { return FList; }
  // The first selected item, -1 when none is.
  int GetSelectedIndex() const;
  // Selects and makes current item Index (nothing for an index outside the list).
  void SelectIndex(int Index);
  void ClearSelected();
  // Opens the in-place editor of an item.
  void EditIndex(int Index);
  // Commits and closes an open in-place editor, so a typed text is kept.
  void EndEditNode();
  bool IsEditing() const { return state() == QAbstractItemView::EditingState; }

  // Called first for every key the list gets (not its editor's); setting Key to 0 consumes it.
  TKeyDownHook OnKeyDown;

protected:
  void keyPressEvent(QKeyEvent *Event) override;

private:
  TVirtualListModel *FList;
};
