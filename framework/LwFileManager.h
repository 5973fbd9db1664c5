// A small document framework that knows nothing of patterns:
// - TLwFile, the base of every document (the pattern document derives from it);
// - TLwCustomFiles, a collection that makes, owns, saves and frees the open documents of one kind;
// - TLwFileManager, the main window's keeper of the current document, of new / open / save /
//   save-as / close, of the recent-files list in the INI file, and of the two menus that list the
//   open documents and the recent files;
// - TSaveLoader and its registry, which read and write a document's bytes.
//
// A document is made in two steps, because its constructor cannot reach the derived class:
// construct, then Initialize(), which starts a new document or loads the file through the
// derived class's virtual operations. TLwFile::Create<T>(...) does both; a collection's
// CreateFile returns a document made that way.
//
// Files are written through a temporary file renamed over the target, so a failed save leaves
// the old file as it was; failures are exceptions carrying the message to show.
#pragma once

#include "Exception.h"
#include "Object.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class QMenu;
class TLwCustomFiles;
class TLwFileManager;

using TNotifyEvent = std::function<void(TObject *Sender)>;
using TFileEvent = std::function<void(TObject *Sender, uint16_t Code)>;
using TFileCloseEvent = std::function<void(TObject *Sender, int FileIdx, int &CloseAction)>;

// Change codes a document raises: 0 started new, 1 saved, 2 loaded; the collection adds 6 (new
// document added) and 7 (opened document added). Derived documents add their own.
class TLwFile : public TObject {
public:
  TLwFile(TLwCustomFiles *Files, bool IsNew, const QString &FileName);
  ~TLwFile() override;
  TLwFile(const TLwFile &) = delete;
  TLwFile &operator=(const TLwFile &) = delete;

  // Constructs a document and initialises it; a failure destroys the partly made document and
  // propagates.
  template <class T, class... A> static std::unique_ptr<T> Create(A &&...Args)
  {
    auto file = std::make_unique<T>(std::forward<A>(Args)...);
    file->Initialize();
    return file;
  }

  // The second step of making a document: a new one gets InitNew, any other is opened. A file
  // that is missing or unreadable throws Exception instead of giving an empty document.
  void Initialize();

  virtual bool GetModified() const;
  virtual void SetModified(bool Value);
  // Fires OnChange unless the document is loading.
  virtual void DoChange(uint16_t Code);
  // Starts a new document: modified, then DoChange(0).
  virtual void InitNew();
  // Reads the document through the save-loader registry.
  virtual void LoadFromStream(QIODevice &Stream);
  // Saves the document through its collection; false without one.
  virtual bool Save();

  // A change by the user: marks the document modified and raises Code. Ignored while loading.
  void Changed(uint16_t Code);
  // Reads FileName: sets Loading around LoadFromStream, then raises 2. The document stays
  // unmodified.
  void Open();

  TLwCustomFiles *GetFiles() const { return FFiles; }
  bool GetIsNew() const { return FIsNew; }
  void SetIsNew(bool Value) { FIsNew = Value; }
  // The full path; for a new document the generated name, without folder.
  QString GetFileName() const { return FFileName; }
  void SetFileName(const QString &Value) { FFileName = Value; }
  bool GetLoading() const { return FLoading; }

  TFileEvent OnChange;

private:
  TLwCustomFiles *FFiles;
  bool FModified = false;
  bool FIsNew;
  QString FFileName;
  bool FLoading = false;
};

// The open documents of one kind, in opening order; owns them.
class TLwCustomFiles : public TObject {
public:
  TLwCustomFiles();
  // Frees the documents from the last to the first, after leaving its file manager.
  ~TLwCustomFiles() override;
  TLwCustomFiles(const TLwCustomFiles &) = delete;
  TLwCustomFiles &operator=(const TLwCustomFiles &) = delete;

  TLwFileManager *GetFileManager() const { return FFileManager; }
  // Leaves the old manager and joins the new one (nullptr: none).
  void SetFileManager(TLwFileManager *Value);

  // Makes a document of this collection's kind, initialised (see TLwFile::Create). The base
  // makes a plain TLwFile.
  virtual std::unique_ptr<TLwFile> CreateFile(const QString &FileName, bool IsNew);
  // The file type's description and extension (without dot); the base gives none.
  virtual void GetFileType(QString &Description, QString &Extension) const;

  int GetCount() const { return int(FFiles.size()); }
  // Throws EListError outside 0..Count-1.
  TLwFile *GetFile(int Index) const;
  int IndexOf(const TLwFile *File) const;

  // Makes a document (new, or opened from FileName) and appends it. A failure to make it
  // propagates and adds nothing.
  TLwFile *AddFile(const QString &FileName, bool IsNew);
  // Takes the document out of the list and frees it.
  void DeleteFile(int Index);

  // Writes document Index to its own file name. Throws Exception when nothing could be written
  // (no save-loader takes the document, the file cannot be made, a save-loader fails): the old
  // file is then left as it was and the document keeps its name, modified and new flags.
  bool SaveFile(int Index);
  // The same to another file; the document takes that name only once it is saved.
  bool SaveFileAs(int Index, const QString &FileName);

private:
  void FileChanged(TObject *Sender, uint16_t Code);

  friend class TLwFileManager;
  TLwFileManager *FFileManager = nullptr;
  std::vector<std::unique_ptr<TLwFile>> FFiles;
};

class TLwFileManager : public TObject {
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

  const QStringList &GetRecent() const { return FRecent; }
  void LoadRecent();
  // Throws Exception when the INI file cannot be written.
  void SaveRecent();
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
  friend class TLwCustomFiles;
  TLwCustomFiles *Files() const { return FFilesList.empty() ? nullptr : FFilesList.front(); }
  void AttachFiles(TLwCustomFiles *Files);
  void DetachFiles(TLwCustomFiles *Files);
  void AddFile(const QString &FileName, bool IsNew);
  void FilesChanged(uint16_t Code);
  void ChangeStep(uint16_t Code);
  QString Filter(bool AllFiles) const;
  void RebuildOpenedMenu();
  void RebuildReopenMenu();

  std::vector<TLwCustomFiles *> FFilesList;
  int FIndex = -1;
  bool FChangePending = false;
  QString FNewFileName;
  int FNewCounter = 1;
  QStringList FRecent;
  QString FIniFileName;
  int FMaxRecent = 10;
  QPointer<QMenu> FMenuReopen;
  QPointer<QMenu> FMenuOpened;
  bool FDestroying = false;
};

// Reads and writes the documents it can handle.
class TSaveLoader : public TObject {
public:
  virtual bool CanHandle(TLwFile *File) = 0;
  virtual void LoadFromStream(TLwFile *File, QIODevice &Stream) = 0;
  virtual void SaveToStream(TLwFile *File, QIODevice &Stream) = 0;
};

// The registry of save-loaders, in registration order; owns them.
class TSaveLoaderManager : public TObject {
public:
  template <class T> T *RegisterSaveLoader()
  {
    auto loader = std::make_unique<T>();
    T *result = loader.get();
    FLoaders.push_back(std::move(loader));
    return result;
  }
  // Frees a registered loader (tests register their own for a while).
  void UnregisterSaveLoader(TSaveLoader *Loader);

  int GetCount() const { return int(FLoaders.size()); }
  // Throws Exception "Save-loader index out of bounds: %d!" outside 0..Count-1.
  TSaveLoader *GetSaveLoader(int Index) const;

  // Every loader that can handle File reads or writes it, in registration order. With none, an
  // Exception says so, since nothing would be read or written.
  void Load(TLwFile *File, QIODevice &Stream);
  void Save(TLwFile *File, QIODevice &Stream);

private:
  std::vector<TSaveLoader *> Handlers(TLwFile *File) const;
  std::vector<std::unique_ptr<TSaveLoader>> FLoaders;
};

TSaveLoaderManager &SaveLoaderManager();
