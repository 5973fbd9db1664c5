// The plan page's right-hand panel: element tabs, measure tree and formula editor, whose own keys
// (templates, usage hints, widening the panel) are caught here before the editor sees them.
#include "uPlanElementListsFrame.h"
#include "platform/core/TextTranslation.h"

#include "controls/SourceEditUnit.h"
#include "editor/dialogs/elements/uElementDialogs.h"
#include "editor/dialogs/uFormBuilders.h"
#include "editor/pages/LwHint.h"
#include "framework/widgets/MsgUtil.h"
#include "framework/widgets/dm_Translate.h"
#include "model/measures/uModelMeasures.h"
#include "model/plan/ModelPlan.h"
#include "uFormuliShCut.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>

#include <map>

DRP_REGISTER_FORM(TfamPlanElementLists);

namespace {

// The usage notes by function name; each starts with the line "ФУНКЦИЯ:".
const std::map<QString, QStringList> &HintTable()
{
  // A function-local static, built once on first use. Lookups are exact and case-sensitive
  // std::map finds on the name that FormulaName returns.
  static const std::map<QString, QStringList> table{
      {QStringLiteral("Точка"),
       {QStringLiteral(" Точка[X Координата ; Y Координата ]"),
        QStringLiteral(" Пример: Точка[ B + tmpIzm ; A + 10 ]"), QStringLiteral(" Връща: Точка")}},
      {QStringLiteral("Измерение"),
       {QStringLiteral(" Измерение[ Израз ]"), QStringLiteral(" Пример: Измерение[ tmpIzm + 10 ]"),
        QStringLiteral(" Връща: Измерение")}},
      {QStringLiteral("ТочкаНаПресичане"),
       {QStringLiteral(" ТочкаНаПресичане[ Права ; Права ]"),
        QStringLiteral(" Пример: ТочкаНаПресичане[ CD ; AB ]"), QStringLiteral(" Връща: Точка")}},
      {QStringLiteral("ТочкаПоЪглополувяща"),
       {QStringLiteral(" ТочкаПоЪглополувяща[ Точка ; Измерение ; Лог ; Лог ]"),
        QStringLiteral(" Пример: ТочкаПоЪглополувяща[ B ; tmpIzm ; True ; True ]"),
        QStringLiteral(" Връща: Точка")}},
      {QStringLiteral("Разстояние"),
       {QStringLiteral(" Разстояние[ Точка ; Точка ]"), QStringLiteral(" Пример: Точка[ B ; A ]"),
        QStringLiteral(" Връща: Измерение")}},
      {QStringLiteral("ТочкаПоПерпендикуляр"),
       {QStringLiteral(" ТочкаПоПерпендикуляр[ Точка ; Точка ; Измерение ; Лог ]"),
        QStringLiteral(" Пример: ТочкаПоПерпендикуляр[ B ; A ; 10 + 5 ; True ]"),
        QStringLiteral(" Връща: Точка")}},
      {QStringLiteral("Права"),
       {QStringLiteral(" Права[ Точка ; Точка ]"), QStringLiteral(" Пример: Права[ B ; A ]"),
        QStringLiteral(" Връща: Права")}},
      {QStringLiteral("СредаНаПрава"),
       {QStringLiteral(" СредаНаПрава[ Права ]"), QStringLiteral(" СредаНаПрава[ Точка ; Точка ]"),
        QStringLiteral(" Пример: СредаНаПрава[ BA ]"), QStringLiteral(" Пример: СредаНаПрава[ B ; A ]"),
        QStringLiteral(" Връща: Точка или Измерение")}},
      {QStringLiteral("УспореднаПрава"),
       {QStringLiteral(" УспореднаПрава[ Права ; Измерение ; Лог ]"),
        QStringLiteral(" Пример: УспореднаПрава[ AB ; tmpIzm * 2 ; True ]"),
        QStringLiteral(" Връща: Права")}},
      {QStringLiteral("ПраваИОкръжност"),
       {QStringLiteral("ПраваИОкръжност[ Точка ; Измерение ; Права ; Лог ]"), QStringLiteral(" Пример: "),
        QStringLiteral("ПраваИОкръжност[ izmPtCenter ; izmRadius ; AB ; False ]"),
        QStringLiteral(" Връща: Точка")}},
      {QStringLiteral("Крива"),
       {QStringLiteral(" Крива[ Точка ; Точка ; Точка ; Точка ]"),
        QStringLiteral(" Пример: Крива[ B ; tmpPt2 ; tmpPt ; A ]"),
        QStringLiteral(" Забележка: Първата и последната точка,"),
        QStringLiteral(" могат да бъдат само точки от чертежа !!!"), QStringLiteral(" Връща: Крива")}},
      {QStringLiteral("ДвеОкръжности"),
       {QStringLiteral("ДвеОкръжности[ Точка ; Точка ; Измерение ; Измерение ; Лог ]"),
        QStringLiteral(" Пример: "), QStringLiteral("ДвеОкръжности[ A ; B ; izmRadius ; izmRadius2 ; True ]"),
        QStringLiteral(" Връща: Точка")}},
      {QStringLiteral("ТочкаПоПрава"),
       {QStringLiteral(" ТочкаПоПрава[ Точка ; Точка ; Измерение ; Лог ; Лог ]"),
        QStringLiteral(" Пример: ТочкаПоПрава[ B ; A ; tmpIzm + 10 ; True ; False ]"),
        QStringLiteral(" Връща: Точка")}},
      {QStringLiteral("КриваИПрава"),
       {QStringLiteral(" КриваИПрава [ Крива ; Права ]"),
        QStringLiteral(" Пример: КриваИПрава [ BC ; tmpLn ]"),
        QStringLiteral(" Забележка: Връща първата точка на пресичате"), QStringLiteral(" Връща: Точка")}},
      {QStringLiteral("КриваНаРазстояние"),
       {QStringLiteral("КриваНаРазстояние[ Точка 1 ; Точка 2 ; Измерение ; Лог ]"),
        QStringLiteral(" Пример: "), QStringLiteral("P0P3 = КриваНаРазстояние[ P0 ; P3 ; 1 ; True ]"),
        QStringLiteral(" Връща: Крива")}},
  };
  return table;
}

} // namespace

// The hint and the template pop-up are children of this frame. SetLists points the pop-up back
// here, so its clicks reach InsertFormula.
TfamPlanElementLists::TfamPlanElementLists(QWidget *Parent)
    : TfamElementLists(Parent), FHint(new TLwHint(this)), FShortcuts(new TfrmFormuliShCut(this))
{
  setObjectName(QStringLiteral("famPlanElementLists"));
  FShortcuts->SetLists(this);

  auto *caption = new QHBoxLayout(pnlElements);
  caption->setContentsMargins(0, 0, 0, 0);
  sbExpand = new QToolButton(pnlElements);
  sbExpand->setObjectName(QStringLiteral("sbExpand"));
  sbExpand->setText(QStringLiteral("<"));
  sbExpand->setAutoRaise(true);
  caption->addWidget(sbExpand, 0, Qt::AlignLeft | Qt::AlignVCenter);
  caption->addStretch(1);
  connect(sbExpand, &QToolButton::clicked, this, [this] { GuardUi([this] { sbExpandClick(); }); });

  // Names the list frame and binds its double-click to ListDblClick with that list's element type
  // code. It returns TfamNotchList*, hence the cast for famPoints.
  auto list = [this](TfamNotchList *Frame, const char *Name, int Type) {
    Frame->setObjectName(QString::fromLatin1(Name));
    Frame->OnDblClick = [this, Type](QObject *) { ListDblClick(Type); };
    return Frame;
  };
  famPoints = static_cast<TfamPointList *>(list(new TfamPointList, "famPoints", etPoint));
  tsPoints = AddPage(QStringLiteral("tsPoints"), QStringLiteral("Точки"), famPoints);
  famLines = list(new TfamNotchList, "famLines", etLine);
  tsLines = AddPage(QStringLiteral("tsLines"), QStringLiteral("Линии"), famLines);
  famPolys = list(new TfamNotchList, "famPolys", etPolyline);
  tsPolys = AddPage(QStringLiteral("tsPolys"), QStringLiteral("Криви"), famPolys);
  famBeziers = list(new TfamNotchList, "famBeziers", etBezier);
  tsBeziers = AddPage(QStringLiteral("tsBeziers"), QStringLiteral("Безие"), famBeziers);
  famSplines = list(new TfamNotchList, "famSplines", etSpline);
  tsSplines = AddPage(QStringLiteral("tsSplines"), QStringLiteral("Сплайн"), famSplines);
  famTexts = list(new TfamNotchList, "famTexts", etText);
  tsTexts = AddPage(QStringLiteral("tsTexts"), QStringLiteral("Текстове"), famTexts);
  // The measure tree gets no double-click handler.
  famMeasures = new TfamMeasureList;
  famMeasures->setObjectName(QStringLiteral("famMeasures"));
  tsMeasures = AddPage(QStringLiteral("tsMeasures"), QStringLiteral("Измерения"), famMeasures);

  auto *formulas = new QWidget;
  // TPlanFormulas builds the editor and its buttons into the page widget; the frame keeps copies
  // of those pointers for direct use.
  Formulas = new TPlanFormulas(formulas, this);
  mFormulas = Formulas->mFormulas;
  btnFormulasApply = Formulas->btnFormulasApply;
  btnFormulasCancel = Formulas->btnFormulasCancel;
  strFormulas = Formulas->strFormulas;
  // With this filter, eventFilter sees the editor's keys and focus changes first; a true return
  // there keeps a key from the editor.
  mFormulas->installEventFilter(this);
  tsFormulas = AddPage(QStringLiteral("tsFormulas"), QStringLiteral("Формули"), formulas);

  // The panel starts narrow with "<" on sbExpand, which is the state sbExpandClick and eventFilter
  // read as narrow.
  pcElements->setCurrentWidget(tsPoints);
  // The tabs scroll: the panel never takes the drawing's room to show them all.
  setFixedWidth(NarrowWidth);
  // The parent's resizes are watched so a widened panel is refitted to the page.
  if (Parent)
    Parent->installEventFilter(this);
}

TfamPlanElementLists::~TfamPlanElementLists()
{
  // Only the editor's filter is removed here.
  mFormulas->removeEventFilter(this);
}

void TfamPlanElementLists::SetPlan(TModelPlan *Plan)
{
  // The formula text follows the plan first, including a null plan.
  Formulas->SetPlan(Plan);
  // Lists are detached only when an old plan was attached; with a null new plan they stay
  // detached.
  if (FPlan) {
    for (TfamNotchList *f :
         {static_cast<TfamNotchList *>(famPoints), famLines, famPolys, famBeziers, famSplines, famTexts})
      f->SetList(nullptr);
    famMeasures->SetMeasureList(nullptr);
  }
  FPlan = Plan;
  if (!FPlan)
    return;
  famPoints->SetSubject(static_cast<IModelSubject *>(FPlan->GetPoints()));
  famLines->SetSubject(static_cast<IModelSubject *>(FPlan->GetLines()));
  famPolys->SetSubject(static_cast<IModelSubject *>(FPlan->GetPolylines()));
  famBeziers->SetSubject(static_cast<IModelSubject *>(FPlan->GetBeziers()));
  famSplines->SetSubject(static_cast<IModelSubject *>(FPlan->GetSplines()));
  famTexts->SetSubject(static_cast<IModelSubject *>(FPlan->GetTexts()));
  famMeasures->SetMeasureList(FPlan->GetMeasures());
}

QSize TfamPlanElementLists::sizeHint() const
{
  // The width comes from the maximum: 200 when narrow, the clamped wide width when widened.
  return {maximumWidth(), TfamElementLists::sizeHint().height()};
}

void TfamPlanElementLists::FitWideWidth()
{
  // With no parent, page 1000 gives 740, clamped to 500. Page 600 gives 340; page 400 gives 140,
  // raised to 200.
  const int page = parentWidget() ? parentWidget()->width() : 2 * WideWidth;
  // setFixedWidth had set the minimum too; resetting it lets the layout shrink the panel down to
  // the narrow width.
  setMinimumWidth(NarrowWidth);
  setMaximumWidth(std::clamp(page - DrawingRoom, NarrowWidth, WideWidth));
}

void TfamPlanElementLists::sbExpandClick()
{
  pcElements->hide();
  // The button's text is the state: "<" means narrow, so this branch narrows the panel again.
  if (sbExpand->text() != QStringLiteral("<")) {
    setFixedWidth(NarrowWidth);
    sbExpand->setText(QStringLiteral("<"));
  } else {
    sbExpand->setText(QStringLiteral(">"));
    FitWideWidth();
  }
  pcElements->show();
  // Focus returns to the editor only when its tab is shown and it is enabled, so a click or
  // Ctrl+Down leaves typing in place.
  if (pcElements->currentWidget() == tsFormulas && mFormulas->isEnabled())
    mFormulas->setFocus();
}

void TfamPlanElementLists::ListDblClick(int Type)
{
  if (!FPlan)
    return;
  // Opens the dialog for the first selected element of the list's type; with nothing selected,
  // nothing happens.
  TModelElement *element = FPlan->GetSelection()->GetFirstSelected(TElementType(Type));
  if (element && EditElementDialog(element, this) && OnElementEdited)
    OnElementEdited(Type);
}

// ---- the formula editor's keys ----

bool TfamPlanElementLists::eventFilter(QObject *Watched, QEvent *Event)
{
  // A parent resize refits the width only while the panel is wide.
  if (Watched == parentWidget() && Event->type() == QEvent::Resize && sbExpand->text() != QStringLiteral("<"))
    FitWideWidth();
  if (Watched != mFormulas)
    return TfamElementLists::eventFilter(Watched, Event);
  bool swallow = false;
  switch (Event->type()) {
  case QEvent::Show:
  case QEvent::FocusIn:
    // EnsureText runs before any key is handled, so the editor holds the formula text when keys
    // act on it.
    GuardUi([this] { Formulas->EnsureText(); });
    break;
  case QEvent::KeyPress: {
    GuardUi([this] { Formulas->EnsureText(); });
    auto *key = static_cast<QKeyEvent *>(Event);
    GuardUi([&] {
      swallow = FormulaKeyDown(key->key(), key->modifiers());
      // Only single-character texts reach FormulaKeyPress, and only when FormulaKeyDown let the
      // key through.
      if (!swallow && key->text().size() == 1)
        swallow = FormulaKeyPress(key->text().front());
    });
    break;
  }
  case QEvent::KeyRelease:
    // Auto-repeat releases are skipped, so a held space keeps FSwallowSpace set until a real
    // release.
    if (!static_cast<QKeyEvent *>(Event)->isAutoRepeat())
      FormulaKeyUp();
    break;
  case QEvent::FocusOut:
    FHint->hide();
    break;
  default:
    break;
  }
  // A swallowed key never reaches the base filter or the editor.
  return swallow || TfamElementLists::eventFilter(Watched, Event);
}

bool TfamPlanElementLists::FormulaKeyDown(int Key, Qt::KeyboardModifiers Shift)
{
  // Any key pressed in the editor closes an open usage hint.
  if (FHint->isVisible())
    FHint->hide();
  const bool enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
  // While the pop-up shows, the editor keeps the focus and its keys steer the list.
  if (FShortcuts->isVisible()) {
    QListWidget *list = FShortcuts->lbFormuli;
    const int count = list->count();
    int index = -1;
    bool swallow = false;
    if (Key == Qt::Key_Escape) {
      FShortcuts->hide();
      return true;
    }
    if (enter) {
      // The key is not swallowed after inserting.
      FShortcuts->InsertChosen();
      return false;
    }
    // Down wraps around. With 17 entries and row 16 selected, 17 >= 17 gives row 0; with nothing
    // selected it also gives row 0.
    if (Key == Qt::Key_Down) {
      index = list->currentItem() && list->currentItem()->isSelected() ? list->currentRow() + 1 : 0;
      if (index >= count)
        index = 0;
      swallow = true;
    } else if (Key == Qt::Key_Up) {
      // Up from an unselected list gives -1, which becomes the last row; from row 0 it also wraps
      // to the last row.
      index = list->currentItem() && list->currentItem()->isSelected() ? list->currentRow() - 1 : -1;
      if (index < 0)
        index = count - 1;
      swallow = true;
    }
    // Any other key leaves index at -1, clears the selection and passes to the editor. A later
    // Enter then inserts nothing and only closes the pop-up.
    if (index >= 0)
      list->setCurrentRow(index);
    else
      list->clearSelection();
    return swallow;
  }
  const bool ctrl = Shift.testFlag(Qt::ControlModifier);
  const bool shift = Shift.testFlag(Qt::ShiftModifier);
  // Enter is never swallowed here; it also triggers apply only when the callback is set and
  // answers true.
  if (enter) {
    if (OnQueryApplyOnEnter && OnQueryApplyOnEnter())
      Formulas->actFormulasApply->trigger();
    return false;
  }
  // This is tested before plain Ctrl+Space, whose test would also match Ctrl+Shift+Space.
  if (Key == Qt::Key_Space && ctrl && shift) {
    ShowFormulaHint();
    return true;
  }
  if (Key == Qt::Key_Space && ctrl) {
    // Set so that repeated spaces are dropped until the key is released, even after Ctrl is let
    // go.
    FSwallowSpace = true;
    ShowShortcuts();
    return true;
  }
  if (Key == Qt::Key_Down && ctrl && !shift) {
    sbExpandClick();
    return true;
  }
  return false;
}

bool TfamPlanElementLists::FormulaKeyPress(QChar Key)
{
  // The space typed while the Ctrl+Space flag is up is dropped; every other character passes.
  return Key == QLatin1Char(' ') && FSwallowSpace;
}

void TfamPlanElementLists::FormulaKeyUp()
{
  FSwallowSpace = false;
}

void TfamPlanElementLists::ShowShortcuts()
{
  const QRect caret = mFormulas->CaretRect();
  // The pop-up's top-right corner goes to the caret's top-left corner in screen coordinates.
  // Showing it triggers its showEvent, which selects the first row.
  const QPoint at = mFormulas->viewport()->mapToGlobal(caret.topLeft());
  FShortcuts->move(at.x() - FShortcuts->width(), at.y());
  FShortcuts->show();
  FShortcuts->raise();
}

void TfamPlanElementLists::InsertFormula(const QString &Entry)
{
  FShortcuts->hide();
  // Nothing chosen: the line stays as it is.
  if (Entry.isEmpty())
    return;
  const TTextPoint caret = mFormulas->PositionToPoint(mFormulas->GetCaretPos());
  // Keeps the first Col - 1 characters of the line; for Col 5, four characters stay and the entry
  // follows them.
  const QString line = mFormulas->LineText(caret.Line).left(caret.Col - 1) + Entry;
  // The whole line is selected and replaced by the kept text plus the entry.
  mFormulas->SetSelection(mFormulas->LineStart(caret.Line), mFormulas->LineLength(caret.Line));
  mFormulas->SetSelText(line);
}

QString TfamPlanElementLists::FormulaName(const QString &Line)
{
  // For example, "X = Foo[ a ; b ]" loses its spaces to give "X=Foo[a;b]". The text after "=" is
  // "Foo[a;b]", and the cut at "[" leaves "Foo". A line without "=" or "[" keeps all its non-space
  // text.
  QString name = Line;
  name.remove(QLatin1Char(' '));
  const int eq = name.indexOf(QLatin1Char('='));
  if (eq >= 0)
    name = name.mid(eq + 1);
  const int bracket = name.indexOf(QLatin1Char('['));
  if (bracket >= 0)
    name = name.left(bracket);
  return name;
}

QString TfamPlanElementLists::FormulaHintText(const QString &Line)
{
  // The header line and every note line are passed through TranslateText. The lookup itself uses
  // the name exactly as typed in the line.
  QStringList lines{QStringLiteral("ФУНКЦИЯ:")};
  const auto &table = HintTable();
  const auto it = table.find(FormulaName(Line));
  if (it != table.end())
    lines << it->second;
  else
    lines << QStringLiteral("Няма информация или ") << QStringLiteral("грешно изписана функция ! ");
  for (QString &line : lines)
    line = TranslateText(line);
  return lines.join(QStringLiteral("\r\n"));
}

void TfamPlanElementLists::ShowFormulaHint()
{
  const TTextPoint caret = mFormulas->PositionToPoint(mFormulas->GetCaretPos());
  const QString text = FormulaHintText(mFormulas->LineText(caret.Line));
  // The size is measured at width 400 with plain line feeds, while the hint itself gets the CR LF
  // text.
  QRect r = FHint->CalcHintRect(400, QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  // Below the caret's line, so the formula stays readable.
  const QRect c = mFormulas->CaretRect();
  // The hint's top-left sits 10 pixels below the caret's bottom, in screen coordinates.
  r.moveTopLeft(mFormulas->viewport()->mapToGlobal(QPoint(c.left(), c.bottom() + 10)));
  FHint->ActivateHint(r, text);
}
