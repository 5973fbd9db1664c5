// The tool dialog: its layout, the program browse and the field checks of OK.
#include "Frm_AddToolsMenuItem.h"

#include "FormToolkit.h"

#include "LwToolsMenu.h"
#include "MsgUtil.h"
#include "Settings_Frm.h"
#include "dm_Translate.h"
#include "platform/core/Cp1251.h"
#include "platform/widgets/FileDialogService.h"
#include "platform/widgets/MessageService.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Registers the form class with the translation table, so the component names set below are
// matched to their translated texts.
DRP_REGISTER_FORM(TfrmAddToolsMenuItem);

namespace {

// Indexes into Msg's items, in the order SetItems lists them; a new message needs an entry in
// both, at the same position.
enum TMessage {
  msgAddCaption,
  msgEditCaption,
  msgNoTitle,
  msgOpenTitle,
  msgExeFilter,
  msgAllFilter,
  msgBadChar,
};

// The first character of Text that a tool's INI line cannot hold, or -1.
qsizetype FirstBadChar(const QString &Text)
{
  // The earlier of the two positions wins, and -1 from either search means that kind of character
  // is absent. Example: a pipe at 5 and an unencodable character at 2 give 2.
  const qsizetype pipe = Text.indexOf(QLatin1Char('|'));
  const qsizetype unencodable = Cp1251FirstUnencodable(Text);
  if (pipe < 0)
    return unencodable;
  return unencodable < 0 ? pipe : std::min(pipe, unencodable);
}

} // namespace

TfrmAddToolsMenuItem::TfrmAddToolsMenuItem(QWidget *Parent) : TfrmCustomForm(Parent)
{
  Msg = new TStrConst(this, QStringLiteral("Msg"));
  Msg->SetItems({
      QStringLiteral("Добавяне на инструмент"),
      QStringLiteral("Редакция на инструмент"),
      QStringLiteral("Не е въведено заглавие! Моля въведете заглавие!"),
      QStringLiteral("Отвори изпълним файл"),
      QStringLiteral("Изпълним файл|*"),
      QStringLiteral("Всички файлове (*)|*"),
      QStringLiteral("Знакът '%s' не може да бъде част от това поле!"),
  });
  // Captions the window for adding, since FEditMode still holds its default here.
  AfterTranslate();

  auto *grid = new QGridLayout;
  lblTitle = Named(new QLabel(QStringLiteral("Заглавие"), this), "lblTitle");
  edtTitle = Named(new QLineEdit(this), "edtTitle");
  lblProg = Named(new QLabel(QStringLiteral("Програма"), this), "lblProg");
  edtProg = Named(new QLineEdit(this), "edtProg");
  btnProg = Named(new QPushButton(QStringLiteral("..."), this), "btnProg");
  lblWork = Named(new QLabel(QStringLiteral("Работна директория"), this), "lblWork");
  edtWork = Named(new QLineEdit(this), "edtWork");
  lblParam = Named(new QLabel(QStringLiteral("Параметри"), this), "lblParam");
  edtParam = Named(new QLineEdit(this), "edtParam");
  const std::pair<QLabel *, QLineEdit *> rows[] = {
      {lblTitle, edtTitle}, {lblProg, edtProg}, {lblWork, edtWork}, {lblParam, edtParam}};
  for (int i = 0; i < 4; ++i) {
    rows[i].first->setBuddy(rows[i].second);
    grid->addWidget(rows[i].first, i, 0);
    grid->addWidget(rows[i].second, i, 1);
  }
  // The width fits four dots in the current font plus 16 pixels for the button's frame.
  btnProg->setFixedWidth(btnProg->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
  grid->addWidget(btnProg, 1, 2);
  edtTitle->setMinimumWidth(320);

  auto *layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch();
  // OkCancelButtons fills btnOk and btnCancel through its reference parameters; Cancel already
  // rejects, and OK is wired below.
  layout->addLayout(OkCancelButtons(this, btnOk, btnCancel));

  connect(btnProg, &QPushButton::clicked, this, [this] { BrowseClick(); });
  connect(btnOk, &QPushButton::clicked, this, [this] { OkClick(); });
}

bool TfrmAddToolsMenuItem::EditToolItem(TLwToolItem &Tool, bool EditMode)
{
  FEditMode = EditMode;
  // The mode is set before AfterTranslate runs, so the caption matches it.
  AfterTranslate();
  edtTitle->setText(Tool.Title);
  edtProg->setText(Tool.Program);
  edtWork->setText(Tool.WorkDir);
  edtParam->setText(Tool.Params);
  edtTitle->setFocus();
  // On Cancel, Tool is left untouched; only an accepted dialog copies the fields back.
  if (ExecuteModal(*this) != QDialog::Accepted)
    return false;
  Tool.Title = edtTitle->text();
  Tool.Program = edtProg->text();
  Tool.WorkDir = edtWork->text();
  Tool.Params = edtParam->text();
  return true;
}

void TfrmAddToolsMenuItem::AfterTranslate()
{
  setWindowTitle(Msg->GetStr(FEditMode ? msgEditCaption : msgAddCaption));
}

void TfrmAddToolsMenuItem::BrowseClick()
{
  TFileDialogRequest request;
  request.Title = Msg->GetStr(msgOpenTitle);
  // Two filter entries joined by '|', the same separator each entry uses between its name and its
  // pattern.
  request.Filter = Msg->GetStr(msgExeFilter) + QLatin1Char('|') + Msg->GetStr(msgAllFilter);
  request.ExecutablesEntry = 1;
  request.KeepFolder = false;
  request.FileName = edtProg->text();
  // When no file is chosen, the field keeps its text.
  if (const std::optional<QString> file = FileDialogService().OpenFileName(request))
    edtProg->setText(*file);
}

void TfrmAddToolsMenuItem::OkClick()
{
  // A title made only of blanks counts as empty; the other fields may be empty.
  if (edtTitle->text().trimmed().isEmpty()) {
    MessageDlg(Msg->GetStr(msgNoTitle), mtInformation, mbOK);
    edtTitle->setFocus();
    return;
  }
  // Fields are checked in screen order, so the first offending field takes the focus and has the
  // character selected.
  for (QLineEdit *field : {edtTitle, edtProg, edtWork, edtParam}) {
    const qsizetype bad = FirstBadChar(field->text());
    if (bad < 0)
      continue;
    // A character outside the basic plane is two units, and the whole pair is shown and selected.
    const int length = field->text()[bad].isHighSurrogate() ? 2 : 1;
    MessageDlg(Msg->FmtStr(msgBadChar, {field->text().mid(bad, length)}), mtError, mbOK);
    field->setFocus();
    field->setSelection(int(bad), length);
    return;
  }
  accept();
}
