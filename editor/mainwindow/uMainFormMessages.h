// The main window's messages from other processes. The original took them as window messages;
// here a per-user local socket carries the same four: open a file (74, with the path), restore
// (1124), switch the language (1125, with a language code) and the welcome screen (1126).
//
// A message on the socket is three little-endian 32-bit integers, the message, its parameter and
// the length of the data that follows (at most MaxMessageData bytes; the path as UTF-8), and is
// answered with one 32-bit integer: 1 when the message is one the window takes, 0 otherwise. The
// server hands each message to the window as a queued call, so a dialog it opens never runs
// inside the socket's own handler; a connection that sends a bad header is closed.
//
// Connections are few and short: beyond MaxConnections a new one is closed at once, and one that
// has not completed a message within the message timeout (from its start, or from its last whole
// message) is dropped. Every whole message is answered, also when the sender half-closes its end
// right after sending.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QLocalServer;
class QLocalSocket;
class TfrmDraperonDesigner1;

inline constexpr int MaxMessageData = 64 * 1024;

// The server name of the current user's designer: a socket in the user's runtime folder.
QString DefaultMessageServerName();

class TMainFormMessages : public QObject {
  Q_OBJECT

public:
  explicit TMainFormMessages(TfrmDraperonDesigner1 *Window, QObject *Parent = nullptr);
  ~TMainFormMessages() override;

  // Listens under ServerName. A name that another running designer holds is left to it (this
  // one then takes no messages); a name left behind by one that ended is taken over. False when
  // the server could not listen.
  bool Listen(const QString &ServerName);
  QString ServerName() const;
  bool IsListening() const;

  static constexpr int MaxConnections = 8;
  static constexpr int DefaultMessageTimeoutMs = 3000;
  void SetMessageTimeout(int Ms) { FMessageTimeoutMs = Ms; }

private:
  void NewConnection();
  void ReadMessages(QLocalSocket *Socket);

  QPointer<TfrmDraperonDesigner1> FWindow;
  QLocalServer *FServer;
  int FConnections = 0;
  int FMessageTimeoutMs = DefaultMessageTimeoutMs;
};

// Sends one message to the designer listening under ServerName and waits for its answer.
// Returns the answer, or -1 when no designer answered within TimeoutMs.
int SendMainFormMessage(const QString &ServerName, int Message, int WParam, const QByteArray &Data = {},
                        int TimeoutMs = 3000);
