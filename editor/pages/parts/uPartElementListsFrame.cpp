// The seven sub-list tabs beside the part editor. They reuse the plan's list frames over the part's
// non-owning sub-lists, so a part's elements are listed and selected the same way as the plan's.
#include "uPartElementListsFrame.h"

#include "editor/dialogs/elements/uElementDialogs.h"
#include "editor/dialogs/parts/uPartDialogs.h"
#include "framework/widgets/dm_Translate.h"
#include "model/parts/ModelParts.h"
#include "model/plan/ModelPlan.h"

#include <QItemSelectionModel>

DRP_REGISTER_FORM(TfamPartElementLists);

TfamPartElementLists::TfamPartElementLists(QWidget *Parent) : TfamElementLists(Parent)
{
  setObjectName(QStringLiteral("famPartElements"));
  // Each row gives the member that receives the tab's frame, the element type its double click
  // edits, the tab's object name, the frame's object name and the caption shown on the tab.
  struct TPage {
    TfamNotchList **Frame;
    int Type;
    const char *Page;
    const char *Name;
    QString Caption;
  };
  const TPage pages[] = {
      {&famPoints, etPoint, "tsPoints", "famPoints", QStringLiteral("Точки")},
      {&famLines, etLine, "tsLines", "famLines", QStringLiteral("Линии")},
      {&famPolylines, etPolyline, "tsPolylines", "famPolylines", QStringLiteral("Криви")},
      {&famBeziers, etBezier, "tsBeziers", "famBeziers", QStringLiteral("Безие")},
      {&famSplines, etSpline, "tsSplines", "famSplines", QStringLiteral("Сплайн")},
      {&famTexts, etText, "tsTexts", "famTexts", QStringLiteral("Текст")},
      {&famNotches, etNotch, "tsNotches", "famNotches", QStringLiteral("Клъцки")},
  };
  for (const TPage &p : pages) {
    auto *frame = new TfamNotchList(this);
    frame->setObjectName(QString::fromLatin1(p.Name));
    const int type = p.Type;
    // Type is captured by value, so each frame's double click opens the dialog of its own tab's
    // kind, whichever tab was built last; the handler runs inside GuardUi.
    frame->OnDblClick = [this, type](QObject *) { GuardUi([this, type] { ListDblClick(type); }); };
    AddPage(QString::fromLatin1(p.Page), p.Caption, frame);
    *p.Frame = frame;
  }
  pcElementsChange();
}

TfamNotchList *TfamPartElementLists::ListOfType(int Type) const
{
  switch (Type) {
  case etPoint:
    return famPoints;
  case etLine:
    return famLines;
  case etPolyline:
    return famPolylines;
  case etBezier:
    return famBeziers;
  case etSpline:
    return famSplines;
  case etText:
    return famTexts;
  case etNotch:
    return famNotches;
  default:
    return nullptr;
  }
}

void TfamPartElementLists::SetPart(TCustomPartElementList *APart)
{
  FPart = APart;
  // The loop covers every type from etPoint to etNotch, and ListOfType has a frame for each of
  // them. Notches come from the part's Notches list rather than SubList, and with APart null every
  // tab is given no list.
  for (int t = etPoint; t <= etNotch; ++t)
    ListOfType(t)->SetList(!APart         ? nullptr
                           : t == etNotch ? static_cast<TCustomElementList *>(&APart->Notches)
                                          : APart->SubList(t));
}

void TfamPartElementLists::ListDblClick(int Type)
{
  if (!FPart)
    return;
  bool changed = false;
  // The notches tab goes by its own first selected row, checked against the notch count, so a row
  // past the end opens no dialog.
  if (Type == etNotch) {
    const std::vector<int> rows = famNotches->SelectedRows();
    const int first = rows.empty() ? -1 : rows.front();
    if (first >= 0 && first < FPart->Notches.GetCount())
      changed = EditNotch(FPart->Notches.GetNotch(first), window());
  } else {
    // The other tabs go by the part's selected elements, not by the tab's rows: only the first
    // element of the tab's type is edited, and at most one dialog opens.
    const std::vector<TModelElement *> selected = FPart->GetSelectedElements();
    for (TModelElement *e : selected)
      if (e->GetType() == Type) {
        changed = EditElementDialog(e, window());
        break;
      }
  }
  // OnChanged runs only when a dialog reported a change, and only if the page set it.
  if (changed && OnChanged)
    OnChanged();
}
