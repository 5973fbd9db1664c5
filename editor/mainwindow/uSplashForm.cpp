// The start-up splash window. It draws a picture of its own when no Splash.bmp lies beside the
// program, so a fresh build still shows one, and stays untranslated as it comes first.
#include "uSplashForm.h"

#include "controls/LwProgressBar.h"
#include "platform/core/AppPaths.h"
#include "platform/widgets/MessageService.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

// The single splash window, or null when there is none. The destructor clears it, so the next
// ShowSplash makes a new one.
TfrmSplash *frmSplash = nullptr;

// WA_DeleteOnClose deletes the window once it is closed. That happens by hand, through the hook in
// ShowSplash, or by the single-shot timer that CloseSplashAfter starts.
TfrmSplash::TfrmSplash(QWidget *Parent)
    : QWidget(Parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
  setObjectName(QStringLiteral("frmSplash"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(DesignedPicture());
  layout->addWidget(Image1);
  pbLoading = new TLwProgressBar(this);
  pbLoading->setObjectName(QStringLiteral("pbLoading"));
  pbLoading->setFixedHeight(14);
  pbLoading->SetStartColor(0xC08000);
  pbLoading->SetEndColor(0x402000);
  pbLoading->SetSolid(true);
  layout->addWidget(pbLoading);
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setSingleShot(true);
  connect(Timer1, &QTimer::timeout, this, &QWidget::close);
}

// The global is cleared only when it still points at this window, so deleting any other instance
// leaves the current splash in place.
TfrmSplash::~TfrmSplash()
{
  if (frmSplash == this)
    frmSplash = nullptr;
}

// The constructor always sets this drawn 420×240 picture. ShowSplash replaces it only when
// Splash.bmp loads.
QPixmap TfrmSplash::DesignedPicture()
{
  QPixmap picture(420, 240);
  picture.fill(QColor(0x20, 0x40, 0x70));
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x90, 0xB0, 0xE0), 2));
  // A sleeve and a bodice outline, as a pattern maker draws them.
  QPainterPath path;
  path.moveTo(40, 200);
  path.lineTo(40, 70);
  path.cubicTo(70, 50, 110, 50, 130, 40);
  path.lineTo(160, 60);
  path.cubicTo(150, 110, 170, 150, 180, 200);
  path.closeSubpath();
  p.drawPath(path);
  p.setPen(Qt::white);
  QFont title(QStringLiteral("DejaVu Sans"), 22, QFont::Bold);
  p.setFont(title);
  p.drawText(QRect(190, 70, 220, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Draperon"));
  p.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
  p.drawText(QRect(190, 110, 220, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Designer 2"));
  return picture;
}

// The before-modal hook is set only when a new splash is created. While the splash is visible,
// further calls change neither the position nor the maximum of the bar.
void ShowSplash(int Position, int Max)
{
  if (!frmSplash) {
    // A message box or dialog in the start-up would be hidden under the splash: it closes first.
    SetBeforeModalHook([] {
      if (frmSplash && frmSplash->isVisible())
        frmSplash->close();
    });
    frmSplash = new TfrmSplash;
    const QString file = AppPaths::File(QStringLiteral("Splash.bmp"));
    QPixmap picture;
    // A file that exists but fails to load leaves the drawn picture in place.
    if (QFileInfo::exists(file) && picture.load(file))
      frmSplash->Image1->setPixmap(picture);
    // The window is sized to the picture actually chosen before it is centred. Otherwise its rect
    // would not match what is shown.
    frmSplash->adjustSize();
    if (QScreen *screen = QGuiApplication::primaryScreen())
      frmSplash->move(screen->availableGeometry().center() - frmSplash->rect().center());
  }
  if (frmSplash->isVisible())
    return;
  frmSplash->pbLoading->SetPosition(Position);
  frmSplash->pbLoading->SetMax(Max);
  frmSplash->show();
  // It paints at once, because the start-up work may not return to the event loop for some time.
  frmSplash->repaint();
}

void StepSplash()
{
  if (!frmSplash || !frmSplash->isVisible())
    return;
  // Each step adds one to the bar. processEvents lets the bar repaint between steps of start-up
  // work that holds the event loop.
  frmSplash->pbLoading->SetPosition(frmSplash->pbLoading->GetPosition() + 1);
  QCoreApplication::processEvents();
}

void CloseSplashAfter(int Ms)
{
  if (!frmSplash || !frmSplash->isVisible())
    return;
  // Starting the single-shot timer again restarts it, so the interval of the last call decides
  // when the splash closes.
  frmSplash->Timer1->setInterval(Ms);
  frmSplash->Timer1->start();
}
