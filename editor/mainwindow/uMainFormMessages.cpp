// The local-socket server through which other processes reach a running designer. Each message is
// handed on as a queued call, so a dialog it opens never runs inside the socket's handler.
#include "uMainFormMessages.h"

#include "uMainForm.h"

#include "platform/core/ByteStream.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

namespace {

// A message is its number, its wParam and its data with the data's length in front, each number
// a 32-bit integer; the answer is one more.
constexpr int HeaderSize = 12;

QByteArray Int32(qint32 Value)
{
  TByteWriter bytes;
  bytes.Put(Value);
  return bytes.GetData();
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
    if (FConnections >= MaxConnections) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    ++FConnections;
    connect(socket, &QObject::destroyed, this, [this] { --FConnections; });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadMessages(socket); });
    // A sender that stops half-way, or never starts, gives its place up.
    auto *timeout = new QTimer(socket);
    timeout->setObjectName(QStringLiteral("timeout"));
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, socket, [socket] { socket->abort(); });
    timeout->start(FMessageTimeoutMs);
    ReadMessages(socket);
  }
}

void TMainFormMessages::ReadMessages(QLocalSocket *Socket)
{
  while (Socket->bytesAvailable() >= HeaderSize) {
    // Both ends wait until a whole header or answer has arrived before they read it, so the
    // bytes are always there and the readers need no damage handler.
    const QByteArray bytes = Socket->peek(HeaderSize);
    TByteReader header(bytes, nullptr);
    const qint32 message = header.Take<qint32>();
    const qint32 wParam = header.Take<qint32>();
    const qint32 length = header.Take<qint32>();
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
    if (auto *timeout = Socket->findChild<QTimer *>(QStringLiteral("timeout")))
      timeout->start(FMessageTimeoutMs);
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
  // One flush, after every whole message is answered: once the sender has half-closed, a flush
  // that empties the buffer completes the close, so answers written after it would be lost.
  Socket->flush();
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
  TByteWriter bytes;
  bytes.Put<qint32>(Message);
  bytes.Put<qint32>(WParam);
  bytes.PutBlock(Data);
  socket.write(bytes.GetData());
  if (!socket.waitForBytesWritten(TimeoutMs))
    return -1;
  while (socket.bytesAvailable() < 4)
    if (!socket.waitForReadyRead(TimeoutMs))
      return -1;
  const QByteArray answer = socket.read(4);
  socket.disconnectFromServer();
  return TByteReader(answer, nullptr).Take<qint32>();
}
