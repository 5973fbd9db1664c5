// The one place that knows the page frame classes, wrapping each so the main window asks a page
// only for what it has; compile-time checks make sure every real page can be hosted.
#include "uMainPages.h"

#include "cadview/LwCadSys.h"
#include "cadview/LwRulers.h"
#include "editor/pages/markers/MarkerOperations.h"
#include "editor/pages/markers/uPlatnaFrame.h"
#include "editor/pages/parts/uPartsFrame.h"
#include "editor/pages/plan/uElementsFrame.h"
#include "editor/pages/sizes/uSizesFrame.h"
#include "editor/tools/ElementOperations.h"

#include <QAction>
#include <QCheckBox>

namespace {

TPageFrameFactory &PageFrameFactory()
{
  static TPageFrameFactory factory;
  return factory;
}

} // namespace

void SetPageFrameFactory(TPageFrameFactory Factory)
{
  PageFrameFactory() = std::move(Factory);
}

// The one place that names the page frame classes.
std::unique_ptr<TMainPageFrame> CreatePageFrame(TMainPage Page, QWidget *Parent)
{
  if (PageFrameFactory())
    return PageFrameFactory()(Page, Parent);
  const QString name = FrameName(Page);
  switch (Page) {
  case TMainPage::Plan:
    return MakeEditorPage<TfamElements>(Page, Parent, name);
  case TMainPage::Parts:
    return MakeEditorPage<TfamParts>(Page, Parent, name);
  case TMainPage::Sizes:
    return MakeEditorPage<TfamSizes>(Page, Parent, name);
  case TMainPage::Markers:
    return MakeEditorPage<TfamPlatna>(Page, Parent, name);
  }
  return nullptr;
}

// The main window's hooks and the drawing controllers' reset must reach the real pages.
static_assert(requires(TfamElements & f) { HostPage(f); });
static_assert(requires(TfamParts & f) { HostPage(f); });
static_assert(requires(TfamSizes & f) { HostPage(f); });
static_assert(requires(TfamPlatna & f) { HostPage(f); });
static_assert(requires(TfamElements & f) { f.GetController()->Reset(); });
static_assert(requires(TfamParts & f) { f.GetOperations()->Reset(); });
static_assert(requires(TfamPlatna & f) { f.GetOperations()->Reset(); });

QString FrameName(TMainPage Page)
{
  switch (Page) {
  case TMainPage::Plan:
    return QStringLiteral("famElements");
  case TMainPage::Parts:
    return QStringLiteral("famParts");
  case TMainPage::Sizes:
    return QStringLiteral("famSizes");
  case TMainPage::Markers:
    return QStringLiteral("famPlatna");
  }
  return QString();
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
  return QString();
}

QString ViewName(TMainPage Page)
{
  switch (Page) {
  case TMainPage::Plan:
    return QStringLiteral("WorkArea");
  case TMainPage::Parts:
    return QStringLiteral("waParts");
  case TMainPage::Sizes:
    return QStringLiteral("waSizes");
  case TMainPage::Markers:
    return QStringLiteral("waPlatna");
  }
  return QString();
}

void TMainPageFrame::AttachModel(TDrpModel *Model)
{
  if (TfamEditor *frame = Widget())
    frame->AttachModel(Model);
}

void TMainPageFrame::DetachModel()
{
  if (TfamEditor *frame = Widget())
    frame->DetachModel();
}

void TMainPageFrame::Redraw()
{
  // The view shows its off-screen picture, so that is what is drawn anew.
  if (TLwFormatControl *view = View())
    view->LogicalPaint();
}

QAction *TMainPageFrame::Action(const QString &Name) const
{
  return Widget() ? Widget()->findChild<QAction *>(Name) : nullptr;
}

TLwFormatControl *TMainPageFrame::View() const
{
  if (!Widget())
    return nullptr;
  // The view classes carry no meta-object of their own, so the name finds the widget and the
  // type is checked here.
  for (QWidget *child : Widget()->findChildren<QWidget *>(ViewName(FPage)))
    if (auto *view = dynamic_cast<TLwFormatControl *>(child))
      return view;
  return nullptr;
}

void TMainPageFrame::SetViewScale(Extended CmPerPixel)
{
  if (TLwFormatControl *view = View())
    view->SetFormatBounds(view->GetFormatWidth(), view->GetFormatHeight(), CmPerPixel);
}

void TMainPageFrame::SetViewExtent(Extended Width, Extended Height)
{
  if (TLwFormatControl *view = View())
    view->SetFormatBounds(Width, Height, view->GetFormat());
}

bool TMainPageFrame::ViewHasFocus() const
{
  const TLwFormatControl *view = View();
  return view && (view->hasFocus() || view->viewport()->hasFocus());
}

void TMainPageFrame::ReleaseViewTracking()
{
  if (!Widget())
    return;
  for (QWidget *child : Widget()->findChildren<QWidget *>())
    if (auto *ruler = dynamic_cast<TLwViewPortRuler *>(child))
      ruler->GetRange()->SetToTrack(false);
  // The view lets the mouse go by itself when it loses the focus to the other window.
}

int TMainPageFrame::PointNamesShown() const
{
  const QCheckBox *box =
      Widget() ? Widget()->findChild<QCheckBox *>(QStringLiteral("cbPointsName")) : nullptr;
  return box ? int(box->isChecked()) : -1;
}
