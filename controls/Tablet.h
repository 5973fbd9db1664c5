// TTablet: the digitising tablet as a component. Qt's tablet events (QTabletEvent) stand where a
// tablet driver's context and window messages were: the component opens one context of its own,
// turns each pen event into a packet laid out as the context's packet fields ask, and raises the
// same events (packet, cursor change, proximity, device change, context open/close/overlap/update)
// that callers bind. The plan page binds OnPacket and decodes packets with DecodePacket.
//
// A tablet is present when Qt lists a stylus, airbrush or puck device, or when a loaded component
// has seen a tablet event. Packets flow only to a component that was loaded (Loaded, the step a
// form takes after building its components) and has an open, enabled context; while they flow
// the pen's events are consumed, so the pen does not also act as the mouse.
#pragma once

#include "platform/core/Object.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QTabletEvent;

// Packet fields (the context's lcPktData). A packet holds the chosen fields in this order; each is
// four bytes, orientation and rotation twelve.
constexpr uint32_t PK_CONTEXT = 0x0001;
constexpr uint32_t PK_STATUS = 0x0002;
constexpr uint32_t PK_TIME = 0x0004;
constexpr uint32_t PK_CHANGED = 0x0008;
constexpr uint32_t PK_SERIAL_NUMBER = 0x0010;
constexpr uint32_t PK_CURSOR = 0x0020;
constexpr uint32_t PK_BUTTONS = 0x0040;
constexpr uint32_t PK_X = 0x0080;
constexpr uint32_t PK_Y = 0x0100;
constexpr uint32_t PK_Z = 0x0200;
constexpr uint32_t PK_NORMAL_PRESSURE = 0x0400;
constexpr uint32_t PK_TANGENT_PRESSURE = 0x0800;
constexpr uint32_t PK_ORIENTATION = 0x1000;
constexpr uint32_t PK_ROTATION = 0x2000;

// Context options (lcOptions).
constexpr uint32_t CXO_SYSTEM = 0x0001;
constexpr uint32_t CXO_PEN = 0x0002;
constexpr uint32_t CXO_MESSAGES = 0x0004;
constexpr uint32_t CXO_CSRMESSAGES = 0x0008;

// Context status (lcStatus and the status argument of the context events).
constexpr uint32_t CXS_DISABLED = 0x0001;
constexpr uint32_t CXS_OBSCURED = 0x0002;
constexpr uint32_t CXS_ONTOP = 0x0004;

// Packet status bits.
constexpr uint32_t TPS_PROXIMITY = 0x0001;
constexpr uint32_t TPS_INVERT = 0x0010;

// The message base a context keeps; the editor sets it explicitly.
constexpr uint32_t WT_DEFBASE = 0x7FF0;
// The category of device information, as OnInfoChanged reports a newly seen device.
constexpr uint16_t WTI_DEVICES = 100;

// Positions are the pen's global screen position (Y grows downward) in hundredths of a logical
// pixel; pressure runs from 0 to TabletPressureMax.
constexpr int TabletCountsPerPixel = 100;
constexpr int TabletPressureMax = 1023;

// Cursor numbers of the packet's cursor field.
constexpr uint32_t TabletCursorPuck = 0;
constexpr uint32_t TabletCursorPen = 1;
constexpr uint32_t TabletCursorEraser = 2;

// The tablet context record: filled by GetDefaultContext, edited by the caller before Open.
struct TLogContext {
  QString lcName;
  uint32_t lcOptions = 0;
  uint32_t lcStatus = 0;
  uint32_t lcMsgBase = WT_DEFBASE;
  uint32_t lcPktData = 0;
  // The output area in counts: the virtual desktop.
  int32_t lcOutOrgX = 0;
  int32_t lcOutOrgY = 0;
  int32_t lcOutExtX = 0;
  int32_t lcOutExtY = 0;
};

// Every field a packet may hold, decoded. Fields the context did not ask for stay 0.
struct TTabletPacket {
  uint32_t pkContext = 0;
  uint32_t pkStatus = 0;
  uint32_t pkTime = 0;
  uint32_t pkChanged = 0;
  uint32_t pkSerialNumber = 0;
  uint32_t pkCursor = 0;
  // Pressed buttons as bits: 1 the tip (left), 2 the right, 4 the middle button, then the others
  // in Qt's order.
  uint32_t pkButtons = 0;
  int32_t pkX = 0;
  int32_t pkY = 0;
  int32_t pkZ = 0;
  uint32_t pkNormalPressure = 0;
  int32_t pkTangentPressure = 0;
  // Tenths of a degree: azimuth clockwise from up, altitude above the surface (negative for the
  // eraser end), twist around the pen.
  int32_t orAzimuth = 0;
  int32_t orAltitude = 0;
  int32_t orTwist = 0;
  int32_t roPitch = 0;
  int32_t roRoll = 0;
  int32_t roYaw = 0;
};

// Bytes of a packet with the given fields (20 for cursor, buttons, X, Y and pressure).
int PacketSizeOf(uint32_t PktData);
// Writes the fields of PktData in packet order; Buffer holds at least PacketSizeOf(PktData) bytes.
void EncodePacket(const TTabletPacket &Packet, uint32_t PktData, uint8_t *Buffer);
TTabletPacket DecodePacket(const uint8_t *Buffer, uint32_t PktData);

using TPacketEvent = std::function<void(TObject *Sender, uint32_t PacketNumber, uint32_t ContextHandle,
                                        const uint8_t *pPacket)>;
using TProximityEvent = std::function<void(TObject *Sender, uint32_t ContextHandle, bool Entering)>;
using TInfoChangedEvent =
    std::function<void(TObject *Sender, uint32_t Manager, uint16_t Category, uint16_t Index)>;
using TContextEvent = std::function<void(TObject *Sender, int ContextHandle, int StatusFlags)>;

class TTablet : public QObject, public TObject {
  Q_OBJECT
public:
  explicit TTablet(QObject *Owner = nullptr);
  ~TTablet() override;

  // Hooks the application's tablet input; a component created in code and never loaded hears
  // nothing.
  void Loaded();

  bool GetEnabled() const { return FEnabled; }
  // Without a tablet Enabled stays false; with one it also enables or disables the open context.
  void SetEnabled(bool Value);
  bool GetAvailable() const;
  // The name of the tablet device, at most 100 characters; empty without a tablet.
  QString GetDeviceName() const;
  uint8_t GetPacketSize() const { return FPacketSize; }
  void SetPacketSize(uint8_t Value);
  // The open context, 0 when none.
  uint32_t GetContextHandle() const { return FContextHandle; }

  TLogContext Context;
  void GetDefaultContext();
  // Opens the context described by Context, enabled; throws "Tablet context failed to open."
  // when there is no tablet. An open context is closed first.
  void Open();
  void Close();

  TPacketEvent OnPacket;
  TPacketEvent OnCursorChanged;
  TProximityEvent OnProximity;
  TInfoChangedEvent OnInfoChanged;
  TContextEvent OnContextOpen;
  TContextEvent OnContextClose;
  TContextEvent OnContextOverlap;
  TContextEvent OnContextUpdate;

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  void TabletEvent(QTabletEvent *Event);
  void DeviceSeen(int64_t Id, const QString &Name);
  int ContextStatus() const;
  void OutputAreaChanged();

  bool FEnabled = false;
  bool FLoaded = false;
  bool FContextEnabled = false;
  uint32_t FContextHandle = 0;
  uint8_t FPacketSize = 0;
  std::vector<uint8_t> FPacket;
  uint32_t FSerial = 0;
  // The last packet sent and the cursor it came from, for the changed bits and cursor changes.
  TTabletPacket FLastPacket;
  bool FHasLastPacket = false;
  int64_t FLastDevice = -1;
  uint32_t FLastCursor = UINT32_MAX;
  // System ids of tablet devices seen in events that Qt did not list.
  std::vector<int64_t> FSeenDevices;
  QString FSeenName;
};
