// TLwHint: the tag-shaped hint window of the plan page and its element lists. It is a plain
// frameless tool-tip window with a text; before it shows, its rectangle is widened by 20 pixels
// and its window region cut to a five-corner tag: the body of the rectangle with a small flag
// at its top right corner.
#pragma once

#include <QPolygon>
#include <QRect>
#include <QString>
#include <QWidget>

class TLwHint : public QWidget {
  Q_OBJECT

public:
  explicit TLwHint(QWidget *Parent = nullptr);

  // Shows Text in Rect (screen pixels) as the tag: the window is Rect widened by 20 pixels.
  void ActivateHint(const QRect &Rect, const QString &Text);
  // The size a text needs before the widening.
  QRect CalcHintRect(int MaxWidth, const QString &Text) const;
  void ReleaseHandle() { hide(); }
  const QString &GetText() const { return FText; }

  // The tag of a W x H hint rectangle: (0, 0), (0, H), (W, H), (W, 10), (W + 20, 0).
  static QPolygon TagPolygon(int W, int H);

protected:
  void paintEvent(QPaintEvent *Event) override;

private:
  QString FText;
};
