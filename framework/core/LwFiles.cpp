// Documents, their collection and the save-loader registry.
#include "LwFiles.h"
#include "platform/core/FileErrors.h"

#include "platform/core/AtomicSave.h"

#include <QDir>
#include <QFile>
#include <QScopedValueRollback>
#include <algorithm>

// ---- TLwFile ----

TLwFile::TLwFile(TLwCustomFiles *Files, bool IsNew, const QString &FileName)
    : FFiles(Files), FIsNew(IsNew), FFileName(FileName)
{
}

TLwFile::~TLwFile() = default;

void TLwFile::Initialize()
{
  // A new document is started by InitNew; any other is read from its file name by Open, which
  // throws when the file cannot be opened or read.
  if (FIsNew)
    InitNew();
  else
    Open();
}

bool TLwFile::GetModified() const
{
  return FModified;
}

void TLwFile::SetModified(bool Value)
{
  FModified = Value;
}

void TLwFile::DoChange(uint16_t Code)
{
  if (!FLoading && OnChange)
    OnChange(this, Code);
}

void TLwFile::InitNew()
{
  FModified = true;
  DoChange(0);
}

void TLwFile::LoadFromStream(QIODevice &Stream)
{
  SaveLoaderManager().Load(this, Stream);
}

bool TLwFile::Save()
{
  if (!FFiles)
    return false;
  // A document that is not in its collection gives IndexOf -1, so SaveFile throws EListError.
  return FFiles->SaveFile(FFiles->IndexOf(this));
}

void TLwFile::Changed(uint16_t Code)
{
  if (FLoading)
    return;
  // The field is set directly, so an override of SetModified does not see this change.
  if (!GetModified())
    FModified = true;
  DoChange(Code);
}

void TLwFile::Open()
{
  QFile file(FFileName);
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(FileOpenError(FFileName, file.errorString()));
  try {
    // The rollback clears FLoading on return and on a throw alike; while it is set, DoChange and
    // Changed do nothing.
    const QScopedValueRollback loading(FLoading, true);
    LoadFromStream(file);
  } catch (const EAbort &) {
    throw;
  } catch (const std::exception &e) {
    // The user learns which file could not be read, and why.
    throw Exception(FileOpenError(FFileName, ExceptionMessage(e)));
  }
  // Loading is no change by the user: the document stays unmodified.
  DoChange(2);
}

// ---- TLwCustomFiles ----

TLwCustomFiles::TLwCustomFiles() = default;

TLwCustomFiles::~TLwCustomFiles()
{
  // The manager is left first, so it is told before any of the documents go.
  SetFileManager(nullptr);
  while (!FFiles.empty()) {
    // Each document is moved out and popped before it is freed, so while it dies the list no
    // longer holds it.
    std::unique_ptr<TLwFile> last = std::move(FFiles.back());
    FFiles.pop_back();
  }
}

void TLwCustomFiles::SetFileManager(ILwFileManager *Value)
{
  if (Value == FFileManager)
    return;
  if (FFileManager)
    FFileManager->DetachFiles(this);
  FFileManager = Value;
  if (FFileManager)
    FFileManager->AttachFiles(this);
}

std::unique_ptr<TLwFile> TLwCustomFiles::CreateFile(const QString &FileName, bool IsNew)
{
  return TLwFile::Create<TLwFile>(this, IsNew, FileName);
}

void TLwCustomFiles::GetFileType(QString &Description, QString &Extension) const
{
  Description.clear();
  Extension.clear();
}

TLwFile *TLwCustomFiles::GetFile(int Index) const
{
  if (Index < 0 || Index >= GetCount())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return FFiles[Index].get();
}

int TLwCustomFiles::IndexOf(const TLwFile *File) const
{
  for (int i = 0; i < GetCount(); ++i)
    if (FFiles[i].get() == File)
      return i;
  return -1;
}

TLwFile *TLwCustomFiles::AddFile(const QString &FileName, bool IsNew)
{
  std::unique_ptr<TLwFile> file = CreateFile(FileName, IsNew);
  TLwFile *result = file.get();
  // CreateFile has already initialised the document, so a failed open throws before anything is
  // appended.
  FFiles.push_back(std::move(file));
  // Raised before the handler is attached, so nobody hears it.
  result->DoChange(IsNew ? 6 : 7);
  // From here on each change of the document reaches FileChanged and, through it, the manager.
  result->OnChange = [this](TObject *Sender, uint16_t Code) { FileChanged(Sender, Code); };
  return result;
}

void TLwCustomFiles::DeleteFile(int Index)
{
  // Called for its bounds check: a bad Index throws EListError before anything moves.
  GetFile(Index);
  // Held in a local so the document is freed only after it has left the list, when the function
  // returns.
  std::unique_ptr<TLwFile> file = std::move(FFiles[Index]);
  FFiles.erase(FFiles.begin() + Index);
}

bool TLwCustomFiles::SaveFile(int Index)
{
  return SaveFileAs(Index, GetFile(Index)->GetFileName());
}

bool TLwCustomFiles::SaveFileAs(int Index, const QString &FileName)
{
  TLwFile *file = GetFile(Index);
  if (OnBeforeSave && !OnBeforeSave(file))
    return false;
  // The document is written to memory first; the file is replaced only once every byte of it
  // is on disk.
  TPiecedBytes bytes;
  // A failure here, including no save-loader taking the document, throws before the file is
  // touched.
  SaveLoaderManager().Save(file, bytes);
  try {
    SaveFileAtomically(FileName, bytes.Pieces());
  } catch (const Exception &e) {
    // The write's message is wrapped with the file name; the document keeps its old name and
    // flags.
    throw Exception(FileWriteError(FileName, e.Message()));
  }
  // Name, new flag and modified flag change only after the write succeeded; then code 1 is raised.
  file->SetFileName(FileName);
  file->SetIsNew(false);
  file->SetModified(false);
  file->DoChange(1);
  return true;
}

void TLwCustomFiles::FileChanged(TObject * /*Sender*/, uint16_t Code)
{
  if (FFileManager)
    FFileManager->FilesChanged(Code);
}

// ---- save-loaders ----

void TSaveLoaderManager::UnregisterSaveLoader(TSaveLoader *Loader)
{
  // A loader that is not registered leaves the list as it is.
  std::erase_if(FLoaders, [&](const std::unique_ptr<TSaveLoader> &l) { return l.get() == Loader; });
}

TSaveLoader *TSaveLoaderManager::GetSaveLoader(int Index) const
{
  if (Index < 0 || Index >= GetCount())
    throw Exception(QStringLiteral("Save-loader index out of bounds: %1!").arg(Index));
  return FLoaders[Index].get();
}

std::vector<TSaveLoader *> TSaveLoaderManager::Handlers(TLwFile *File) const
{
  std::vector<TSaveLoader *> result;
  for (const auto &loader : FLoaders)
    if (loader->CanHandle(File))
      result.push_back(loader.get());
  if (result.empty())
    throw Exception(
        QStringLiteral("No save-loader accepts \"%1\"!").arg(QDir::toNativeSeparators(File->GetFileName())));
  return result;
}

void TSaveLoaderManager::Load(TLwFile *File, QIODevice &Stream)
{
  for (TSaveLoader *loader : Handlers(File))
    loader->LoadFromStream(File, Stream);
}

void TSaveLoaderManager::Save(TLwFile *File, QIODevice &Stream)
{
  for (TSaveLoader *loader : Handlers(File))
    loader->SaveToStream(File, Stream);
}

TSaveLoaderManager &SaveLoaderManager()
{
  // Made on the first call and kept for the rest of the program.
  static TSaveLoaderManager manager;
  return manager;
}
