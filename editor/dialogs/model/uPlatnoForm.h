// The marker dialog TfrmPlatno ("Маркер"): a marker's name, length and width. EditMarker shows it
// for a marker and writes the three fields back on OK. The start-up makes the dialog once
// (frmPlatno) and every marker edit reuses it; without it a dialog is made for the one use.
#pragma once

#include "framework/widgets/uCustomForm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TLwExtEdit;
class TMarkerPieceList;

class TfrmPlatno : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmPlatno(QWidget *Parent = nullptr);

  QLabel *lblName;
  QLineEdit *edtName;
  QLabel *lblLength;
  TLwExtEdit *edtLength;
  QLabel *lblWidth;
  TLwExtEdit *edtWidth;
  QPushButton *btnOk;
  QPushButton *btnCancel;

  // The fields show the marker (nullptr: nothing changes).
  void SetMarker(TMarkerPieceList *Marker);
  TMarkerPieceList *GetMarker() const { return FMarker; }
  // The three fields into the marker, then closes with OK.
  void OkClick();

protected:
  void showEvent(QShowEvent *Event) override;

private:
  TMarkerPieceList *FMarker = nullptr;
};

extern TfrmPlatno *frmPlatno;

// The dialog for the marker; true when it closed with OK (the fields are then written).
bool EditMarker(TMarkerPieceList &Marker);
