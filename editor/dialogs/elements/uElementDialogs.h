// The element dialogs' openers and what the six dialogs share. Each opener makes its dialog
// (uPointForm, uLinesForm, uCurvesForm, uPolyLinesForm, uSplineForm, uTextsForm), fills it from
// the element, runs it modally through the message service, frees it and returns whether the
// element was changed; the caller repaints. The plan page opens them for the first selected
// element of a kind, the plan's element lists on a double click, and the text tool for a new text.
#pragma once

#include "Extended.h"

#include <QString>

#include <functional>

class QCheckBox;
class QDialog;
class QHBoxLayout;
class QPushButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QObject;
class QWidget;
class TLwExtEdit;
class TModelCurve;
class TModelElement;
class TModelLine;
class TModelPlan;
class TModelPoint;
class TModelPolyline;
class TModelSplineCurve;
class TModelText;
class TfrmCustomForm;

bool EditPointDialog(TModelPoint *Point, QWidget *Parent = nullptr);
bool EditLineDialog(TModelLine *Line, QWidget *Parent = nullptr);
bool EditCurveDialog(TModelCurve *Curve, QWidget *Parent = nullptr);
bool EditPolylineDialog(TModelPolyline *Polyline, QWidget *Parent = nullptr);
bool EditSplineDialog(TModelSplineCurve *Spline, QWidget *Parent = nullptr);
bool EditTextDialog(TModelText *Text, QWidget *Parent = nullptr);
// The dialog of the element's kind (points, lines, polylines, Bezier curves, splines, texts);
// false for anything else.
bool EditElementDialog(TModelElement *Element, QWidget *Parent = nullptr);
// The text dialog for a text that does not exist yet: filled from Text (its text replaced by the
// dialog's prompt "Въведете текст тук"), and on OK Text holds what the user left.
bool NewTextDialog(TModelText &Text, QWidget *Parent = nullptr);

namespace ElementDialogs {

// Colours of a name field switched by its auto-name box (0x00BBGGRR).
inline constexpr int ReadOnlyNameColor = 14811105;
inline constexpr int EditableNameColor = 14811135;

// The plan that owns an element's list, or nullptr.
TModelPlan *PlanOf(const TModelElement *Element);
// The plan's point names in list order, so that an entry's index is the point's index.
void FillPointCombo(QComboBox *Combo, const TModelPlan *Plan);
// The point of a combo's entry, nullptr when none is chosen.
TModelPoint *ChosenPoint(const QComboBox *Combo, const TModelPlan *Plan);
// A checked auto-name box makes the name read-only (light green); unchecked, editable (light
// yellow). Binds the box so the field follows it.
void BindAutoName(QCheckBox *Box, QLineEdit *Name);
void ShowAutoName(QCheckBox *Box, QLineEdit *Name);
// A number box in centimetres with two decimals.
TLwExtEdit *NumberBox(QWidget *Parent, const char *Name, bool ReadOnly = false);
QLabel *Caption(QWidget *Parent, const char *Name, const QString &Text, QWidget *Buddy);
// The row of "OK" (the default button) and "Отказ" at the right of a dialog; "Отказ" rejects.
QHBoxLayout *OkCancelButtons(QDialog *Dialog, QPushButton *&Ok, QPushButton *&Cancel);
// Enter in one of the dialog's own fields runs Ok; Escape there rejects the dialog.
void BindEnterAndEscape(TfrmCustomForm &Dialog, std::function<void()> Ok);
// Whether a key went to a field of the dialog itself (not to a list that a combo box pops up).
bool OwnField(const QWidget *Dialog, const QObject *Sender);

} // namespace ElementDialogs
