// The palette page dialog (TfrmPalettePage): the name and the Visible flag of a new page or of one
// being edited. The palette manager (uPaletteForm.h) opens it through ExecutePalettePage; a name
// another page already has (letter case aside), or one the palette file could not read back, is
// refused and the dialog stays open.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TPalettePage;
class TPalettePages;
class TStrConst;

class TfrmPalettePage : public QDialog {
  Q_OBJECT

public:
  explicit TfrmPalettePage(QWidget *Parent = nullptr);

  QLineEdit *edtName;
  QCheckBox *chbVisible;
  QPushButton *btnOk;
  QPushButton *btnCancel;
  TStrConst *strConst;

  // Page nullptr: a new page of Pages.
  void SetPage(TPalettePages *Pages, TPalettePage *Page);
  // The page added or edited, once OK went through.
  TPalettePage *GetResult() const { return FResult; }
  // Adds or changes the page and closes with OK; a name in use is refused with a message.
  void OkClick();

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  TPalettePages *FPages = nullptr;
  TPalettePage *FPage = nullptr;
  TPalettePage *FResult = nullptr;
};

// The page added or edited, nullptr when cancelled.
TPalettePage *ExecutePalettePage(TPalettePages &Pages, TPalettePage *Page);

// Made at start-up and kept for the whole run (nullptr before and after).
extern TfrmPalettePage *frmPalettePage;
