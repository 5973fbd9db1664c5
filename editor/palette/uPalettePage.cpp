// The page name dialog of the palette manager. It refuses a name another page has or one the
// palette file could not store, so the file always reads back the pages it was given.
#include "uPalettePage.h"

#include "Palette.h"
#include "editor/dialogs/uFormBuilders.h"
#include "framework/widgets/FormToolkit.h"
#include "framework/widgets/MsgUtil.h"
#include "framework/widgets/dm_Translate.h"
#include "platform/widgets/MessageService.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DRP_REGISTER_FORM(TfrmPalettePage);

TfrmPalettePage *frmPalettePage = nullptr;

namespace {
enum { msgNewPage, msgEditPage, msgNameExists };
} // namespace

TfrmPalettePage::TfrmPalettePage(QWidget *Parent) : QDialog(Parent)
{
  strConst = new TStrConst(this, QStringLiteral("strConst"));
  strConst->SetItems({
      QStringLiteral("Нова страница"),
      QStringLiteral("Редакция на страница"),
      QStringLiteral("Страница с име %s съществува!"),
  });
  setWindowTitle(strConst->GetStr(msgNewPage));
  edtName = new QLineEdit(this);
  edtName->setObjectName(QStringLiteral("edtName"));
  edtName->setMinimumWidth(240);
  edtName->setMaxLength(PaletteTextLimit::PageName);
  chbVisible = new QCheckBox(QStringLiteral("Видима"), this);
  chbVisible->setObjectName(QStringLiteral("chbVisible"));
  chbVisible->setChecked(true);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(edtName);
  layout->addWidget(chbVisible);
  layout->addStretch();
  layout->addLayout(OkCancelButtons(this, btnOk, btnCancel));
  btnCancel->setText(QStringLiteral("Отказ"));
  btnOk->setEnabled(false);
  // Enter moves on as Tab does, so it never reaches OK from these two.
  edtName->installEventFilter(this);
  chbVisible->installEventFilter(this);
  connect(edtName, &QLineEdit::textChanged, this,
          [this](const QString &Text) { btnOk->setEnabled(!Text.isEmpty()); });
  connect(btnOk, &QPushButton::clicked, this, [this] { GuardUi([this] { OkClick(); }); });
}

void TfrmPalettePage::SetPage(TPalettePages *Pages, TPalettePage *Page)
{
  FPages = Pages;
  FPage = Page;
  FResult = nullptr;
  setWindowTitle(strConst->GetStr(Page ? msgEditPage : msgNewPage));
  edtName->setText(Page ? Page->GetName() : QString());
  chbVisible->setChecked(Page ? Page->GetVisible() : true);
}

void TfrmPalettePage::OkClick()
{
  if (!FPages || edtName->text().isEmpty())
    return;
  const QString name = edtName->text();
  const int other = FPages->IndexOfName(name);
  if (other >= 0 && FPages->GetPage(other) != FPage) {
    MessageDlg(strConst->FmtStr(msgNameExists, {name}), mtInformation, mbOK);
    if (FPage)
      edtName->setText(FPage->GetName());
    edtName->setFocus();
    return;
  }
  if (FPage) {
    // Checked as a new page's name is: the palette file could not be read back with it.
    if (!IsValidPaletteName(name))
      throw EPaletteError(QStringLiteral(" '%1' is not a valid page name!").arg(name));
    FPage->SetName(name);
    FPage->SetVisible(chbVisible->isChecked());
    FResult = FPage;
  } else {
    FResult = FPages->GetPage(FPages->AddPage(name));
    FResult->SetVisible(chbVisible->isChecked());
  }
  accept();
}

bool TfrmPalettePage::eventFilter(QObject *Watched, QEvent *Event)
{
  if (Event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(Event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      focusNextChild();
      return true;
    }
  }
  return QDialog::eventFilter(Watched, Event);
}

TPalettePage *ExecutePalettePage(TPalettePages &Pages, TPalettePage *Page)
{
  std::unique_ptr<TfrmPalettePage> local;
  TfrmPalettePage &form = KeptOrLocal(frmPalettePage, local);
  form.SetPage(&Pages, Page);
  if (TdmTranslate *module = FindTranslateModule())
    module->TranslateForm(&form);
  // Translation puts the caption of a new page back; an edited page keeps its own.
  form.SetPage(&Pages, Page);
  if (ExecuteModal(form) != QDialog::Accepted)
    return nullptr;
  return form.GetResult();
}
