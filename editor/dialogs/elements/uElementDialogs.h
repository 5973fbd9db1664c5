// The element dialogs' openers and what the six dialogs share. Each opener makes its dialog
// (uPointForm, uLinesForm, uCurvesForm, uPolyLinesForm, uSplineForm, uTextsForm), fills it from
// the element, runs it modally through the message service, frees it and returns whether the
// element was changed; the caller repaints. The plan page opens them for the first selected
// element of a kind, the plan's element lists on a double click, and the text tool for a new text.
#pragma once

#include "platform/core/Extended.h"

#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QObject;
class QWidget;
class TConnectPointElement;
class TModelCurve;
class TModelElement;
class TModelLine;
class TModelPlan;
class TModelPoint;
class TModelPolyline;
class TModelSplineCurve;
class TModelText;
class TStrConst;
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
// Enter in one of the dialog's own fields runs Ok (a focused button answers it itself); Escape
// there rejects the dialog.
void BindEnterAndEscape(TfrmCustomForm &Dialog, std::function<void()> Ok);
// Whether a key went to a field of the dialog itself (not to a list that a combo box pops up).
bool OwnField(const QWidget *Dialog, const QObject *Sender);

// The message for a name that formulas cannot use, with the name and the offending character as
// its two arguments; item 0 of the point, line, curve and polyline dialogs.
QString InvalidNameMessage();
// Whether the name field holds a name that the model file cannot keep whole (FileTextRefused) or
// that formulas cannot use. If so, the user is told why (for the latter by item Item of
// Messages, which names the wrong character), and the field is focused.
bool NameRefused(const TStrConst &Messages, int Item, QLineEdit *Name);

// What the line, curve and polyline dialogs share: a name with its auto-name box and the two end
// points chosen from the plan's points, filled, checked and stored alike.
enum TEndsMessage { msgInvalidName, msgSamePoints };

struct TNameAndEnds {
  QLabel *NameLabel = nullptr;
  QLineEdit *Name = nullptr;
  QCheckBox *AutoName = nullptr;
  QLabel *Point1Label = nullptr;
  QComboBox *Point1 = nullptr;
  QLabel *Point2Label = nullptr;
  QComboBox *Point2 = nullptr;
  // "strConst", the items of TEndsMessage.
  TStrConst *Messages = nullptr;
};

// Makes the fields on Dialog, the name field and its caption under the dialog's own component
// names, and lays them out in rows 0 to 2 of Grid's four columns.
TNameAndEnds NameAndEndsFields(QWidget *Dialog, QGridLayout *Grid, const char *NameField,
                               const char *NameCaption, const QString &CaptionText);
// Shows the element in the fields, the name field focused.
void LoadNameAndEnds(const TNameAndEnds &Fields, const TConnectPointElement *Element);
// OK's check, before anything is stored: a name that formulas can use, and, for an element of a
// plan, two different points. Refused: the message, the field to mend focused, false.
bool CheckNameAndEnds(const TNameAndEnds &Fields, const TConnectPointElement &Element);
// Told of an end about to be hung on Point (Start: the first end), before the element leaves its
// old points.
using TEndMoving = std::function<void(bool Start, TModelPoint *Point)>;
// Stores the name (and the list's name entry) and the auto-name flag; in a plan the element
// leaves its old end points for the chosen ones when either differs, and an auto-named element
// takes its generated name again.
void ApplyNameAndEnds(const TNameAndEnds &Fields, TConnectPointElement &Element,
                      const TEndMoving &EndMoving = {});

} // namespace ElementDialogs
