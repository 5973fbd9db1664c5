// The page-frame factory of the main window (see uMainPages.h).
#include "uMainPages.h"

#include <QAction>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// A page whose frame is still to come: an empty widget under the frame's component name.
class TPlaceholderPage : public TMainPageFrame {
public:
  TPlaceholderPage(const QString &Name, QWidget *Parent) : FWidget(new QWidget(Parent))
  {
    FWidget->setObjectName(Name);
  }
  // FWidget is a QPointer: if Parent has already destroyed the widget, it reads null and the
  // delete does nothing.
  ~TPlaceholderPage() override { delete FWidget; }
  QWidget *Widget() const override { return FWidget; }
  bool IsPlaceholder() const override { return true; }
  void AttachModel(TDrpModel *) override {}
  void DetachModel() override {}

private:
  QPointer<QWidget> FWidget;
};

} // namespace

// Searches the frame's widget and all its descendants for a QAction of that object name.
QAction *TMainPageFrame::Action(const QString &Name) const
{
  return Widget() ? Widget()->findChild<QAction *>(Name) : nullptr;
}

QString SheetName(TMainPage Page)
{
  switch (Page) {
  case TMainPage::Plan:
    return QStringLiteral("tsModel");
  case TMainPage::Parts:
    return QStringLiteral("tsParts");
  case TMainPage::Sizes:
    return QStringLiteral("tsSizes");
  case TMainPage::Markers:
    return QStringLiteral("tsPlatno");
  }
  // Reached only for a value outside the enum, which gets an empty name.
  return QString();
}

std::unique_ptr<TMainPageFrame> CreatePageFrame(TMainPage Page, QWidget *Parent)
{
  // Each of the four pages gets a placeholder, named with the component name of its frame.
  switch (Page) {
  case TMainPage::Plan:
    return std::make_unique<TPlaceholderPage>(QStringLiteral("famElements"), Parent);
  case TMainPage::Parts:
    return std::make_unique<TPlaceholderPage>(QStringLiteral("famParts"), Parent);
  case TMainPage::Sizes:
    return std::make_unique<TPlaceholderPage>(QStringLiteral("famSizes"), Parent);
  case TMainPage::Markers:
    return std::make_unique<TPlaceholderPage>(QStringLiteral("famPlatna"), Parent);
  }
  // Reached only for a value outside the enum.
  return nullptr;
}
