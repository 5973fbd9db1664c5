// What the drawing pages share in reaching their host (see uPageHost.h).
#include "pages/uPageHost.h"

#include "MessageService.h"
#include "ModelPlan.h"

void AddSelectionToPalette(IDrawingPageHost &Host, TModelPlan &Plan)
{
  if (Plan.SelectedCount() == 0) {
    MessageDlg(QStringLiteral("Няма маркирани елементи!"), mtError, mbOK);
    return;
  }
  Host.AddToPalette(Plan);
}
