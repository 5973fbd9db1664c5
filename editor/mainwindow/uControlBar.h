// The main window's control bar and its layout per page. TControlBar holds tool-bar bands (its
// child widgets, each with a component name and a hint that names it): it places the visible
// bands in rows, each at the place it asks for when that is free, and lets the user drag a band
// by its grip. The arrangement of the bands is kept per page of the main window in the settings
// INI file (section = the page's component name; keys name + "_Visi", "_PosX", "_PosY"), and the
// dialog TfrmControlBarConfig ticks which bands the current page shows.
#pragma once

#include "framework/widgets/uCustomForm.h"

#include <QWidget>
#include <functional>
#include <vector>

class QListWidget;
class QPushButton;

// Space kept around a band inside its row.
struct TBandInsets {
  int Top = 2;
  int Right = 2;
  int Bottom = 2;
};

class TControlBar : public QWidget {
  Q_OBJECT

public:
  // Width of the grip on the left of each band, part of the band's place.
  static constexpr int GripWidth = 9;

  explicit TControlBar(QWidget *Parent = nullptr);

  // Bands in bar order; a band becomes a child of the bar.
  void AddBand(QWidget *Band);
  const std::vector<QWidget *> &Bands() const { return FBands; }
  QWidget *FindBand(const QString &Name) const;

  // A band's place in the bar: the left and top of its grip. Setting it asks for that place;
  // ArrangeBands then places the band, there when the place is free.
  QPoint BandPos(QWidget *Band) const;
  void SetBandPos(QWidget *Band, QPoint Pos);
  // The width a band takes with its grip: what was set (not below what the band needs), else
  // what the band asks for. 0 or less forgets the width set.
  void SetBandWidth(QWidget *Band, int Width);
  int BandWidth(QWidget *Band) const;
  // Moves a band as a drag by its grip does, then fires OnBandMove.
  void MoveBand(QWidget *Band, QPoint Pos);

  // Places the visible bands: in order of the places they ask for, each in the row its top
  // falls into, no further left than the band before it, and in a new row when it does not fit.
  void ArrangeBands();

  // Asked for a band's insets while arranging.
  std::function<void(QWidget *Band, TBandInsets &Insets)> OnBandInfo;
  // After the user moved a band.
  std::function<void(QWidget *Band)> OnBandMove;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;
  void resizeEvent(QResizeEvent *Event) override;
  void paintEvent(QPaintEvent *Event) override;
  void mousePressEvent(QMouseEvent *Event) override;
  void mouseMoveEvent(QMouseEvent *Event) override;
  void mouseReleaseEvent(QMouseEvent *Event) override;

private:
  struct TPlace {
    QPoint Asked;
    QRect Grip;
  };
  TBandInsets InsetsOf(QWidget *Band) const;
  QWidget *BandAtGrip(QPoint Pos) const;

  std::vector<QWidget *> FBands;
  std::vector<TPlace> FPlaces;
  int FHeight = 0;
  bool FArranging = false;
  QWidget *FDragged = nullptr;
  QPoint FDragOffset;
};

// Whether the band is shown on the current page (its own flag, whatever its window shows).
bool BandVisible(const QWidget *Band);

// Applies the arrangement stored under Section: each band's visibility and, for a visible band,
// its place. Missing keys give a visible band at (0, 0). The bar is disabled meanwhile, and
// enabled again also when reading fails.
void LoadControlBarLayout(const QString &Section, TControlBar &Bar);
// Stores each band's visibility and, for a visible band only, its place. Throws Exception when
// the INI file cannot be written.
void SaveControlBarLayout(const QString &Section, TControlBar &Bar);
// Runs TfrmControlBarConfig on the bar, then saves the arrangement under Section however the
// dialog was closed.
void ConfigureControlBar(const QString &Section, TControlBar &Bar);

class TfrmControlBarConfig : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmControlBarConfig(QWidget *Parent = nullptr);

  QListWidget *clbBands;
  QPushButton *btnClose;

  // One entry per band (its hint as text), checked when visible; a tick shows or hides the band
  // at once.
  void SetBar(TControlBar *Bar);

private:
  TControlBar *FBar = nullptr;
  bool FFilling = false;
};
