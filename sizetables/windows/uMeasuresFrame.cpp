// The grid's handlers put every typed text into the catalogue, checking it first: a character
// Windows-1251 cannot hold or a second measure with the same abbreviation would break the file
// or the table rows that find their measure by it.
#include "uMeasuresFrame.h"

#include "framework/widgets/FormToolkit.h"
#include "framework/widgets/dm_Translate.h"
#include "platform/widgets/MessageService.h"
#include "sizetables/catalogue/uSizeTables.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

DRP_REGISTER_FORM(TfamMeasures);

namespace {

// 64 bits: a pointer does not fit the original's 32-bit integer field.
qlonglong Reference(const void *Object)
{
  // RowMeasure turns this back into a measure by comparing it with the address of each measure in
  // the list.
  return qlonglong(reinterpret_cast<quintptr>(Object));
}

// Sets the flag for the life of the object and restores it, also when an error passes.
class TUpdating {
public:
  // The previous value is saved, so a nested guard restores true for the outer one instead of
  // clearing it early.
  explicit TUpdating(bool &Flag) : FFlag(Flag), FOld(Flag) { FFlag = true; }
  ~TUpdating() { FFlag = FOld; }
  TUpdating(const TUpdating &) = delete;
  TUpdating &operator=(const TUpdating &) = delete;

private:
  bool &FFlag;
  bool FOld;
};

} // namespace

TfamMeasures::TfamMeasures(QWidget *Parent) : QWidget(Parent)
{
  setObjectName(QStringLiteral("famMeasures"));
  actAppend = MakeAction(QStringLiteral("actAppend"), QStringLiteral("Добави"),
                         QStringLiteral("Добавя измерение"), this, QStyle::SP_FileIcon);
  actDelete = MakeAction(QStringLiteral("actDelete"), QStringLiteral("Изтрий"),
                         QStringLiteral("Изтриване на измерение"), this, QStyle::SP_TrashIcon);

  lblMeasures = MakePanelTitle(QStringLiteral("   Телесни измерения"), QStringLiteral("lblMeasures"), this);
  tbMeasures = MakeToolBar(QStringLiteral("tbMeasures"), this);
  tbMeasures->addActions({actAppend, actDelete});
  pmMeasures = new QMenu(this);
  pmMeasures->setObjectName(QStringLiteral("pmMeasures"));
  pmMeasures->addActions({actAppend, actDelete});

  tblMeasures.AddField(QStringLiteral("szName"), ftString, 64);
  tblMeasures.AddField(QStringLiteral("szAbbr"), ftString, 32);
  tblMeasures.AddField(QStringLiteral("nObject"), ftLargeint);
  srcMeasures.SetDataSet(&tblMeasures);

  dbgMeasures = new TDBGrid(this);
  dbgMeasures->setObjectName(QStringLiteral("dbgMeasures"));
  dbgMeasures->SetOptions(TDBGrid::dgEditing | TDBGrid::dgTitles | TDBGrid::dgIndicator |
                          TDBGrid::dgColumnResize | TDBGrid::dgTabs | TDBGrid::dgCancelOnExit);
  dbgMeasures->SetColumns({{QStringLiteral("szName"), QStringLiteral("Наименование"), 323, false, QColor()},
                           {QStringLiteral("szAbbr"), QStringLiteral("Съкращение"), 116, false, QColor()}});
  dbgMeasures->SetDataSource(&srcMeasures);
  dbgMeasures->setContextMenuPolicy(Qt::CustomContextMenu);
  dbgMeasures->OnKeyDown = [this](int &Key, Qt::KeyboardModifiers Shift) {
    // Keys are ignored during programmatic updates and with any modifier held.
    if (FUpdating || Shift != Qt::NoModifier)
      return;
    if (Key == Qt::Key_Insert) {
      Key = 0;
      actAppend->trigger();
    } else if (Key == Qt::Key_Delete) {
      // Delete is consumed either way, but triggers actDelete only when no cell editor is open.
      const bool editor = dbgMeasures->GetEditorMode();
      Key = 0;
      if (!editor)
        actDelete->trigger();
    }
  };

  lblInfo = MakePanelTitle(QStringLiteral("Информация"), QStringLiteral("lblInfo"), this);
  edtInfo = new QPlainTextEdit(this);
  edtInfo->setObjectName(QStringLiteral("edtInfo"));
  auto *infoPanel = new QWidget(this);
  auto *infoLayout = new QVBoxLayout(infoPanel);
  infoLayout->setContentsMargins(0, 0, 0, 0);
  infoLayout->setSpacing(2);
  infoLayout->addWidget(lblInfo);
  infoLayout->addWidget(edtInfo, 1);

  auto *split = new QSplitter(Qt::Vertical, this);
  split->addWidget(dbgMeasures);
  split->addWidget(infoPanel);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 1);
  split->setChildrenCollapsible(false);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(2);
  layout->addWidget(lblMeasures);
  layout->addWidget(tbMeasures);
  layout->addWidget(split, 1);

  tblMeasures.AfterInsert = [this](TDataSet *) { AfterInsert(); };
  tblMeasures.AfterPost = [this](TDataSet *) { AfterPost(); };
  tblMeasures.AfterCancel = [this](TDataSet *) { AfterCancel(); };
  // Only calls without a field refresh the info pane, and not while the frame fills or updates the
  // grid itself.
  srcMeasures.OnDataChange = [this](TDataSource *, TField *Field) {
    if (!Field && !FUpdating)
      ShowInfo();
  };
  connect(edtInfo, &QPlainTextEdit::textChanged, this, [this] { InfoChanged(); });
  // Errors of the actions are shown the way the grid shows its own.
  connect(actAppend, &QAction::triggered, this,
          [this] { dbgMeasures->GetGridModel()->Guard([this] { Append(); }); });
  connect(actDelete, &QAction::triggered, this,
          [this] { dbgMeasures->GetGridModel()->Guard([this] { Delete(); }); });
  connect(dbgMeasures, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &Pos) { pmMeasures->exec(dbgMeasures->viewport()->mapToGlobal(Pos)); });
}

TfamMeasures::~TfamMeasures()
{
  // The callbacks are cleared before the members go, so closing the table or data source cannot
  // call back into a frame being destroyed.
  OnChange = nullptr;
  tblMeasures.AfterInsert = nullptr;
  tblMeasures.AfterPost = nullptr;
  tblMeasures.AfterCancel = nullptr;
  srcMeasures.OnDataChange = nullptr;
  // The grid is a child widget and outlives the members; it must let go of the data source.
  dbgMeasures->SetDataSource(nullptr);
}

QStringList TfamMeasures::GetColumnTitles() const
{
  QStringList titles;
  for (const TDBGridColumn &column : dbgMeasures->GetGridModel()->GetColumns())
    titles << column.Title;
  return titles;
}

void TfamMeasures::SetColumnTitles(const QStringList &Value)
{
  std::vector<TDBGridColumn> columns = dbgMeasures->GetGridModel()->GetColumns();
  // Titles are matched by position; extra titles are ignored, and columns without a title keep
  // theirs.
  for (size_t i = 0; i < columns.size() && i < size_t(Value.size()); ++i)
    columns[i].Title = Value[qsizetype(i)];
  dbgMeasures->SetColumns(columns);
}

void TfamMeasures::Changed()
{
  if (OnChange)
    OnChange(this);
}

void TfamMeasures::SetData(TMeasureList *List)
{
  FList = List;
  // A new measure still being entered is discarded together with the old list, and the guard flag
  // starts clear.
  FPending.reset();
  FUpdating = false;
  FillGrid();
}

void TfamMeasures::FillGrid()
{
  // The guard keeps the AfterInsert and AfterPost hooks from treating the rows being loaded as
  // user entries.
  TUpdating updating(FUpdating);
  tblMeasures.Close();
  tblMeasures.GetFieldDefs().Clear();
  tblMeasures.CreateTable();
  tblMeasures.Open();
  // The text handlers are set after Open, since the fields are created anew with each rebuilt
  // table.
  tblMeasures.FieldByName(QStringLiteral("szName"))->OnSetText = [this](TField *Sender, const QString &Text) {
    NameSetText(Sender, Text);
  };
  tblMeasures.FieldByName(QStringLiteral("szAbbr"))->OnSetText = [this](TField *Sender, const QString &Text) {
    AbbrSetText(Sender, Text);
  };
  TField *name = tblMeasures.FieldByName(QStringLiteral("szName"));
  TField *abbr = tblMeasures.FieldByName(QStringLiteral("szAbbr"));
  TField *object = tblMeasures.FieldByName(QStringLiteral("nObject"));
  for (int i = 0; FList && i < FList->GetCount(); ++i) {
    const TMeasure *measure = FList->Items(i);
    tblMeasures.Append();
    name->SetAsString(measure->GetName());
    abbr->SetAsString(measure->GetAbbreviation());
    // Each row records the address of its measure, so later edits reach the catalogue object
    // itself.
    object->SetAsLargeInt(Reference(measure));
    tblMeasures.Post();
  }
  tblMeasures.First();
  edtInfo->setPlainText(GetCurrentMeasure() ? GetCurrentMeasure()->GetInfo() : QString());
  edtInfo->setEnabled(GetCurrentMeasure());
}

TMeasure *TfamMeasures::RowMeasure() const
{
  // It returns null when the list, table or row is missing, or when no measure has the row's
  // stored address.
  if (!FList || !tblMeasures.GetActive() || tblMeasures.IsEmpty())
    return nullptr;
  const qlonglong reference = tblMeasures.FieldByName(QStringLiteral("nObject"))->GetAsLargeInt();
  for (int i = 0; i < FList->GetCount(); ++i)
    if (Reference(FList->Items(i)) == reference)
      return FList->Items(i);
  return nullptr;
}

TMeasure *TfamMeasures::GetCurrentMeasure() const
{
  // While a row is being inserted, edits go to the pending measure, which is not yet in the list.
  return FPending ? FPending.get() : RowMeasure();
}

void TfamMeasures::ShowInfo()
{
  TUpdating updating(FUpdating);
  TMeasure *measure = GetCurrentMeasure();
  edtInfo->setPlainText(measure ? measure->GetInfo() : QString());
  edtInfo->setEnabled(measure);
}

TMeasure *TfamMeasures::EditedMeasure(TField *Field, QString &Text) const
{
  if (FUpdating)
    return nullptr;
  TMeasure *measure = GetCurrentMeasure();
  // The edit is refused while updating, without a current measure, or when CharRefused rejects a
  // character and shows the message made here.
  if (!measure || CharRefused(Text, nullptr, [](const QString &Char) {
        return QStringLiteral("Знакът \"%1\" не може да бъде записан в каталога.").arg(Char);
      }))
    return nullptr;
  // Text is cut to the field size in place; e.g. 40 characters typed into szAbbr (size 32) keep
  // the first 32.
  if (Field->GetSize() > 0 && Text.size() > Field->GetSize())
    Text.truncate(Field->GetSize());
  return measure;
}

void TfamMeasures::NameSetText(TField *Sender, const QString &Text)
{
  QString text = Text;
  TMeasure *measure = EditedMeasure(Sender, text);
  if (!measure)
    return;
  // On refusal the field is never set, so the grid keeps its old value; otherwise the measure is
  // updated first, then the field.
  measure->SetName(text);
  Sender->SetAsString(text);
  Changed();
}

void TfamMeasures::AbbrSetText(TField *Sender, const QString &Text)
{
  QString text = Text;
  TMeasure *measure = EditedMeasure(Sender, text);
  if (!measure)
    return;
  const QString current = measure->GetAbbreviation();
  // An unchanged abbreviation returns before the duplicate check, which would otherwise find the
  // measure itself, and before Changed.
  if (text == current)
    return;
  // A change of letter case only keeps the measure's own abbreviation.
  if (AbbreviationKey(text) != AbbreviationKey(current) && FList && FList->AbbreviationExists(text)) {
    MessageDlg(QStringLiteral("Съществува друго измерение с това съкращение!"), mtError, mbOK);
    return;
  }
  measure->SetAbbreviation(text);
  Sender->SetAsString(text);
  Changed();
}

void TfamMeasures::AfterInsert()
{
  if (FUpdating)
    return;
  // The new measure lives only in FPending until the row is posted.
  FPending = std::make_unique<TMeasure>();
  ShowInfo();
}

void TfamMeasures::AfterPost()
{
  if (FUpdating || !FPending)
    return;
  // The Edit and Post below re-enter AfterPost, but FPending is empty by then, so it returns at
  // once.
  TMeasure *measure = FPending.get();
  if (FList)
    FList->Add(std::move(FPending));
  FPending.reset();
  tblMeasures.Edit();
  // The posted row gets the address of the measure just added, linking it as FillGrid links loaded
  // rows.
  tblMeasures.FieldByName(QStringLiteral("nObject"))->SetAsLargeInt(Reference(measure));
  tblMeasures.Post();
  Changed();
}

void TfamMeasures::AfterCancel()
{
  if (FUpdating)
    return;
  const bool wasNew = FPending != nullptr;
  FPending.reset();
  // A cancelled edit of an existing row shows the measure again: what was typed already went
  // into it, and the grid must not show older texts than the catalogue holds.
  TMeasure *measure = wasNew ? nullptr : RowMeasure();
  TField *name = tblMeasures.FieldByName(QStringLiteral("szName"));
  TField *abbr = tblMeasures.FieldByName(QStringLiteral("szAbbr"));
  // Both sides are cut to the field size, so a 70-character name in a size-64 field does not count
  // as a difference.
  if (measure && (name->GetAsString() != measure->GetName().left(name->GetSize()) ||
                  abbr->GetAsString() != measure->GetAbbreviation().left(abbr->GetSize()))) {
    // The guard keeps the rewrite below from starting the post hook's work again.
    TUpdating updating(FUpdating);
    tblMeasures.Edit();
    name->SetAsString(measure->GetName());
    abbr->SetAsString(measure->GetAbbreviation());
    tblMeasures.Post();
  }
  ShowInfo();
}

void TfamMeasures::InfoChanged()
{
  // Text set by ShowInfo runs under the guard, so only typing changes the measure.
  if (FUpdating)
    return;
  TMeasure *measure = GetCurrentMeasure();
  if (!measure)
    return;
  measure->SetInfo(edtInfo->toPlainText());
  Changed();
}

void TfamMeasures::Append()
{
  if (FUpdating || !FList)
    return;
  // Appending starts an insert, and the AfterInsert hook creates the pending measure for it.
  tblMeasures.Append();
  dbgMeasures->GoToFirstColumn();
  dbgMeasures->setFocus();
}

void TfamMeasures::Delete()
{
  if (FUpdating || !FList)
    return;
  // Deleting the row being entered gives it up: its measure is not in the catalogue yet.
  if (tblMeasures.GetState() == dsInsert) {
    tblMeasures.Cancel();
    return;
  }
  TMeasure *measure = RowMeasure();
  if (!measure)
    return;
  if (MessageDlg(QStringLiteral("Желаете ли да изтриете измерението?"), mtConfirmation, mbYes | mbNo) !=
      mrYes)
    return;
  // The catalogue root deletes through DeleteMeasure when the list's owner is one; otherwise the
  // measure is only removed from the list.
  auto *root = dynamic_cast<TSizeTables *>(FList->GetOwner());
  if (root)
    root->DeleteMeasure(measure);
  else
    FList->Remove(measure);
  // The grid is rebuilt from the list, since the deleted measure's row held an address that no
  // longer matches.
  FillGrid();
  Changed();
}

bool TfamMeasures::HasPendingChanges() const
{
  // Only a new measure not yet posted that has been modified counts; edits of existing measures
  // are already in the catalogue.
  return FPending && FPending->GetModified();
}

void TfamMeasures::PostEdits()
{
  if (tblMeasures.GetState() != dsEdit && tblMeasures.GetState() != dsInsert)
    return;
  // UpdateRecord takes the grid's typed text into the row before CheckBrowseMode ends the edit,
  // and Guard shows errors the way the grid shows its own.
  dbgMeasures->GetGridModel()->Guard([this] {
    tblMeasures.UpdateRecord();
    tblMeasures.CheckBrowseMode();
  });
}
