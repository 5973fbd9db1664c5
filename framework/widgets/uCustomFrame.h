// TfamCustom, the base of every frame placed inside another control: the editor's page frames and
// list panels, and the palette's frame. It stands here, below the pages, the dialogs and the
// palette alike, beside the form base (uCustomForm.h). The frames' event handlers run their work
// through GuardUi (FormToolkit.h).
#pragma once

#include "FormToolkit.h"

#include <QWidget>

class TfamCustom : public QWidget {
  Q_OBJECT

public:
  explicit TfamCustom(QWidget *Parent = nullptr);
  // Its controls call the frame no more while the widget base destroys them.
  ~TfamCustom() override;

  // Makes the frame a child of Control filling its whole client area. The frame joins Control's
  // layout when it has one, else Control is given a margin-less layout holding the frame.
  void PlaceInto(QWidget *Control);
};
