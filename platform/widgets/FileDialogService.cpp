// The default file dialogs on QFileDialog, the service switch and the scripted service.
#include "FileDialogService.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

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

std::optional<QString> Run(const TFileDialogRequest &R, QFileDialog::AcceptMode Mode)
{
  QFileDialog dialog(QApplication::activeWindow(), R.Title);
  dialog.setAcceptMode(Mode);
  dialog.setFileMode(Mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  // The descriptions already name their masks. Qt's own dialog matches masks without regard to
  // case, as the masks were written for ("*.Drp" shows "a.drp").
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  const QStringList filters = QtNameFilters(R.Filter);
  if (!filters.isEmpty())
    dialog.setNameFilters(filters);
  if (R.FilterIndex >= 1 && R.FilterIndex <= filters.size())
    dialog.selectNameFilter(filters[R.FilterIndex - 1]);
  if (!R.DefaultExt.isEmpty())
    dialog.setDefaultSuffix(R.DefaultExt);
  const QFileInfo initial(R.FileName);
  if (!R.InitialDir.isEmpty())
    dialog.setDirectory(R.InitialDir);
  else if (!R.FileName.isEmpty() && initial.path() != QLatin1String("."))
    dialog.setDirectory(initial.absolutePath());
  if (!R.FileName.isEmpty())
    dialog.selectFile(initial.fileName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return std::nullopt;
  return dialog.selectedFiles().front();
}

} // namespace

QStringList QtNameFilters(const QString &Filter)
{
  QStringList result;
  const QStringList parts = Filter.split(u'|');
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty() && parts[i + 1].isEmpty())
      continue;
    QString masks = parts[i + 1];
    masks.replace(u';', u' ');
    result.append(parts[i] + QStringLiteral(" (") + masks.simplified() + u')');
  }
  return result;
}

std::optional<QString> TFileDialogService::OpenFileName(const TFileDialogRequest &Request)
{
  return Run(Request, QFileDialog::AcceptOpen);
}

std::optional<QString> TFileDialogService::SaveFileName(const TFileDialogRequest &Request)
{
  return Run(Request, QFileDialog::AcceptSave);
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

std::optional<QString> TScriptedFileDialogService::OpenFileName(const TFileDialogRequest &Request)
{
  return Answer(TKind::Open, Request);
}

std::optional<QString> TScriptedFileDialogService::SaveFileName(const TFileDialogRequest &Request)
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
