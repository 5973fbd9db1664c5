// The main menu, one command a row: the window builds every menu and entry from the table, in its
// order, and binds the entries and band buttons that stand for a page's action to that action once
// the pages exist. A row whose action is not found is kept in UnboundCommands and reported, so a
// misspelt name shows at start-up rather than as a dead entry.
#include "uMainForm.h"

#include "editor/tools/ActionIcons.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QtDebug>

namespace {

// Where a row's entry comes from.
enum class TFrom : uint8_t {
  Window,    // the window's own action of that name
  Menu,      // a menu of that name, with its title
  Separator, // a line between entries
  Page,      // the named action of the row's page, bound when the pages exist
};

struct TMenuCommand {
  // The menu the entry stands in ("mMain": the menu bar); nullptr for a band button.
  const char *Menu;
  TFrom From;
  // The component name of the entry (a page's entry has one of its own, which the translation
  // table knows), of the submenu, or of the band button.
  const char *Name = nullptr;
  // A menu's title; a page entry's caption until its page gives the action.
  const char *Caption = nullptr;
  TMainPage Page = TMainPage::Plan;
  // The page's action the entry or button stands for.
  const char *Action = nullptr;
  // The picture that action shows when the page gave it none.
  const char *Icon = nullptr;
};

constexpr TMenuCommand Window(const char *Menu, const char *Action)
{
  return {Menu, TFrom::Window, Action};
}
constexpr TMenuCommand Submenu(const char *Menu, const char *Name, const char *Title)
{
  return {Menu, TFrom::Menu, Name, Title};
}
constexpr TMenuCommand Line(const char *Menu)
{
  return {Menu, TFrom::Separator};
}
constexpr TMenuCommand OfPage(const char *Menu, const char *Entry, const char *Caption, TMainPage Page,
                              const char *Action, const char *Icon = nullptr)
{
  return {Menu, TFrom::Page, Entry, Caption, Page, Action, Icon};
}

using P = TMainPage;

// In menu order; a menu's row comes before its entries.
const TMenuCommand Commands[] = {
    Submenu("mMain", "mFile", "Файл"),
    Window("mFile", "aNew"),
    Window("mFile", "aOpen"),
    Submenu("mFile", "mReopen", "Отвори отново"),
    Window("mFile", "aSave"),
    Window("mFile", "aSaveAs"),
    Window("mFile", "aSaveAll"),
    Line("mFile"),
    Window("mFile", "aClose"),
    Window("mFile", "aCloseAll"),
    Submenu("mFile", "mOpened", "Отворени модели"),
    Line("mFile"),
    Window("mFile", "aPrint"),
    Window("mFile", "aVarsPrint"),
    Line("mFile"),
    Window("mFile", "aImport"),
    Window("mFile", "aExport"),
    Line("mFile"),
    Window("mFile", "aExit"),

    Submenu("mMain", "mModel", "Модел"),
    Window("mModel", "actModelName"),
    Window("mModel", "aWorkArea"),
    Window("mModel", "aAutoSize"),
    Window("mModel", "aAutoCalc"),
    Window("mModel", "aLockMove"),
    Window("mModel", "aSizes"),
    Line("mModel"),
    Window("mModel", "actModelPlan"),
    Window("mModel", "actModelParts"),
    Window("mModel", "actModelSizes"),
    Window("mModel", "actModelPlatna"),
    Window("mModel", "actModelDescription"),
    Window("mModel", "actModelSimulation"),
    Line("mModel"),
    Window("mModel", "aTestGen"),

    Submenu("mMain", "mElements", "Елементи"),
    OfPage("mElements", "mPointEdit", "Редакция на точка", P::Plan, "aPointEdit"),
    OfPage("mElements", "mLineEdit", "Редакция на линия", P::Plan, "aLineEdit"),
    OfPage("mElements", "mPolyLineEdit", "Редакция на полилиния", P::Plan, "aPolyLineEdit"),
    OfPage("mElements", "mCurveEdit", "Редакция на крива", P::Plan, "aCurveEdit"),
    OfPage("mElements", "mSplineEdit", "Редакция на сплайн", P::Plan, "aSplineEdit"),
    OfPage("mElements", "mTextEdit", "Редакция на текст", P::Plan, "aTextEdit"),
    Line("mElements"),
    OfPage("mElements", "mElementsDelete", "Изтриване на елементи", P::Plan, "aDeleteElements", "delete"),
    OfPage("mElements", "mSelectAll", "Избери всички", P::Plan, "aSellectAll", "work-area"),
    OfPage("mElements", "mMoveSel", "Отместване", P::Plan, "aMoveSel"),
    OfPage("mElements", "mElementsRotate", "Ротация", P::Plan, "aRotate"),
    OfPage("mElements", "mMirror", "Огледални", P::Plan, "aMirror"),
    OfPage("mElements", "mPointInsert", "Вмъкни точка", P::Plan, "aPointInsert"),
    OfPage("mElements", "mPolyLineCombine", "Комбиниране на полигони", P::Plan, "aCombinePolyLn"),
    Line("mElements"),
    OfPage("mElements", "mAppendSelInSizeRule", "Добави в размерно правило", P::Plan, "actAddToSizeRule",
           "grow-rules"),
    OfPage("mElements", "mAppendSelInPart", "Добави в част", P::Plan, "aAppendSelInPart", "part-add"),
    Line("mElements"),
    OfPage("mElements", "mUndo", "Върни", P::Plan, "aUndo", "undo"),
    OfPage("mElements", "mRedo", "Направи", P::Plan, "aRedo", "redo"),
    OfPage("mElements", "mPointsShow", "Имена на точките", P::Plan, "aPointsShow"),
    Line("mElements"),
    OfPage("mElements", "mAddToPalete", "Добави в палитра", P::Plan, "aAddToPalete", "palette"),
    OfPage("mElements", "mPaletteList", "Палитра", P::Plan, "aPalette", "palette"),
    Window("mElements", "aPaletteCfg"),
    Line("mElements"),
    OfPage("mElements", "mTabletActive", "Активен таблет", P::Plan, "aTablet"),

    Submenu("mMain", "mFormulas", "Формули"),
    OfPage("mFormulas", "mFormulaNew", "Нова формула", P::Plan, "aAddFormula", "auto-calc"),
    OfPage("mFormulas", "mFormulasApply", "Приложи формулите", P::Plan, "actFormulasApply", "apply-formulas"),
    OfPage("mFormulas", "mFormulasCancel", "Отказ на промени", P::Plan, "actFormulasCancel", "undo"),
    Line("mFormulas"),
    OfPage("mFormulas", "mAddMeasure", "Добави измерение", P::Plan, "aVarAppend", "sizes"),
    OfPage("mFormulas", "mEditMeasure", "Редакция на измерение", P::Plan, "aVarEdit", "sizes"),
    OfPage("mFormulas", "mDeleteMeasure", "Изтриване на измерение", P::Plan, "aVarDelete", "delete"),
    OfPage("mFormulas", "mEditMeasureGroups", "Печат на измеренията", P::Plan, "actPrintMeasures",
           "print-measures"),

    Submenu("mMain", "mParts", "Части"),
    OfPage("mParts", "mPartAppend", "Добавяне на част", P::Parts, "actAppend", "part-add"),
    OfPage("mParts", "mClonePart", "Клонирай", P::Parts, "actClonePart", "clone"),
    OfPage("mParts", "mPartEdit", "Редактиране на част", P::Parts, "actEdit", "part-edit"),
    OfPage("mParts", "mPartDelete", "Изтриване на част", P::Parts, "actDelete", "delete-part"),
    Line("mParts"),
    OfPage("mParts", "miPartListVisible", "Списък части", P::Parts, "actPartListVisible"),
    OfPage("mParts", "miPartElementsVisible", "Списъци с елементи", P::Parts, "actElementListsVisible"),
    Line("mParts"),
    OfPage("mParts", "mClearOfs", "Нулиране на отместване", P::Parts, "actOfsClear", "clear-offset"),
    OfPage("mParts", "mAutoSew", "Прибавки за шев", P::Parts, "actAutoSew"),
    OfPage("mParts", "mPartsGroups", "Групи на частите", P::Parts, "actGroups", "groups"),

    Submenu("mMain", "mSizes", "Размери"),
    OfPage("mSizes", "mSizeAppend", "Добавяне на размер", P::Sizes, "actAppend", "new"),
    OfPage("mSizes", "mSizeEdit", "Редактиране на размер", P::Sizes, "actEdit", "settings"),
    OfPage("mSizes", "mSizeDelete", "Изтриване на размер", P::Sizes, "actDelete", "delete"),
    Line("mSizes"),
    OfPage("mSizes", "mSizeTables", "Размерни таблици", P::Sizes, "actSizeTables", "sizes"),
    Line("mSizes"),
    Window("mSizes", "actGrowRules"),
    Window("mSizes", "actGrowRulesDef"),

    Submenu("mMain", "mMarkers", "Маркери"),
    OfPage("mMarkers", "mAddMarker", "Добавяне", P::Markers, "actAdd", "markers"),
    OfPage("mMarkers", "mEditMarker", "Редактиране", P::Markers, "actEdit", "settings"),
    OfPage("mMarkers", "mDeleteMarker", "Изтриване", P::Markers, "actDelete", "delete"),

    Submenu("mMain", "mSettings", "Настройки"),
    Window("mSettings", "actSettings"),
    Window("mSettings", "aSettingsFormat"),
    Window("mSettings", "aPrintSet"),
    Window("mSettings", "aCtrlBarConfig"),
    Line("mSettings"),
    Submenu("mSettings", "mLanguage", "Език"),
    Window("mLanguage", "aBulgarian"),
    Window("mLanguage", "aEnglish"),
    Window("mLanguage", "aGerman"),

    // Filled by the tools menu.
    Submenu("mMain", "mTools", "Инструменти"),

    Submenu("mMain", "mHelp", "Помощ"),
    Window("mHelp", "aHelp"),
    Line("mHelp"),
    Window("mHelp", "aDraperonUpdates"),
    Window("mHelp", "aTervanicInternet"),
    Line("mHelp"),
    Window("mHelp", "aAbout"),

    // Band buttons that stand for a page's action.
    OfPage(nullptr, "tbUndo", nullptr, P::Plan, "aUndo"),
    OfPage(nullptr, "tbRedo", nullptr, P::Plan, "aRedo"),
    OfPage(nullptr, "btnPartDelete", nullptr, P::Parts, "actDelete"),
    OfPage(nullptr, "btnClearPartOfs", nullptr, P::Parts, "actOfsClear"),
};

QString Latin(const char *Text)
{
  return QString::fromLatin1(Text);
}

} // namespace

void TfrmDraperonDesigner1::BuildMenus()
{
  // The main menu is shown once, as the buttons of the band tbMenu; the menu bar itself only
  // holds the menus.
  mMain = new QMenuBar(this);
  mMain->setObjectName(QStringLiteral("mMain"));
  mMain->setNativeMenuBar(false);
  mMain->hide();
  std::map<QString, QMenu *> menus;
  for (const TMenuCommand &c : Commands) {
    if (!c.Menu)
      continue;
    QMenu *menu = nullptr;
    if (qstrcmp(c.Menu, "mMain") != 0) {
      menu = menus[Latin(c.Menu)];
      Q_ASSERT(menu);
    }
    switch (c.From) {
    case TFrom::Menu: {
      auto *sub = new QMenu(QString::fromUtf8(c.Caption), menu ? static_cast<QWidget *>(menu) : mMain);
      sub->setObjectName(Latin(c.Name));
      if (menu)
        menu->addMenu(sub);
      else
        mMain->addMenu(sub);
      menus[sub->objectName()] = sub;
      break;
    }
    case TFrom::Separator:
      menu->addSeparator();
      break;
    case TFrom::Window:
      if (QAction *action = findChild<QAction *>(Latin(c.Name), Qt::FindDirectChildrenOnly))
        menu->addAction(action);
      else
        FUnboundCommands << QStringLiteral("%1: no action of the window").arg(Latin(c.Name));
      break;
    case TFrom::Page: {
      // A stand-in, disabled, until the page gives its action.
      auto *entry = new QAction(QString::fromUtf8(c.Caption), this);
      entry->setObjectName(Latin(c.Name));
      entry->setEnabled(false);
      menu->addAction(entry);
      break;
    }
    }
  }
  // The menus other units reach by their members.
  using F = TfrmDraperonDesigner1;
  const std::pair<QMenu * F::*, const char *> members[] = {
      {&F::mFile, "mFile"},         {&F::mReopen, "mReopen"},     {&F::mOpened, "mOpened"},
      {&F::mModel, "mModel"},       {&F::mElements, "mElements"}, {&F::mFormulas, "mFormulas"},
      {&F::mParts, "mParts"},       {&F::mSizes, "mSizes"},       {&F::mMarkers, "mMarkers"},
      {&F::mSettings, "mSettings"}, {&F::mLanguage, "mLanguage"}, {&F::mTools, "mTools"},
      {&F::mHelp, "mHelp"}};
  for (const auto &[member, name] : members)
    this->*member = menus.at(Latin(name));
}

void TfrmDraperonDesigner1::BindFrameActions()
{
  for (const TMenuCommand &c : Commands) {
    if (c.From != TFrom::Page)
      continue;
    TMainPageFrame *frame = GetFrame(c.Page);
    QAction *action = frame ? frame->Action(Latin(c.Action)) : nullptr;
    if (!action) {
      if (!c.Menu)
        if (auto *button = findChild<QToolButton *>(Latin(c.Name)))
          button->setEnabled(false);
      FUnboundCommands << QStringLiteral("%1: no action %2 on page %3")
                              .arg(Latin(c.Name), Latin(c.Action), FrameName(c.Page));
      continue;
    }
    if (c.Icon && action->icon().isNull())
      action->setIcon(ActionIcon(Latin(c.Icon)));
    if (!c.Menu) {
      auto *button = findChild<QToolButton *>(Latin(c.Name));
      // The button keeps its picture: the page's action takes it when it has none of its own.
      if (button && action->icon().isNull())
        action->setIcon(button->icon());
      if (button)
        button->setDefaultAction(action);
      else
        FUnboundCommands << QStringLiteral("%1: no button of the window").arg(Latin(c.Name));
      continue;
    }
    auto *menu = findChild<QMenu *>(Latin(c.Menu));
    auto *entry = findChild<QAction *>(Latin(c.Name), Qt::FindDirectChildrenOnly);
    menu->insertAction(entry, action);
    menu->removeAction(entry);
  }
  for (const QString &problem : std::as_const(FUnboundCommands))
    qWarning("Main menu: %s", qUtf8Printable(problem));
}
