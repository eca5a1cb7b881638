// The producer's descriptions as a consumer sees them: each loads in our GenICam engine, names
// the standard features, reads back over the producer's own port what the entry points report,
// and writes through the camera's features drive the camera.
#include <algorithm>
#include <string>
#include <vector>

#include "GenApi/GenApi.h"
#include "Polling.h"
#include "ProducerApi.h"

using namespace GenTL;
using namespace GenApi;
using kdga_test::QueryText;

namespace {

// The engine's register space over one producer port, one call per request.
class ProducerPort : public IPort {
 public:
  // Keeps a reference to the entry point table and a plain handle, so both must stay valid as long
  // as the engine may read or write through this object. It does not close the handle.
  ProducerPort(const kdga_test::ProducerApi& api, PORT_HANDLE port) : api_(api), port_(port) {}
  void Read(void* buffer, std::int64_t address, std::int64_t length) override {
    // The entry point takes the size by pointer and may write to it, so it gets a local copy and
    // not the engine's argument.
    std::size_t size = static_cast<std::size_t>(length);
    const GC_ERROR rc = api_.GCReadPort(port_, static_cast<std::uint64_t>(address), buffer, &size);
    // The interface returns nothing, so an exception is the only way to tell the engine that the
    // producer refused. The tests that expect or forbid exceptions rely on this.
    if (rc != GC_ERR_SUCCESS) Fail("read", rc, address);
  }
  void Write(const void* buffer, std::int64_t address, std::int64_t length) override {
    std::size_t size = static_cast<std::size_t>(length);
    const GC_ERROR rc = api_.GCWritePort(port_, static_cast<std::uint64_t>(address), buffer, &size);
    if (rc != GC_ERR_SUCCESS) Fail("write", rc, address);
  }
  // The port claims full access even when the device was opened read-only, so a refusal by the
  // producer shows up as a failed call and not as a port limit.
  EAccessMode GetAccessMode() const override { return RW; }

 private:
  // Builds messages such as "write at 256 failed with -1005", with the address in decimal. The
  // exception type differs from the engine's own range and access exceptions, so a test can tell
  // who refused.
  [[noreturn]] static void Fail(const char* what, GC_ERROR rc, std::int64_t address) {
    throw GenICam::RuntimeException(std::string(what) + " at " + std::to_string(address) +
                                    " failed with " + std::to_string(rc));
  }
  const kdga_test::ProducerApi& api_;
  PORT_HANDLE port_;
};

// A write-only node is not readable here, though Writable and Available both accept it.
bool Readable(const IBase* node) {
  const EAccessMode mode = node->GetAccessMode();
  return mode == RO || mode == RW;
}
bool Writable(const IBase* node) {
  const EAccessMode mode = node->GetAccessMode();
  return mode == WO || mode == RW;
}
// Accepts write-only nodes too, which suits commands: they can be usable without being readable.
// Only "not available" and "not implemented" are turned down.
bool Available(const IBase* node) {
  const EAccessMode mode = node->GetAccessMode();
  return mode != NA && mode != NI;
}

// One row per producer module: the name labels failures, and the kind selects both the description
// text and the port handle.
struct Module {
  const char* name;
  std::int32_t kind;
  std::vector<const char*> features;  // standard features a consumer expects
};

// The tests go through the rows by kind, so the row order does not matter, but the length of each
// feature list also sets how many readable values the reading test demands.
const Module kModules[] = {
    {"system",
     KDSIM_MODULE_SYSTEM,
     {"TLID", "TLVendorName", "TLModelName", "TLVersion", "TLType", "TLFileName", "TLDisplayName",
      "TLPath", "GenTLVersionMajor", "GenTLVersionMinor", "InterfaceUpdateList",
      "InterfaceSelector", "InterfaceID", "InterfaceDisplayName"}},
    {"interface",
     KDSIM_MODULE_INTERFACE,
     {"InterfaceID", "InterfaceDisplayName", "InterfaceType", "DeviceUpdateList", "DeviceSelector",
      "DeviceID", "DeviceVendorName", "DeviceModelName", "DeviceSerialNumber",
      "DeviceAccessStatus"}},
    {"device",
     KDSIM_MODULE_DEVICE,
     {"DeviceID", "DeviceVendorName", "DeviceModelName", "DeviceSerialNumber", "DeviceUserID",
      "DeviceType", "DeviceAccessStatus", "StreamSelector", "StreamID"}},
    {"remote device",
     KDSIM_MODULE_REMOTE_DEVICE,
     {"DeviceControl",
      "ImageFormatControl",
      "AcquisitionControl",
      "AnalogControl",
      "EventControl",
      "DeviceVendorName",
      "DeviceModelName",
      "DeviceSerialNumber",
      "Width",
      "Height",
      "WidthMax",
      "HeightMax",
      "OffsetX",
      "OffsetY",
      "PixelFormat",
      "PayloadSize",
      "ExposureTime",
      "Gain",
      "AcquisitionMode",
      "AcquisitionStart",
      "AcquisitionStop",
      "AcquisitionFrameRate",
      "TriggerSelector",
      "TriggerMode",
      "TriggerSource",
      "TriggerSoftware",
      "TestPattern",
      "DeviceTemperature",
      "EventSelector",
      "EventNotification"}},
    {"stream",
     KDSIM_MODULE_STREAM,
     {"StreamID", "StreamType", "StreamAnnouncedBufferCount", "StreamAnnounceBufferMinimum",
      "StreamDeliveredFrameCount", "StreamLostFrameCount", "StreamStartedFrameCount",
      "StreamIsGrabbing"}},
};

// Each test starts from a freshly opened chain of handles. Load joins a description to the real
// port, while Register reads the camera directly, so the two paths can be compared.
class DescriptionsTest : public kdga_test::ProducerTest {
 protected:
  void SetUp() override { c = OpenChain(); }

  // The kind is used as an index without a check, so the order of this array must match the
  // numbering of the KDSIM_MODULE_ constants.
  PORT_HANDLE Handle(std::int32_t kind) const {
    PORT_HANDLE const handles[] = {c.tl, c.iface, c.dev, c.port, c.ds};
    return handles[kind];
  }

  // A node map of the port's description, connected to the port like a consumer does: to the
  // port node named by its display name.
  struct Loaded {
    // The map is connected through a raw pointer to the port object, so the two are kept together,
    // and the port lives on the heap to keep its address fixed.
    CNodeMapRef map;
    std::unique_ptr<ProducerPort> port;
  };
  // The handle is taken from the chain at the time of the call. A test that reopens a device must
  // therefore store the new handles in the chain before it loads a map.
  std::unique_ptr<Loaded> Load(std::int32_t kind) {
    auto loaded = std::make_unique<Loaded>();
    loaded->map._LoadXMLFromString(ports.DescriptionText(kind).c_str());
    loaded->port = std::make_unique<ProducerPort>(api, Handle(kind));
    NodeList_t nodes;
    loaded->map._GetNodes(nodes);
    // Port nodes are found by interface type and not by name. A failed connection is recorded
    // without ending the test, so later reads through that map may fail as well.
    for (INode* node : nodes) {
      if (node->GetPrincipalInterfaceType() == intfIPort) {
        EXPECT_TRUE(loaded->map._Connect(loaded->port.get(), node->GetDisplayName()));
      }
    }
    return loaded;
  }
  // Goes round the node map to the remote device's port, which makes it an independent check of
  // what the map read or wrote. If the read fails, the failure is recorded and the value is
  // normally the initial 0.
  std::uint32_t Register(std::uint64_t address) {
    std::uint32_t value = 0;
    std::size_t size = sizeof value;
    EXPECT_EQ(api.GCReadPort(c.port, address, &value, &size), GC_ERR_SUCCESS);
    return value;
  }

  // A const name for the control object of the base fixture, so only its const methods can be
  // called through it.
  const kdsim::Control& ports = sim;
  Chain c;
};

TEST_F(DescriptionsTest, EveryDescriptionLoadsWithItsStandardFeatures) {
  // No port is connected in this test: it checks only the structure of the description, which
  // needs no register access.
  for (const Module& m : kModules) {
    const std::string text = ports.DescriptionText(m.kind);
    EXPECT_NE(text.find("xmlns=\"http://www.genicam.org/GenApi/Version_1_1\""), std::string::npos)
        << m.name;
    CNodeMapRef map;
    // A map that did not load has no nodes to look up, so this failure ends the test and does not
    // just get recorded.
    ASSERT_NO_THROW(map._LoadXMLFromString(text.c_str())) << m.name;
    INode* root = map._GetNode("Root");
    ASSERT_NE(root, nullptr) << m.name;
    EXPECT_EQ(root->GetPrincipalInterfaceType(), intfICategory);
    INode* port = map._GetNode("Device");
    ASSERT_NE(port, nullptr) << m.name;
    EXPECT_EQ(port->GetPrincipalInterfaceType(), intfIPort);
    // Load passes the display name to the connect call, so a different display name here would
    // break consumers that expect "Device", even if the node name were right.
    EXPECT_EQ(port->GetDisplayName(), "Device") << m.name << ": consumers connect by it";
    for (const char* feature : m.features) {
      INode* node = map._GetNode(feature);
      ASSERT_NE(node, nullptr) << m.name << ": " << feature;
      // Finding a node by name is not enough: a node outside the category tree under Root exists
      // in the map but is not offered as a feature.
      EXPECT_TRUE(node->IsFeature()) << m.name << ": " << feature << " is in a category";
    }
  }
}

// Every readable value of every description reads over the producer's port: no register of a
// description lies outside the map, and no formula fails.
TEST_F(DescriptionsTest, EveryReadableValueReadsOverTheProducerPort) {
  for (const Module& m : kModules) {
    const auto loaded = Load(m.kind);
    NodeList_t nodes;
    loaded->map._GetNodes(nodes);
    std::size_t read = 0;
    for (INode* node : nodes) {
      CValuePtr value(node);
      // Nodes without a value interface leave the pointer invalid. Commands do have that
      // interface, so they must be left out by type.
      if (!value.IsValid() || node->GetPrincipalInterfaceType() == intfICommand) continue;
      // Access can depend on the state of the camera, so nodes that are unavailable right now are
      // skipped and not counted as failures.
      if (!Readable(value)) continue;
      // The conversion pulls the value through ProducerPort, so an address that the producer
      // rejects ends up here as an exception.
      EXPECT_NO_THROW(value->ToString()) << m.name << ": " << node->GetName();
      ++read;
    }
    // Guards against a loop that skips everything and passes. The system row lists 14 features, so
    // more than 7 values must have been read; the device row lists 9, and integer division asks
    // for more than 4.
    EXPECT_GT(read, m.features.size() / 2) << m.name;
  }
}

TEST_F(DescriptionsTest, ModuleFeaturesReportWhatTheEntryPointsReport) {
  const auto tl = Load(KDSIM_MODULE_SYSTEM);
  // Asks the entry point directly, so the map's text is compared with a value that did not pass
  // through the description.
  auto gcInfo = [&](std::int32_t cmd) {
    return QueryText([&](auto* t, void* b, auto* s) { return api.GCGetInfo(cmd, t, b, s); });
  };
  EXPECT_EQ(CStringPtr(tl->map._GetNode("TLVendorName"))->GetValue(), gcInfo(TL_INFO_VENDOR));
  EXPECT_EQ(CStringPtr(tl->map._GetNode("TLPath"))->GetValue(), gcInfo(TL_INFO_PATHNAME));
  EXPECT_EQ(CIntegerPtr(tl->map._GetNode("GenTLVersionMinor"))->GetValue(), 5);
  CCommandPtr(tl->map._GetNode("InterfaceUpdateList"))->Execute();
  CIntegerPtr selector(tl->map._GetNode("InterfaceSelector"));
  // The maximum is the last valid index, so 0 means that exactly one interface is listed.
  EXPECT_EQ(selector->GetMax(), 0);
  EXPECT_EQ(CStringPtr(tl->map._GetNode("InterfaceID"))->GetValue(), "SimIF0");

  const auto iface = Load(KDSIM_MODULE_INTERFACE);
  // Opening the chain does not fill the interface's own device list, so the command must run
  // before the selector has two devices to offer.
  CCommandPtr(iface->map._GetNode("DeviceUpdateList"))->Execute();
  CIntegerPtr devices(iface->map._GetNode("DeviceSelector"));
  EXPECT_EQ(devices->GetMax(), 1);
  // Device 1 is not opened by the chain and reports "ReadWrite", while device 0 is and reports
  // "OpenReadWrite". Both values come from the same node, so it must follow the selector.
  devices->SetValue(1);
  EXPECT_EQ(CStringPtr(iface->map._GetNode("DeviceID"))->GetValue(), "SimDev1");
  EXPECT_EQ(CEnumerationPtr(iface->map._GetNode("DeviceAccessStatus"))->ToString(), "ReadWrite");
  devices->SetValue(0);
  EXPECT_EQ(CEnumerationPtr(iface->map._GetNode("DeviceAccessStatus"))->ToString(),
            "OpenReadWrite");

  const auto ds = Load(KDSIM_MODULE_STREAM);
  CIntegerPtr announced(ds->map._GetNode("StreamAnnouncedBufferCount"));
  EXPECT_EQ(announced->GetValue(), 0);
  // Buffers of 16 bytes are enough because nothing is acquired here. The node pointer from before
  // the announcement is reused on purpose, so a cached 0 would be noticed.
  Announce(c.ds, 2, 16);
  EXPECT_EQ(announced->GetValue(), 2) << "counters are never cached";
  EXPECT_FALSE(CBooleanPtr(ds->map._GetNode("StreamIsGrabbing"))->GetValue());
}

TEST_F(DescriptionsTest, CameraFeaturesMatchTheRegisters) {
  const auto cam = Load(KDSIM_MODULE_REMOTE_DEVICE);
  CIntegerPtr width(cam->map._GetNode("Width"));
  CIntegerPtr payload(cam->map._GetNode("PayloadSize"));
  // The expected value comes from the raw register, so a wrong address or length in the
  // description cannot hide behind the same map.
  EXPECT_EQ(width->GetValue(), Register(KDSIM_REG_WIDTH));
  EXPECT_EQ(payload->GetValue(), Register(KDSIM_REG_PAYLOAD_SIZE));
  EXPECT_EQ(width->GetMax(), KDSIM_MAX_WIDTH);
  EXPECT_EQ(CStringPtr(cam->map._GetNode("DeviceVendorName"))->GetValue(), "KdSim");
  EXPECT_EQ(CStringPtr(cam->map._GetNode("DeviceSerialNumber"))->GetValue(), "SN-SimDev0");

  struct Geometry {
    std::int64_t width;
    std::int64_t height;
    const char* format;
    std::int64_t payload;
  };
  // Whole bytes: 15 packed 12-bit pixels end in half a byte. The last one stays for the
  // offset checks below.
  for (const Geometry g : {Geometry{320, 200, "Mono8", 64000}, Geometry{100, 50, "Mono16", 10000},
                           Geometry{64, 48, "BayerRG8", 3072}, Geometry{5, 3, "Mono12p", 23},
                           Geometry{6, 2, "YCbCr422_8", 24}, Geometry{64, 48, "RGB8", 9216}}) {
    // The offsets are still zero during the loop, so each width and height is limited only by the
    // sensor size.
    width->SetValue(g.width);
    CIntegerPtr(cam->map._GetNode("Height"))->SetValue(g.height);
    CEnumerationPtr(cam->map._GetNode("PixelFormat"))->FromString(g.format);
    EXPECT_EQ(Register(KDSIM_REG_WIDTH), g.width);
    // The payload is width times height times bits per pixel, rounded up to whole bytes. For 5 x 3
    // in Mono12p, 180 bits are 22.5 bytes and give 23; for 6 x 2 in YCbCr422_8, 16 bits per pixel
    // give 24.
    EXPECT_EQ(payload->GetValue(), g.payload) << g.format;
    EXPECT_EQ(payload->GetValue(), Register(KDSIM_REG_PAYLOAD_SIZE)) << g.format;
    EXPECT_EQ(payload->GetValue(), StreamInfo<std::size_t>(c.ds, STREAM_INFO_PAYLOAD_SIZE));
  }
  CIntegerPtr offsetX(cam->map._GetNode("OffsetX"));
  // The 64 is the width left by the last geometry in the list, so changing that row changes this
  // limit.
  EXPECT_EQ(offsetX->GetMax(), KDSIM_MAX_WIDTH - 64);
  offsetX->SetValue(1000);
  EXPECT_EQ(width->GetMax(), KDSIM_MAX_WIDTH - 1000) << "the offset narrows the width";
  // The exception type shows that the engine's range check stopped the value; a refusal by the
  // producer would arrive as the exception thrown in Fail.
  EXPECT_THROW(width->SetValue(KDSIM_MAX_WIDTH), GenICam::OutOfRangeException);
}

TEST_F(DescriptionsTest, WidthWrittenThroughTheMapShapesTheFrames) {
  const auto cam = Load(KDSIM_MODULE_REMOTE_DEVICE);
  CIntegerPtr width(cam->map._GetNode("Width"));
  width->SetValue(200);
  CEnumerationPtr(cam->map._GetNode("PixelFormat"))->FromString("Mono16");
  const std::size_t payload = StreamInfo<std::size_t>(c.ds, STREAM_INFO_PAYLOAD_SIZE);
  // The height was not set and keeps its default of 480, so the payload is 200 * 480 * 2 = 192000
  // bytes. It is read after the format change because the buffer below is allocated with it.
  EXPECT_EQ(payload, 200u * 480u * 2u);

  const auto buffers = Announce(c.ds, 1, payload);
  ASSERT_EQ(api.DSQueueBuffer(c.ds, buffers[0]), GC_ERR_SUCCESS);
  ASSERT_EQ(api.DSStartAcquisition(c.ds, ACQ_START_FLAGS_DEFAULT, 1), GC_ERR_SUCCESS);
  // Nothing waits for the frame here, so the lock has to hold whether or not the single requested
  // frame is already finished.
  EXPECT_FALSE(Writable(width)) << "locked while acquiring";
  EXPECT_THROW(width->SetValue(100), GenICam::AccessException);
  // The frame is produced asynchronously, so the buffer may be examined only once it has reached
  // the output queue.
  ASSERT_TRUE(kdga_test::Eventually([&] { return Queue(KDSIM_QUEUE_OUTPUT).size() == 1; }));
  EXPECT_EQ(BufferInfo<std::size_t>(c.ds, buffers[0], BUFFER_INFO_WIDTH), 200u);
  EXPECT_EQ(BufferInfo<std::uint64_t>(c.ds, buffers[0], BUFFER_INFO_PIXELFORMAT),
            KDSIM_PIXEL_MONO16);
  const auto* image = BufferInfo<std::uint8_t*>(c.ds, buffers[0], BUFFER_INFO_BASE);
  // Checks the pixels themselves, since correct width and format fields alone would not show that
  // the image was generated in the new shape.
  EXPECT_TRUE(kdsim::CheckPattern(image, payload, 1, 200, 480, KDSIM_PIXEL_MONO16));
  ASSERT_EQ(api.DSStopAcquisition(c.ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
  // The same node becomes writable again without reloading the map, so its access mode must not
  // stay cached from the locked state.
  EXPECT_TRUE(Writable(width));
}

TEST_F(DescriptionsTest, SoftwareTriggerThroughTheMapGivesOneFrame) {
  const auto cam = Load(KDSIM_MODULE_REMOTE_DEVICE);
  CCommandPtr trigger(cam->map._GetNode("TriggerSoftware"));
  EXPECT_FALSE(Available(trigger)) << "only in trigger mode";
  // Trigger mode is switched on before the acquisition starts, so no free-running frame can reach
  // the queue and spoil the count.
  CEnumerationPtr(cam->map._GetNode("TriggerMode"))->FromString("On");
  ASSERT_TRUE(Available(trigger));

  // Two buffers cover the two frames expected in this test: one from the first trigger and one
  // after the camera is armed again.
  const auto buffers = Announce(c.ds, 2, 640 * 480);
  for (auto* b : buffers) ASSERT_EQ(api.DSQueueBuffer(c.ds, b), GC_ERR_SUCCESS);
  // The frame count is unlimited, so only the trigger can explain why exactly one frame arrives.
  ASSERT_EQ(api.DSStartAcquisition(c.ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
  trigger->Execute();
  ASSERT_TRUE(kdga_test::Eventually([&] { return Queue(KDSIM_QUEUE_OUTPUT).size() == 1; }));
  EXPECT_TRUE(trigger->IsDone());
  // The absence of a second frame cannot be waited for, so the test allows 20 ms for an unwanted
  // one to appear before it reads the count.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(StreamInfo<std::uint64_t>(c.ds, STREAM_INFO_NUM_DELIVERED), 1u) << "exactly one";

  // AcquisitionStop disarms the camera: a trigger then starts nothing.
  CCommandPtr(cam->map._GetNode("AcquisitionStop"))->Execute();
  trigger->Execute();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Counts started frames and not delivered ones, so a frame that began but was never completed
  // would be noticed too.
  EXPECT_EQ(StreamInfo<std::uint64_t>(c.ds, STREAM_INFO_NUM_STARTED), 1u);
  CCommandPtr(cam->map._GetNode("AcquisitionStart"))->Execute();
  trigger->Execute();
  // The first buffer was never taken from the output queue, so the second frame brings its size to
  // 2. The stream itself kept running; only the camera was disarmed.
  ASSERT_TRUE(kdga_test::Eventually([&] { return Queue(KDSIM_QUEUE_OUTPUT).size() == 2; }));
}

TEST_F(DescriptionsTest, SelectedFeaturesFollowTheirSelectors) {
  const auto cam = Load(KDSIM_MODULE_REMOTE_DEVICE);
  CEnumerationPtr selector(cam->map._GetNode("EventSelector"));
  CEnumerationPtr notification(cam->map._GetNode("EventNotification"));
  // Only ExposureEnd is switched on. FrameStart must still read "Off", and going back must read
  // "On", which shows that the setting is stored per event and not once for the node.
  selector->FromString("ExposureEnd");
  notification->FromString("On");
  selector->FromString("FrameStart");
  EXPECT_EQ(notification->ToString(), "Off") << "the invalidator drops the cached value";
  selector->FromString("ExposureEnd");
  EXPECT_EQ(notification->ToString(), "On");

  CEnumerationPtr where(cam->map._GetNode("DeviceTemperatureSelector"));
  CFloatPtr temperature(cam->map._GetNode("DeviceTemperature"));
  // No selection has been made yet, so this also fixes the sensor as the default temperature
  // source.
  EXPECT_EQ(temperature->GetValue(), KDSIM_TEMPERATURE_SENSOR_IDLE);
  where->FromString("Mainboard");
  EXPECT_EQ(temperature->GetValue(), KDSIM_TEMPERATURE_MAINBOARD_IDLE);
}

TEST_F(DescriptionsTest, ReadOnlyOpenRefusesFeatureWrites) {
  // The chain holds the device open already, so it is closed first. The new device and port
  // handles replace the old ones in the chain because Load and Register read them from there.
  ASSERT_EQ(api.DevClose(c.dev), GC_ERR_SUCCESS);
  ASSERT_EQ(api.IFOpenDevice(c.iface, "SimDev0", DEVICE_ACCESS_READONLY, &c.dev), GC_ERR_SUCCESS);
  ASSERT_EQ(api.DevGetPort(c.dev, &c.port), GC_ERR_SUCCESS);
  const auto cam = Load(KDSIM_MODULE_REMOTE_DEVICE);
  CIntegerPtr width(cam->map._GetNode("Width"));
  EXPECT_EQ(width->GetValue(), 640);
  // The base exception type is expected, so the test accepts a refusal by the engine as well as
  // one by the producer.
  EXPECT_THROW(width->SetValue(320), GenICam::GenericException);
  // Reads past the map, so a cached value cannot hide a write that reached the camera.
  EXPECT_EQ(Register(KDSIM_REG_WIDTH), 640u);
}

}  // namespace
