// The default file dialogs on QFileDialog, the service switch and the scripted service.
#include "FileDialogService.h"

#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTreeView>

#include <algorithm>

namespace {

TFileDialogService &DefaultService()
{
  static TFileDialogService service;
  return service;
}

TFileDialogService *&CurrentService()
{
  static TFileDialogService *service = nullptr;
  return service;
}

QString &LastFolder()
{
  static QString folder;
  return folder;
}

// A request that names a folder, itself or through its file name, starts there.
void FillStartFolder(TFileDialogRequest &R)
{
  if (!R.InitialDir.isEmpty() ||
      (!R.FileName.isEmpty() && QFileInfo(R.FileName).path() != QLatin1String(".")))
    return;
  const QString last = LastFolder();
  R.InitialDir = !last.isEmpty() && QFileInfo(last).isDir() ? last : QDir::homePath();
}

std::optional<QString> Remember(const TFileDialogRequest &R, std::optional<QString> Chosen)
{
  if (Chosen && R.KeepFolder)
    LastFolder() = QFileInfo(*Chosen).absolutePath();
  return Chosen;
}

// Widens the dialog, never past its screen, until the places and the size, type and date columns
// show whole, with room for a name of forty characters. The entries of a folder arrive after the
// dialog is shown, so it is fitted again as they come.
class TFitToContents final : public QObject {
public:
  explicit TFitToContents(QFileDialog &Dialog) : QObject(&Dialog), FDialog(&Dialog)
  {
    FView = Dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    FSidebar = Dialog.findChild<QListView *>(QStringLiteral("sidebar"));
    FSplitter = Dialog.findChild<QSplitter *>(QStringLiteral("splitter"));
    if (!FView || !FSidebar || !FSplitter)
      return;
    QHeaderView *header = FView->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < header->count(); ++c)
      header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    Dialog.installEventFilter(this);
    if (auto *files = Dialog.findChild<QFileSystemModel *>()) {
      connect(files, &QFileSystemModel::directoryLoaded, this, [this] { Schedule(); });
      connect(files, &QAbstractItemModel::dataChanged, this, [this] { Schedule(); });
    }
  }

  void Fit()
  {
    FPending = false;
    if (!FDialog || !FDialog->isVisible())
      return;
    QHeaderView *header = FView->header();
    int view = 2 * FView->frameWidth() + FView->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < header->count(); ++c) {
      if (header->isSectionHidden(c))
        continue;
      // Public only on the base class.
      const QAbstractItemView *rows = FView;
      int column = std::max(rows->sizeHintForColumn(c), header->sectionSizeHint(c));
      if (c == 0)
        column = std::min(column, 40 * FView->fontMetrics().averageCharWidth());
      view += column;
    }
    const int places = FSidebar->sizeHintForColumn(0) + 2 * FSidebar->frameWidth() +
                       FSidebar->verticalScrollBar()->sizeHint().width();
    const int around = FDialog->width() - FView->width() - FSidebar->width();
    const QRect screen = FDialog->screen() ? FDialog->screen()->availableGeometry() : QRect();
    int width = std::max(FDialog->width(), around + places + view);
    if (screen.isValid())
      width = std::min(width, screen.width());
    if (width != FDialog->width()) {
      QRect frame = FDialog->geometry();
      const int centre = frame.center().x();
      frame.setWidth(width);
      frame.moveLeft(centre - width / 2);
      if (screen.isValid())
        frame.moveLeft(
            std::clamp(frame.left(), screen.left(), std::max(screen.left(), screen.right() + 1 - width)));
      FDialog->setGeometry(frame);
    }
    FSplitter->setSizes({places, std::max(1, width - around - places)});
  }

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override
  {
    if (Event->type() == QEvent::Show && Watched == FDialog)
      Schedule();
    return false;
  }

private:
  // Many entries change at once; one fit after them.
  void Schedule()
  {
    if (FPending)
      return;
    FPending = true;
    QMetaObject::invokeMethod(
        this, [this] { Fit(); }, Qt::QueuedConnection);
  }

  // This filter is the dialog's child and goes with it; the dialog is also watched while it is
  // torn down, when it is a QFileDialog no more.
  QFileDialog *FDialog;
  QTreeView *FView = nullptr;
  QListView *FSidebar = nullptr;
  QSplitter *FSplitter = nullptr;
  bool FPending = false;
};

// Folders, and while the chosen entry asks for them only the files one may run.
class TExecutablesFilter final : public QSortFilterProxyModel {
public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  void SetOnly(bool Only)
  {
    FOnly = Only;
    invalidateFilter();
  }

protected:
  bool filterAcceptsRow(int Row, const QModelIndex &Parent) const override
  {
    if (!FOnly)
      return true;
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    if (!files)
      return true;
    const QFileInfo info = files->fileInfo(files->index(Row, 0, Parent));
    return info.isDir() || info.isExecutable();
  }
  // As the file model sorts without a filter: folders first, names without regard to case and
  // with their numbers as numbers.
  bool lessThan(const QModelIndex &Left, const QModelIndex &Right) const override
  {
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    if (!files)
      return QSortFilterProxyModel::lessThan(Left, Right);
    const QFileInfo l = files->fileInfo(Left), r = files->fileInfo(Right);
    if (l.isDir() != r.isDir())
      return l.isDir();
    switch (Left.column()) {
    case 1:
      if (l.size() != r.size())
        return l.size() < r.size();
      break;
    case 2:
      if (const int c = FNames.compare(files->type(Left), files->type(Right)))
        return c < 0;
      break;
    case 3:
      if (l.lastModified() != r.lastModified())
        return l.lastModified() < r.lastModified();
      break;
    default:
      break;
    }
    return FNames.compare(l.fileName(), r.fileName()) < 0;
  }

private:
  bool FOnly = false;
  QCollator FNames = [] {
    QCollator names;
    names.setCaseSensitivity(Qt::CaseInsensitive);
    names.setNumericMode(true);
    return names;
  }();
};

// One entry of a pipe-separated filter: its description and its masks as written.
struct TFilterEntry {
  QString Description;
  QString Masks;
};

// The entries of a filter, description and masks in turn; a pair with neither is no entry. Every
// count of entries (the entry shown first, the executables' entry) counts these.
std::vector<TFilterEntry> FilterEntries(const QString &Filter)
{
  std::vector<TFilterEntry> entries;
  const QStringList parts = Filter.split(u'|');
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
    if (!parts[i].isEmpty() || !parts[i + 1].isEmpty())
      entries.push_back({parts[i], parts[i + 1]});
  return entries;
}

QStringList QtNameFilters(const std::vector<TFilterEntry> &Entries)
{
  QStringList result;
  for (const TFilterEntry &e : Entries) {
    QString masks = e.Masks;
    masks.replace(u';', u' ');
    result.append(e.Description + QStringLiteral(" (") + masks.simplified() + u')');
  }
  return result;
}

// The type shown for a file that one of the request's entries names: that entry's description
// ("Draperon Designer Model"), in the chosen language, where the system would say "unknown".
class TFileTypes final : public QFileIconProvider {
public:
  TFileTypes(const std::vector<TFilterEntry> &Entries, int ExecutablesEntry)
  {
    for (size_t k = 0; k < Entries.size(); ++k) {
      TEntry entry;
      entry.Description = Entries[k].Description;
      entry.Description.remove(QRegularExpression(QStringLiteral("\\s*\\([^()]*\\)\\s*$")));
      entry.Description = entry.Description.trimmed();
      entry.Executables = int(k) + 1 == ExecutablesEntry;
      for (const QString &mask : Entries[k].Masks.split(u';', Qt::SkipEmptyParts))
        // An entry of every file names no kind.
        if (mask.trimmed() != QLatin1String("*") && mask.trimmed() != QLatin1String("*.*"))
          entry.Masks.append(QRegularExpression::fromWildcard(mask.trimmed(), Qt::CaseInsensitive));
      if (!entry.Description.isEmpty() && (entry.Executables || !entry.Masks.isEmpty()))
        FEntries.push_back(entry);
    }
  }

  QString type(const QFileInfo &Info) const override
  {
    if (!Info.isDir())
      for (const TEntry &entry : FEntries) {
        if (entry.Executables
                ? Info.isExecutable()
                : std::any_of(entry.Masks.begin(), entry.Masks.end(), [&](const QRegularExpression &M) {
                    return M.match(Info.fileName()).hasMatch();
                  }))
          return entry.Description;
      }
    return QFileIconProvider::type(Info);
  }

private:
  struct TEntry {
    QString Description;
    QList<QRegularExpression> Masks;
    bool Executables = false;
  };
  std::vector<TEntry> FEntries;
};

std::optional<QString> Run(const TFileDialogRequest &R, QFileDialog::AcceptMode Mode)
{
  const std::vector<TFilterEntry> entries = FilterEntries(R.Filter);
  // Made first: the dialog asks it until it goes.
  TFileTypes types(entries, R.ExecutablesEntry);
  QFileDialog dialog(QApplication::activeWindow(), R.Title);
  dialog.setIconProvider(&types);
  dialog.setAcceptMode(Mode);
  dialog.setFileMode(Mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  // The descriptions already name their masks. Qt's own dialog matches masks without regard to
  // case, as the masks were written for ("*.Drp" shows "a.drp").
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  const QStringList filters = QtNameFilters(entries);
  if (!filters.isEmpty())
    dialog.setNameFilters(filters);
  if (R.FilterIndex >= 1 && R.FilterIndex <= filters.size())
    dialog.selectNameFilter(filters[R.FilterIndex - 1]);
  if (R.ExecutablesEntry >= 1 && R.ExecutablesEntry <= filters.size()) {
    auto *executables = new TExecutablesFilter(&dialog);
    dialog.setProxyModel(executables);
    const QString entry = filters[R.ExecutablesEntry - 1];
    const QString shown = entries[size_t(R.ExecutablesEntry - 1)].Description;
    // The dialog names the chosen entry whole or as shown, without its masks, as it pleases.
    const auto follow = [executables, &dialog, entry, shown] {
      const QString chosen = dialog.selectedNameFilter();
      executables->SetOnly(chosen == entry || chosen == shown);
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, executables, follow);
    follow();
  }
  if (!R.DefaultExt.isEmpty())
    dialog.setDefaultSuffix(R.DefaultExt);
  const QFileInfo initial(R.FileName);
  if (!R.InitialDir.isEmpty())
    dialog.setDirectory(R.InitialDir);
  else if (!R.FileName.isEmpty() && initial.path() != QLatin1String("."))
    dialog.setDirectory(initial.absolutePath());
  if (!R.FileName.isEmpty())
    dialog.selectFile(initial.fileName());
  new TFitToContents(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return std::nullopt;
  return dialog.selectedFiles().front();
}

} // namespace

QStringList QtNameFilters(const QString &Filter)
{
  return QtNameFilters(FilterEntries(Filter));
}

std::optional<QString> TFileDialogService::OpenFileName(TFileDialogRequest Request)
{
  FillStartFolder(Request);
  return Remember(Request, ShowOpen(Request));
}

std::optional<QString> TFileDialogService::SaveFileName(TFileDialogRequest Request)
{
  FillStartFolder(Request);
  return Remember(Request, ShowSave(Request));
}

std::optional<QString> TFileDialogService::ShowOpen(const TFileDialogRequest &Request)
{
  return Run(Request, QFileDialog::AcceptOpen);
}

std::optional<QString> TFileDialogService::ShowSave(const TFileDialogRequest &Request)
{
  return Run(Request, QFileDialog::AcceptSave);
}

QString LastFileFolder()
{
  return LastFolder();
}

void SetLastFileFolder(const QString &Folder)
{
  LastFolder() = Folder;
}

TFileDialogService &FileDialogService()
{
  return CurrentService() ? *CurrentService() : DefaultService();
}

TFileDialogService *SetFileDialogService(TFileDialogService *Service)
{
  TFileDialogService *previous = CurrentService();
  CurrentService() = Service;
  return previous;
}

TScriptedFileDialogService::TScriptedFileDialogService() : FPrevious(SetFileDialogService(this)) {}

TScriptedFileDialogService::~TScriptedFileDialogService()
{
  SetFileDialogService(FPrevious);
}

std::optional<QString> TScriptedFileDialogService::ShowOpen(const TFileDialogRequest &Request)
{
  return Answer(TKind::Open, Request);
}

std::optional<QString> TScriptedFileDialogService::ShowSave(const TFileDialogRequest &Request)
{
  return Answer(TKind::Save, Request);
}

std::optional<QString> TScriptedFileDialogService::Answer(TKind Kind, const TFileDialogRequest &Request)
{
  Asked.push_back({Kind, Request});
  if (Answers.empty())
    return std::nullopt;
  const QString name = Answers.front().value_or(QString());
  Answers.pop_front();
  if (name.isEmpty())
    return std::nullopt;
  return name;
}
