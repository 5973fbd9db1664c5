// One part's thumbnail in the strip. It watches only the per-size instance it shows, so a piece
// placed on or taken off a marker updates its counts without the strip rebuilding.
#include "uPartViewPartFrame.h"

#include "cadview/LwGraphics.h"
#include "framework/widgets/dm_Translate.h"
#include "geometry/Geometry.h"
#include "model/elements/Polygon.h"
#include "model/parts/ModelParts.h"
#include "platform/core/Canvas.h"
#include "platform/core/TextTranslation.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

DRP_REGISTER_FORM(TfamPartViewPart);

namespace {

// Captions of the kind button; SetPart and SetOpposite pass them through TranslateText.
const QString StraightCaption = QStringLiteral("П");
const QString OppositeCaption = QStringLiteral("О");

} // namespace

TPartViewPaintBox::TPartViewPaintBox(TfamPartViewPart *Owner) : QWidget(Owner), FOwner(Owner)
{
  // PaintPicture fills the whole box itself, so Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPartViewPaintBox::paintEvent(QPaintEvent *)
{
  GuardUi([this] { FOwner->PaintPicture(this); });
}

TfamPartViewPart::TfamPartViewPart(QWidget *Parent) : TfamCustom(Parent)
{
  setObjectName(QStringLiteral("famPartViewPart"));
  // A click gives the thumbnail keyboard focus so that it receives the arrow keys. Its child
  // controls take no focus, so the focus stays on the thumbnail.
  setFocusPolicy(Qt::ClickFocus);

  cbSize = new QComboBox(this);
  cbSize->setObjectName(QStringLiteral("cbSize"));
  cbSize->setFocusPolicy(Qt::NoFocus);
  btnSraight = new QToolButton(this);
  btnSraight->setObjectName(QStringLiteral("btnSraight"));
  btnSraight->setAutoRaise(true);
  btnSraight->setText(StraightCaption);
  btnSraight->setFocusPolicy(Qt::NoFocus);
  pbMain = new TPartViewPaintBox(this);
  pbMain->setObjectName(QStringLiteral("pbMain"));
  // With the Ignored size policy the picture does not push the layout. It takes whatever height
  // the column leaves, and the strip fits the outline to that through SetScale.
  pbMain->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  lblStraight = new QLabel(QStringLiteral("0"), this);
  lblStraight->setObjectName(QStringLiteral("lblStraight"));
  lblOpposite = new QLabel(QStringLiteral("0"), this);
  lblOpposite->setObjectName(QStringLiteral("lblOpposite"));
  lblOpposite->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  pnlPart = new QLabel(this);
  pnlPart->setObjectName(QStringLiteral("pnlPart"));
  pnlPart->setAlignment(Qt::AlignCenter);
  pnlPart->setFrameShape(QFrame::Panel);
  pnlPart->setFrameShadow(QFrame::Raised);

  auto *top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(1);
  top->addWidget(cbSize, 1);
  top->addWidget(btnSraight);
  auto *counts = new QHBoxLayout;
  counts->setContentsMargins(2, 0, 2, 0);
  counts->addWidget(lblStraight);
  counts->addStretch();
  counts->addWidget(lblOpposite);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(1);
  layout->addLayout(top);
  layout->addWidget(pbMain, 1);
  layout->addLayout(counts);
  layout->addWidget(pnlPart);

  // Presses on the picture, counts and name select the thumbnail, and double clicks there reach
  // OnDblClick. The size box and the button keep their own clicks.
  for (QWidget *w : std::initializer_list<QWidget *>{pbMain, lblStraight, lblOpposite, pnlPart})
    w->installEventFilter(this);
  connect(btnSraight, &QToolButton::clicked, this, [this] { GuardUi([this] { btnSraightClick(); }); });
  connect(cbSize, &QComboBox::currentIndexChanged, this, [this] { GuardUi([this] { cbSizeChange(); }); });
}

TfamPartViewPart::~TfamPartViewPart()
{
  Observe(nullptr);
}

void TfamPartViewPart::SetPart(TModelPart *APart)
{
  FPart = APart;
  {
    // Signals are blocked while the list is refilled. cbSizeChange then runs once, below, after
    // index 0 is chosen, rather than once per item added.
    const QSignalBlocker block(cbSize);
    cbSize->clear();
    if (FPart) {
      TModelPartSizeList *sizes = FPart->GetSizes();
      for (int i = 0; i < sizes->GetCount(); ++i)
        cbSize->addItem(sizes->GetPartSize(i)->GetName());
    }
    cbSize->setCurrentIndex(cbSize->count() > 0 ? 0 : -1);
  }
  // This observes the first size's instance, or none when the part has no sizes, and refreshes the
  // counts and the picture.
  cbSizeChange();
  btnSraight->setText(TranslateText(FOpposite ? OppositeCaption : StraightCaption));
  pnlPart->setText(FPart ? FPart->GetName() : QString());
}

int TfamPartViewPart::GetSizeIndex() const
{
  return cbSize->currentIndex();
}

void TfamPartViewPart::SetSizeIndex(int Index)
{
  // An out-of-range index selects nothing (-1), so cbSizeChange, run by the signal here, observes
  // no instance.
  cbSize->setCurrentIndex(Index >= 0 && Index < cbSize->count() ? Index : -1);
}

void TfamPartViewPart::cbSizeChange()
{
  const int index = cbSize->currentIndex();
  TModelPartSizeList *sizes = FPart ? FPart->GetSizes() : nullptr;
  // Only the chosen size's instance is observed; an index of -1 or a missing part gives none.
  Observe(sizes && index >= 0 && index < sizes->GetCount() ? sizes->GetPartSize(index) : nullptr);
  // Code 0 through Update refreshes the counts and repaints. With no instance there is only a
  // repaint, and the counts keep their last text.
  if (FSubject)
    Update(FSubject, 0, TNotifyArg::Nil());
  else
    pbMain->update();
}

void TfamPartViewPart::Observe(TModelPartSize *Instance)
{
  // The same instance again is left alone, so it is never attached twice.
  if (Instance == FSubject)
    return;
  if (FSubject)
    FSubject->Detach(this);
  FSubject = Instance;
  if (FSubject)
    FSubject->Attach(this);
}

void TfamPartViewPart::Update(IModelSubject *, int Code, const TNotifyArg &)
{
  // Only code 0 and pieces added or removed matter. The counts are refreshed for all three, but
  // the picture only for 0, since placing pieces does not change the outline.
  if (Code != 0 && Code != TAbstractPartSize::CodePieceAdded && Code != TAbstractPartSize::CodePieceRemoved)
    return;
  RefreshCounts();
  if (Code == 0)
    pbMain->update();
}

void TfamPartViewPart::SetSubject(IModelSubject *Subject, const QString &)
{
  // The instance is going (its size or its part was deleted): nothing of it is shown any more.
  if (!Subject) {
    // The pointer is dropped so that counts and picture stop reading an instance that is going.
    FSubject = nullptr;
    pbMain->update();
  }
}

void TfamPartViewPart::RefreshCounts()
{
  if (!FSubject)
    return;
  // Each label shows remaining over required; for example, "2/5" means 2 remaining of 5 required.
  lblStraight->setText(
      QStringLiteral("%1/%2").arg(FSubject->RemainingStraight()).arg(FSubject->RequiredStraight()));
  lblOpposite->setText(
      QStringLiteral("%1/%2").arg(FSubject->RemainingOpposite()).arg(FSubject->RequiredOpposite()));
}

void TfamPartViewPart::SetSelected(bool AValue)
{
  // An unchanged value causes no repaint.
  if (FSelected == AValue)
    return;
  FSelected = AValue;
  // Selection shows twice: as the sunken name panel and as the picture's background in
  // PaintPicture.
  pnlPart->setFrameShadow(FSelected ? QFrame::Sunken : QFrame::Raised);
  pbMain->update();
}

void TfamPartViewPart::SetOpposite(bool AValue)
{
  FOpposite = AValue;
  btnSraight->setText(TranslateText(FOpposite ? OppositeCaption : StraightCaption));
  pbMain->update();
}

void TfamPartViewPart::btnSraightClick()
{
  SetOpposite(!FOpposite);
}

void TfamPartViewPart::SetScale(Extended AValue)
{
  // A thumbnail not laid out yet gives no scale: the old one stays.
  if (!std::isfinite(double(AValue)) || AValue <= 0)
    return;
  FScale = AValue;
  pbMain->update();
}

void TfamPartViewPart::PaintPicture(QPaintDevice *Device)
{
  TCanvas canvas(Device);
  const int w = Device->width(), h = Device->height();
  canvas.GetBrush()->SetStyle(bsSolid);
  canvas.GetBrush()->SetColor(FSelected ? TColor(SelectedBackColor) : clWindow);
  canvas.GetPen()->SetStyle(psSolid);
  canvas.GetPen()->SetWidth(1);
  canvas.GetPen()->SetColor(BorderColor);
  // Background and border are drawn first, over the whole box, before the outline goes on top.
  canvas.Rectangle(0, 0, w, h);
  const TPolygon *outline = FSubject ? FSubject->GetPolygon() : nullptr;
  if (FSubject) {
    TExtCanvas ext(&canvas);
    ext.Scale = FScale;
    // The opposite kind is drawn mirrored across the vertical axis. Bounds are taken after
    // mirroring, so the translation puts the mirrored outline's left and top edges 0.5 cm in. For
    // example, x from 2 to 10 mirrors to -10 to -2, and adding 0.5 + 10 gives 0.5 to 8.5.
    const TTransform2D mirror = FOpposite ? Scale2D(-1, 1) : IdentityTransf2D;
    const TExtRect2D bounds = outline ? outline->GetTransformedBounds(mirror) : TExtRect2D{0, 0, 0, 0};
    const TTransform2D transform =
        MultiplyTransform2D(mirror, Translate2D(Extended(0.5) - bounds.Left, Extended(0.5) - bounds.Top));
    canvas.GetPen()->SetColor(clBlack);
    // The fill colour comes from the chosen size index, so each size shows in its own colour.
    canvas.GetBrush()->SetColor(PartSizeColor(GetSizeIndex()));
    FSubject->Draw(ext, transform, true);
  }
  canvas.EndPaint();
}

bool TfamPartViewPart::eventFilter(QObject *Watched, QEvent *Event)
{
  if (Event->type() == QEvent::MouseButtonPress) {
    // Only left presses select. Focus is taken here because the child widgets take no focus
    // themselves.
    if (static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton) {
      if (OnSelect)
        GuardUi([this] { OnSelect(this); });
      setFocus(Qt::MouseFocusReason);
    }
  } else if (Event->type() == QEvent::MouseButtonDblClick) {
    if (OnDblClick)
      GuardUi([this] { OnDblClick(this); });
    // A double click is consumed so the child widget does not handle it too; presses are passed
    // on.
    return true;
  }
  return TfamCustom::eventFilter(Watched, Event);
}

void TfamPartViewPart::keyPressEvent(QKeyEvent *Event)
{
  const int key = Event->key();
  // Left and Right are taken only when OnArrowKey is set; every other key goes to the base class.
  if ((key == Qt::Key_Left || key == Qt::Key_Right) && OnArrowKey) {
    GuardUi([this, key] { OnArrowKey(this, key); });
    Event->accept();
    return;
  }
  TfamCustom::keyPressEvent(Event);
}
