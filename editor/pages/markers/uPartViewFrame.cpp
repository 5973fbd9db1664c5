// The strip of part thumbnails above the marker sheet. It rebuilds from the part list's notices
// rather than patching, since a size added, deleted or renamed alters every thumbnail at once.
#include "uPartViewFrame.h"

#include "framework/widgets/dm_Translate.h"
#include "model/elements/Polygon.h"
#include "model/parts/ModelParts.h"
#include "uPartViewPartFrame.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

DRP_REGISTER_FORM(TfamPartView);

TfamPartView::TfamPartView(QWidget *Parent) : TfamCustom(Parent)
{
  setObjectName(QStringLiteral("famPartView"));
  FScroll = new QScrollArea(this);
  FScroll->setObjectName(QStringLiteral("sbParts"));
  FScroll->setFrameShape(QFrame::NoFrame);
  // Thumbnails are as wide as the strip is high, so the strip only ever scrolls sideways.
  FScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The container is resized to the viewport, so the thumbnails take the strip's full height.
  FScroll->setWidgetResizable(true);
  FContainer = new QWidget;
  FContainer->setObjectName(QStringLiteral("pnlParts"));
  FRow = new QHBoxLayout(FContainer);
  FRow->setContentsMargins(0, 0, 0, 0);
  FRow->setSpacing(0);
  // The trailing stretch keeps the thumbnails packed to the left. Rebuild inserts each one before
  // it at index p.
  FRow->addStretch();
  FScroll->setWidget(FContainer);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FScroll);
}

TfamPartView::~TfamPartView()
{
  // Detaching first means no notice reaches a strip that is being destroyed.
  if (FSubject)
    FSubject->Detach(this);
  FSubject = nullptr;
  ClearThumbnails();
}

void TfamPartView::SetSubject(TModelPartList *APartList)
{
  // Attach and Detach run only on a real change. Rebuild runs either way, so passing the same list
  // again just refreshes the strip.
  if (FSubject != APartList) {
    if (FSubject)
      FSubject->Detach(this);
    FSubject = APartList;
    if (FSubject)
      FSubject->Attach(this);
  }
  Rebuild();
}

TfamPartViewPart *TfamPartView::GetThumbnail(int Index) const
{
  // An out-of-range index gives nullptr, which SelectNeighbour relies on at both ends of the
  // strip.
  return Index >= 0 && Index < GetThumbnailCount() ? FThumbnails[size_t(Index)] : nullptr;
}

void TfamPartView::ClearThumbnails()
{
  FSelected = nullptr;
  for (TfamPartViewPart *t : FThumbnails) {
    // Freed later: the rebuild may come from inside one of the thumbnail's own handlers.
    t->OnSelect = nullptr;
    t->OnDblClick = nullptr;
    t->OnArrowKey = nullptr;
    // SetPart(nullptr) empties the size box, which makes the thumbnail stop observing its
    // instance. No notice then reaches a thumbnail that is waiting to be deleted.
    t->SetPart(nullptr);
    t->hide();
    FRow->removeWidget(t);
    t->deleteLater();
  }
  FThumbnails.clear();
}

void TfamPartView::Rebuild()
{
  ClearThumbnails();
  // Resetting here means an absent or empty list leaves both maxima at 0.
  FMaxWidth = FMaxHeight = 0;
  if (!FSubject)
    return;
  // The first pass finds the largest width and height over every size of every part, giving one
  // common scale. Sizes without an outline are skipped.
  for (int p = 0; p < FSubject->GetCount(); ++p) {
    TModelPartSizeList *sizes = FSubject->GetPart(p)->GetSizes();
    for (int s = 0; s < sizes->GetCount(); ++s)
      if (const TPolygon *outline = sizes->GetPartSize(s)->GetPolygon()) {
        const TExtRect2D b = outline->GetBounds();
        FMaxWidth = std::max(FMaxWidth, b.Right - b.Left);
        FMaxHeight = std::max(FMaxHeight, b.Bottom - b.Top);
      }
  }
  const int width = ThumbnailWidth();
  for (int p = 0; p < FSubject->GetCount(); ++p) {
    auto *t = new TfamPartViewPart(FContainer);
    t->hide();
    t->setObjectName(QStringLiteral("famPartItem%1").arg(p));
    t->setFixedWidth(width);
    t->SetPart(FSubject->GetPart(p));
    // The lambdas capture this; ClearThumbnails clears them before the thumbnails are dropped.
    t->OnSelect = [this](TfamPartViewPart *Sender) { SetSelected(Sender); };
    t->OnDblClick = [this](TfamPartViewPart *Sender) {
      if (OnDblClick)
        OnDblClick(this, Sender);
    };
    t->OnArrowKey = [this](TfamPartViewPart *Sender, int Key) { SelectNeighbour(Sender, Key); };
    // Index p places the thumbnail before the trailing stretch, in part order.
    FRow->insertWidget(p, t);
    FThumbnails.push_back(t);
  }
  // Each thumbnail is built hidden and shown only after all of them are inserted.
  for (auto it = FThumbnails.rbegin(); it != FThumbnails.rend(); ++it)
    (*it)->show();
  // The layout has to place the thumbnails before their pictures have a size to fit.
  FContainer->adjustSize();
  if (QLayout *l = layout())
    l->activate();
  FRow->activate();
  SetScales();
}

// The strip's own height, not its viewport's: the scroll bar coming and going must not change
// the widths that make it come and go.
int TfamPartView::ThumbnailWidth() const
{
  // Gives at least 1 pixel, even before the strip has a height.
  return std::max(1, height());
}

void TfamPartView::SetScales()
{
  if (FThumbnails.empty())
    return;
  // Only the first picture box is measured. Every thumbnail has the same fixed width and layout,
  // so one scale serves them all.
  const QWidget *box = FThumbnails.front()->pbMain;
  const int w = box->width(), h = box->height();
  // Not laid out yet: the next resize sets the scales.
  if (w <= 0 || h <= 0)
    return;
  // The result is centimetres per pixel. For example, a largest outline of 40 x 30 cm in a 100 x
  // 60 px box gives max(41/100, 31/60) = max(0.41, 0.517) = 0.517. The extra centimetre leaves
  // room for the 0.5 cm offset each thumbnail paints with.
  const Extended scale = std::max((FMaxWidth + 1) / w, (FMaxHeight + 1) / h);
  for (TfamPartViewPart *t : FThumbnails)
    t->SetScale(scale);
}

void TfamPartView::FitWidths()
{
  const int width = ThumbnailWidth();
  for (TfamPartViewPart *t : FThumbnails)
    t->setFixedWidth(width);
  FRow->activate();
}

void TfamPartView::resizeEvent(QResizeEvent *Event)
{
  TfamCustom::resizeEvent(Event);
  // The outer layout is activated first, so the strip has its new height before the widths are
  // fixed from it.
  if (QLayout *l = layout())
    l->activate();
  FitWidths();
  SetScales();
}

void TfamPartView::SetSelected(TfamPartViewPart *Thumbnail)
{
  // Reselecting the same thumbnail neither repaints nor scrolls.
  if (FSelected == Thumbnail)
    return;
  if (FSelected)
    FSelected->SetSelected(false);
  FSelected = Thumbnail;
  if (FSelected) {
    FSelected->SetSelected(true);
    // Zero margins scroll just far enough to bring the thumbnail fully into view.
    FScroll->ensureWidgetVisible(FSelected, 0, 0);
  }
}

void TfamPartView::SelectNeighbour(TfamPartViewPart *From, int Key)
{
  const auto it = std::find(FThumbnails.begin(), FThumbnails.end(), From);
  if (it == FThumbnails.end())
    return;
  // Any key other than Left counts as a step right; thumbnails only forward Left and Right. Past
  // either end, GetThumbnail gives nullptr and the selection stays.
  const int index = int(it - FThumbnails.begin()) + (Key == Qt::Key_Left ? -1 : 1);
  if (TfamPartViewPart *next = GetThumbnail(index)) {
    SetSelected(next);
    next->setFocus(Qt::OtherFocusReason);
  }
}

void TfamPartView::Update(IModelSubject *, int Code, const TNotifyArg &Arg)
{
  // The notice before a deletion is ignored; the notice after it rebuilds, once the part is out of
  // the list.
  if (Code == TModelPartList::CodeDeleting && Arg.IsIndex())
    return;
  Rebuild();
}

void TfamPartView::SetSubject(IModelSubject *Subject, const QString &)
{
  // Only the list going away is handled here, leaving an empty strip.
  if (!Subject) {
    FSubject = nullptr;
    Rebuild();
  }
}
