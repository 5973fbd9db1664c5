// The tools lists, their INI section, the menu entries and the configuration dialog.
#include "LwToolsMenu.h"

#include "FormToolkit.h"

#include "Frm_AddToolsMenuItem.h"
#include "MsgUtil.h"
#include "dm_Translate.h"
#include "framework/core/Tokens.h"
#include "platform/core/Exception.h"
#include "platform/core/IniFile.h"
#include "platform/widgets/MessageService.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

// Registers the configuration form under its class name through the project's form registry.
DRP_REGISTER_FORM(TfrmToolsCfg);

namespace {

// Both lists share this one section, so SaveToIni can erase it whole and rewrite both lists
// without leaving keys from an earlier, longer list.
const QString Section = QStringLiteral("TOOLS-MENU");
// Keys are prefix plus "Count" for the list length and prefix plus a 1-based number for each tool,
// e.g. "Private_Count", "Private_1", "Private_2".
const QString PrivatePrefix = QStringLiteral("Private_");
const QString PublicPrefix = QStringLiteral("Public_");
// Object names of the menu entries; EntryClicked reads the number after these prefixes to find the
// tool, so they must differ from each other and from the other entry names.
const QString PrivateEntry = QStringLiteral("mLwPrivate_");
const QString PublicEntry = QStringLiteral("mLwPublic_");

// Reads keys 1..count in order; a missing key falls back to a line of empty fields, giving a tool
// with an empty title and program.
std::vector<TLwToolItem> ReadTools(const TIniFile &Ini, const QString &Prefix)
{
  // The count is cut to the number of keys in the whole section, which also holds the other list
  // and both counts, so it is only an upper bound. E.g. Private_Count=5 in a section of 3 private
  // lines, 2 public lines and 2 counts (7 keys) still reads 5 tools, the last two empty.
  const int count = std::min(Ini.ReadInteger(Section, Prefix + QStringLiteral("Count"), 0),
                             int(Ini.ReadSection(Section).size()));
  std::vector<TLwToolItem> tools;
  for (int i = 1; i <= count; ++i) {
    const QString line = Ini.ReadString(Section, Prefix + QString::number(i), QStringLiteral("|||||"));
    TLwToolItem tool;
    GetToken(line, QLatin1Char('|'), 1, tool.Title);
    GetToken(line, QLatin1Char('|'), 2, tool.Program);
    GetToken(line, QLatin1Char('|'), 3, tool.WorkDir);
    GetToken(line, QLatin1Char('|'), 4, tool.Params);
    tools.push_back(std::move(tool));
  }
  return tools;
}

// Writes the count and then keys 1..size in list order, so ReadTools reads the tools back in the
// same order; each line ends with a "|" after Params.
void WriteTools(TIniFile &Ini, const QString &Prefix, const std::vector<TLwToolItem> &Tools)
{
  Ini.WriteString(Section, Prefix + QStringLiteral("Count"), QString::number(Tools.size()));
  for (size_t i = 0; i < Tools.size(); ++i) {
    const TLwToolItem &t = Tools[i];
    Ini.WriteString(Section, Prefix + QString::number(i + 1),
                    t.Title + u'|' + t.Program + u'|' + t.WorkDir + u'|' + t.Params + u'|');
  }
}

// Shared bounds check for PrivateItems and PublicItems; Which names the list in the exception
// text.
const TLwToolItem &ItemAt(const std::vector<TLwToolItem> &Tools, int Index, const char *Which)
{
  if (Index < 0 || Index >= int(Tools.size()))
    throw Exception(QStringLiteral("%1 Item Index out of range %2").arg(QLatin1String(Which)).arg(Index));
  return Tools[size_t(Index)];
}

} // namespace

// ---- TLwToolsMenu ----

TLwToolsMenu::TLwToolsMenu(QObject *Owner) : QObject(Owner)
{
  setObjectName(QStringLiteral("ToolsMenu"));
}

// FDestroying makes Load, Save and BuildMenu return at once during teardown, and the disconnect
// stops a later destruction of the menu from running the lambda that writes this object's fields.
TLwToolsMenu::~TLwToolsMenu()
{
  // The entries are children of this component and leave the menu as they die with it.
  FDestroying = true;
  disconnect(FMenuWatch);
}

const TLwToolItem &TLwToolsMenu::PrivateItems(int Index) const
{
  return ItemAt(FPrivate, Index, "Private");
}

const TLwToolItem &TLwToolsMenu::PublicItems(int Index) const
{
  return ItemAt(FPublic, Index, "Public");
}

// The new tool is always last, so its index is the count after the push.
int TLwToolsMenu::AddPublic(const TLwToolItem &Tool)
{
  FPublic.push_back(Tool);
  BuildMenu();
  return PublicCount() - 1;
}

void TLwToolsMenu::SetPublic(int Index, const TLwToolItem &Tool)
{
  if (Index < 0 || Index >= PublicCount())
    return;
  FPublic[size_t(Index)] = Tool;
  BuildMenu();
}

void TLwToolsMenu::DeletePublic(int Index)
{
  if (Index < 0 || Index >= PublicCount())
    return;
  FPublic.erase(FPublic.begin() + Index);
  BuildMenu();
}

// A name that is not set or a file that does not exist leaves both lists and the menu as they are.
void TLwToolsMenu::Load()
{
  if (FDestroying || FIniFileName.isEmpty())
    return;
  const TIniFile ini(FIniFileName);
  if (ini.GetExists())
    LoadFromIni(ini);
}

// The section is rebuilt in memory first; UpdateFile then writes the file.
void TLwToolsMenu::Save()
{
  if (FDestroying || FIniFileName.isEmpty())
    return;
  TIniFile ini(FIniFileName);
  SaveToIni(ini);
  ini.UpdateFile();
}

// The old menu is cleared before FMenuItem changes, since ClearMenu works on FMenuItem; a null
// menu leaves the entries removed and nothing built.
void TLwToolsMenu::SetMenuItem(QMenu *Value)
{
  if (Value == FMenuItem)
    return;
  ClearMenu();
  disconnect(FMenuWatch);
  FMenuItem = Value;
  if (!Value)
    return;
  // When the menu dies, the entry pointers and the menu are dropped, so BuildMenu does nothing
  // until a new menu is set.
  FMenuWatch = connect(Value, &QObject::destroyed, this, [this] {
    FEntries.clear();
    FMenuItem = nullptr;
  });
  BuildMenu();
}

// Setting the same name again does not reload.
void TLwToolsMenu::SetIniFileName(const QString &Value)
{
  if (Value == FIniFileName)
    return;
  FIniFileName = Value;
  Load();
}

void TLwToolsMenu::LoadFromIni(const TIniFile &Ini)
{
  FPrivate = ReadTools(Ini, PrivatePrefix);
  FPublic = ReadTools(Ini, PublicPrefix);
  BuildMenu();
}

// Erasing first means a list that shrank leaves no stale keys: going from 3 public tools to 2
// leaves no Public_3.
void TLwToolsMenu::SaveToIni(TIniFile &Ini)
{
  Ini.EraseSection(Section);
  WriteTools(Ini, PrivatePrefix, FPrivate);
  WriteTools(Ini, PublicPrefix, FPublic);
}

void TLwToolsMenu::DoAfterMenuChange()
{
  if (OnAfterMenuChange)
    OnAfterMenuChange(this);
}

// Entries that already died read as null in their QPointer, and deleting null does nothing.
void TLwToolsMenu::ClearMenu()
{
  if (FMenuItem)
    FMenuItem->clear();
  for (const QPointer<QAction> &entry : FEntries)
    delete entry.data();
  FEntries.clear();
}

// Entry order is the private tools, the configuration entry, a separator, then the public tools.
// Entry numbers are 1-based like the INI keys. Without a menu nothing is built and
// OnAfterMenuChange does not fire.
void TLwToolsMenu::BuildMenu()
{
  if (FDestroying || !FMenuItem)
    return;
  ClearMenu();
  // Each entry's parent is this component, not the menu, so ClearMenu must delete them itself.
  auto add = [this](const QString &Name, const QString &Caption) {
    auto *entry = new QAction(Caption, this);
    entry->setObjectName(Name);
    FMenuItem->addAction(entry);
    FEntries.emplace_back(entry);
    return entry;
  };
  for (int i = 0; i < PrivateCount(); ++i) {
    QAction *entry = add(PrivateEntry + QString::number(i + 1), FPrivate[size_t(i)].Title);
    // The slot passes only the entry; the tool is looked up by the entry's name at click time.
    connect(entry, &QAction::triggered, this, [this, entry] { EntryClicked(entry); });
  }
  QAction *config = add(QStringLiteral("mLwToolsCfgMenu"), QStringLiteral("Конфигуриране"));
  // An exception from the dialog is shown as an error message instead of leaving the slot.
  connect(config, &QAction::triggered, this, [this] {
    try {
      ShowConfiguration();
    } catch (const std::exception &e) {
      MessageDlg(ExceptionMessage(e), mtError, mbOK);
    }
  });
  add(QStringLiteral("mLwToolsSeparatorMenu"), QStringLiteral("-"))->setSeparator(true);
  for (int i = 0; i < PublicCount(); ++i) {
    QAction *entry = add(PublicEntry + QString::number(i + 1), FPublic[size_t(i)].Title);
    connect(entry, &QAction::triggered, this, [this, entry] { EntryClicked(entry); });
  }
  DoAfterMenuChange();
}

// E.g. "mLwPublic_3" is not private, so the text after the public prefix gives 3 and FPublic[2]
// runs. A name that does not parse or a number outside the current list does nothing.
void TLwToolsMenu::EntryClicked(QAction *Entry)
{
  const QString name = Entry->objectName();
  const bool isPrivate = name.startsWith(PrivateEntry);
  bool ok = false;
  const int number = name.mid(isPrivate ? PrivateEntry.size() : PublicEntry.size()).toInt(&ok);
  const std::vector<TLwToolItem> &tools = isPrivate ? FPrivate : FPublic;
  if (ok && number >= 1 && number <= int(tools.size()))
    ExecuteTool(tools[size_t(number - 1)]);
}

// An empty or non-existent program does nothing; failures to open or start only write a warning
// and never throw.
void TLwToolsMenu::ExecuteTool(const TLwToolItem &Tool)
{
  const QFileInfo program(Tool.Program);
  if (Tool.Program.isEmpty() || !program.isFile())
    return;
  const QString path = program.absoluteFilePath();
  if (!program.isExecutable()) {
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
      qWarning("No application opens %s", qUtf8Printable(path));
    return;
  }
  // A working folder that does not exist is replaced by an empty one, which QProcess takes as the
  // current folder of this process.
  const QString workDir = QFileInfo(Tool.WorkDir).isDir() ? Tool.WorkDir : QString();
  // splitCommand splits Params into arguments with its quoting rules, so a quoted parameter with
  // spaces stays one argument.
  if (!QProcess::startDetached(path, QProcess::splitCommand(Tool.Params), workDir))
    qWarning("%s could not be started", qUtf8Printable(path));
}

void TLwToolsMenu::ShowConfiguration()
{
  // The form's parent is the active window, and it lives only for the modal run.
  TfrmToolsCfg form(this, QApplication::activeWindow());
  ExecuteModal(form);
}

// ---- TfrmToolsCfg ----

TfrmToolsCfg::TfrmToolsCfg(TLwToolsMenu *ToolsMenu, QWidget *Parent)
    : TfrmCustomForm(Parent), FToolsMenu(ToolsMenu)
{
  setWindowTitle(QStringLiteral("Конфигуриране на инструментите"));
  // The one message, a delete confirmation whose %s is filled with the tool title through FmtStr.
  Msg = new TStrConst(this, QStringLiteral("Msg"));
  Msg->SetItems({QStringLiteral("Желаете ли да изтриете инструмент '%s'?")});

  lbTools = Named(new QListWidget(this), "lbTools");
  lbTools->setMinimumSize(260, 200);
  btnAdd = Named(new QPushButton(QStringLiteral("Добави"), this), "btnAdd");
  btnEdit = Named(new QPushButton(QStringLiteral("Редакция"), this), "btnEdit");
  btnDelete = Named(new QPushButton(QStringLiteral("Изтрий"), this), "btnDelete");
  btnUp = Named(new QPushButton(QStringLiteral("Нагоре"), this), "btnUp");
  btnDown = Named(new QPushButton(QStringLiteral("Надолу"), this), "btnDown");
  btnClose = Named(new QPushButton(QStringLiteral("Затвори"), this), "btnClose");

  auto *buttons = new QVBoxLayout;
  for (QPushButton *b : {btnAdd, btnEdit, btnDelete})
    buttons->addWidget(b);
  buttons->addSpacing(12);
  buttons->addWidget(btnUp);
  buttons->addWidget(btnDown);
  buttons->addStretch();
  buttons->addWidget(btnClose);
  auto *layout = new QHBoxLayout(this);
  layout->addWidget(lbTools, 1);
  layout->addLayout(buttons);

  connect(btnAdd, &QPushButton::clicked, this, [this] { AddClick(); });
  connect(btnEdit, &QPushButton::clicked, this, [this] { EditClick(); });
  connect(lbTools, &QListWidget::itemDoubleClicked, this, [this] { EditClick(); });
  connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteClick(); });
  connect(btnUp, &QPushButton::clicked, this, [this] { MoveClick(-1); });
  connect(btnDown, &QPushButton::clicked, this, [this] { MoveClick(1); });
  // Close only accepts; each change was saved when it was made.
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
  connect(lbTools, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
  UpdateButtons();
}

// The list is rebuilt each time the dialog is shown, with the first tool selected.
void TfrmToolsCfg::showEvent(QShowEvent *Event)
{
  FillList(0);
  TfrmCustomForm::showEvent(Event);
}

// Selected is clamped to the list: deleting the last of 3 tools at index 2 leaves 2 rows and
// selects row 1. An empty list selects nothing and disables the buttons.
void TfrmToolsCfg::FillList(int Selected)
{
  lbTools->clear();
  if (!FToolsMenu)
    return;
  for (int i = 0; i < FToolsMenu->PublicCount(); ++i)
    lbTools->addItem(FToolsMenu->PublicItems(i).Title);
  if (lbTools->count() > 0)
    lbTools->setCurrentRow(std::clamp(Selected, 0, lbTools->count() - 1));
  UpdateButtons();
}

// Also checks the row against the tool count and returns -1 without a tools menu, so the click
// handlers can use the result as an index.
int TfrmToolsCfg::SelectedTool() const
{
  const int index = lbTools->currentRow();
  return FToolsMenu && index >= 0 && index < FToolsMenu->PublicCount() ? index : -1;
}

// E.g. with 3 tools, row 0 disables Up and row 2 disables Down; no selection disables all four.
void TfrmToolsCfg::UpdateButtons()
{
  const int index = SelectedTool();
  const int count = FToolsMenu ? FToolsMenu->PublicCount() : 0;
  btnEdit->setEnabled(index >= 0);
  btnDelete->setEnabled(index >= 0);
  btnUp->setEnabled(index > 0);
  btnDown->setEnabled(index >= 0 && index < count - 1);
}

// A failed save is only shown; the change stays in the lists and the menu.
void TfrmToolsCfg::SaveTools()
{
  try {
    FToolsMenu->Save();
  } catch (const std::exception &e) {
    MessageDlg(ExceptionMessage(e), mtError, mbOK);
  }
}

void TfrmToolsCfg::AddClick()
{
  if (!FToolsMenu)
    return;
  TLwToolItem tool;
  TfrmAddToolsMenuItem dialog(this);
  if (!dialog.EditToolItem(tool, false))
    return;
  // AddPublic rebuilds the menu and returns the new index, which is selected after the refill.
  const int index = FToolsMenu->AddPublic(tool);
  SaveTools();
  FillList(index);
}

void TfrmToolsCfg::EditClick()
{
  const int index = SelectedTool();
  if (index < 0)
    return;
  // The dialog edits a copy; the tool changes only when the dialog is accepted.
  TLwToolItem tool = FToolsMenu->PublicItems(index);
  TfrmAddToolsMenuItem dialog(this);
  if (!dialog.EditToolItem(tool, true))
    return;
  FToolsMenu->SetPublic(index, tool);
  SaveTools();
  FillList(index);
}

void TfrmToolsCfg::DeleteClick()
{
  const int index = SelectedTool();
  if (index < 0)
    return;
  if (MessageDlg(Msg->FmtStr(0, {FToolsMenu->PublicItems(index).Title}), mtConfirmation, mbOKCancel) != mrOk)
    return;
  FToolsMenu->DeletePublic(index);
  SaveTools();
  // Refilling with the same index selects the tool that moved up into the deleted place, or the
  // new last one.
  FillList(index);
}

void TfrmToolsCfg::MoveClick(int Step)
{
  const int from = SelectedTool();
  const int to = from + Step;
  // from is checked first, so without a tools menu (SelectedTool gives -1) PublicCount is never
  // called.
  if (from < 0 || to < 0 || to >= FToolsMenu->PublicCount())
    return;
  const TLwToolItem moved = FToolsMenu->PublicItems(from);
  // The swap is two SetPublic calls, each rebuilding the menu; moving index 2 up gives to = 1 and
  // the two tools trade places.
  FToolsMenu->SetPublic(from, FToolsMenu->PublicItems(to));
  FToolsMenu->SetPublic(to, moved);
  SaveTools();
  FillList(to);
}
