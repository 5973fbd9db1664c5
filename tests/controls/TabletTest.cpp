// The tablet component fed with synthetic Qt tablet events: the packet layout, which component
// hears the pen, proximity, the context's life, cursor changes and packets that do not fit.
#include "controls/Tablet.h"

#include "platform/core/Exception.h"

#include <QApplication>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

// The fields the plan page asks for: cursor, buttons, X, Y and normal pressure.
constexpr uint32_t PlanFields = 1504;

// Counts the tablet events that reach the widget, so a test can tell whether the component took
// the pen's events for itself.
class TPenTarget : public QWidget {
public:
  int TabletEvents = 0;

protected:
  void tabletEvent(QTabletEvent *Event) override
  {
    ++TabletEvents;
    Event->accept();
  }
};

// One OnPacket call: the packet's serial number, the context handle and the packet decoded with
// the context's fields.
struct TReceived {
  uint32_t Number;
  uint32_t Handle;
  TTabletPacket Packet;
};

class TabletTest : public ::testing::Test {
protected:
  static std::unique_ptr<QPointingDevice> MakeDevice(qint64 Id, const QString &Name,
                                                     QPointingDevice::PointerType Type)
  {
    return std::make_unique<QPointingDevice>(
        Name, Id, QInputDevice::DeviceType::Stylus, Type,
        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
  }

  // The target is shown so it can receive events and map global points to its own.
  void SetUp() override
  {
    Target.resize(200, 100);
    Target.show();
    QApplication::processEvents();
  }

  void Pen(QEvent::Type Type, QPointF Global, double Pressure, Qt::MouseButtons Buttons,
           QPointingDevice *Device = nullptr)
  {
    // The event is sent straight to the target, so it is handled before Pen returns. Global is
    // mapped to the target's local coordinates, and the tilt and rotation arguments are zero.
    QTabletEvent event(Type, Device ? Device : Stylus.get(), Target.mapFromGlobal(Global), Global, Pressure,
                       0, 0, 0, 0, 0, Qt::NoModifier, Qt::LeftButton, Buttons);
    QApplication::sendEvent(&Target, &event);
  }

  void Proximity(bool Entering, QPointingDevice *Device = nullptr)
  {
    QTabletEvent event(Entering ? QEvent::TabletEnterProximity : QEvent::TabletLeaveProximity,
                       Device ? Device : Stylus.get(), QPointF(), QPointF(), 0, 0, 0, 0, 0, 0, Qt::NoModifier,
                       Qt::NoButton, Qt::NoButton);
    // Proximity goes to the application object rather than to a widget.
    QApplication::sendEvent(qApp, &event);
  }

  // A loaded tablet that has met the pen, with the plan page's context open.
  void OpenPlanContext(TTablet &Tablet)
  {
    // The order matters: the component must be loaded, then meet the pen to become available, then
    // get the default context before its options and fields are set. The packet size of 20 is what
    // the five plan fields take.
    Tablet.Loaded();
    Proximity(true);
    ASSERT_TRUE(Tablet.GetAvailable());
    Tablet.GetDefaultContext();
    Tablet.Context.lcOptions |= CXO_SYSTEM | CXO_MESSAGES | CXO_CSRMESSAGES;
    Tablet.Context.lcPktData = PlanFields;
    Tablet.Context.lcMsgBase = WT_DEFBASE;
    Tablet.SetPacketSize(20);
    Tablet.Open();
  }

  void Record(TTablet &Tablet, std::vector<TReceived> &Into)
  {
    // Decoding uses lcPktData as it stands when the packet arrives, so a test that changes the
    // fields after Open decodes with the new ones.
    Tablet.OnPacket = [&Into, &Tablet](TObject *Sender, uint32_t Number, uint32_t Handle,
                                       const uint8_t *Buffer) {
      EXPECT_EQ(Sender, &Tablet);
      Into.push_back({Number, Handle, DecodePacket(Buffer, Tablet.Context.lcPktData)});
    };
  }

  TPenTarget Target;
  std::unique_ptr<QPointingDevice> Stylus = MakeDevice(4711, "Test pen", QPointingDevice::PointerType::Pen);
};

TEST(TabletPacket, LayoutFollowsTheChosenFields)
{
  // Five 4-byte fields give 20; no fields give no bytes.
  EXPECT_EQ(PacketSizeOf(PlanFields), 20);
  EXPECT_EQ(PacketSizeOf(0), 0);
  EXPECT_EQ(PacketSizeOf(0x3FFF), 12 * 4 + 2 * 12);

  TTabletPacket p;
  p.pkCursor = 1;
  p.pkButtons = 3;
  p.pkX = -250;
  p.pkY = 70000;
  p.pkNormalPressure = 1023;
  // Time is left out of the plan fields, so it is not written, and decoding gives 0 for it.
  p.pkTime = 99; // not asked for
  uint8_t bytes[20];
  EncodePacket(p, PlanFields, bytes);
  // Reads a 4-byte signed value; the fields lie in order at offsets 0, 4, 8, 12 and 16.
  const auto word = [&](int Offset) {
    int32_t v;
    std::memcpy(&v, bytes + Offset, 4);
    return v;
  };
  EXPECT_EQ(word(0), 1);
  EXPECT_EQ(word(4), 3);
  EXPECT_EQ(word(8), -250);
  EXPECT_EQ(word(12), 70000);
  EXPECT_EQ(word(16), 1023);

  TTabletPacket all;
  // Distinct values, some negative, so any field written to or read from the wrong place shows up
  // as a difference in the byte comparison.
  all.pkContext = 1, all.pkStatus = 2, all.pkTime = 3, all.pkChanged = 4, all.pkSerialNumber = 5;
  all.pkCursor = 6, all.pkButtons = 7, all.pkX = -8, all.pkY = 9, all.pkZ = -10;
  all.pkNormalPressure = 11, all.pkTangentPressure = -12, all.orAzimuth = 13;
  all.orAltitude = -14, all.orTwist = 15, all.roPitch = 16, all.roRoll = -17, all.roYaw = 18;
  std::vector<uint8_t> buffer(size_t(PacketSizeOf(0x3FFF)));
  EncodePacket(all, 0x3FFF, buffer.data());
  const TTabletPacket back = DecodePacket(buffer.data(), 0x3FFF);
  EXPECT_EQ(std::memcmp(&back, &all, sizeof all), 0);
  EXPECT_EQ(DecodePacket(bytes, PlanFields).pkTime, 0u);
}

TEST_F(TabletTest, WithoutATabletEnabledStaysFalseAndNothingOpens)
{
  TTablet tablet;
  // No proximity event was sent, so the component never met a tablet: enabling is refused and Open
  // throws.
  tablet.Loaded();
  ASSERT_FALSE(tablet.GetAvailable());
  EXPECT_TRUE(tablet.GetDeviceName().isEmpty());
  tablet.SetEnabled(true);
  EXPECT_FALSE(tablet.GetEnabled());
  try {
    tablet.Open();
    FAIL() << "opened without a tablet";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), "Tablet context failed to open.");
  }
  EXPECT_EQ(tablet.GetContextHandle(), 0u);
  // Close without a context leaves the handle at 0.
  tablet.Close();
  EXPECT_EQ(tablet.GetContextHandle(), 0u);
}

TEST_F(TabletTest, AComponentCreatedInCodeHearsNothing)
{
  TTablet loaded;
  OpenPlanContext(loaded);
  std::vector<TReceived> heard;
  Record(loaded, heard);

  // Never loaded, so none of its handlers fire; the loaded component still hears the press as a
  // single packet.
  TTablet inCode;
  int events = 0;
  inCode.OnPacket = [&](TObject *, uint32_t, uint32_t, const uint8_t *) { ++events; };
  inCode.OnCursorChanged = inCode.OnPacket;
  inCode.OnProximity = [&](TObject *, uint32_t, bool) { ++events; };
  inCode.OnInfoChanged = [&](TObject *, uint32_t, uint16_t, uint16_t) { ++events; };

  Proximity(true);
  Pen(QEvent::TabletPress, {10, 20}, 0.5, Qt::LeftButton);
  EXPECT_EQ(events, 0);
  // It did not even meet the pen.
  EXPECT_FALSE(inCode.GetAvailable());
  EXPECT_EQ(heard.size(), 1u);
}

TEST_F(TabletTest, ProximityTellsEnteringFromLeaving)
{
  TTablet tablet;
  std::vector<std::pair<uint32_t, bool>> calls;
  tablet.OnProximity = [&](TObject *, uint32_t Handle, bool Entering) {
    calls.push_back({Handle, Entering});
  };
  OpenPlanContext(tablet);
  // The proximity inside OpenPlanContext came before the handle existed; clearing drops it, so the
  // loop sees exactly its own three calls.
  calls.clear(); // the approach that made the tablet known came before the context
  const uint32_t handle = tablet.GetContextHandle();
  ASSERT_NE(handle, 0u);
  for (const bool entering : {true, false, true}) {
    Proximity(entering);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), std::make_pair(handle, entering));
  }
  EXPECT_EQ(calls.size(), 3u);
}

TEST_F(TabletTest, PenEventsBecomePacketsOfTheContext)
{
  TTablet tablet;
  std::vector<TReceived> got;
  Record(tablet, got);
  OpenPlanContext(tablet);
  EXPECT_EQ(tablet.GetDeviceName(), "Test pen");
  const uint32_t handle = tablet.GetContextHandle();

  // Coordinates are scaled by 100: 30.25 becomes 3025 and 40.5 becomes 4050. Pressure 0.5 × 1023 =
  // 511.5 rounds to 512.
  Pen(QEvent::TabletPress, {30.25, 40.5}, 0.5, Qt::LeftButton);
  Pen(QEvent::TabletMove, {31, 42}, 1.0, Qt::LeftButton);
  Pen(QEvent::TabletRelease, {31, 42}, 0.0, Qt::NoButton);
  // The pen's events stop at the component while its context is open.
  EXPECT_EQ(Target.TabletEvents, 0);

  ASSERT_EQ(got.size(), 3u);
  const TTabletPacket &press = got[0].Packet;
  EXPECT_EQ(press.pkCursor, TabletCursorPen);
  EXPECT_EQ(press.pkButtons, 1u);
  EXPECT_EQ(press.pkX, 3025);
  EXPECT_EQ(press.pkY, 4050);
  EXPECT_EQ(press.pkNormalPressure, 512u); // 0.5 x 1023, rounded
  EXPECT_EQ(got[1].Packet.pkNormalPressure, 1023u);
  EXPECT_EQ(got[1].Packet.pkButtons, 1u);
  EXPECT_EQ(got[2].Packet.pkButtons, 0u);
  EXPECT_EQ(got[2].Packet.pkNormalPressure, 0u);
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].Handle, handle);
    // Serial numbers rise by one per packet.
    EXPECT_EQ(got[i].Number, got[0].Number + i);
  }

  // Closed, the pen is the application's again and no packet comes.
  int closed = 0;
  tablet.OnContextClose = [&](TObject *, int Handle, int) {
    EXPECT_EQ(uint32_t(Handle), handle);
    ++closed;
  };
  // Closing fires OnContextClose once with the old handle and zeroes the handle; the next press
  // then reaches the widget and yields no packet.
  tablet.Close();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(tablet.GetContextHandle(), 0u);
  Pen(QEvent::TabletPress, {30, 40}, 0.5, Qt::LeftButton);
  EXPECT_EQ(got.size(), 3u);
  EXPECT_EQ(Target.TabletEvents, 1);
}

TEST_F(TabletTest, EnabledStopsAndResumesTheOpenContext)
{
  TTablet tablet;
  std::vector<TReceived> got;
  Record(tablet, got);
  OpenPlanContext(tablet);
  // While disabled, the pen's events pass through to the widget; enabling again resumes packets on
  // the same open context.
  tablet.SetEnabled(false);
  Pen(QEvent::TabletPress, {1, 1}, 0.5, Qt::LeftButton);
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(Target.TabletEvents, 1);
  tablet.SetEnabled(true);
  EXPECT_TRUE(tablet.GetEnabled());
  Pen(QEvent::TabletMove, {1, 1}, 0.5, Qt::LeftButton);
  EXPECT_EQ(got.size(), 1u);
}

TEST_F(TabletTest, OptionsChooseTheMessages)
{
  struct Case {
    uint32_t Options;
    size_t Packets;
    size_t CursorChanges;
  };
  // CXO_MESSAGES gives the three packets: pen press, pen move and eraser press. CXO_CSRMESSAGES
  // gives two cursor changes: the pen seen first, then the eraser.
  const Case cases[] = {
      {CXO_MESSAGES | CXO_CSRMESSAGES, 3, 2},
      {CXO_MESSAGES, 3, 0},
      {CXO_CSRMESSAGES, 0, 2},
      {0, 0, 0},
  };
  auto eraser = MakeDevice(4712, "Test eraser", QPointingDevice::PointerType::Eraser);
  for (const Case &c : cases) {
    TTablet tablet;
    std::vector<TReceived> packets, cursors;
    Record(tablet, packets);
    tablet.OnCursorChanged = [&](TObject *, uint32_t Number, uint32_t Handle, const uint8_t *B) {
      cursors.push_back({Number, Handle, DecodePacket(B, tablet.Context.lcPktData)});
    };
    OpenPlanContext(tablet);
    // The options are changed after Open, so they are read as each event arrives.
    tablet.Context.lcOptions = c.Options;
    Pen(QEvent::TabletPress, {5, 5}, 0.2, Qt::LeftButton);
    Pen(QEvent::TabletMove, {6, 5}, 0.2, Qt::LeftButton);
    Pen(QEvent::TabletPress, {6, 5}, 0.2, Qt::LeftButton, eraser.get());
    EXPECT_EQ(packets.size(), c.Packets) << c.Options;
    ASSERT_EQ(cursors.size(), c.CursorChanges) << c.Options;
    // Consumed either way: the context owns the pen.
    EXPECT_EQ(Target.TabletEvents, 0);
    if (c.CursorChanges) {
      EXPECT_EQ(cursors[0].Packet.pkCursor, TabletCursorPen);
      EXPECT_EQ(cursors[1].Packet.pkCursor, TabletCursorEraser);
    }
  }
}

TEST_F(TabletTest, APacketLargerThanTheBufferIsNotDelivered)
{
  TTablet tablet;
  std::vector<TReceived> got;
  Record(tablet, got);
  OpenPlanContext(tablet);
  // A 16-byte buffer is too small for the five plan fields, so the press is dropped. Four fields
  // fit in 16 bytes, and the move's Y of 6 arrives as 600.
  tablet.SetPacketSize(16);
  Pen(QEvent::TabletPress, {5, 5}, 0.2, Qt::LeftButton);
  EXPECT_TRUE(got.empty());
  tablet.Context.lcPktData = PK_CURSOR | PK_BUTTONS | PK_X | PK_Y;
  Pen(QEvent::TabletMove, {5, 6}, 0.2, Qt::LeftButton);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].Packet.pkY, 600);
}

TEST_F(TabletTest, ContextEventsAndNewDevices)
{
  TTablet tablet;
  std::vector<std::pair<std::string, int>> log;
  tablet.OnContextOpen = [&](TObject *, int Handle, int) { log.push_back({"open", Handle}); };
  tablet.OnContextClose = [&](TObject *, int Handle, int) { log.push_back({"close", Handle}); };
  std::vector<std::pair<uint16_t, uint16_t>> infos;
  tablet.OnInfoChanged = [&](TObject *, uint32_t, uint16_t Category, uint16_t Index) {
    infos.push_back({Category, Index});
  };
  OpenPlanContext(tablet);
  const int first = int(tablet.GetContextHandle());
  // The second Open closes the first context before opening the new one, hence the order in the
  // log.
  tablet.Open(); // a second Open replaces the context
  const int second = int(tablet.GetContextHandle());
  EXPECT_NE(first, second);
  tablet.Close();
  using Log = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(log, (Log{{"open", first}, {"close", first}, {"open", second}, {"close", second}}));

  auto eraser = MakeDevice(4713, "Other pen", QPointingDevice::PointerType::Eraser);
  // The handler was in place before OpenPlanContext, so the stylus's first approach logged device
  // index 0. The new eraser adds index 1, and the stylus, met once already, adds nothing.
  Proximity(true, eraser.get());
  Proximity(true); // already known
  using Infos = std::vector<std::pair<uint16_t, uint16_t>>;
  EXPECT_EQ(infos, (Infos{{WTI_DEVICES, 0}, {WTI_DEVICES, 1}}));
}

} // namespace
