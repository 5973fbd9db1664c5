// The text dialog "Текст": a text's name, line height, font, text and position. Choosing a font
// shows the text in it. OK stores every field; "Изход" cancels. The text tool fills it for a new
// text with the prompt of its message list.
#pragma once

#include "framework/widgets/uCustomForm.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TLwExtEdit;
class TModelText;
class TStrConst;

class TfrmTexts : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmTexts(QWidget *Parent = nullptr);

  // The fields from the text; the font list holds the screen's fonts with the text's selected.
  void LoadText(const TModelText &Text);
  // The fields into the text.
  void StoreText(TModelText &Text) const;
  void OkClick();

  QLabel *lblName;
  QLineEdit *edtName;
  QLabel *lblHeight;
  TLwExtEdit *edtHeight;
  QLabel *lblText;
  QPlainTextEdit *mText;
  QLabel *lblFonts;
  QComboBox *cbFonts;
  QGroupBox *gbPosition;
  TLwExtEdit *edtPosX;
  TLwExtEdit *edtPosY;
  QPushButton *btnOk;
  QPushButton *btnCancel;
  TStrConst *strConst;

private:
  void FontChanged();
};
