// The proxy style a TXPMenu sets on the widgets it styles. Qt asks a widget's style for every
// part it draws, so answering there, rather than subclassing widgets, lets the look come and go on
// widgets that forms have already built. A widget without a hook is drawn by the base style.
#pragma once

#include "XPMenu.h"

#include <QProxyStyle>
#include <QStyleOption>

class TXPStyle : public QProxyStyle {
public:
  explicit TXPStyle(TXPMenu *Owner) : FOwner(Owner) {}

  void drawPrimitive(PrimitiveElement Element, const QStyleOption *Option, QPainter *P,
                     const QWidget *Widget) const override;
  void drawControl(ControlElement Element, const QStyleOption *Option, QPainter *P,
                   const QWidget *Widget) const override;
  void drawComplexControl(ComplexControl Control, const QStyleOptionComplex *Option, QPainter *P,
                          const QWidget *Widget) const override;
  QRect subControlRect(ComplexControl Control, const QStyleOptionComplex *Option, SubControl Sub,
                       const QWidget *Widget) const override;
  int pixelMetric(PixelMetric Metric, const QStyleOption *Option, const QWidget *Widget) const override;
  QSize sizeFromContents(ContentsType Type, const QStyleOption *Option, const QSize &Size,
                         const QWidget *Widget) const override;

private:
  const TControlSubClass *Hook(const QWidget *W) const { return W ? FOwner->HookOf(W) : nullptr; }
  bool Hot(const QWidget *W, const QStyleOption *O) const
  {
    const TControlSubClass *h = Hook(W);
    return h ? h->GetHot() : bool(O->state & State_MouseOver);
  }
  static TColor ParentColor(const QWidget *W)
  {
    const QWidget *p = W && W->parentWidget() ? W->parentWidget() : W;
    return p ? QColorToColor(p->palette().color(QPalette::Window)) : clBtnFace;
  }
  static TColor ColorOf(const QStyleOption *O, QPalette::ColorRole Role)
  {
    return QColorToColor(O->palette.color(Role));
  }
  bool PlainItem(const QWidget *W, const QStyleOptionMenuItem *O, bool ByPosition) const;
  TXPMenuItem MenuItem(const QStyleOptionMenuItem *O, const QWidget *W) const;
  TXPButton Button(const QStyleOption *O, const QWidget *W, const QIcon &Icon, QSize IconSize,
                   const QString &Text) const;

  TXPMenu *FOwner;
};
