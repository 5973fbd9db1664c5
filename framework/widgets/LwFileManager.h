// The main window's keeper of the current document (TLwFileManager): new / open / save / save-as /
// close, the recent-files list in the INI file, and the two menus that list the open documents
// and the recent files. The documents, their collections and the save-loaders it works with are
// in LwFiles.h, which needs no windows.
#pragma once

#include "framework/core/LwFiles.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class QMenu;
class TIniFile;

using TNotifyEvent = std::function<void(TObject *Sender)>;
using TFileCloseEvent = std::function<void(TObject *Sender, int FileIdx, int &CloseAction)>;

class TLwFileManager : public TObject, public ILwFileManager {
public:
  TLwFileManager();
  // Clears both menus and detaches every collection; the collections and documents live on.
  ~TLwFileManager() override;
  TLwFileManager(const TLwFileManager &) = delete;
  TLwFileManager &operator=(const TLwFileManager &) = delete;

  // Documents live in the first registered collection.
  void NewFile();
  // Opens FileName; a file that is already open becomes the current document instead. A file
  // that cannot be read throws Exception and changes nothing.
  void OpenFile(const QString &FileName);
  void OpenDialog();
  void ReopenRecent(int Index);
  bool SaveCurrent();
  bool SaveAs(int Index);
  bool CloseCurrent();
  bool CloseAll();

  int GetIndex() const { return FIndex; }
  void SetIndex(int Index);
  int GetCount() const;
  // nullptr outside 0..Count-1.
  TLwFile *GetFile(int Index) const;
  TLwFile *GetCurrentFile() const;
  bool GetIsOpened() const { return FIndex >= 0; }
  bool GetIsModified() const;
  // True while the current document is on its way out (the user saved it or chose not to):
  // OnBeforeIndexChange then should not push edits into it.
  bool GetIsClosing() const { return FClosing; }

  const QStringList &GetRecent() const { return FRecent; }
  void LoadRecent();
  // Throws Exception when the INI file cannot be written.
  void SaveRecent();
  // The recent list into an INI file that the caller writes (with other sections, in one save).
  void WriteRecent(TIniFile &Ini) const;
  void AddRecent(const QString &FileName);
  void RemoveRecent(const QString &FileName);

  QString GetNewFileName() const { return FNewFileName; }
  void SetNewFileName(const QString &Value) { FNewFileName = Value; }
  QString GetIniFileName() const { return FIniFileName; }
  void SetIniFileName(const QString &Value) { FIniFileName = Value; }
  // 0 or less: no limit.
  int GetMaxRecent() const { return FMaxRecent; }
  void SetMaxRecent(int Value) { FMaxRecent = Value; }
  // Out of line: QPointer<QMenu> needs the whole class, which users of this header may lack.
  QMenu *GetMenuReopen() const;
  void SetMenuReopen(QMenu *Value);
  QMenu *GetMenuOpened() const;
  void SetMenuOpened(QMenu *Value);
  // Both menus made again, so their empty entry shows in the current language.
  void RebuildMenus();

  TNotifyEvent OnBeforeIndexChange;
  TNotifyEvent OnFileIndexChange;
  TNotifyEvent OnFileChange;
  TNotifyEvent OnFileCountChanged;
  TFileEvent OnFileDataChanged;
  TNotifyEvent OnRecentChange;
  // Asked before a modified document is closed; CloseAction enters as 6 (save), 7 closes without
  // saving, anything else keeps the document open.
  TFileCloseEvent OnFileClose;

private:
  TLwCustomFiles *Files() const { return FFilesList.empty() ? nullptr : FFilesList.front(); }
  void AttachFiles(TLwCustomFiles *Files) override;
  void DetachFiles(TLwCustomFiles *Files) override;
  void FilesChanged(uint16_t Code) override;
  void AddFile(const QString &FileName, bool IsNew);
  void ChangeStep(uint16_t Code);
  QString Filter(bool AllFiles) const;
  void RebuildOpenedMenu();
  void RebuildReopenMenu();

  std::vector<TLwCustomFiles *> FFilesList;
  int FIndex = -1;
  bool FClosing = false;
  bool FChangePending = false;
  // What the menu of open documents was last made with.
  QPointer<QMenu> FOpenedShown;
  QStringList FOpenedNames;
  int FOpenedIndex = -1;
  QString FNewFileName;
  int FNewCounter = 1;
  QStringList FRecent;
  QString FIniFileName;
  int FMaxRecent = 10;
  QPointer<QMenu> FMenuReopen;
  QPointer<QMenu> FMenuOpened;
  bool FDestroying = false;
};
