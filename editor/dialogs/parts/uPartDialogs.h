// The openers of the parts work's dialogs: the part dialog (PartForm.h), the part groups dialog
// (uPartsGroupsForm.h), the notch dialog (uNotchForm.h) and the part choice dialog
// (uPartSelectForm.h). Each makes its dialog, runs it modally through the message service and
// frees it. Callers include this header rather than the forms', which keeps the forms' base out
// of units that also meet the view port's event types.
#pragma once

class QWidget;
class TDrpModel;
class TModelNotch;
class TModelPart;
class TModelPartList;

// The part dialog on the part; true when it was closed with OK (and the part changed).
bool EditPart(TModelPart *Part, TDrpModel *Model, QWidget *Parent = nullptr);
// The part groups dialog over the document's groups.
void ShowPartsGroups(TDrpModel *Model, QWidget *Parent = nullptr);
// The notch dialog on the notch; true when it was closed with OK.
bool EditNotch(TModelNotch *Notch, QWidget *Parent = nullptr);
// The part choice dialog: true on OK with Index the chosen part (-1: a new one); false on Cancel,
// Index untouched.
bool ChoosePart(const TModelPartList *Parts, int &Index, QWidget *Parent = nullptr);
