// One thumbnail of the part strip (uPartViewFrame.h) above the marker sheet: a part's outline at
// the chosen size, filled in that size's colour, with the pieces still to cut straight and
// opposite, the size list, the straight/opposite switch and the part's name below.
//
// The thumbnail observes the per-size instance of the chosen size (codes 5 and 6: a piece placed
// or removed; 0: the outline changed) and forgets it when the instance goes. Presses and double
// clicks on the picture, the labels and the name panel go to the strip through OnSelect and
// OnDblClick; the arrow keys through OnArrowKey.
#pragma once

#include "editor/pages/uEditorFrame.h"
#include "model/objects/ObserverObjects.h"
#include "platform/core/Extended.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QToolButton;
class TModelPart;
class TModelPartSize;
class TfamPartViewPart;

// The picture of a thumbnail: the outline drawn by its thumbnail.
class TPartViewPaintBox : public QWidget {
public:
  explicit TPartViewPaintBox(TfamPartViewPart *Owner);

protected:
  void paintEvent(QPaintEvent *Event) override;

private:
  TfamPartViewPart *FOwner;
};

class TfamPartViewPart : public TfamCustom, public IModelObserver {
  Q_OBJECT

public:
  // The gradient colour of an inactive caption, the background of the selected thumbnail.
  static constexpr int SelectedBackColor = 0xF2E4D7;
  static constexpr int BorderColor = 0xC0C0C0;

  explicit TfamPartViewPart(QWidget *Parent = nullptr);
  ~TfamPartViewPart() override;

  TModelPart *GetPart() const { return FPart; }
  // Fills the size list with the part's instances (the first chosen) and shows the part's name.
  void SetPart(TModelPart *APart);
  // The observed instance, nullptr when no size is chosen (or its instance is gone).
  TModelPartSize *GetSubject() const { return FSubject; }
  // The chosen size's index (that of cbSize), -1 for none.
  int GetSizeIndex() const;
  void SetSizeIndex(int Index);

  bool GetSelected() const { return FSelected; }
  void SetSelected(bool AValue);
  bool GetOpposite() const { return FOpposite; }
  void SetOpposite(bool AValue);
  // Centimetres per pixel of the picture.
  Extended GetScale() const { return FScale; }
  void SetScale(Extended AValue);

  // The kind button: opposite becomes straight and back.
  void btnSraightClick();
  // The size list's choice: the thumbnail observes the instance of the chosen size.
  void cbSizeChange();
  // Draws the picture on a painter of pbMain's size.
  void PaintPicture(QPaintDevice *Device);

  // IModelObserver: codes 0, 5 and 6 refresh the counts, 0 also the picture.
  void Update(IModelSubject *Subject, int Code, const TNotifyArg &Arg) override;
  void SetSubject(IModelSubject *Subject, const QString &SubjectClassName) override;

  std::function<void(TfamPartViewPart *Sender)> OnSelect;
  std::function<void(TfamPartViewPart *Sender)> OnDblClick;
  // Key is Qt::Key_Left or Qt::Key_Right.
  std::function<void(TfamPartViewPart *Sender, int Key)> OnArrowKey;

  TPartViewPaintBox *pbMain;
  QLabel *lblStraight;
  QLabel *lblOpposite;
  QLabel *pnlPart;
  QComboBox *cbSize;
  QToolButton *btnSraight;

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;

private:
  void Observe(TModelPartSize *Instance);
  void RefreshCounts();

  TModelPart *FPart = nullptr;
  TModelPartSize *FSubject = nullptr;
  bool FSelected = false;
  bool FOpposite = false;
  Extended FScale = 0.1;
};
