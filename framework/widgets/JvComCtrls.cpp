// The tabless page control: hiding the tab bar and placing the pages.
#include "JvComCtrls.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

TJvPageControl::TJvPageControl(QWidget *Parent) : QTabWidget(Parent)
{
  FStack = findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly);
}

void TJvPageControl::SetClientBorderWidth(int Value)
{
  if (Value == FClientBorderWidth)
    return;
  FClientBorderWidth = Value;
  PlacePages();
  update();
}

void TJvPageControl::SetHideAllTabs(bool Value)
{
  if (Value == FHideAllTabs)
    return;
  FHideAllTabs = Value;
  const int current = currentIndex();
  tabBar()->setVisible(!Value);
  setFocusPolicy(Value ? Qt::NoFocus : Qt::TabFocus);
  tabBar()->setFocusPolicy(Value ? Qt::NoFocus : Qt::TabFocus);
  setCurrentIndex(current);
  // Let the tab widget lay out for the new tab bar, then place the pages.
  QEvent layout(QEvent::LayoutRequest);
  QCoreApplication::sendEvent(this, &layout);
  PlacePages();
}

QRect TJvPageControl::DisplayRect() const
{
  QStyleOptionTabWidgetFrame option;
  initStyleOption(&option);
  const QRect pane = style()->subElementRect(QStyle::SE_TabWidgetTabPane, &option, this);
  const int inset = FClientBorderWidth;
  return pane.adjusted(inset, inset, -inset, -inset);
}

bool TJvPageControl::event(QEvent *Event)
{
  const bool result = QTabWidget::event(Event);
  switch (Event->type()) {
  case QEvent::Resize:
  case QEvent::Show:
  case QEvent::LayoutRequest:
  case QEvent::StyleChange:
  case QEvent::Polish:
  case QEvent::FontChange:
    PlacePages();
    break;
  default:
    break;
  }
  return result;
}

void TJvPageControl::tabInserted(int Index)
{
  QTabWidget::tabInserted(Index);
  PlacePages();
}

void TJvPageControl::tabRemoved(int Index)
{
  QTabWidget::tabRemoved(Index);
  PlacePages();
}

void TJvPageControl::PlacePages()
{
  if (FStack)
    FStack->setGeometry(DisplayRect());
}
