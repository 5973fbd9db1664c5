// The save-to-palette dialog (TfrmSaveToPalete, "Запазване в палета"): a new palette item made from
// the plan's selection (NewPaletteItemFromSelection of Palette.h), with its name, description,
// formula text, page and picture edited here. On OK the item goes on the page of that name (added
// when missing) and into the palette; the caller then saves the palette file and refreshes the
// palette's tool bar. On cancel the item is dropped.
#pragma once

#include "Palette.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TModelPlan;
class TStrConst;

class TfrmSaveToPalete : public QDialog {
  Q_OBJECT

public:
  explicit TfrmSaveToPalete(QWidget *Parent = nullptr);

  QLineEdit *edtName;
  QPlainTextEdit *edtDescription;
  QPlainTextEdit *edtFormulas;
  QListWidget *lbMeasures;
  QComboBox *cbPage;
  QLabel *imgPicture;
  QPushButton *btnSelectPicture;
  QPushButton *btnOk;
  QPushButton *btnCancel;
  TStrConst *strConst;

  // Makes the item from the plan's selection and shows it; the palette must outlive the dialog.
  void Prepare(TModelPlan &Plan, TPalette &Palette);
  // The item being made; nullptr once OK handed it to the palette.
  TPaletteItem *GetItem() const { return FItem.get(); }
  // The checks of the fields, then the item into the palette and close with OK.
  void OkClick();
  void SelectPictureClick();

private:
  // The first failed check's message, with the focus on its field; empty when all pass.
  bool Check();
  void ShowPicture();

  TPalette *FPalette = nullptr;
  std::unique_ptr<TPaletteItem> FItem;
};

// The save-to-palette dialog for the plan's selection; true when an item was added to the palette.
bool ExecuteSaveToPalette(TModelPlan &Plan, TPalette &Palette);
