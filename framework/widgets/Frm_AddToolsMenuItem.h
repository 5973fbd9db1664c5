// The tool dialog of the user tools menu (LwToolsMenu.h): title, program, working folder and
// parameters of one tool, for adding a tool or editing one. The "..." button picks the program
// through the file dialog service (FileDialogService.h).
//
// A field may hold neither "|" (it separates the fields of the tool's INI line) nor a character
// that the INI file's code page cannot hold; either is refused on OK, like an empty title.
#pragma once

#include "uCustomForm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TStrConst;
struct TLwToolItem;

class TfrmAddToolsMenuItem : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmAddToolsMenuItem(QWidget *Parent = nullptr);

  // Shows Tool's fields modally, captioned for adding or editing; on OK copies the fields into
  // Tool and returns true.
  bool EditToolItem(TLwToolItem &Tool, bool EditMode);

  QLabel *lblTitle;
  QLineEdit *edtTitle;
  QLabel *lblProg;
  QLineEdit *edtProg;
  QPushButton *btnProg;
  QLabel *lblWork;
  QLineEdit *edtWork;
  QLabel *lblParam;
  QLineEdit *edtParam;
  QPushButton *btnOk;
  QPushButton *btnCancel;
  TStrConst *Msg;

  // The "..." button: the chosen file goes into the program field.
  void BrowseClick();
  // OK: accepted only with a title and fields the INI line can hold.
  void OkClick();

  // The caption follows the mode, in the translated message texts.
  void AfterTranslate() override;

private:
  bool FEditMode = false;
};
