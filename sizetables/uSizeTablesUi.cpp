// Lists that ask their owner for each text when painted, so they never hold a stale copy of the
// catalogue; and the small builders that give every size-tables form the same titles, tool bars
// and buttons bound to actions.
#include "uSizeTablesUi.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QToolBar>
#include <algorithm>

void TVirtualListModel::SetCount(int Count)
{
  // A model reset makes views drop their rows and selection; a negative count becomes 0.
  beginResetModel();
  FCount = std::max(Count, 0);
  endResetModel();
}

void TVirtualListModel::Repaint()
{
  // Every row's text is asked again; an empty list emits nothing, since index(-1) would be
  // invalid.
  if (FCount > 0)
    emit dataChanged(index(0), index(FCount - 1), {Qt::DisplayRole, Qt::EditRole});
}

int TVirtualListModel::rowCount(const QModelIndex &Parent) const
{
  // The list is flat: any valid parent has no children.
  return Parent.isValid() ? 0 : FCount;
}

QVariant TVirtualListModel::data(const QModelIndex &Index, int Role) const
{
  if (!Index.isValid() || Index.row() >= FCount || !OnGetText)
    return QVariant();
  // The edit role returns the same text, so the in-place editor opens with the item's current
  // name.
  if (Role == Qt::DisplayRole || Role == Qt::EditRole)
    return OnGetText(Index.row());
  return QVariant();
}

bool TVirtualListModel::setData(const QModelIndex &Index, const QVariant &Value, int Role)
{
  if (Role != Qt::EditRole || !Index.isValid() || Index.row() >= FCount || !OnNewText)
    return false;
  // The editor hands back its text however it closes: an unchanged name is no change.
  const QString text = Value.toString();
  // True is returned even for an unchanged text, so the editor closes normally; e.g. retyping the
  // same name never reaches OnNewText.
  if (!OnGetText || text != OnGetText(Index.row()))
    OnNewText(Index.row(), text);
  return true;
}

Qt::ItemFlags TVirtualListModel::flags(const QModelIndex &Index) const
{
  if (!Index.isValid())
    return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Items become editable only when OnNewText is assigned, so a list without it ignores the edit
  // triggers.
  if (OnNewText)
    f |= Qt::ItemIsEditable;
  return f;
}

TVirtualListView::TVirtualListView(QWidget *Parent) : QListView(Parent), FList(new TVirtualListModel(this))
{
  setModel(FList);
  // One item at a time, edited with the edit key or a click on the already selected item; uniform
  // sizes mean the view assumes every row is as tall as the others.
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  setUniformItemSizes(true);
}

int TVirtualListView::GetSelectedIndex() const
{
  const QModelIndexList selected = selectionModel()->selectedIndexes();
  // The lowest selected row is returned; with single selection at most one row is selected.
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
  // ClearAndSelect makes the item the only selected one and the current one, then the list scrolls
  // to it.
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
  // The item is made current first, so EndEditNode later finds its editor through currentIndex.
  setCurrentIndex(FList->index(Index));
  edit(FList->index(Index));
}

void TVirtualListView::EndEditNode()
{
  if (!IsEditing())
    return;
  if (QWidget *editor = indexWidget(currentIndex())) {
    // commitData pushes the typed text through setData to OnNewText before the editor closes;
    // closing alone would drop it.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
}

void TVirtualListView::keyPressEvent(QKeyEvent *Event)
{
  int key = Event->key();
  if (OnKeyDown) {
    OnKeyDown(key, Event->modifiers());
    // Only a 0 stops the key: any other value the hook writes is ignored, since the base class
    // reads the event, not key.
    if (key == 0) {
      Event->accept();
      return;
    }
  }
  QListView::keyPressEvent(Event);
}

QLabel *MakePanelTitle(const QString &Text, const QString &Name, QWidget *Parent)
{
  // The caption is bold on a styled frame filled with the button background colour.
  auto *label = new QLabel(Text, Parent);
  label->setObjectName(Name);
  label->setFrameShape(QFrame::StyledPanel);
  label->setAutoFillBackground(true);
  label->setBackgroundRole(QPalette::Button);
  label->setMargin(3);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

QAction *MakeAction(const QString &Name, const QString &Caption, const QString &Hint, QWidget *Owner,
                    QStyle::StandardPixmap Icon)
{
  auto *action = new QAction(Caption, Owner);
  action->setObjectName(Name);
  if (!Hint.isEmpty())
    action->setToolTip(Hint);
  // SP_CustomBase marks "no icon"; any other value takes the standard icon from Owner's style.
  if (Icon != QStyle::SP_CustomBase)
    action->setIcon(Owner->style()->standardIcon(Icon));
  return action;
}

QToolBar *MakeToolBar(const QString &Name, QWidget *Parent)
{
  auto *bar = new QToolBar(Parent);
  bar->setObjectName(Name);
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  bar->setIconSize(QSize(16, 16));
  return bar;
}

void BindButton(QAbstractButton *Button, QAction *Action)
{
  // The button copies the action once now and again on every change signal, so disabling or hiding
  // the action does the same to the button.
  auto sync = [Button, Action] {
    Button->setText(Action->text());
    Button->setToolTip(Action->toolTip());
    Button->setEnabled(Action->isEnabled());
    Button->setVisible(Action->isVisible());
  };
  sync();
  QObject::connect(Action, &QAction::changed, Button, sync);
  QObject::connect(Button, &QAbstractButton::clicked, Action, [Action] { Action->trigger(); });
}
