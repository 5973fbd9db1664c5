// The small pieces the size-tables window, its frames and dialogs share.
//
// Their lists show objects that live in the catalogue: the tables, a table's sizes and rows, the
// catalogue's measures. TVirtualListModel holds no items of
// its own: its owner tells it how many there are (SetCount) and it asks for each item's text when
// it is painted, so a rename or a move shows as soon as the list repaints. An editable list hands
// the text typed in place to its owner. TVirtualListView is the one-column view over it, with the
// few steps the frames need: the selected item, selecting one, opening and ending the in-place
// editor, and a key hook.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStyle>
#include <functional>

class QAbstractButton;
class QAction;
class QLabel;
class QToolBar;
class QWidget;

class TVirtualListModel : public QAbstractListModel {
public:
  using QAbstractListModel::QAbstractListModel;

  int GetCount() const { return FCount; }
  // Rebuilds the list with Count items; the selection is dropped.
  void SetCount(int Count);
  // Every item's text is asked again.
  void Repaint();

  std::function<QString(int Index)> OnGetText;
  // Assigned: items are editable in place, and a typed text that differs from the item's arrives here.
  std::function<void(int Index, const QString &Text)> OnNewText;

  int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex &Index, const QVariant &Value, int Role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex &Index) const override;

private:
  int FCount = 0;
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
  std::function<void(int &Key, Qt::KeyboardModifiers Shift)> OnKeyDown;

protected:
  void keyPressEvent(QKeyEvent *Event) override;

private:
  TVirtualListModel *FList;
};

// A panel caption over a list or grid, as the windows' panels show them ("   Размери").
QLabel *MakePanelTitle(const QString &Text, const QString &Name, QWidget *Parent);
// An action with its component name, caption and hint, owned by Owner (the form or frame it
// belongs to, so the translation walk finds it).
// Icon SP_CustomBase: none.
QAction *MakeAction(const QString &Name, const QString &Caption, const QString &Hint, QWidget *Owner,
                    QStyle::StandardPixmap Icon = QStyle::SP_CustomBase);
// A flat tool bar showing the actions with their captions beside their icons.
QToolBar *MakeToolBar(const QString &Name, QWidget *Parent);
// A push button that stands for an action: it shows the action's caption, hint and enabled state
// as they change, and a click triggers the action.
void BindButton(QAbstractButton *Button, QAction *Action);
