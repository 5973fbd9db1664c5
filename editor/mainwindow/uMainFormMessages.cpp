// The main window's local-socket messages (see uMainFormMessages.h).
#include "mainwindow/uMainFormMessages.h"

#include "mainwindow/uMainForm.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QtEndian>

namespace {

constexpr int HeaderSize = 12;

QByteArray Int32(qint32 Value)
{
  QByteArray bytes(4, '\0');
  qToLittleEndian(Value, bytes.data());
  return bytes;
}

qint32 ReadInt32(const QByteArray &Bytes, int Offset)
{
  return qFromLittleEndian<qint32>(Bytes.constData() + Offset);
}

} // namespace

QString DefaultMessageServerName()
{
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty())
    folder = QDir::tempPath();
  return QDir(folder).filePath(QStringLiteral("DraperonD.messages"));
}

TMainFormMessages::TMainFormMessages(TfrmDraperonDesigner1 *Window, QObject *Parent)
    : QObject(Parent), FWindow(Window), FServer(new QLocalServer(this))
{
  FServer->setSocketOptions(QLocalServer::UserAccessOption);
  connect(FServer, &QLocalServer::newConnection, this, &TMainFormMessages::NewConnection);
}

TMainFormMessages::~TMainFormMessages()
{
  FServer->close();
}

bool TMainFormMessages::Listen(const QString &ServerName)
{
  // A designer that still runs keeps its name: listening with access options would otherwise
  // take the name over from it without a word.
  QLocalSocket probe;
  probe.connectToServer(ServerName);
  if (probe.waitForConnected(500)) {
    probe.disconnectFromServer();
    return false;
  }
  // A name left behind by one that ended is taken over.
  QLocalServer::removeServer(ServerName);
  return FServer->listen(ServerName);
}

QString TMainFormMessages::ServerName() const
{
  return FServer->fullServerName();
}

bool TMainFormMessages::IsListening() const
{
  return FServer->isListening();
}

void TMainFormMessages::NewConnection()
{
  while (QLocalSocket *socket = FServer->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadMessages(socket); });
    ReadMessages(socket);
  }
}

void TMainFormMessages::ReadMessages(QLocalSocket *Socket)
{
  while (Socket->bytesAvailable() >= HeaderSize) {
    const QByteArray header = Socket->peek(HeaderSize);
    const qint32 message = ReadInt32(header, 0);
    const qint32 wParam = ReadInt32(header, 4);
    const qint32 length = ReadInt32(header, 8);
    // A sender that does not keep to the format is not read any further.
    if (length < 0 || length > MaxMessageData) {
      Socket->abort();
      return;
    }
    if (Socket->bytesAvailable() < HeaderSize + length)
      return;
    Socket->read(HeaderSize);
    const QByteArray data = Socket->read(length);
    const bool known =
        message == TfrmDraperonDesigner1::WM_COPYDATA || message == TfrmDraperonDesigner1::WM_RESTORE ||
        message == TfrmDraperonDesigner1::WM_LANGUAGE || message == TfrmDraperonDesigner1::WM_WELCOME;
    Socket->write(Int32(known ? 1 : 0));
    Socket->flush();
    if (known && FWindow) {
      QPointer<TfrmDraperonDesigner1> window = FWindow;
      QMetaObject::invokeMethod(
          window,
          [window, message, wParam, data] {
            if (window)
              window->DispatchMessage(message, wParam, data);
          },
          Qt::QueuedConnection);
    }
  }
}

int SendMainFormMessage(const QString &ServerName, int Message, int WParam, const QByteArray &Data,
                        int TimeoutMs)
{
  if (Data.size() > MaxMessageData)
    return -1;
  QLocalSocket socket;
  socket.connectToServer(ServerName);
  if (!socket.waitForConnected(TimeoutMs))
    return -1;
  socket.write(Int32(Message) + Int32(WParam) + Int32(qint32(Data.size())) + Data);
  if (!socket.waitForBytesWritten(TimeoutMs))
    return -1;
  while (socket.bytesAvailable() < 4)
    if (!socket.waitForReadyRead(TimeoutMs))
      return -1;
  const QByteArray answer = socket.read(4);
  socket.disconnectFromServer();
  return ReadInt32(answer, 0);
}
