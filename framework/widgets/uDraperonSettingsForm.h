// The program settings dialog: a tree of setting groups on the left chooses the page on the right
// (a tabless page control, JvComCtrls.h); the pages edit the fields of TDraperonSettings
// (uDraperonSettings.h). There is no cancel: closing the dialog in any way stores every control
// into the settings object and ends with OK, so TDraperonSettings::Edit then saves the INI file.
// A number outside its sound range (a hand-edited file may hold one) is stored as the nearest
// sound value, which its box then shows; the dialog never refuses to close.
//
// The start-up hands ShowSettingsDialog to SetSettingsDialog, which keeps the settings unit free
// of widgets.
#pragma once

#include "platform/core/Colors.h"
#include "uCustomForm.h"

#include <QComboBox>
#include <cstdint>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStringListModel;
class QTreeView;
class QWidget;
class TDraperonSettings;
class TJvPageControl;
class TLwExtEdit;
class TStrConst;

// A drop-down list of the standard colours, each with its swatch. A colour that is not in the
// list is added to it when selected, so a colour set in the INI file survives the dialog.
class TColorBox : public QComboBox {
  Q_OBJECT

public:
  explicit TColorBox(QWidget *Parent = nullptr);

  TColor GetSelected() const;
  void SetSelected(TColor Value);

private:
  void AddColor(TColor Color, const QString &Name);
};

class TfrmDraperonSettings : public TfrmCustomForm {
  Q_OBJECT

public:
  // The tree's nodes, in order; the first two have pages, the others show the empty page.
  static constexpr int NodeCount = 8;

  explicit TfrmDraperonSettings(TDraperonSettings &Settings, QWidget *Parent = nullptr);

  QTreeView *vtSettings;
  TJvPageControl *pcSettings;
  QWidget *tsCommon;
  QWidget *tsPlan;
  QWidget *tsNone;

  QCheckBox *chbWelcomeShow;
  QLabel *lblRecentMaxCount;
  TLwExtEdit *edtRecentMaxCount;
  QCheckBox *chbKeepLastOp;
  QCheckBox *chbContinueOp;
  QCheckBox *chbXPMenu;

  QCheckBox *chbGridShow;
  QLabel *lblPlanSelElementColor;
  TColorBox *cbPlanSelElementColor;
  QLabel *lblPlanMouseOnElementColor;
  TColorBox *cbPlanMouseOnElementColor;

  // The four element groups: points, lines, curves, polylines.
  struct TElementGroup {
    QGroupBox *Group;
    QLabel *ColorLabel;
    TColorBox *Color;
    QLabel *WidthLabel;
    TLwExtEdit *Width;
    QLabel *SenseLabel;
    TLwExtEdit *Sense;
  };
  TElementGroup Points, Lines, Curves, Polys;

  QPushButton *btnClose;
  TStrConst *Msg;

  // The node's page comes to the front.
  void SelectNode(int Index);
  int SelectedNode() const;

  // Node captions follow the translated messages.
  void AfterTranslate() override;
  // Every end of the dialog stores the controls and ends with OK.
  void done(int Result) override;

protected:
  void showEvent(QShowEvent *Event) override;

private:
  struct TNumberField {
    TLwExtEdit *Box;
    int32_t TDraperonSettings::*Field;
    int Min;
    int Max;
  };
  struct TColorField {
    TColorBox *Box;
    int32_t TDraperonSettings::*Field;
  };
  struct TCheckField {
    QCheckBox *Box;
    bool TDraperonSettings::*Field;
  };

  QWidget *BuildCommonPage();
  QWidget *BuildPlanPage();
  TElementGroup BuildGroup(const char *Name, const QString &Caption, const QString &Key,
                           const QString &ColorCaption);
  TLwExtEdit *NumberBox(const QString &Name);
  void LoadControls();
  // Numbers are clamped into their ranges, and their boxes show what was stored.
  void StoreControls();

  TDraperonSettings &FSettings;
  QStringListModel *FNodes;
  std::vector<TNumberField> FNumbers;
  std::vector<TColorField> FColors;
  std::vector<TCheckField> FChecks;
};

// Shows the settings dialog for Settings modally; true when it ended with OK.
bool ShowSettingsDialog(TDraperonSettings &Settings);
