// The form helpers both programs share, so every button row, action and refusal looks and reads
// alike; the error display behind GuardUi ends here, and a message box that itself fails is
// swallowed.
#include "FormToolkit.h"

#include "MsgUtil.h"
#include "dm_Translate.h"
#include "platform/core/Cp1251.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

// Parented to Host, so the host deletes it along with itself, and StackWhenNarrow need not keep a
// pointer to it.
class TNarrowRowWatch : public QObject {
public:
  TNarrowRowWatch(QWidget *Host, QBoxLayout *Row) : QObject(Host), FHost(Host), FRow(Row)
  {
    Host->installEventFilter(this);
  }

  bool eventFilter(QObject *Watched, QEvent *Event) override
  {
    // A language switch changes the buttons' widths without resizing the host: their layout
    // request arrives here then.
    if (Watched == FHost && (Event->type() == QEvent::Resize || Event->type() == QEvent::LayoutRequest))
      Fit();
    // Returning false leaves each resize and layout request to the host as well; the watch only
    // looks at them.
    return false;
  }

private:
  void Fit()
  {
    // The needed width is the sum of the visible widgets' hinted widths, one spacing between each
    // pair, and both margins of host and row. Example: three buttons 80 wide, spacing 6, host
    // margins 9 and 9, row margins 0: 240 + 12 + 18 = 270, so a host 260 wide stacks the row.
    int wanted = 0;
    int shown = 0;
    // Stretches and spacers have no widget and add nothing; a hidden button adds neither width nor
    // a gap.
    for (int i = 0; i < FRow->count(); ++i)
      if (QWidget *w = FRow->itemAt(i)->widget(); w && !w->isHidden()) {
        wanted += w->sizeHint().width();
        ++shown;
      }
    const QMargins host = FHost->contentsMargins();
    const QMargins row = FRow->contentsMargins();
    // std::max keeps a negative spacing and a row with no shown widget from lowering the sum.
    wanted += std::max(0, shown - 1) * std::max(0, FRow->spacing()) + host.left() + host.right() +
              row.left() + row.right();
    const auto direction = wanted <= FHost->width() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Setting the same direction again would ask for another layout pass, and so another call.
    if (FRow->direction() != direction)
      FRow->setDirection(direction);
  }

  QWidget *FHost;
  QBoxLayout *FRow;
};

} // namespace

void StackWhenNarrow(QWidget *Host, QBoxLayout *Row)
{
  new TNarrowRowWatch(Host, Row);
}

QHBoxLayout *OkCancelButtons(QDialog *Form, QPushButton *&Ok, QPushButton *&Cancel, const QString &CancelText,
                             const QString &OkText, const char *OkName)
{
  // Only Cancel is wired here; the caller connects Ok's click itself and decides when the form may
  // accept.
  Ok = Named(new QPushButton(OkText, Form), OkName);
  Cancel = Named(new QPushButton(CancelText, Form), "btnCancel");
  Ok->setDefault(true);
  QObject::connect(Cancel, &QPushButton::clicked, Form, &QDialog::reject);
  // The row has no parent; the caller adds it to its own layout, which then owns it.
  auto *row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(Ok);
  row->addWidget(Cancel);
  return row;
}

QAction *MakeAction(const QString &Name, const QString &Caption, const QString &Hint, QWidget *Owner,
                    QStyle::StandardPixmap Icon)
{
  auto *action = new QAction(Caption, Owner);
  action->setObjectName(Name);
  if (!Hint.isEmpty())
    action->setToolTip(Hint);
  // SP_CustomBase, the default, means no icon; any other value is taken from Owner's style.
  if (Icon != QStyle::SP_CustomBase)
    action->setIcon(Owner->style()->standardIcon(Icon));
  return action;
}

QToolButton *MakeToolButton(const QString &Name, const QString &Hint, const QIcon &Icon, QWidget *Owner,
                            bool Checkable)
{
  auto *button = Named(new QToolButton(Owner), Name);
  button->setToolTip(Hint);
  button->setCheckable(Checkable);
  button->setAutoRaise(true);
  if (!Icon.isNull())
    button->setIcon(Icon);
  return button;
}

QToolBar *MakeToolBar(const QString &Name, QWidget *Parent)
{
  auto *bar = Named(new QToolBar(Parent), Name);
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  bar->setIconSize(QSize(16, 16));
  return bar;
}

void BindButton(QAbstractButton *Button, QAction *Action)
{
  // sync copies every state the button shows from the action. It runs once now so the button
  // starts out matching, then again on each changed signal; that connection has Button as its
  // context, so it ends when the button is destroyed.
  auto sync = [Button, Action] {
    Button->setText(Action->text());
    Button->setToolTip(Action->toolTip());
    Button->setEnabled(Action->isEnabled());
    Button->setVisible(Action->isVisible());
  };
  sync();
  QObject::connect(Action, &QAction::changed, Button, sync);
  QObject::connect(Button, &QAbstractButton::clicked, Action, [Action] { Action->trigger(); });
}

QLabel *MakePanelTitle(const QString &Text, const QString &Name, QWidget *Parent)
{
  auto *label = Named(new QLabel(Text, Parent), Name);
  label->setFrameShape(QFrame::StyledPanel);
  label->setAutoFillBackground(true);
  label->setBackgroundRole(QPalette::Button);
  label->setMargin(3);
  // The label's own font is copied and made bold, so it keeps its family and size.
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

QString FirstRefusedChar(const QString &Text)
{
  const qsizetype bad = Cp1251FirstUnencodable(Text);
  if (bad < 0)
    return QString();
  // A high surrogate takes its low half along unless it is the last unit; a pair at units 3 and 4
  // gives mid(3, 2).
  const int length = Text[bad].isHighSurrogate() && bad + 1 < Text.size() ? 2 : 1;
  return Text.mid(bad, length);
}

bool CharRefused(const QString &Text, QWidget *Field,
                 const std::function<QString(const QString &Char)> &Message)
{
  const QString bad = FirstRefusedChar(Text);
  if (bad.isEmpty())
    return false;
  // The box comes first, so the field holds the focus once the user closes it.
  MessageDlg(Message(bad), mtError, mbOK);
  if (Field)
    Field->setFocus();
  return true;
}

TFileTextMessages::TFileTextMessages(QObject *Owner) : QObject(Owner)
{
  setObjectName(QStringLiteral("FileTextMessages"));
  strConst = new TStrConst(this, QStringLiteral("strConst"));
  strConst->SetItems(
      {QStringLiteral("Знакът „%s“ не може да се запише във файла. Използвайте кирилица, латиница, "
                      "цифри и обичайните знаци."),
       QStringLiteral("Текстът е дълъг %d знака, а файлът побира най-много %d.")});
}

DRP_REGISTER_FORM(TFileTextMessages);

bool FileTextRefused(QWidget *Field, const QString &Text, int MaxChars)
{
  // Only a refused text builds the message object; an accepted text returns before any translation
  // work.
  if (Text.size() <= MaxChars && Cp1251CanEncode(Text))
    return false;
  // A fresh object on the stack for each refusal, translated into the language chosen at that
  // moment when the translation module exists.
  TFileTextMessages messages;
  if (dmTranslate)
    dmTranslate->TranslateForm(&messages);
  auto message = [&](const QString &Char) { return messages.strConst->FmtStr(0, {Char}); };
  // The character test comes first, so a text that is both too long and unencodable reports only
  // the character. Otherwise length was the cause, for example 300 characters against 255.
  if (!CharRefused(Text, Field, message)) {
    MessageDlg(messages.strConst->FmtStr(1, {int(Text.size()), MaxChars}), mtError, mbOK);
    if (Field)
      Field->setFocus();
  }
  return true;
}

void ShowUiError(const std::exception &E)
{
  // This runs inside GuardUi's catch block, so a second failure from the box must end here and not
  // leave the handler.
  try {
    MessageDlg(ExceptionMessage(E), mtError, mbOK);
  } catch (...) {
    // The box itself failed: there is nobody left to tell.
  }
}
