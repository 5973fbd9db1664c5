// The dialog that turns the plan's selection into a new palette item. The item is built before the
// dialog shows and dropped on cancel, so the palette changes only on OK.
#include "uSaveToPalete.h"

#include "editor/dialogs/uFormBuilders.h"
#include "framework/widgets/FormToolkit.h"
#include "framework/widgets/MsgUtil.h"
#include "framework/widgets/dm_Translate.h"
#include "model/file/ModelStreams.h"
#include "model/measures/uModelMeasures.h"
#include "model/plan/ModelPlan.h"
#include "platform/widgets/MessageService.h"
#include "uPictureSelect.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

// Builds a palette item from the plan's selection in Prepare and shows its formulas and measures.
// The user then sets the item's name, description, page and picture. The name, description and
// formula fields write into the item as they change, and the picture goes in through the picture
// chooser. OkClick runs Check, puts the item on the page named in cbPage (adding that page when no
// page has the name), and hands the item to the palette. Prepare must run before the dialog is
// shown, since every handler needs FItem.
DRP_REGISTER_FORM(TfrmSaveToPalete);

namespace {
// Indexes into strConst, in the order of the texts set below; Check shows the messages by these.
enum { msgNoName, msgBadName, msgNoPage, msgBadPage };
} // namespace

TfrmSaveToPalete::TfrmSaveToPalete(QWidget *Parent) : QDialog(Parent)
{
  setWindowTitle(QStringLiteral("Запазване в палета"));
  strConst = new TStrConst(this, QStringLiteral("strConst"));
  strConst->SetItems({
      QStringLiteral("Въведете име!"),
      QStringLiteral("Недопустими символи в името!"),
      QStringLiteral("Въведете име на страница!"),
      QStringLiteral("Недопустими символи в име на страница!"),
  });
  edtName = new QLineEdit(this);
  edtName->setObjectName(QStringLiteral("edtName"));
  // What the palette file keeps whole.
  edtName->setMaxLength(PaletteTextLimit::ItemName);
  edtDescription = new QPlainTextEdit(this);
  edtDescription->setObjectName(QStringLiteral("edtDescription"));
  edtDescription->setMaximumHeight(60);
  cbPage = new QComboBox(this);
  cbPage->setObjectName(QStringLiteral("cbPage"));
  cbPage->setEditable(true);
  // Page names typed into the combo box are held to the same limit as the page dialog's name
  // field.
  cbPage->lineEdit()->setMaxLength(PaletteTextLimit::PageName);
  imgPicture = new QLabel(this);
  imgPicture->setObjectName(QStringLiteral("imgPicture"));
  imgPicture->setFixedSize(2 * TPalette::ImageSize, 2 * TPalette::ImageSize);
  imgPicture->setFrameShape(QFrame::Box);
  btnSelectPicture = new QPushButton(QStringLiteral("Select Picture"), this);
  btnSelectPicture->setObjectName(QStringLiteral("btnSelectPicture"));
  edtFormulas = new QPlainTextEdit(this);
  edtFormulas->setObjectName(QStringLiteral("edtFormulas"));
  lbMeasures = new QListWidget(this);
  lbMeasures->setObjectName(QStringLiteral("lbMeasures"));

  const auto label = [this](const QString &Text, const char *Name) {
    auto *l = new QLabel(Text, this);
    l->setObjectName(QString::fromLatin1(Name));
    return l;
  };
  auto *form = new QFormLayout;
  form->addRow(label(QStringLiteral("Име"), "lblName"), edtName);
  form->addRow(label(QStringLiteral("Описание"), "lblDescription"), edtDescription);
  form->addRow(label(QStringLiteral("Страница"), "lblPage"), cbPage);
  auto *picture = new QHBoxLayout;
  picture->addWidget(imgPicture);
  picture->addWidget(btnSelectPicture);
  picture->addStretch();
  form->addRow(picture);
  auto *lists = new QHBoxLayout;
  lists->addWidget(edtFormulas, 2);
  lists->addWidget(lbMeasures, 1);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(lists, 1);
  layout->addLayout(OkCancelButtons(this, btnOk, btnCancel));
  btnCancel->setText(QStringLiteral("Отказ"));
  resize(560, 460);

  // The fields write through to the item at once.
  connect(edtName, &QLineEdit::textChanged, this, [this](const QString &Text) {
    // Nothing is written while FItem is null, as during the translation that runs before Prepare.
    if (FItem)
      FItem->SetName(Text);
  });
  connect(edtDescription, &QPlainTextEdit::textChanged, this, [this] {
    const QString text = edtDescription->toPlainText();
    // The palette file keeps no more than this: what was just typed past it is taken back now,
    // rather than the end of the description being lost at the next start.
    if (const int excess = int(text.size()) - PaletteTextLimit::Description; excess > 0) {
      // Worked example with a limit of 100: a 3-character paste at position 50 makes the text 103
      // long and leaves the cursor at 53, so the 3 characters from 50 to 53 are removed. When the
      // cursor is nearer the start than the excess, the excess is taken off the end of the text
      // instead.
      QTextCursor cursor = edtDescription->textCursor();
      int end = cursor.position();
      if (end < excess)
        end = int(text.size());
      cursor.setPosition(end - excess);
      cursor.setPosition(end, QTextCursor::KeepAnchor);
      cursor.removeSelectedText();
      // Removing the text fires textChanged again, now within the limit, and that second call
      // writes the description; returning here keeps the over-long text from ever reaching the
      // item.
      return;
    }
    if (FItem)
      FItem->SetDescription(text);
  });
  connect(edtFormulas, &QPlainTextEdit::textChanged, this, [this] {
    // Each line of the field becomes one formula line of the item's plan.
    if (FItem)
      FItem->GetPlan()->GetFormulas()->SetLines(edtFormulas->toPlainText().split(u'\n'));
  });
  connect(btnOk, &QPushButton::clicked, this, [this] { GuardUi([this] { OkClick(); }); });
  connect(btnSelectPicture, &QPushButton::clicked, this,
          [this] { GuardUi([this] { SelectPictureClick(); }); });
}

void TfrmSaveToPalete::Prepare(TModelPlan &Plan, TPalette &Palette)
{
  FPalette = &Palette;
  FItem = NewPaletteItemFromSelection(Plan);
  const QStringList formulas = FItem->GetPlan()->GetFormulas()->GetLines();
  edtFormulas->setPlainText(formulas.join(u'\n'));
  // Setting the text above already wrote the split lines back through textChanged. This restores
  // the list read from the item exactly, which matters for an empty list, since empty text splits
  // into one empty line.
  FItem->GetPlan()->GetFormulas()->SetLines(formulas);
  lbMeasures->clear();
  const TModelMeasureList &measures = *FItem->GetPlan()->GetMeasures();
  for (int i = 0; i < measures.Count(); ++i)
    lbMeasures->addItem(
        QStringLiteral("%1 [%2]").arg(measures.Get(i)->GetFullName(), measures.Get(i)->GetName()));
  cbPage->clear();
  for (int i = 0; i < Palette.GetPages()->Count(); ++i)
    cbPage->addItem(Palette.GetPages()->GetPage(i)->GetName());
  // The first picture is taken when the palette has any, otherwise -1 for none.
  FItem->SetImageIndex(Palette.ImageCount() > 0 ? 0 : -1);
  ShowPicture();
}

void TfrmSaveToPalete::ShowPicture()
{
  // Whenever GetImage gives a null image, or there is no palette or item, the label is cleared;
  // any other image is scaled to the label's fixed size of twice ImageSize.
  const QImage image = FPalette && FItem ? FPalette->GetImage(FItem->GetImageIndex()) : QImage();
  if (image.isNull())
    imgPicture->clear();
  else
    imgPicture->setPixmap(QPixmap::fromImage(image).scaled(imgPicture->size()));
}

void TfrmSaveToPalete::SelectPictureClick()
{
  if (!FPalette || !FItem)
    return;
  const int picture = ExecutePictureSelect(*FPalette, FItem->GetImageIndex());
  // A cancelled chooser gives -1, and the item keeps its picture.
  if (picture >= 0) {
    FItem->SetImageIndex(picture);
    ShowPicture();
  }
}

bool TfrmSaveToPalete::Check()
{
  // Each refusal shows its message, moves the focus to the field at fault and ends the check with
  // false.
  const auto refuse = [&](int Message, QWidget *Field) {
    MessageDlg(strConst->GetStr(Message), mtInformation, mbOK);
    Field->setFocus();
    return false;
  };
  // Name and page are checked trimmed, in this order: name empty, name invalid, page empty, page
  // invalid, then the description and each formula line; the first failure stops the check.
  const QString name = edtName->text().trimmed();
  if (name.isEmpty())
    return refuse(msgNoName, edtName);
  if (!IsValidPaletteName(name))
    return refuse(msgBadName, edtName);
  const QString page = cbPage->currentText().trimmed();
  if (page.isEmpty())
    return refuse(msgNoPage, cbPage);
  if (!IsValidPaletteName(page))
    return refuse(msgBadPage, cbPage);
  // The description and the formula lines go into the palette file as they are typed.
  if (FileTextRefused(edtDescription, edtDescription->toPlainText(), PaletteTextLimit::Description))
    return false;
  // An empty formula field still gives one empty line to check.
  for (const QString &line : edtFormulas->toPlainText().split(u'\n'))
    if (FileTextRefused(edtFormulas, line, FileTextLimit::Formula))
      return false;
  return true;
}

void TfrmSaveToPalete::OkClick()
{
  if (!FPalette || !FItem || !Check())
    return;
  TPalettePages &pages = *FPalette->GetPages();
  const QString page = cbPage->currentText().trimmed();
  // The page is looked up by its trimmed name; an unknown name adds a new page at the index
  // AddPage returns.
  int index = pages.IndexOfName(page);
  if (index < 0)
    index = pages.AddPage(page);
  FItem->SetPage(pages.GetPage(index));
  // The item joins the palette only here, after Check passed and its page was set; accept follows.
  FPalette->Add(std::move(FItem));
  accept();
}

bool ExecuteSaveToPalette(TModelPlan &Plan, TPalette &Palette)
{
  TfrmSaveToPalete form;
  // Translated before Prepare, so the field handlers find FItem null and write nothing during
  // translation.
  if (TdmTranslate *module = FindTranslateModule())
    module->TranslateForm(&form);
  form.Prepare(Plan, Palette);
  return ExecuteModal(form) == QDialog::Accepted;
}
