// The tabless page control: hiding the tab bar and placing the pages.
#include "JvComCtrls.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

namespace {
// The tab widget lays its page stack out at the style's contents rectangle whenever it lays out;
// this style answers with the page control's own rectangle, so both agree and a layout pass
// leaves the pages where they are. Two rectangles taking turns would resize the pages on every
// pass, and a page that asks for a new layout when resized would keep the program busy for ever.
class TPageControlStyle : public QProxyStyle {
public:
  explicit TPageControlStyle(TJvPageControl *Control) : QProxyStyle(BaseStyleName()), FControl(Control)
  {
    setParent(Control);
  }
  QRect subElementRect(SubElement Element, const QStyleOption *Option, const QWidget *Widget) const override
  {
    if (Element == SE_TabWidgetTabContents && Widget && Widget == FControl)
      return FControl->DisplayRect();
    return QProxyStyle::subElementRect(Element, Option, Widget);
  }

private:
  static QString BaseStyleName()
  {
    const QStyle *app = QApplication::style();
    return app ? app->name() : QString();
  }
  QPointer<TJvPageControl> FControl;
};
} // namespace

TJvPageControl::TJvPageControl(QWidget *Parent) : QTabWidget(Parent)
{
  FStack = findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly);
  setStyle(new TPageControlStyle(this));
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
