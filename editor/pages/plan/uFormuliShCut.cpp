// The formula template pop-up. It never takes the focus, so typing in the formula editor goes on
// while the editor steers the list.
#include "uFormuliShCut.h"
#include "platform/core/TextTranslation.h"

#include "editor/pages/uEditorFrame.h"
#include "framework/widgets/dm_Translate.h"
#include "uPlanElementListsFrame.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

// TfrmCustomForm::GuardUi wraps each insertion below. The window flags, WA_ShowWithoutActivating
// and NoFocus on both the form and its list keep the keyboard in the formula editor. The editor's
// event filter in TfamPlanElementLists moves the selection here instead.
DRP_REGISTER_FORM(TfrmFormuliShCut);

TfrmFormuliShCut *frmFormuliShCut = nullptr;

// Builds the entries afresh on each call. The sort is stable, so entries that differ only in
// letter case keep the order written here.
QStringList TfrmFormuliShCut::Templates()
{
  QStringList t{
      QStringLiteral("БезиеТочка [ безие_крива[индекс_0..3] ]"),
      QStringLiteral("ДвеОкръжности [ T_Център1 ; T_център2 ; И_Радиус1 ; И_Радиус2 ; Л_Дясна ]"),
      QStringLiteral("Измерение [ измерение ]"),
      QStringLiteral("Крива [ точка ; точка ; точка ; точка ]"),
      QStringLiteral("КриваИПрава [ крива ; права ]"),
      QStringLiteral("КриваНаРазстояние [ точка ; точка ; измерение ; лигически ]"),
      QStringLiteral("ПерпендикулярнаЛиния [ линия ; точка ]"),
      QStringLiteral("Права [ точка ; точка ]"),
      QStringLiteral("ПраваИОкръжност [ точка ; измерение ; права ; логически ]"),
      QStringLiteral("Разстояние [ точка ; точка ]"),
      QStringLiteral("СредаНаПрава [ точка ; точка ]"),
      QStringLiteral("Точка [ измерение ; измерение ]"),
      QStringLiteral("ТочкаНаПресичане [ права ; права ]"),
      QStringLiteral("ТочкаПоПерпендикуляр [ точка ; точка ; измерение ; логически ]"),
      QStringLiteral("ТочкаПоПрава [ точка ; точка ; измерение ; логически ; логически ]"),
      QStringLiteral("ТочкаПоЪглополувяща [ точка ; измерение ; логически ; логически ]"),
      QStringLiteral("УспореднаПрава [ права ; измерение ; логически ]"),
  };
  // A sorted list box: letter case does not count.
  std::stable_sort(t.begin(), t.end(),
                   [](const QString &A, const QString &B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
  return t;
}

TfrmFormuliShCut::TfrmFormuliShCut(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setObjectName(QStringLiteral("frmFormuliShCut"));
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                 Qt::WindowDoesNotAcceptFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  lbFormuli = new QListWidget(this);
  lbFormuli->setObjectName(QStringLiteral("lbFormuli"));
  // In the chosen language, sorted as the user reads them.
  QStringList entries;
  // Each template goes through TranslateText before it is shown.
  for (const QString &entry : Templates())
    entries.append(TranslateText(entry));
  // Sorted again after translation, since translated texts can fall in another order than the
  // source ones.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const QString &A, const QString &B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
  lbFormuli->addItems(entries);
  lbFormuli->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(lbFormuli);
  resize(420, 180);
  // A click and an activation both insert the chosen entry and close the pop-up.
  connect(lbFormuli, &QListWidget::itemClicked, this, [this] { GuardUi([this] { InsertChosen(); }); });
  connect(lbFormuli, &QListWidget::itemActivated, this, [this] { GuardUi([this] { InsertChosen(); }); });
}

// The current item must also be selected. When the editor clears the selection on an ordinary key,
// the current item stays but this returns an empty string.
QString TfrmFormuliShCut::ChosenEntry() const
{
  const QListWidgetItem *item = lbFormuli->currentItem();
  return item && item->isSelected() ? item->text() : QString();
}

// Hides even when no lists frame is attached. InsertFormula hides the pop-up too, and leaves the
// line unchanged for an empty entry.
void TfrmFormuliShCut::InsertChosen()
{
  if (FLists)
    FLists->InsertFormula(ChosenEntry());
  hide();
}

void TfrmFormuliShCut::showEvent(QShowEvent *Event)
{
  TfrmCustomForm::showEvent(Event);
  // Every showing starts with the first row selected, so Ctrl+Space followed by Enter inserts the
  // first template in sorted order.
  lbFormuli->setCurrentRow(0);
  FShown = true;
}

void TfrmFormuliShCut::hideEvent(QHideEvent *Event)
{
  FShown = false;
  TfrmCustomForm::hideEvent(Event);
}

void TfrmFormuliShCut::keyPressEvent(QKeyEvent *Event)
{
  switch (Event->key()) {
  case Qt::Key_Escape:
    hide();
    return;
  // Return and Enter insert like a click; keys other than these and Escape go to the base form.
  case Qt::Key_Return:
  case Qt::Key_Enter:
    GuardUi([this] { InsertChosen(); });
    return;
  default:
    TfrmCustomForm::keyPressEvent(Event);
  }
}
