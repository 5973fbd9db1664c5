// The fixed-point number box of the dialogs: a one-line edit that always shows its Value with
// Precision decimals and, unfocused, the unit suffix ("12.50 см"). Typing edits the formatted
// number in place like a calculator with a fixed decimal point: digits go in front of the caret in
// the integer part and overwrite in the fraction part, "." or "," (or the locale's mark) jumps to
// the first decimal, Backspace and Delete remove integer digits and zero fraction digits. Free
// text never gets in: paste, drops and input methods are refused.
//
// TLwCustomExtendedEdit holds the behaviour and TLwExtEdit publishes it as Qt properties (so the
// translation table can reach CurrencyStr). Boxes with the same GroupIndex (> 0) share one unit
// suffix through a process-wide registry.
#pragma once

#include "platform/core/Exception.h"
#include "platform/core/Extended.h"

#include <QLineEdit>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

DRP_DECLARE_EXCEPTION(LwExtEditError, Exception)

class TLwCustomExtendedEdit : public QLineEdit {
  Q_OBJECT

public:
  explicit TLwCustomExtendedEdit(QWidget *Parent = nullptr);
  ~TLwCustomExtendedEdit() override;

  Extended GetValue() const { return FValue; }
  // Shows Value; a value that is not finite or too large to show in fixed-point form sets Value
  // to 0 and throws LwExtEditError "\"%f\" is not valid for Value".
  void SetValue(Extended Value);
  // Value truncated toward zero.
  int32_t GetAsInteger() const;
  void SetAsInteger(int32_t Value) { SetValue(Value); }

  int GetPrecision() const { return FPrecision; }
  // Decimals, 0..4; anything else becomes 2.
  void SetPrecision(int Value);
  int GetMaxDigits() const { return FMaxDigits; }
  void SetMaxDigits(int Value) { FMaxDigits = Value; }
  bool GetThousandSep() const { return FThousandSep; }
  void SetThousandSep(bool Value);
  bool GetWantReturns() const { return FWantReturns; }
  void SetWantReturns(bool Value) { FWantReturns = Value; }
  bool GetEscRestore() const { return FEscRestore; }
  void SetEscRestore(bool Value) { FEscRestore = Value; }
  bool GetFocused() const { return FFocused; }
  int GetGroupIndex() const { return FGroupIndex; }
  // Leaves the old group; a new index above 0 joins (or starts) that group and takes its suffix.
  void SetGroupIndex(int Value);
  QString GetCurrencyStr() const { return FCurrencyStr; }
  // In a group, every box of the group takes the new suffix.
  void SetCurrencyStr(const QString &Value);

  using TNotifyEvent = std::function<void(QObject *Sender)>;
  TNotifyEvent OnChange;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

protected:
  void focusInEvent(QFocusEvent *Event) override;
  void focusOutEvent(QFocusEvent *Event) override;
  void hideEvent(QHideEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;
  void mouseReleaseEvent(QMouseEvent *Event) override;
  // A refused key: beeps.
  virtual void Refused();

private:
  friend class TLwExtEditGroups;

  // The text for the current state: focused the edit form ("1234.50", which also reads back into
  // Value), otherwise the display form ("1,234.50 см").
  void RefreshText();
  void RefreshTextSafely();
  void Leave();
  void ApplyCurrencyStr(const QString &Value);
  // Typed characters, Backspace included; Delete.
  bool TypeChar(QChar Char, QString &Text, int &Caret);
  bool DeleteKey(QString &Text, int &Caret);
  // Reads an edited text back, formats it again and puts the caret where it belongs.
  void AcceptEdit(const QString &Text, int Caret);
  QString ZeroText() const;

  Extended FValue = 0;
  int FPrecision = 2;
  int FMaxDigits = 15;
  bool FThousandSep = true;
  bool FWantReturns = true;
  bool FEscRestore = true;
  bool FFocused = false;
  int FGroupIndex = 0;
  QString FCurrencyStr = QStringLiteral("см");
  QString FEntryText;
};

class TLwExtEdit : public TLwCustomExtendedEdit {
  Q_OBJECT
  Q_PROPERTY(int Precision READ GetPrecision WRITE SetPrecision)
  Q_PROPERTY(QString CurrencyStr READ GetCurrencyStr WRITE SetCurrencyStr)
  Q_PROPERTY(bool ThousandSep READ GetThousandSep WRITE SetThousandSep)
  Q_PROPERTY(bool WantReturns READ GetWantReturns WRITE SetWantReturns)
  Q_PROPERTY(bool EscRestore READ GetEscRestore WRITE SetEscRestore)
  Q_PROPERTY(int GroupIndex READ GetGroupIndex WRITE SetGroupIndex)

public:
  using TLwCustomExtendedEdit::TLwCustomExtendedEdit;
};

// The groups of boxes that share a unit suffix, made on first use.
class TLwExtEditGroups {
public:
  struct TGroup {
    int GroupIndex;
    QString CurrencyStr;
    std::vector<TLwCustomExtendedEdit *> Members;
  };

  int Count() const { return int(FGroups.size()); }
  // The group at a position of the list; outside it throws "ExtEdit group index out of bounds".
  const TGroup &Items(int Position) const;
  // The position of the group with that index, -1 when there is none.
  int IndexOf(int GroupIndex) const;

private:
  friend class TLwCustomExtendedEdit;
  TGroup &Join(TLwCustomExtendedEdit *Edit, int GroupIndex);
  void Leave(TLwCustomExtendedEdit *Edit, int GroupIndex);
  void SetCurrencyStr(int GroupIndex, const QString &Value);

  std::vector<TGroup> FGroups;
};

TLwExtEditGroups &ExtEditGroups();
