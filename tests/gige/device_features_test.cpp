// Our own engine reads the device's description and works its features over GVCP: every
// register the description names answers, and the bit fields land where the device keeps them.
#include <GenApi/GenApi.h>

#include "Description.h"
#include "DeviceRegisters.h"
#include "DeviceTestSupport.h"
#include "protocol/GvcpStatus.h"

using namespace kdgev_test;
namespace bs = kdgige::protocol::bootstrap;
namespace reg = kdgige::device::registers;

namespace {

// The device's register space through READMEM / WRITEMEM; a failed access throws as a port
// does.
class GvcpPort : public GenApi::IPort {
 public:
  // Keeps a reference, so the client must outlive the port.
  explicit GvcpPort(GvcpClient& host) : host_(host) {}
  // A failed read throws before the buffer is touched.
  void Read(void* buffer, std::int64_t address, std::int64_t length) override {
    const auto data =
        host_.ReadMem(static_cast<std::uint32_t>(address), static_cast<std::size_t>(length));
    if (!data) throw std::runtime_error("READMEM failed");
    std::memcpy(buffer, data->data(), data->size());
  }
  // The whole length goes out as one WRITEMEM. A missing answer and an error status both throw, so
  // a refused write does not pass unseen in a node's SetValue.
  void Write(const void* buffer, std::int64_t address, std::int64_t length) override {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    const auto answer = host_.Request(proto::Message::kWriteMem,
                                      proto::EncodeMemoryData({static_cast<std::uint32_t>(address),
                                                               Bytes(bytes, bytes + length)}));
    if (!answer || answer->status != 0) throw std::runtime_error("WRITEMEM failed");
  }
  // Grants everything here and leaves limits to the description's nodes and the device's own
  // statuses.
  GenApi::EAccessMode GetAccessMode() const override { return GenApi::RW; }

 private:
  GvcpClient& host_;
};

TEST(DeviceFeatures, OurEngineWorksTheDescriptionOverGvcp) {
  KDGEV_IN_OWN_NAMESPACE();
  GevDevice device(TestOptions());
  std::string error;
  ASSERT_TRUE(device.Start(error)) << error;
  GvcpClient host;
  // Without control the device would refuse each write that goes through the port.
  ASSERT_EQ(host.WriteReg(bs::kControlPrivilege, bs::kPrivilegeControl), 0);
  GvcpPort port(host);
  // Declared after device, client and port, so it is destroyed before them; the map works through
  // a pointer to the port.
  GenApi::CNodeMapRef map("Device");
  map._LoadXMLFromString(DescriptionXml("KdGevDevice", "KdGev").c_str());
  ASSERT_TRUE(map._Connect(&port, "Device"));

  EXPECT_EQ(GenApi::CStringPtr(map._GetNode("DeviceModelName"))->GetValue(), "KdGevDevice");
  EXPECT_EQ(GenApi::CStringPtr(map._GetNode("DeviceSerialNumber"))->GetValue(), "KDGEV0001");
  GenApi::CIntegerPtr width = map._GetNode("Width");
  EXPECT_EQ(width->GetValue(), 64);
  EXPECT_EQ(width->GetMax(), 4096);
  width->SetValue(100);
  GenApi::CEnumerationPtr(map._GetNode("PixelFormat"))->FromString("Mono16");
  // Mono16 takes two bytes per pixel: 100 x 48 x 2 = 9600.
  EXPECT_EQ(GenApi::CIntegerPtr(map._GetNode("PayloadSize"))->GetValue(), 100 * 48 * 2);
  GenApi::CBooleanPtr(map._GetNode("ChunkModeActive"))->SetValue(true);
  // The chunks add 40 bytes: an 8-byte tag for the image, and 8 bytes of data with an 8-byte tag
  // for each of timestamp and block ID. That makes 9640.
  EXPECT_EQ(GenApi::CIntegerPtr(map._GetNode("PayloadSize"))->GetValue(), 100 * 48 * 2 + 40);

  // The packet size is the low half of SCPS, the flags its top bits.
  GenApi::CIntegerPtr(map._GetNode("GevSCPSPacketSize"))->SetValue(9000);
  // Size and flag share one register, so setting the flag must read it and write it back with 9000
  // still in the low half.
  GenApi::CIntegerPtr(map._GetNode("GevSCPSDoNotFragment"))->SetValue(1);
  EXPECT_EQ(device.Register(bs::StreamRegister(0, bs::kStreamPacketSizeOffset)),
            bs::kPacketSizeDoNotFragment | 9000);
  GenApi::CIntegerPtr(map._GetNode("GevSCPHostPort"))->SetValue(5000);
  EXPECT_EQ(device.Register(bs::StreamRegister(0, bs::kStreamPortOffset)), 5000u);
  EXPECT_EQ(GenApi::CIntegerPtr(map._GetNode("GevTimestampTickFrequency"))->GetValue(), 1000000000);
  // The engine sees the privilege that was taken by the raw register write at the start.
  EXPECT_EQ(GenApi::CEnumerationPtr(map._GetNode("GevCCP"))->ToString(), "ControlAccess");

  // With the trigger on, acquisition can start without a frame going out by itself.
  GenApi::CEnumerationPtr(map._GetNode("TriggerMode"))->FromString("On");
  GenApi::CCommandPtr(map._GetNode("AcquisitionStart"))->Execute();
  EXPECT_EQ(GenApi::CIntegerPtr(map._GetNode("Width"))->GetValue(), 100);
  // Written past the port, whose exception would not tell which status the device gave.
  EXPECT_EQ(host.WriteReg(reg::kWidth, 8), proto::kStatusBusy);  // locked while acquiring
  GenApi::CCommandPtr(map._GetNode("AcquisitionStop"))->Execute();
}

}  // namespace
