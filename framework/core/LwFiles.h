// The documents of the small document framework, which knows nothing of patterns nor of windows:
// - TLwFile, the base of every document (the pattern document derives from it);
// - TLwCustomFiles, a collection that makes, owns, saves and frees the open documents of one kind;
// - TSaveLoader and its registry, which read and write a document's bytes.
// The file manager that keeps the current document and the menus (LwFileManager.h) stands on
// these; a collection tells it of its changes through ILwFileManager.
//
// A document is made in two steps, because its constructor cannot reach the derived class:
// construct, then Initialize(), which starts a new document or loads the file through the
// derived class's virtual operations. TLwFile::Create<T>(...) does both; a collection's
// CreateFile returns a document made that way.
//
// Files are written through a temporary file renamed over the target, so a failed save leaves
// the old file as it was; failures are exceptions carrying the message to show.
#pragma once

#include "platform/core/Exception.h"
#include "platform/core/Object.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class TLwCustomFiles;
class TLwFileManager;

using TFileEvent = std::function<void(TObject *Sender, uint16_t Code)>;

// What a collection tells the file manager it has joined.
class ILwFileManager {
protected:
  friend class TLwCustomFiles;
  virtual void AttachFiles(TLwCustomFiles *Files) = 0;
  virtual void DetachFiles(TLwCustomFiles *Files) = 0;
  // A document of the collection raised Code.
  virtual void FilesChanged(uint16_t Code) = 0;
  ~ILwFileManager() = default;
};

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

  ILwFileManager *GetFileManager() const { return FFileManager; }
  // Leaves the old manager and joins the new one (nullptr: none).
  void SetFileManager(ILwFileManager *Value);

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

  // Asked before a document is written, so that edits held outside it can go in; false stops
  // the save (nothing is written, the save returns false).
  std::function<bool(TLwFile *File)> OnBeforeSave;

private:
  void FileChanged(TObject *Sender, uint16_t Code);

  // A manager that dies first lets its collections go without being called back.
  friend class TLwFileManager;
  ILwFileManager *FFileManager = nullptr;
  std::vector<std::unique_ptr<TLwFile>> FFiles;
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
