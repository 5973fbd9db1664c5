// The file manager with its menus and recent files. File names are compared as the file system
// does (case matters here), by their canonical paths when the files exist.
#include "LwFileManager.h"
#include "Timeline.h"
#include "platform/core/TextTranslation.h"

#include "platform/core/IniFile.h"
#include "platform/widgets/FileDialogService.h"
#include "platform/widgets/MessageService.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QScopedValueRollback>
#include <algorithm>
#include <map>
#include <optional>

namespace {

// Holds the "Count" key and the "Item0", "Item1", … keys of the recent-file list in the settings
// file.
const QString RecentSection = QStringLiteral("RECENT_FILES");

// canonicalFilePath() is empty for a file that does not exist, so the cleaned absolute path is
// used instead; "a/../b.txt" and "b.txt" still compare equal after the file is gone.
QString CanonicalName(const QString &FileName)
{
  const QFileInfo info(FileName);
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// The plain comparison comes first and needs no file-system lookup; only when it fails are both
// names resolved, so a relative path or a link naming the same file matches.
bool SameFileName(const QString &A, const QString &B)
{
  return A == B || CanonicalName(A) == CanonicalName(B);
}

void ClearMenu(QMenu *Menu)
{
  if (!Menu)
    return;
  // Later deletion: the entry being clicked may be the one that rebuilds its menu.
  for (QAction *action : Menu->actions()) {
    Menu->removeAction(action);
    // Only entries owned by this menu are deleted; an action parented elsewhere is merely taken
    // off the menu.
    if (action->parent() == Menu)
      action->deleteLater();
  }
}

// Menu clicks come from the event loop, which no exception may cross.
template <class F> void ShowingErrors(F &&Work)
{
  // Only exceptions derived from std::exception are caught, and each is shown as an error message
  // with an OK button.
  try {
    Work();
  } catch (const std::exception &e) {
    MessageDlg(ExceptionMessage(e), mtError, mbOK);
  }
}

// One entry per caption, named Prefix + i with tag i, whose click calls Click(i), the entry
// Checked ticked when given; without captions one disabled entry "Празно" named EmptyName.
template <class F>
void FillMenu(QMenu *Menu, const QStringList &Captions, const QString &Prefix, const QString &EmptyName,
              std::optional<int> Checked, F Click)
{
  ClearMenu(Menu);
  const auto add = [Menu](QString Caption, const QString &Name, int Tag) {
    // A '&' in a file name is doubled so Qt shows it as written instead of taking it as a shortcut
    // mark, e.g. "R&D.txt".
    auto *action = new QAction(Caption.replace(u'&', QLatin1String("&&")), Menu);
    action->setObjectName(Name);
    // The tag kept in the action's data is what SetIndex compares with the current index to move
    // the tick without rebuilding the menu.
    action->setData(Tag);
    Menu->addAction(action);
    return action;
  };
  if (Captions.isEmpty())
    add(TranslateText(QStringLiteral("Празно")), EmptyName, 0)->setEnabled(false);
  for (int i = 0; i < Captions.size(); ++i) {
    QAction *entry = add(Captions[i], Prefix + QString::number(i), i);
    // Any given Checked, even -1, makes every entry checkable; with -1 none is ticked. The reopen
    // menu passes nullopt and gets plain entries.
    if (Checked) {
      entry->setCheckable(true);
      entry->setChecked(i == *Checked);
    }
    // The entry is the connection's context, so the connection ends when ClearMenu deletes the
    // entry.
    QObject::connect(entry, &QAction::triggered, entry, [Click, i] { ShowingErrors([&] { Click(i); }); });
  }
  // The submenu stays enabled when empty so that it opens and shows the disabled placeholder.
  Menu->menuAction()->setEnabled(true);
}

} // namespace

// ---- TLwFileManager ----

TLwFileManager::TLwFileManager() = default;

TLwFileManager::~TLwFileManager()
{
  // Set first so that RebuildOpenedMenu and RebuildReopenMenu do nothing while the menus are
  // cleared and the files objects unlinked.
  FDestroying = true;
  ClearMenu(FMenuOpened);
  ClearMenu(FMenuReopen);
  while (!FFilesList.empty()) {
    // Each attached files object has its FFileManager pointer to this manager set to nullptr
    // before leaving the list.
    FFilesList.back()->FFileManager = nullptr;
    FFilesList.pop_back();
  }
}

void TLwFileManager::AttachFiles(TLwCustomFiles *Files)
{
  // No duplicate check: the same object attached twice is listed twice. The first entry is the one
  // whose detaching resets the current index.
  FFilesList.push_back(Files);
}

void TLwFileManager::DetachFiles(TLwCustomFiles *Files)
{
  const auto it = std::find(FFilesList.begin(), FFilesList.end(), Files);
  if (it == FFilesList.end())
    return;
  const bool documents = it == FFilesList.begin();
  FFilesList.erase(it);
  if (documents) {
    // The index is reset without SetIndex, so no index-change events fire.
    FIndex = -1;
    RebuildOpenedMenu();
  }
}

int TLwFileManager::GetCount() const
{
  return Files() ? Files()->GetCount() : 0;
}

TLwFile *TLwFileManager::GetFile(int Index) const
{
  // Any index outside the list, -1 included, gives nullptr, so GetCurrentFile is null when nothing
  // is current.
  return Index >= 0 && Index < GetCount() ? Files()->GetFile(Index) : nullptr;
}

TLwFile *TLwFileManager::GetCurrentFile() const
{
  return GetFile(FIndex);
}

bool TLwFileManager::GetIsModified() const
{
  const TLwFile *file = GetCurrentFile();
  return file && file->GetModified();
}

void TLwFileManager::NewFile()
{
  if (!Files())
    return;
  QString description, extension;
  Files()->GetFileType(description, extension);
  // With FNewFileName "Untitled", FNewCounter 3 and extension "lw" the name is "Untitled3.lw"; the
  // counter only grows, so closing a new file never frees its number.
  AddFile(FNewFileName + QString::number(FNewCounter) + u'.' + extension, true);
  ++FNewCounter;
}

void TLwFileManager::OpenFile(const QString &FileName)
{
  if (!Files())
    return;
  TimelineMark("open");
  // The name is made absolute and cleaned before comparing and before it is stored. New files are
  // skipped because their names are not on disk.
  const QString path = QDir::cleanPath(QFileInfo(FileName).absoluteFilePath());
  for (int i = 0; i < GetCount(); ++i) {
    const TLwFile *file = GetFile(i);
    if (!file->GetIsNew() && SameFileName(file->GetFileName(), path)) {
      SetIndex(i);
      return;
    }
  }
  AddFile(path, false);
}

void TLwFileManager::AddFile(const QString &FileName, bool IsNew)
{
  // Callers check Files() first. The current index moves to the added file only after the menu is
  // rebuilt and the count event has fired.
  Files()->AddFile(FileName, IsNew);
  RebuildOpenedMenu();
  if (OnFileCountChanged)
    OnFileCountChanged(this);
  SetIndex(GetCount() - 1);
  ChangeStep(IsNew ? 6 : 3);
  // An opened file leaves the recent list; it returns there when it is closed.
  if (!IsNew)
    RemoveRecent(FileName);
}

QString TLwFileManager::Filter(bool AllFiles) const
{
  QString filter;
  for (const TLwCustomFiles *files : FFilesList) {
    QString description, extension;
    files->GetFileType(description, extension);
    // One "description|*.ext|" pair per attached files object, e.g. "Drawings|*.lw|" followed by
    // the translated all-files pair when asked.
    filter += description + QStringLiteral("|*.") + extension + u'|';
  }
  if (AllFiles)
    filter += TranslateText(QStringLiteral("Всички файлове(*.*)|*.*|"));
  return filter;
}

void TLwFileManager::OpenDialog()
{
  if (!Files()) {
    ShowMessage(QStringLiteral("No TCustomFiles component assigned to the File Manager"));
    return;
  }
  TFileDialogRequest request;
  request.Filter = Filter(true);
  if (const std::optional<QString> name = FileDialogService().OpenFileName(request))
    OpenFile(*name);
}

void TLwFileManager::ReopenRecent(int Index)
{
  // Copied because OpenFile reaches RemoveRecent, which erases this very entry from FRecent while
  // the name is still in use.
  if (Index >= 0 && Index < FRecent.size())
    OpenFile(QString(FRecent[Index]));
}

bool TLwFileManager::SaveCurrent()
{
  TLwFile *file = GetCurrentFile();
  if (!file)
    return false;
  return file->GetIsNew() ? SaveAs(FIndex) : file->Save();
}

bool TLwFileManager::SaveAs(int Index)
{
  TLwFile *file = GetFile(Index);
  if (!file)
    return false;
  QString description;
  TFileDialogRequest request;
  // The default extension is taken from the files object; the description is not used here. A
  // cancelled dialog returns false and saves nothing.
  Files()->GetFileType(description, request.DefaultExt);
  request.Filter = Filter(false);
  request.FileName = file->GetFileName();
  const std::optional<QString> name = FileDialogService().SaveFileName(request);
  if (!name)
    return false;
  return Files()->SaveFileAs(Index, *name);
}

bool TLwFileManager::CloseCurrent()
{
  TLwFile *file = GetCurrentFile();
  if (!file)
    return false;
  if (GetIsModified()) {
    int action = mrYes;
    if (OnFileClose)
      OnFileClose(this, FIndex, action);
    // With no handler the answer stays mrYes and the file is saved; mrNo discards the changes; any
    // other answer, or a failed save, keeps the file open and returns false.
    if (action == mrYes) {
      if (!SaveCurrent())
        return false;
    } else if (action != mrNo) {
      return false;
    }
  }
  const int index = FIndex;
  if (!file->GetIsNew())
    AddRecent(file->GetFileName());
  if (OnBeforeIndexChange) {
    // FClosing is true only while the handler runs and is restored even if it throws.
    const QScopedValueRollback closing(FClosing, true);
    OnBeforeIndexChange(this);
  }
  Files()->DeleteFile(index);
  RebuildOpenedMenu();
  if (OnFileCountChanged)
    OnFileCountChanged(this);
  // Closing file 2 of 3 makes file 1 current. When file 0 is closed FIndex is already 0, so
  // SetIndex would return at once and the events are sent directly.
  if (index > 0) {
    SetIndex(index - 1);
  } else if (GetCount() > 0) {
    // Index 0 stays current, now naming the next document.
    RebuildOpenedMenu();
    if (OnFileIndexChange)
      OnFileIndexChange(this);
    if (OnFileChange)
      OnFileChange(this);
  } else {
    SetIndex(-1);
  }
  return true;
}

bool TLwFileManager::CloseAll()
{
  bool closed = false;
  bool all = true;
  while (GetCount() > 0) {
    // Stops at the first file the user or a failed save keeps open; the count event then still
    // fires once if anything was closed.
    if (!CloseCurrent()) {
      all = false;
      break;
    }
    closed = true;
  }
  if (closed && OnFileCountChanged)
    OnFileCountChanged(this);
  return all;
}

void TLwFileManager::SetIndex(int Index)
{
  // -1 means no current file. Out-of-range or unchanged indices are ignored silently and fire no
  // events.
  if (Index < -1 || Index >= GetCount() || Index == FIndex)
    return;
  if (OnBeforeIndexChange)
    OnBeforeIndexChange(this);
  FIndex = Index;
  // Only the tick moves here; FOpenedIndex now differs from FIndex, so the next RebuildOpenedMenu
  // fills the menu again.
  if (FMenuOpened)
    for (QAction *action : FMenuOpened->actions())
      if (action->isCheckable())
        action->setChecked(action->data().toInt() == FIndex);
  if (OnFileIndexChange)
    OnFileIndexChange(this);
  if (OnFileChange)
    OnFileChange(this);
}

void TLwFileManager::FilesChanged(uint16_t Code)
{
  // Marks a pending change so that ChangeStep passes Code to OnFileDataChanged; a ChangeStep from
  // AddFile without a pending change only rebuilds the menu.
  FChangePending = true;
  ChangeStep(Code);
}

QMenu *TLwFileManager::GetMenuReopen() const
{
  return FMenuReopen;
}

QMenu *TLwFileManager::GetMenuOpened() const
{
  return FMenuOpened;
}

void TLwFileManager::ChangeStep(uint16_t Code)
{
  if (FChangePending) {
    FChangePending = false;
    if (OnFileDataChanged)
      OnFileDataChanged(this, Code);
  }
  RebuildOpenedMenu();
}

void TLwFileManager::AddRecent(const QString &FileName)
{
  // Every earlier entry for the same file is removed before the name goes first. Past a positive
  // FMaxRecent one oldest entry is dropped; 0 or below means no limit.
  FRecent.removeIf([&](const QString &name) { return SameFileName(name, FileName); });
  FRecent.prepend(FileName);
  if (FMaxRecent > 0 && FRecent.size() > FMaxRecent)
    FRecent.removeLast();
  RebuildReopenMenu();
  if (OnRecentChange)
    OnRecentChange(this);
}

void TLwFileManager::RemoveRecent(const QString &FileName)
{
  // Removes only the first matching entry.
  const auto it = std::find_if(FRecent.begin(), FRecent.end(),
                               [&](const QString &name) { return SameFileName(name, FileName); });
  if (it == FRecent.end())
    return;
  FRecent.erase(it);
  RebuildReopenMenu();
  if (OnRecentChange)
    OnRecentChange(this);
}

void TLwFileManager::LoadRecent()
{
  if (FIniFileName.isEmpty())
    return;
  const TIniFile ini(FIniFileName);
  if (!ini.GetExists())
    return;
  // The keys present are walked rather than 0..Count-1, so a damaged Count cannot run for ever.
  // MaxRecent cuts only the menu: lowering it once must not lose the older entries.
  const int count = ini.ReadInteger(RecentSection, QStringLiteral("Count"), 0);
  std::map<int, QString> items;
  for (const QString &key : ini.ReadSection(RecentSection)) {
    if (!key.startsWith(QLatin1String("Item"), Qt::CaseInsensitive))
      continue;
    bool ok = false;
    const int i = key.mid(4).toInt(&ok);
    // The number must be written plainly and lie below Count: "Item01" and "Item-1" are skipped,
    // as is "Item7" when Count is 5. The map keeps the entries in number order and closes gaps.
    if (ok && i >= 0 && i < count && key.mid(4) == QString::number(i))
      items.emplace(i, ini.ReadString(RecentSection, key, QString()));
  }
  FRecent.clear();
  for (const auto &[i, name] : items)
    if (!name.isEmpty() && QFileInfo::exists(name))
      FRecent.append(name);
  RebuildReopenMenu();
  if (OnRecentChange)
    OnRecentChange(this);
}

void TLwFileManager::SaveRecent()
{
  if (FIniFileName.isEmpty())
    return;
  TIniFile ini(FIniFileName);
  WriteRecent(ini);
  ini.UpdateFile();
}

void TLwFileManager::WriteRecent(TIniFile &Ini) const
{
  // Erasing first removes higher Item keys left from a longer list.
  Ini.EraseSection(RecentSection);
  Ini.WriteInteger(RecentSection, QStringLiteral("Count"), int32_t(FRecent.size()));
  // Count is the full size but missing files get no key, so three entries with a missing second
  // write Count=3, Item0 and Item2; LoadRecent accepts the gap.
  for (int i = 0; i < FRecent.size(); ++i)
    if (QFileInfo::exists(FRecent[i]))
      Ini.WriteString(RecentSection, QStringLiteral("Item") + QString::number(i), FRecent[i]);
}

void TLwFileManager::SetMenuReopen(QMenu *Value)
{
  if (Value == FMenuReopen)
    return;
  // The old menu is emptied so it keeps no entries that call back into this manager.
  ClearMenu(FMenuReopen);
  FMenuReopen = Value;
  RebuildReopenMenu();
}

void TLwFileManager::SetMenuOpened(QMenu *Value)
{
  if (Value == FMenuOpened)
    return;
  ClearMenu(FMenuOpened);
  FMenuOpened = Value;
  RebuildOpenedMenu();
}

void TLwFileManager::RebuildMenus()
{
  // Clearing this makes RebuildOpenedMenu's comparison fail, so the menu is filled again even with
  // unchanged names.
  FOpenedShown = nullptr;
  RebuildOpenedMenu();
  RebuildReopenMenu();
}

void TLwFileManager::RebuildOpenedMenu()
{
  if (FDestroying || !FMenuOpened)
    return;
  // A document reports every element it changes; the menu is made again only when it would
  // show something else, and finding that out allocates nothing.
  const int count = GetCount();
  auto sameNames = [&] {
    if (count != FOpenedNames.size())
      return false;
    for (int i = 0; i < count; ++i)
      if (GetFile(i)->GetFileName() != FOpenedNames[i])
        return false;
    return true;
  };
  if (FOpenedShown && FIndex == FOpenedIndex && FOpenedShown == FMenuOpened && sameNames())
    return;
  QStringList names;
  for (int i = 0; i < count; ++i)
    names << GetFile(i)->GetFileName();
  FOpenedShown = FMenuOpened;
  FOpenedNames = names;
  FOpenedIndex = FIndex;
  // The current index is ticked, and clicking an entry makes its file current.
  FillMenu(FMenuOpened, names, QStringLiteral("mLwOpenedFile"), QStringLiteral("mLwOpenedFile0"), FIndex,
           [this](int Tag) { SetIndex(Tag); });
}

void TLwFileManager::RebuildReopenMenu()
{
  if (FDestroying || !FMenuReopen)
    return;
  // With FMaxRecent 4 and six recent files, the first four are shown; the tags are positions in
  // FRecent, so ReopenRecent opens the entry that was clicked.
  const qsizetype shown = FMaxRecent > 0 ? std::min(qsizetype(FMaxRecent), FRecent.size()) : FRecent.size();
  FillMenu(FMenuReopen, FRecent.mid(0, shown), QStringLiteral("mLwReopenFile"),
           QStringLiteral("mLwReopenFile"), std::nullopt, [this](int Tag) { ReopenRecent(Tag); });
}
