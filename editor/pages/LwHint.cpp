// The tag-shaped hint of the plan page and its lists; the shape is cut with a window region, so it
// needs no transparency from the window system.
#include "LwHint.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegion>

namespace {
constexpr int TagWidth = 20;
constexpr int TextMargin = 4;
} // namespace

TLwHint::TLwHint(QWidget *Parent)
    : QWidget(Parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

QPolygon TLwHint::TagPolygon(int W, int H)
{
  return QPolygon({QPoint(0, 0), QPoint(0, H), QPoint(W, H), QPoint(W, 10), QPoint(W + TagWidth, 0)});
}

QRect TLwHint::CalcHintRect(int MaxWidth, const QString &Text) const
{
  const QRect r = QFontMetrics(font()).boundingRect(QRect(0, 0, MaxWidth, 10000), Qt::TextWordWrap, Text);
  return QRect(0, 0, r.width() + 2 * TextMargin, r.height() + 2 * TextMargin);
}

void TLwHint::ActivateHint(const QRect &Rect, const QString &Text)
{
  FText = Text;
  setMask(QRegion(TagPolygon(Rect.width(), Rect.height())));
  setGeometry(Rect.adjusted(0, 0, TagWidth, 0));
  show();
  update();
}

void TLwHint::paintEvent(QPaintEvent *)
{
  QPainter p(this);
  p.fillRect(rect(), QColor(255, 255, 225));
  p.setPen(Qt::black);
  p.drawPolygon(TagPolygon(width() - TagWidth - 1, height() - 1));
  p.drawText(rect().adjusted(TextMargin, TextMargin, -TagWidth, -TextMargin), Qt::TextWordWrap,
             QString(FText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}
