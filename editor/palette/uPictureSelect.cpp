// The picture chooser of the save-to-palette dialog. A picture added from a file joins the palette
// at once, so it is kept even when the chooser is then cancelled.
#include "uPictureSelect.h"

#include "Palette.h"
#include "framework/widgets/FormToolkit.h"
#include "framework/widgets/MsgUtil.h"
#include "framework/widgets/dm_Translate.h"
#include "platform/widgets/FileDialogService.h"
#include "platform/widgets/MessageService.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

// Shows a palette's pictures as icons labelled with their index, lets the user add a picture from
// a file, and returns the chosen index through ExecutePictureSelect. Rows are filled in picture
// order, 0 to ImageCount() - 1, so a row number is a picture index. AddFromFile adds the picture
// to the palette and appends a row labelled with the index AddImage returns.
DRP_REGISTER_FORM(TfrmPrictureSelect);

TfrmPrictureSelect::TfrmPrictureSelect(QWidget *Parent) : QDialog(Parent)
{
  setWindowTitle(QStringLiteral("Picture select"));
  lvPictures = new QListWidget(this);
  lvPictures->setObjectName(QStringLiteral("lvPictures"));
  lvPictures->setViewMode(QListView::IconMode);
  lvPictures->setIconSize(QSize(2 * TPalette::ImageSize, 2 * TPalette::ImageSize));
  lvPictures->setMinimumSize(320, 240);
  btnAddFromFile = new QPushButton(QStringLiteral("Add From File"), this);
  btnAddFromFile->setObjectName(QStringLiteral("btnAddFromFile"));
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(lvPictures, 1);
  auto *buttons = OkCancelButtons(this, btnOk, btnCancel);
  buttons->insertWidget(0, btnAddFromFile);
  layout->addLayout(buttons);
  btnCancel->setText(QStringLiteral("Отказ"));
  strConst = new TStrConst(this, QStringLiteral("strConst"));
  // Item 0, with %s for the file name, is the only message; AddFromFileClick shows it.
  strConst->SetItems({QStringLiteral("Файлът '%s' не е картина или е повреден!")});
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnAddFromFile, &QPushButton::clicked, this, [this] { GuardUi([this] { AddFromFileClick(); }); });
}

void TfrmPrictureSelect::SetPalette(TPalette *Palette)
{
  FPalette = Palette;
  lvPictures->clear();
  if (!Palette)
    return;
  for (int i = 0; i < Palette->ImageCount(); ++i)
    new QListWidgetItem(QPixmap::fromImage(Palette->GetImage(i)), QString::number(i), lvPictures);
}

int TfrmPrictureSelect::GetSelected() const
{
  return lvPictures->currentRow();
}

void TfrmPrictureSelect::SetSelected(int Index)
{
  // An index outside the rows clears the choice. For example, with 3 pictures, Current 5 or -1
  // leaves no row chosen, and OK then returns -1.
  lvPictures->setCurrentRow(Index >= 0 && Index < lvPictures->count() ? Index : -1);
}

bool TfrmPrictureSelect::AddFromFile(const QString &FileName)
{
  // The file is read before the palette check. A file that is not a readable picture gives a null
  // image and false, and nothing is added.
  const QImage image = QImageReader(FileName).read();
  if (!FPalette || image.isNull())
    return false;
  const int index = FPalette->AddImage(image);
  new QListWidgetItem(QPixmap::fromImage(FPalette->GetImage(index)), QString::number(index), lvPictures);
  // The new picture becomes the chosen one, selected by the index AddImage returned.
  SetSelected(index);
  return true;
}

void TfrmPrictureSelect::AddFromFileClick()
{
  TFileDialogRequest request;
  request.Filter = QStringLiteral("Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|");
  const std::optional<QString> name = FileDialogService().OpenFileName(request);
  // Cancelling the file dialog gives no name and no message; only a file that fails to load is
  // reported.
  if (name && !AddFromFile(*name))
    MessageDlg(strConst->FmtStr(0, {*name}), mtError, mbOK);
}

int ExecutePictureSelect(TPalette &Palette, int Current)
{
  TfrmPrictureSelect form;
  form.SetPalette(&Palette);
  form.SetSelected(Current);
  if (TdmTranslate *module = FindTranslateModule())
    module->TranslateForm(&form);
  if (ExecuteModal(form) != QDialog::Accepted)
    return -1;
  // OK with no row chosen also returns -1, through GetSelected.
  return form.GetSelected();
}
