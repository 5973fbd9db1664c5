// The counted list model base and the one-column list over it that both programs' frames use.
#include "VirtualList.h"

#include <QKeyEvent>

#include <algorithm>

int TCountedListModel::rowCount(const QModelIndex &Parent) const
{
  // Only the invisible root has rows: an item index as parent reports zero, so every view sees a
  // flat list.
  return Parent.isValid() ? 0 : FCount;
}

void TCountedListModel::ResetCount(int Count)
{
  beginResetModel();
  // A negative count is clamped to zero, so ResetCount(-1) gives an empty list rather than a
  // negative row count.
  FCount = std::max(Count, 0);
  endResetModel();
}

void TCountedListModel::ResizeCount(int Count)
{
  Count = std::max(Count, 0);
  // The change is announced only for the rows past the shorter end. Going from 3 to 5 inserts rows
  // 3..4, going from 5 to 2 removes rows 2..4, and an equal count emits nothing. FCount changes
  // between the begin and end calls, so views still see the old count during the "about to"
  // signals.
  if (Count > FCount) {
    beginInsertRows(QModelIndex(), FCount, Count - 1);
    FCount = Count;
    endInsertRows();
  } else if (Count < FCount) {
    beginRemoveRows(QModelIndex(), Count, FCount - 1);
    FCount = Count;
    endRemoveRows();
  }
}

void TCountedListModel::InsertCountRow(int Row)
{
  beginInsertRows(QModelIndex(), Row, Row);
  ++FCount;
  endInsertRows();
}

void TCountedListModel::RemoveCountRow(int Row)
{
  beginRemoveRows(QModelIndex(), Row, Row);
  --FCount;
  endRemoveRows();
}

void TCountedListModel::RepaintRows(const QList<int> &Roles)
{
  // An empty list has no index(0) to name the range with, so nothing is emitted.
  if (FCount > 0)
    emit dataChanged(index(0), index(FCount - 1), Roles);
}

QVariant TVirtualListModel::data(const QModelIndex &Index, int Role) const
{
  if (!HasRow(Index) || !OnGetText)
    return QVariant();
  if (Role == Qt::DisplayRole || Role == Qt::EditRole)
    return OnGetText(Index.row());
  return QVariant();
}

bool TVirtualListModel::setData(const QModelIndex &Index, const QVariant &Value, int Role)
{
  if (Role != Qt::EditRole || !HasRow(Index) || !OnNewText)
    return false;
  // The editor hands back its text however it closes: an unchanged name is no change.
  const QString text = Value.toString();
  // Without OnGetText there is nothing to compare with, so the text is always passed on. An
  // unchanged text still returns true, so the editor closes as after any accepted edit.
  if (!OnGetText || text != OnGetText(Index.row()))
    OnNewText(Index.row(), text);
  return true;
}

Qt::ItemFlags TVirtualListModel::flags(const QModelIndex &Index) const
{
  if (!Index.isValid())
    return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (OnNewText)
    f |= Qt::ItemIsEditable;
  return f;
}

TVirtualListView::TVirtualListView(QWidget *Parent) : QListView(Parent), FList(new TVirtualListModel(this))
{
  setModel(FList);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // The editor opens on the platform's edit key or on a click on an item that is already selected.
  // A double click does not open it.
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  setUniformItemSizes(true);
}

int TVirtualListView::GetSelectedIndex() const
{
  // The smallest row among the selected indexes is kept, so the topmost item wins if more than one
  // is ever selected.
  const QModelIndexList selected = selectionModel()->selectedIndexes();
  int first = -1;
  for (const QModelIndex &index : selected)
    if (first < 0 || index.row() < first)
      first = index.row();
  return first;
}

void TVirtualListView::SelectIndex(int Index)
{
  if (Index < 0 || Index >= FList->GetCount())
    return;
  // With ClearAndSelect, the item becomes current and the old selection is replaced in one step.
  // scrollTo then brings the item into view.
  selectionModel()->setCurrentIndex(FList->index(Index), QItemSelectionModel::ClearAndSelect);
  scrollTo(FList->index(Index));
}

void TVirtualListView::ClearSelected()
{
  selectionModel()->clearSelection();
}

void TVirtualListView::EditIndex(int Index)
{
  if (Index < 0 || Index >= FList->GetCount())
    return;
  setCurrentIndex(FList->index(Index));
  edit(FList->index(Index));
}

void TVirtualListView::EndEditNode()
{
  if (!IsEditing())
    return;
  // The editor is found at the current index, which EditIndex set before opening it. commitData
  // runs before closeEditor, so the typed text reaches setData before the editor goes away.
  if (QWidget *editor = indexWidget(currentIndex())) {
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
}

void TVirtualListView::keyPressEvent(QKeyEvent *Event)
{
  int key = 0;
  // When the hook takes the key, the base class never sees it, so built-in navigation and the edit
  // key are skipped too.
  if (HookTakesKey(OnKeyDown, Event, key))
    return;
  QListView::keyPressEvent(Event);
}
