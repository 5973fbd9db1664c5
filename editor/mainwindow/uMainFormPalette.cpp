// The main window's element palette (see uMainForm.h): the palette file beside the program, read
// at creation and written after every addition and at exit, the palette's tool bar on the band
// famCompPalette1 (uCompPalette.h), and what the pages ask of the palette: whether an item is
// picked, pasting it into a plan, releasing it, saving a selection as a new item
// (uSaveToPalete.h), the component list (uPaletteList.h) and the palette manager
// (uPaletteForm.h).
//
// A palette file that cannot be read leaves the palette empty and is never written over, so a
// damaged file stays on disk for the user to recover; the palette is written whole or not at all.
#include "uMainForm.h"

#include "controls/XPMenu.h"
#include "editor/palette/uCompPalette.h"
#include "editor/palette/uPaletteForm.h"
#include "editor/palette/uPaletteList.h"
#include "editor/palette/uSaveToPalete.h"
#include "editor/tools/ElementFrame.h"
#include "framework/widgets/MsgUtil.h"
#include "model/document/Model.h"
#include "platform/core/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QScopedValueRollback>

#include <exception>

TfamCompPalette *TfrmDraperonDesigner1::CompPalette()
{
  if (!FCompPalette) {
    FCompPalette = new TfamCompPalette(famCompPalette1);
    FCompPalette->PlaceInto(famCompPalette1);
    FCompPalette->OnFill = [this] {
      if (FPalette)
        FCompPalette->FillFromPalette(*FPalette);
    };
    FCompPalette->OnSelect = [this] { PaletteSelected(); };
  }
  return FCompPalette;
}

void TfrmDraperonDesigner1::PaletteSelected()
{
  // Picking an item ends the pages' drawing tools. A release leaves them: it comes from a tool
  // button the user just pressed, and resetting the tools would undo that choice.
  if (!FCompPalette || !FCompPalette->GetSelected() || FPaletteSelecting)
    return;
  const QScopedValueRollback selecting(FPaletteSelecting, true);
  ResetPageTools();
}

void TfrmDraperonDesigner1::LoadPalette()
{
  if (!FPalette)
    FPalette = std::make_unique<TPalette>();
  FPaletteInFile = false;
  FPaletteChanged = false;
  FPaletteUnreadable = false;
  const QString path = AppPaths::ReadablePath(FPaletteFileName);
  if (!FPaletteFileName.isEmpty() && QFileInfo::exists(path)) {
    try {
      TPaletteLoader::LoadFromFile(*FPalette, path, true);
      FPaletteInFile = true;
    } catch (const std::exception &e) {
      FPaletteUnreadable = true;
      MessageDlg(CompPalette()->strConst->FmtStr(0, {QDir::toNativeSeparators(path), ExceptionMessage(e)}),
                 mtError, mbOK);
    }
  }
  RefreshPalette();
}

void TfrmDraperonDesigner1::WritePaletteFile()
{
  if (!FPalette || FPaletteFileName.isEmpty())
    return;
  if (FPaletteUnreadable) {
    if (FPaletteChanged)
      MessageDlg(CompPalette()->strConst->FmtStr(
                     1, {QDir::toNativeSeparators(AppPaths::ReadablePath(FPaletteFileName))}),
                 mtWarning, mbOK);
    return;
  }
  // No file and nothing added: nothing to write.
  if (!FPaletteInFile && !FPaletteChanged)
    return;
  const QString path = AppPaths::WritablePath(FPaletteFileName);
  try {
    TPaletteSaver::SaveToFile(*FPalette, path, true);
  } catch (const std::exception &e) {
    throw Exception(
        CompPalette()->strConst->FmtStr(2, {QDir::toNativeSeparators(path), ExceptionMessage(e)}));
  }
  FPaletteInFile = true;
  FPaletteChanged = false;
}

void TfrmDraperonDesigner1::SavePalette()
{
  std::exception_ptr failure;
  try {
    WritePaletteFile();
  } catch (...) {
    failure = std::current_exception();
  }
  // At exit there is no bar to show it on any more.
  if (!FDestroying)
    RefreshPalette();
  if (failure)
    std::rethrow_exception(failure);
}

void TfrmDraperonDesigner1::RefreshPalette()
{
  if (!FPalette)
    return;
  CompPalette()->RefreshPalette(FPalette.get());
  // The menus' look draws the new buttons only when it is switched on again.
  if (XPMenu && XPMenu->GetActive()) {
    XPMenu->SetActive(false);
    XPMenu->SetActive(true);
  }
}

bool TfrmDraperonDesigner1::PaletteItemPicked()
{
  return FCompPalette && FCompPalette->GetSelected();
}

void TfrmDraperonDesigner1::InsertPaletteItem(TModelPlan &Plan)
{
  if (!PaletteItemPicked())
    return;
  const TPaletteItem &item = *FCompPalette->GetSelected();
  GuardUi([&] {
    TPalette::InsertIntoPlan(item, Plan);
    PaletteInserted();
  });
}

void TfrmDraperonDesigner1::PaletteInserted()
{
  TMainPageFrame *plan = GetFrame(TMainPage::Plan);
  if (!plan)
    return;
  if (auto *frame = dynamic_cast<IElementFrame *>(plan->Widget()))
    frame->RefreshWordLists();
  plan->Redraw();
}

void TfrmDraperonDesigner1::ReleasePalette()
{
  if (FCompPalette && !FPaletteSelecting)
    FCompPalette->ReleaseItem();
}

void TfrmDraperonDesigner1::AddToPalette(TModelPlan &Plan)
{
  if (!FPalette)
    return;
  // The dialog may add a page; the bar's choice goes with the rebuild after it.
  ReleasePalette();
  if (!ExecuteSaveToPalette(Plan, *FPalette))
    return;
  FPaletteChanged = true;
  GuardUi([this] { SavePalette(); });
}

void TfrmDraperonDesigner1::ShowPalette()
{
  TDrpModel *model = GetCurrentModel();
  if (!FPalette || !model)
    return;
  if (ExecutePaletteList(*FPalette, *model->GetPlan()))
    PaletteInserted();
}

void TfrmDraperonDesigner1::ConfigurePalette()
{
  if (!FPalette)
    return;
  // The manager may delete the picked item.
  ReleasePalette();
  const QByteArray before = TPaletteSaver::SaveToBytes(*FPalette);
  ShowPaletteManager(*FPalette);
  if (TPaletteSaver::SaveToBytes(*FPalette) != before)
    FPaletteChanged = true;
  RefreshPalette();
}
