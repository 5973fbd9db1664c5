// The part choice dialog "Избор на част": "-Нова-" (a new part) followed by the document's parts
// by name; the plan page asks it which part the selection goes to.
#pragma once

#include "framework/widgets/uCustomForm.h"
#include "uPartDialogs.h"

class QListWidget;
class QPushButton;
class TModelPartList;

class TfrmPartSelect : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmPartSelect(QWidget *Parent = nullptr);

  // The rows: "-Нова-", then the parts' names; the first row selected.
  void LoadParts(const TModelPartList *Parts);
  // The chosen row - 1: -1 for a new part.
  int GetChosenIndex() const;

  QListWidget *lbParts;
  QPushButton *btnOk;
  QPushButton *btnCancel;
};
