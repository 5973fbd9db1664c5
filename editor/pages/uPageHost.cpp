// Host calls the two drawing pages share. The check for an empty selection sits here, so the plan
// and parts pages refuse it with the same message before asking their host.
#include "uPageHost.h"

#include "model/plan/ModelPlan.h"
#include "platform/widgets/MessageService.h"

void AddSelectionToPalette(IDrawingPageHost &Host, TModelPlan &Plan)
{
  if (Plan.SelectedCount() == 0) {
    MessageDlg(QStringLiteral("Няма маркирани елементи!"), mtError, mbOK);
    return;
  }
  Host.AddToPalette(Plan);
}
