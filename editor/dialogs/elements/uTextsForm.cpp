// The text dialog, shared by editing a text and by the text tool's new text; both fill it and take
// it back through LoadText and StoreText, so the two callers cannot drift apart.
#include "uTextsForm.h"

#include "editor/dialogs/uFormBuilders.h"
#include "framework/widgets/LwExtEdit.h"
#include "framework/widgets/MsgUtil.h"
#include "framework/widgets/dm_Translate.h"
#include "model/elements/ModelTexts.h"
#include "model/plan/ModelPlan.h"
#include "platform/widgets/MessageService.h"
#include "uElementDialogs.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

DRP_REGISTER_FORM(TfrmTexts);

using namespace ElementDialogs;

TfrmTexts::TfrmTexts(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setObjectName(QStringLiteral("frmTexts"));
  setWindowTitle(QStringLiteral("Текст"));
  // Item 0 of strConst is the prompt that NewTextDialog puts into a new text.
  strConst = new TStrConst(this, QStringLiteral("strConst"));
  strConst->SetItems({QStringLiteral("Въведете текст тук")});

  edtName = new QLineEdit(this);
  edtName->setObjectName(QStringLiteral("edtName"));
  edtHeight = NumberBox(this, "edtHeight");
  mText = new QPlainTextEdit(this);
  mText->setObjectName(QStringLiteral("mText"));
  cbFonts = new QComboBox(this);
  cbFonts->setObjectName(QStringLiteral("cbFonts"));
  // The font list is filled once, here. LoadText may append the text's own font after these
  // entries.
  cbFonts->addItems(FontFamilyNames());
  edtPosX = NumberBox(this, "edtPosX");
  edtPosY = NumberBox(this, "edtPosY");
  lblName = Caption(this, "lblName", QStringLiteral("Име"), edtName);
  lblHeight = Caption(this, "lblHeight", QStringLiteral("Височина"), edtHeight);
  lblText = Caption(this, "lblText", QStringLiteral("Текст"), mText);
  lblFonts = Caption(this, "lblFonts", QStringLiteral("Шрифт"), cbFonts);
  gbPosition = new QGroupBox(QStringLiteral(" Позиция "), this);
  gbPosition->setObjectName(QStringLiteral("gbPosition"));
  auto *position = new QHBoxLayout(gbPosition);
  position->addWidget(new QLabel(QStringLiteral("X"), gbPosition));
  position->addWidget(edtPosX, 1);
  position->addWidget(new QLabel(QStringLiteral("Y"), gbPosition));
  position->addWidget(edtPosY, 1);

  auto *grid = new QGridLayout;
  grid->addWidget(lblName, 0, 0);
  grid->addWidget(edtName, 0, 1);
  grid->addWidget(lblHeight, 0, 2);
  grid->addWidget(edtHeight, 0, 3);
  grid->addWidget(lblFonts, 1, 0);
  grid->addWidget(cbFonts, 1, 1, 1, 3);
  grid->addWidget(lblText, 2, 0, Qt::AlignTop);
  grid->addWidget(mText, 2, 1, 1, 3);
  grid->addWidget(gbPosition, 3, 0, 1, 4);
  grid->setColumnStretch(1, 1);
  // Row 2 holds the text edit, so it takes any extra height when the dialog grows.
  grid->setRowStretch(2, 1);

  QHBoxLayout *buttons = OkCancelButtons(this, btnOk, btnCancel, QStringLiteral("Изход"));
  // This form has never had a default button: Enter stays with the field that has the focus.
  btnOk->setDefault(false);

  auto *layout = new QVBoxLayout(this);
  layout->addLayout(grid, 1);
  layout->addLayout(buttons);
  resize(420, 340);

  // The signal keeps the edit's font in step with the list. LoadText also calls FontChanged
  // directly, because setCurrentIndex emits nothing when the index does not change.
  connect(cbFonts, &QComboBox::currentIndexChanged, this, [this] { FontChanged(); });
  connect(btnOk, &QPushButton::clicked, this, [this] { GuardUi([this] { OkClick(); }); });
}

void TfrmTexts::LoadText(const TModelText &Text)
{
  edtName->setText(Text.GetName());
  edtHeight->SetValue(Text.GetHeight());
  // Stored lines are shown one per row. StoreText and OkClick reverse this with split on '\n' and
  // JoinTextLines, so a load-and-store round trip goes through the same pair.
  mText->setPlainText(SplitTextLines(Text.GetText()).join(QLatin1Char('\n')));
  // MatchFixedString compares without regard to case, so a stored "arial" selects a listed
  // "Arial".
  int font = cbFonts->findText(Text.GetFontName(), Qt::MatchFixedString);
  if (font < 0) {
    // A font this screen lacks stays the text's own choice.
    cbFonts->addItem(Text.GetFontName());
    font = cbFonts->count() - 1;
  }
  cbFonts->setCurrentIndex(font);
  FontChanged();
  edtPosX->SetValue(Text.GetX());
  edtPosY->SetValue(Text.GetY());
  // Focus goes to the text with all of it selected, so typing replaces it whole; for a new text,
  // that is the prompt.
  mText->setFocus();
  mText->selectAll();
}

// StoreText writes every field without checks. The checks run only in OkClick, before the caller
// stores.
void TfrmTexts::StoreText(TModelText &Text) const
{
  Text.SetName(edtName->text());
  Text.SetHeight(edtHeight->GetValue());
  Text.SetFontName(cbFonts->currentText());
  Text.SetText(JoinTextLines(mText->toPlainText().split(QLatin1Char('\n'))));
  Text.SetX(edtPosX->GetValue());
  Text.SetY(edtPosY->GetValue());
}

void TfrmTexts::FontChanged()
{
  // Only the family changes. The edit's size and other font attributes are kept.
  QFont font = mText->font();
  font.setFamily(cbFonts->currentText());
  mText->setFont(font);
}

void TfrmTexts::OkClick()
{
  // The text is checked in the same joined form that StoreText writes, so the check covers exactly
  // what gets stored. The name is checked first, and the first refusal stops the check.
  if (FileTextRefused(edtName, edtName->text()) ||
      FileTextRefused(mText, JoinTextLines(mText->toPlainText().split(QLatin1Char('\n')))))
    return;
  // accept only closes the dialog. The callers store after ExecuteModal, so a cancel leaves the
  // text untouched.
  accept();
}

bool EditTextDialog(TModelText *Text, QWidget *Parent)
{
  if (!Text)
    return false;
  TfrmTexts form(Parent);
  form.LoadText(*Text);
  if (ExecuteModal(form) != QDialog::Accepted)
    return false;
  form.StoreText(*Text);
  // Only editing an existing text notifies its plan; NewTextDialog does not.
  if (TModelPlan *plan = PlanOf(Text))
    plan->ElementChanged();
  return true;
}

bool NewTextDialog(TModelText &Text, QWidget *Parent)
{
  TfrmTexts form(Parent);
  // The default text in the chosen language: the form translates itself only when shown.
  form.Translate();
  // The prompt replaces whatever text Text held before LoadText shows it.
  Text.SetText(form.strConst->GetStr(0));
  form.LoadText(Text);
  if (ExecuteModal(form) != QDialog::Accepted)
    return false;
  form.StoreText(Text);
  return true;
}
