// The language question of the very first start: a plain dialog (the translation module does not
// exist yet) that shows itself in the language the system's locale suggests (Bulgarian, German,
// otherwise English) and stores the chosen language in the settings (uDraperonSettings.h).
#pragma once

#include <QDialog>
#include <QLocale>

class QLabel;
class QListWidget;
class QPushButton;

class TfrmSelectLanguage : public QDialog {
  Q_OBJECT

public:
  explicit TfrmSelectLanguage(QWidget *Parent = nullptr);

  QLabel *lblSelectLanguage;
  QListWidget *lbLanguages;
  QPushButton *btnOk;
  QPushButton *btnCancel;

  // "BG", "DE" or "EN": the texts and the selected entry follow it when the dialog is shown.
  QString GetLanguageCode() const { return FLanguageCode; }
  void SetLanguageCode(const QString &Value);
  // The code of the selected entry ("BG", "EN", "DE"), empty when none is selected.
  QString SelectedCode() const;

protected:
  void showEvent(QShowEvent *Event) override;

private:
  void ApplyCode();
  QString FLanguageCode = QStringLiteral("EN");
};

// The code the locale's language suggests: Bulgarian "BG", German "DE", any other "EN".
QString LanguageCodeOfLocale(const QLocale &Locale);

// Runs the dialog (through the message service) preselected by Locale; on OK with an entry
// selected its code becomes the setting Language. Returns whether it did.
bool SelectLanguageAtFirstRun(const QLocale &Locale = QLocale::system());
