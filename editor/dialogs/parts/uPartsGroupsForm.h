// The part groups dialog "Групи на частите": the document's part groups by name; "Изтриване"
// deletes the selected group from the document, whose parts lose it or follow their groups down
// (ModelParts.h), and "Затвори" closes the dialog.
#pragma once

#include "framework/widgets/uCustomForm.h"
#include "uPartDialogs.h"

class QListWidget;
class QPushButton;
class TDrpModel;

class TfrmPartsGroups : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmPartsGroups(QWidget *Parent = nullptr);

  // Lists the document's groups (none without a document).
  void LoadGroups(TDrpModel *Model);
  // Deletes the selected group; nothing when no row is selected.
  void btnDeleteClick();

  QListWidget *lbGroups;
  QPushButton *btnDelete;
  QPushButton *btnClose;

private:
  TDrpModel *FModel = nullptr;
};

// Made at start-up and kept for the whole run (nullptr before and after).
extern TfrmPartsGroups *frmPartsGroups;
