// The tablet component (see Tablet.h): packet layout, the context and the conversion of Qt's
// tablet events into packets and events.
#include "Tablet.h"

#include "platform/core/Exception.h"

#include <QGuiApplication>
#include <QInputDevice>
#include <QPointingDevice>
#include <QScreen>
#include <QTabletEvent>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Packet fields in packet order with their sizes.
struct TFieldSize {
  uint32_t Field;
  int Size;
};
// This order is the packet order for PacketSizeOf, EncodePacket and DecodePacket alike; each size
// must equal four bytes per word that FieldWords gives for the field, so the three orientation or
// rotation angles take 12.
constexpr TFieldSize FieldSizes[] = {
    {PK_CONTEXT, 4},
    {PK_STATUS, 4},
    {PK_TIME, 4},
    {PK_CHANGED, 4},
    {PK_SERIAL_NUMBER, 4},
    {PK_CURSOR, 4},
    {PK_BUTTONS, 4},
    {PK_X, 4},
    {PK_Y, 4},
    {PK_Z, 4},
    {PK_NORMAL_PRESSURE, 4},
    {PK_TANGENT_PRESSURE, 4},
    {PK_ORIENTATION, 12},
    {PK_ROTATION, 12},
};

// The packet's words of one field, in order.
std::vector<uint32_t *> FieldWords(TTabletPacket &P, uint32_t Field)
{
  // Signed fields are handed out as 32-bit words of the same size, so encoding and decoding copy
  // bytes and never convert values.
  const auto u = [](auto &v) { return reinterpret_cast<uint32_t *>(&v); };
  switch (Field) {
  case PK_CONTEXT:
    return {&P.pkContext};
  case PK_STATUS:
    return {&P.pkStatus};
  case PK_TIME:
    return {&P.pkTime};
  case PK_CHANGED:
    return {&P.pkChanged};
  case PK_SERIAL_NUMBER:
    return {&P.pkSerialNumber};
  case PK_CURSOR:
    return {&P.pkCursor};
  case PK_BUTTONS:
    return {&P.pkButtons};
  case PK_X:
    return {u(P.pkX)};
  case PK_Y:
    return {u(P.pkY)};
  case PK_Z:
    return {u(P.pkZ)};
  case PK_NORMAL_PRESSURE:
    return {&P.pkNormalPressure};
  case PK_TANGENT_PRESSURE:
    return {u(P.pkTangentPressure)};
  case PK_ORIENTATION:
    return {u(P.orAzimuth), u(P.orAltitude), u(P.orTwist)};
  case PK_ROTATION:
    return {u(P.roPitch), u(P.roRoll), u(P.roYaw)};
  }
  // A bit outside the table gives no words; the callers only ask for the table's fields.
  return {};
}

bool IsTabletDevice(const QInputDevice *Device)
{
  using T = QInputDevice::DeviceType;
  const T type = Device->type();
  // Only these three device types count as a tablet, so a mouse or a touch screen does not.
  return type == T::Stylus || type == T::Airbrush || type == T::Puck;
}

uint32_t CursorOf(const QPointingDevice *Device)
{
  // An event without a device is reported as the pen.
  if (!Device)
    return TabletCursorPen;
  switch (Device->pointerType()) {
  case QPointingDevice::PointerType::Eraser:
    return TabletCursorEraser;
  case QPointingDevice::PointerType::Cursor:
    return TabletCursorPuck;
  default:
    return TabletCursorPen;
  }
}

int32_t Tenths(double Degrees)
{
  // Rounds to the nearest tenth: 12.34 degrees gives 123, and -0.25 gives -3 because lround rounds
  // halves away from zero.
  return int32_t(std::lround(Degrees * 10));
}

// Degrees into 0 <= a < 360, in tenths.
int32_t TenthsOfTurn(double Degrees)
{
  // std::fmod keeps the sign of Degrees, so -90 stays -90 here and becomes 270, that is 2700
  // tenths.
  double a = std::fmod(Degrees, 360.0);
  if (a < 0)
    a += 360.0;
  // Rounding can reach a full turn: 359.96 degrees gives 3600 tenths, which the modulo turns into
  // 0.
  return Tenths(a) % 3600;
}

// Shared by all components and raised before use, so handles start at 1 and 0 is left to mean no
// context.
uint32_t NextContextHandle = 0;

} // namespace

int PacketSizeOf(uint32_t PktData)
{
  // Example: the default context asks for every field, twelve of four bytes and two of twelve,
  // which makes 72 bytes.
  int size = 0;
  for (const TFieldSize &f : FieldSizes)
    if (PktData & f.Field)
      size += f.Size;
  return size;
}

void EncodePacket(const TTabletPacket &Packet, uint32_t PktData, uint8_t *Buffer)
{
  // A working copy, because FieldWords hands out writable pointers.
  TTabletPacket p = Packet;
  for (const TFieldSize &f : FieldSizes)
    if (PktData & f.Field)
      for (uint32_t *word : FieldWords(p, f.Field)) {
        // Words are copied in the machine's byte order, the same order DecodePacket reads.
        std::memcpy(Buffer, word, 4);
        Buffer += 4;
      }
}

TTabletPacket DecodePacket(const uint8_t *Buffer, uint32_t PktData)
{
  // Fields outside PktData keep their 0; Buffer must hold PacketSizeOf(PktData) bytes.
  TTabletPacket p;
  for (const TFieldSize &f : FieldSizes)
    if (PktData & f.Field)
      for (uint32_t *word : FieldWords(p, f.Field)) {
        std::memcpy(word, Buffer, 4);
        Buffer += 4;
      }
  return p;
}

// FPacket starts at one byte, as SetPacketSize(0) leaves it; at packet size 0 no packet with any
// field fits, so nothing is delivered until a size is set.
TTablet::TTablet(QObject *Owner) : QObject(Owner), FPacket(1)
{
  GetDefaultContext();
}

TTablet::~TTablet()
{
  // Only Loaded installs the filter.
  if (FLoaded)
    qApp->removeEventFilter(this);
}

void TTablet::Loaded()
{
  // A repeated call installs nothing more, and without an application object there is nothing to
  // hook.
  if (FLoaded || !qApp)
    return;
  FLoaded = true;
  // Tablet proximity goes to the application object and pen events to the widget under the pen:
  // an application-wide filter hears both.
  qApp->installEventFilter(this);
  // When screens are moved or resized, OutputAreaChanged updates the output area of an open
  // context.
  if (QScreen *screen = QGuiApplication::primaryScreen())
    connect(screen, &QScreen::virtualGeometryChanged, this, &TTablet::OutputAreaChanged);
}

bool TTablet::GetAvailable() const
{
  // Once any tablet event has been heard, the tablet counts as present even if Qt lists no such
  // device.
  if (!FSeenDevices.empty())
    return true;
  const auto devices = QInputDevice::devices();
  return std::any_of(devices.begin(), devices.end(), IsTabletDevice);
}

QString TTablet::GetDeviceName() const
{
  // A name heard in events takes precedence over the first tablet device that Qt lists.
  QString name = FSeenName;
  if (name.isEmpty())
    for (const QInputDevice *device : QInputDevice::devices())
      if (IsTabletDevice(device)) {
        name = device->name();
        break;
      }
  return name.left(100);
}

void TTablet::SetEnabled(bool Value)
{
  // Without a tablet the request is dropped and Enabled reads false.
  if (!GetAvailable()) {
    FEnabled = false;
    return;
  }
  FEnabled = Value;
  // With no open context only the flag is kept; Open enables the new context regardless.
  if (FContextHandle != 0)
    FContextEnabled = Value;
}

void TTablet::SetPacketSize(uint8_t Value)
{
  FPacketSize = Value;
  // The buffer holds one byte more than the packet size and is zero-filled; its old contents are
  // dropped.
  FPacket.assign(size_t(Value) + 1, 0);
}

void TTablet::GetDefaultContext()
{
  // Resets every caller edit; lcOptions becomes 0, so no packet or cursor message goes out until
  // the caller sets CXO_MESSAGES or CXO_CSRMESSAGES.
  Context = TLogContext();
  Context.lcName = GetDeviceName();
  Context.lcPktData = PK_CONTEXT | PK_STATUS | PK_TIME | PK_CHANGED | PK_SERIAL_NUMBER | PK_CURSOR |
                      PK_BUTTONS | PK_X | PK_Y | PK_Z | PK_NORMAL_PRESSURE | PK_TANGENT_PRESSURE |
                      PK_ORIENTATION | PK_ROTATION;
  if (QScreen *screen = QGuiApplication::primaryScreen()) {
    // Example: a 1920 by 1080 desktop at the origin gives an extent of 192000 by 108000 counts.
    const QRect area = screen->virtualGeometry();
    Context.lcOutOrgX = area.left() * TabletCountsPerPixel;
    Context.lcOutOrgY = area.top() * TabletCountsPerPixel;
    Context.lcOutExtX = area.width() * TabletCountsPerPixel;
    Context.lcOutExtY = area.height() * TabletCountsPerPixel;
  }
}

int TTablet::ContextStatus() const
{
  int status = FContextEnabled ? 0 : int(CXS_DISABLED);
  status |= QGuiApplication::applicationState() == Qt::ApplicationActive ? CXS_ONTOP : CXS_OBSCURED;
  return status;
}

void TTablet::Open()
{
  if (FContextHandle != 0)
    Close();
  // The throw leaves no context open, because any earlier one was already closed.
  if (!GetAvailable())
    throw Exception("Tablet context failed to open.");
  FContextHandle = ++NextContextHandle;
  FContextEnabled = true;
  FHasLastPacket = false;
  // Clearing the last packet and cursor makes the first packet after opening mark all its fields
  // as changed and count as a cursor change.
  FLastDevice = -1;
  FLastCursor = UINT32_MAX;
  Context.lcStatus = uint32_t(ContextStatus());
  if (OnContextOpen)
    OnContextOpen(this, int(FContextHandle), ContextStatus());
}

void TTablet::Close()
{
  if (FContextHandle == 0)
    return;
  // The handle and status are taken before clearing, so the close handler sees the context as it
  // was.
  const uint32_t handle = FContextHandle;
  const int status = ContextStatus();
  FContextHandle = 0;
  FContextEnabled = false;
  if (OnContextClose)
    OnContextClose(this, int(handle), status);
}

void TTablet::OutputAreaChanged()
{
  if (FContextHandle == 0)
    return;
  // GetDefaultContext only works out the new output area here; the caller's other edits to Context
  // are put back around it.
  const TLogContext edited = Context;
  GetDefaultContext();
  const TLogContext area = Context;
  Context = edited;
  Context.lcOutOrgX = area.lcOutOrgX;
  Context.lcOutOrgY = area.lcOutOrgY;
  Context.lcOutExtX = area.lcOutExtX;
  Context.lcOutExtY = area.lcOutExtY;
  if (OnContextUpdate)
    OnContextUpdate(this, int(FContextHandle), ContextStatus());
}

void TTablet::DeviceSeen(int64_t Id, const QString &Name)
{
  // Each id is recorded and reported at most once.
  if (std::find(FSeenDevices.begin(), FSeenDevices.end(), Id) != FSeenDevices.end())
    return;
  const auto devices = QInputDevice::devices();
  const bool listed = std::any_of(devices.begin(), devices.end(),
                                  [Id](const QInputDevice *d) { return d->systemId() == Id; });
  // Every new id is recorded, whether Qt lists it or not, so GetAvailable turns true; only an
  // unlisted id raises OnInfoChanged, with its index in FSeenDevices.
  FSeenDevices.push_back(Id);
  if (FSeenName.isEmpty())
    FSeenName = Name;
  if (!listed && OnInfoChanged)
    OnInfoChanged(this, 0, WTI_DEVICES, uint16_t(FSeenDevices.size() - 1));
}

bool TTablet::eventFilter(QObject *Watched, QEvent *Event)
{
  switch (Event->type()) {
  case QEvent::TabletPress:
  case QEvent::TabletMove:
  case QEvent::TabletRelease: {
    auto *tablet = static_cast<QTabletEvent *>(Event);
    TabletEvent(tablet);
    // Returning true consumes the pen event, so it does not also reach widgets as mouse input.
    return FContextHandle != 0 && FContextEnabled;
  }
  case QEvent::TabletEnterProximity:
  case QEvent::TabletLeaveProximity: {
    auto *tablet = static_cast<QTabletEvent *>(Event);
    // Devices are noted before the context check, so a proximity event alone makes the tablet
    // available.
    if (const QPointingDevice *device = tablet->pointingDevice())
      DeviceSeen(device->systemId(), device->name());
    if (FContextHandle == 0 || !FContextEnabled)
      return false;
    if (OnProximity)
      OnProximity(this, FContextHandle, Event->type() == QEvent::TabletEnterProximity);
    return true;
  }
  case QEvent::ApplicationStateChange:
    // The filter sees events of every object, so only the application object's state change is
    // taken.
    if (Watched == qApp && FContextHandle != 0 && OnContextOverlap)
      OnContextOverlap(this, int(FContextHandle), ContextStatus());
    return false;
  default:
    return false;
  }
}

void TTablet::TabletEvent(QTabletEvent *Event)
{
  const QPointingDevice *device = Event->pointingDevice();
  const int64_t deviceId = device ? device->systemId() : -1;
  DeviceSeen(deviceId, device ? device->name() : QString());
  if (FContextHandle == 0 || !FContextEnabled)
    return;

  TTabletPacket p;
  const uint32_t cursor = CursorOf(device);
  p.pkContext = FContextHandle;
  p.pkStatus = cursor == TabletCursorEraser ? TPS_INVERT : 0;
  // Keeps the low 32 bits of the millisecond timestamp.
  p.pkTime = uint32_t(Event->timestamp());
  // Raised for every packet that is built, whether or not it is delivered.
  p.pkSerialNumber = ++FSerial;
  p.pkCursor = cursor;
  p.pkButtons = uint32_t(Event->buttons().toInt());
  // Example: a pen at global position 100.5, 20 gives 10050, 2000.
  const QPointF global = Event->globalPosition() * TabletCountsPerPixel;
  p.pkX = int32_t(std::lround(global.x()));
  p.pkY = int32_t(std::lround(global.y()));
  p.pkZ = int32_t(std::lround(Event->z()));
  // Example: pressure 0.5 gives lround(511.5), which is 512.
  p.pkNormalPressure = uint32_t(std::lround(std::clamp(Event->pressure(), 0.0, 1.0) * TabletPressureMax));
  p.pkTangentPressure =
      int32_t(std::lround(std::clamp(Event->tangentialPressure(), -1.0, 1.0) * TabletPressureMax));
  const double tx = std::tan(qDegreesToRadians(Event->xTilt()));
  const double ty = std::tan(qDegreesToRadians(Event->yTilt()));
  // The lean direction comes from the two tilt tangents; an upright pen has no direction and gets
  // 0. Example: xTilt 45 and yTilt 0 give tx 1 and ty 0, so atan2(1, 0) is 90 degrees, stored as
  // 900.
  p.orAzimuth = tx == 0 && ty == 0 ? 0 : TenthsOfTurn(qRadiansToDegrees(std::atan2(tx, -ty)));
  // hypot of the tangents is the tangent of the total lean from vertical, so the altitude is 90
  // minus that lean: xTilt 45 alone gives 450, and no tilt gives 900.
  p.orAltitude = Tenths(90.0 - qRadiansToDegrees(std::atan(std::hypot(tx, ty))));
  if (cursor == TabletCursorEraser)
    p.orAltitude = -p.orAltitude;
  p.orTwist = TenthsOfTurn(Event->rotation());
  // Rotation carries the raw tilts, pitch from yTilt and roll from xTilt, and yaw repeats the
  // twist.
  p.roPitch = Tenths(Event->yTilt());
  p.roRoll = Tenths(Event->xTilt());
  p.roYaw = p.orTwist;
  if (FHasLastPacket) {
    const auto changed = [&](uint32_t Field, auto Now, auto Was) {
      if (Now != Was)
        p.pkChanged |= Field;
    };
    changed(PK_CONTEXT, p.pkContext, FLastPacket.pkContext);
    changed(PK_STATUS, p.pkStatus, FLastPacket.pkStatus);
    changed(PK_TIME, p.pkTime, FLastPacket.pkTime);
    // The serial number differs in every packet, so its bit is always set.
    p.pkChanged |= PK_SERIAL_NUMBER;
    changed(PK_CURSOR, p.pkCursor, FLastPacket.pkCursor);
    changed(PK_BUTTONS, p.pkButtons, FLastPacket.pkButtons);
    changed(PK_X, p.pkX, FLastPacket.pkX);
    changed(PK_Y, p.pkY, FLastPacket.pkY);
    changed(PK_Z, p.pkZ, FLastPacket.pkZ);
    changed(PK_NORMAL_PRESSURE, p.pkNormalPressure, FLastPacket.pkNormalPressure);
    changed(PK_TANGENT_PRESSURE, p.pkTangentPressure, FLastPacket.pkTangentPressure);
    if (p.orAzimuth != FLastPacket.orAzimuth || p.orAltitude != FLastPacket.orAltitude ||
        p.orTwist != FLastPacket.orTwist)
      p.pkChanged |= PK_ORIENTATION;
    if (p.roPitch != FLastPacket.roPitch || p.roRoll != FLastPacket.roRoll || p.roYaw != FLastPacket.roYaw)
      p.pkChanged |= PK_ROTATION;
  } else {
    // The first packet after Open marks every field the context asks for.
    p.pkChanged = Context.lcPktData;
  }
  // Stored even when nothing is delivered, so the next packet's changed bits compare against this
  // one.
  FLastPacket = p;
  FHasLastPacket = true;

  // A packet that the buffer cannot hold is not delivered at all rather than cut short.
  const bool fits = PacketSizeOf(Context.lcPktData) <= FPacketSize;
  // Each delivery re-encodes into the zeroed buffer, so the bytes after the packet's fields read
  // 0.
  const auto deliver = [&](const TPacketEvent &Handler) {
    if (!Handler || !fits)
      return;
    std::fill(FPacket.begin(), FPacket.end(), uint8_t(0));
    EncodePacket(p, Context.lcPktData, FPacket.data());
    Handler(this, p.pkSerialNumber, FContextHandle, FPacket.data());
  };
  // A change of device or cursor type counts as a new cursor; the last values are updated whether
  // or not the cursor message goes out.
  const bool newCursor = deviceId != FLastDevice || cursor != FLastCursor;
  FLastDevice = deviceId;
  FLastCursor = cursor;
  if (newCursor && (Context.lcOptions & CXO_CSRMESSAGES))
    deliver(OnCursorChanged);
  // A cursor handler may have closed the context.
  if (FContextHandle != 0 && (Context.lcOptions & CXO_MESSAGES))
    deliver(OnPacket);
}
