// The base of the program's forms: a form that translates itself through the translation module
// (dm_Translate.h) every time it is shown, before its own show handling, and that sees key
// presses before its controls do (key preview).
//
// Dialogs derive from TfrmCustomForm (a QDialog); a main window derives from
// TfrmCustomMainForm (a QMainWindow). Both are TCustomFormOf<Base>, and the translation module
// reaches either through ICustomForm.
#pragma once

#include "platform/widgets/WindowTitle.h"

#include <QDialog>
#include <QKeyEvent>
#include <QMainWindow>
#include <functional>
#include <type_traits>

class QWidget;

// What the translation module asks of a self-translating form.
class ICustomForm {
public:
  virtual ~ICustomForm() = default;
  // Run after each translation; a form that builds texts of its own refreshes them here.
  virtual void AfterTranslate() {}
  // Translates the form through the module named "dmTranslate"; without one, nothing happens
  // (AfterTranslate neither).
  virtual void Translate() = 0;
};

// OnKeyDown of a form with key preview: Sender is the widget the key goes to; setting Key to 0
// keeps it from that widget.
using TFormKeyEvent = std::function<void(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)>;

namespace CustomFormDetail {
// The shared bodies of TCustomFormOf, kept out of the template.
void TranslateForm(QWidget *Form, ICustomForm &Hooks);
void TranslateBeforeShow(ICustomForm &Hooks);
// An application event filter that hands the key presses meant for Form's widgets to Handler
// before they arrive; owned by the caller.
QObject *MakeKeyPreview(QWidget *Form, const TFormKeyEvent *Handler);
// Cuts what the form's controls would still call while the widget base destroys them (a number
// box losing the focus rewrites its text and fires OnChange; a list emits its selection signal):
// the form that bound those handlers has already been destroyed by then.
void ReleaseControls(QWidget *Form);
// A dialog's lists of names keep the width of a usual name: a very long one is elided, not
// allowed to widen the dialog past the screen.
void KeepNameBoxesNarrow(QWidget *Form);
} // namespace CustomFormDetail

template <class TBase> class TCustomFormOf : public TBase, public ICustomForm, public ITitleFitter {
public:
  explicit TCustomFormOf(QWidget *Parent = nullptr) : TBase(Parent) { SetKeyPreview(true); }
  ~TCustomFormOf() override
  {
    SetKeyPreview(false);
    CustomFormDetail::ReleaseControls(this);
  }
  TCustomFormOf(const TCustomFormOf &) = delete;
  TCustomFormOf &operator=(const TCustomFormOf &) = delete;

  void Translate() override { CustomFormDetail::TranslateForm(this, *this); }

  bool GetKeyPreview() const { return FKeyPreview != nullptr; }
  void SetKeyPreview(bool Value)
  {
    if (Value == GetKeyPreview())
      return;
    delete FKeyPreview;
    FKeyPreview = Value ? CustomFormDetail::MakeKeyPreview(this, &OnKeyDown) : nullptr;
  }

  TFormKeyEvent OnKeyDown;

  // The show step: translation first, so the form's own showEvent sees the translated texts.
  void setVisible(bool Visible) override
  {
    if (Visible && !this->isVisible()) {
      CustomFormDetail::TranslateBeforeShow(*this);
      if constexpr (std::is_base_of_v<QDialog, TBase>)
        CustomFormDetail::KeepNameBoxesNarrow(this);
      FitTitle(this);
    }
    TBase::setVisible(Visible);
  }

private:
  QObject *FKeyPreview = nullptr;
};

class TfrmCustomForm : public TCustomFormOf<QDialog> {
  Q_OBJECT

public:
  explicit TfrmCustomForm(QWidget *Parent = nullptr) : TCustomFormOf<QDialog>(Parent) {}
};

class TfrmCustomMainForm : public TCustomFormOf<QMainWindow> {
  Q_OBJECT

public:
  explicit TfrmCustomMainForm(QWidget *Parent = nullptr) : TCustomFormOf<QMainWindow>(Parent) {}
};
