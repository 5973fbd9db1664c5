// The first-run language question. It is a plain dialog with texts of its own in three languages,
// because it runs before the translation module exists.
#include "uSelectLanguageForm.h"

#include "framework/widgets/FormToolkit.h"

#include "framework/widgets/uDraperonSettings.h"
#include "platform/widgets/MessageService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The list's entries, in order, with the code each stores.
const char *const EntryCodes[] = {"BG", "EN", "DE"};
} // namespace

// The list's rows must stay in the order of EntryCodes (BG, EN, DE): ApplyCode selects by row and
// SelectedCode maps each row back to a code. ApplyCode runs at the end, so a new dialog already
// shows the English texts with row 1 selected.
TfrmSelectLanguage::TfrmSelectLanguage(QWidget *Parent) : QDialog(Parent)
{
  setObjectName(QStringLiteral("frmSelectLanguage"));
  auto *layout = new QVBoxLayout(this);
  lblSelectLanguage = new QLabel(this);
  lblSelectLanguage->setObjectName(QStringLiteral("lblSelectLanguage"));
  layout->addWidget(lblSelectLanguage);
  lbLanguages = new QListWidget(this);
  lbLanguages->setObjectName(QStringLiteral("lbLanguages"));
  lbLanguages->addItems({QStringLiteral("bulgarian"), QStringLiteral("english"), QStringLiteral("german")});
  lbLanguages->setFixedHeight(70);
  layout->addWidget(lbLanguages);
  layout->addLayout(OkCancelButtons(this, btnOk, btnCancel, QString()));
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  // A double-click on an entry accepts the dialog just as OK does, with that entry as the current
  // one.
  connect(lbLanguages, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  ApplyCode();
}

void TfrmSelectLanguage::SetLanguageCode(const QString &Value)
{
  FLanguageCode = Value;
  ApplyCode();
}

// Any code other than "BG" or "DE" falls to English with row 1 selected. That includes an empty
// code and a lowercase "bg", because the match is exact.
void TfrmSelectLanguage::ApplyCode()
{
  if (FLanguageCode == QLatin1String("BG")) {
    setWindowTitle(QStringLiteral("Избор на език"));
    lblSelectLanguage->setText(QStringLiteral("Моля, изберете език за работа!"));
    btnCancel->setText(QStringLiteral("Отказ"));
    lbLanguages->setCurrentRow(0);
  } else if (FLanguageCode == QLatin1String("DE")) {
    setWindowTitle(QStringLiteral("Sprache wellen"));
    lblSelectLanguage->setText(QStringLiteral("Bitte, wellen Sie Sprache!"));
    btnCancel->setText(QStringLiteral("Cancel"));
    lbLanguages->setCurrentRow(2);
  } else {
    setWindowTitle(QStringLiteral("Select language"));
    lblSelectLanguage->setText(QStringLiteral("Please, select language for work!"));
    btnCancel->setText(QStringLiteral("Cancel"));
    lbLanguages->setCurrentRow(1);
  }
}

// Each showing brings the texts and the selected row back to FLanguageCode, so a selection made
// before an earlier close is not kept.
void TfrmSelectLanguage::showEvent(QShowEvent *Event)
{
  ApplyCode();
  QDialog::showEvent(Event);
}

// Gives an empty code when there is no current row or when the current item is not selected, as
// after a Ctrl-click clears it. For example, row 2 selected gives "DE".
QString TfrmSelectLanguage::SelectedCode() const
{
  const int row = lbLanguages->currentRow();
  if (row < 0 || row > 2 || !lbLanguages->currentItem() || !lbLanguages->currentItem()->isSelected())
    return QString();
  return QString::fromLatin1(EntryCodes[row]);
}

QString LanguageCodeOfLocale(const QLocale &Locale)
{
  switch (Locale.language()) {
  case QLocale::Bulgarian:
    return QStringLiteral("BG");
  case QLocale::German:
    return QStringLiteral("DE");
  default:
    return QStringLiteral("EN");
  }
}

// The locale only preselects the entry. On Cancel, or on OK with nothing selected, it returns
// false and the Language setting is left as it was.
bool SelectLanguageAtFirstRun(const QLocale &Locale)
{
  TfrmSelectLanguage dialog;
  dialog.SetLanguageCode(LanguageCodeOfLocale(Locale));
  if (ExecuteModal(dialog) != QDialog::Accepted)
    return false;
  const QString code = dialog.SelectedCode();
  if (code.isEmpty())
    return false;
  GetDraperonSettings()->Language = code;
  return true;
}
