#include "Description.h"

#include <cstdio>
#include <sstream>

#include "DeviceRegisters.h"
#include "protocol/Bootstrap.h"
#include "zip/ZipArchive.h"

namespace kdgige::device {
namespace {

namespace bs = protocol::bootstrap;
namespace reg = registers;

std::string Hex(std::uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(v));
  return text;
}

// One description written node by node; every register is big-endian on the port "Device".
class Writer {
 public:
  void Category(const std::string& name, const std::vector<std::string>& features) {
    out_ << "  <Category Name=\"" << name << "\" NameSpace=\"Standard\">\n";
    for (const auto& feature : features) out_ << "    <pFeature>" << feature << "</pFeature>\n";
    out_ << "  </Category>\n";
  }
  void IntReg(const std::string& name, std::uint32_t address, const char* access,
              bool visible = false, std::uint32_t length = 4, bool cached = false,
              const char* port = "Device") {
    Open("IntReg", name, visible);
    Register(address, length, access, cached, port);
    out_ << "    <Sign>Unsigned</Sign>\n    <Endianess>BigEndian</Endianess>\n  </IntReg>\n";
  }
  // Bits lsb..msb of a 32-bit register, numbered from its most significant bit as 0.
  void MaskedIntReg(const std::string& name, std::uint32_t address, const char* access,
                    unsigned msb, unsigned lsb) {
    Open("MaskedIntReg", name, true);
    Register(address, 4, access, false);
    if (msb == lsb) {
      out_ << "    <Bit>" << lsb << "</Bit>\n";
    } else {
      out_ << "    <LSB>" << lsb << "</LSB>\n    <MSB>" << msb << "</MSB>\n";
    }
    out_ << "    <Sign>Unsigned</Sign>\n    <Endianess>BigEndian</Endianess>\n"
         << "  </MaskedIntReg>\n";
  }
  void StringReg(const std::string& name, std::uint32_t address, std::uint32_t length,
                 const char* access) {
    Open("StringReg", name, true);
    Register(address, length, access, access[1] == 'O');
    out_ << "  </StringReg>\n";
  }
  void Integer(const std::string& name, const std::string& value, const std::string& min,
               const std::string& max) {
    Open("Integer", name, true);
    out_ << "    <pValue>" << value << "</pValue>\n";
    Limit("Min", min);
    Limit("Max", max);
    out_ << "  </Integer>\n";
  }
  void Enumeration(const std::string& name, const std::string& value,
                   const std::vector<std::pair<std::string, std::uint64_t>>& entries) {
    Open("Enumeration", name, true);
    for (const auto& [entry, number] : entries) {
      out_ << "    <EnumEntry Name=\"" << entry << "\" NameSpace=\"Standard\">\n      <Value>"
           << Hex(number) << "</Value>\n    </EnumEntry>\n";
    }
    out_ << "    <pValue>" << value << "</pValue>\n  </Enumeration>\n";
  }
  void Command(const std::string& name, const std::string& value, std::uint32_t commandValue) {
    Open("Command", name, true);
    out_ << "    <pValue>" << value << "</pValue>\n    <CommandValue>" << commandValue
         << "</CommandValue>\n  </Command>\n";
  }
  void Boolean(const std::string& name, const std::string& value) {
    Open("Boolean", name, true);
    out_ << "    <pValue>" << value << "</pValue>\n    <OnValue>1</OnValue>\n"
         << "    <OffValue>0</OffValue>\n  </Boolean>\n";
  }
  void ChunkPort(const std::string& name, std::uint32_t chunkId) {
    IdPort(name, "ChunkID", chunkId, "%08X");
  }
  void EventPort(const std::string& name, std::uint32_t eventId) {
    IdPort(name, "EventID", eventId, "%04X");
  }
  void Raw(const std::string& text) { out_ << text; }
  std::string Text() const { return out_.str(); }

 private:
  void Open(const char* kind, const std::string& name, bool visible) {
    out_ << "  <" << kind << " Name=\"" << name << "\""
         << (visible ? " NameSpace=\"Standard\"" : "") << ">\n";
    if (!visible) out_ << "    <Visibility>Invisible</Visibility>\n";
  }
  void Register(std::uint32_t address, std::uint32_t length, const char* access, bool cached,
                const char* port = "Device") {
    out_ << "    <Address>" << Hex(address) << "</Address>\n    <Length>" << length
         << "</Length>\n    <AccessMode>" << access << "</AccessMode>\n    <pPort>" << port
         << "</pPort>\n"
         << "    <Cachable>" << (cached ? "WriteThrough" : "NoCache") << "</Cachable>\n";
  }
  // A port whose data comes with the buffer or the event: the ID in hexadecimal digits.
  void IdPort(const std::string& name, const char* tag, std::uint32_t id, const char* format) {
    char digits[16];
    std::snprintf(digits, sizeof digits, format, id);
    out_ << "  <Port Name=\"" << name << "\">\n    <Visibility>Invisible</Visibility>\n    <" << tag
         << ">" << digits << "</" << tag << ">\n  </Port>\n";
  }
  void Limit(const char* tag, const std::string& value) {
    if (value.empty()) return;
    const bool node = !value.empty() && (value[0] < '0' || value[0] > '9');
    out_ << "    <" << (node ? "p" : "") << tag << ">" << value << "</" << (node ? "p" : "") << tag
         << ">\n";
  }
  std::ostringstream out_;
};

}  // namespace

std::string DescriptionXml(const std::string& model, const std::string& manufacturer) {
  Writer w;
  w.Raw(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<RegisterDescription xmlns=\"http://www.genicam.org/GenApi/Version_1_1\"\n"
      "    xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
      "    xsi:schemaLocation=\"http://www.genicam.org/GenApi/Version_1_1 "
      "http://www.genicam.org/GenApi/GenApiSchema_Version_1_1.xsd\"\n"
      "    ModelName=\"" +
      model + "\" VendorName=\"" + manufacturer +
      "\" ToolTip=\"GigE Vision test device\"\n"
      "    StandardNameSpace=\"GEV\" SchemaMajorVersion=\"1\" SchemaMinorVersion=\"1\" "
      "SchemaSubMinorVersion=\"0\"\n"
      "    MajorVersion=\"1\" MinorVersion=\"0\" SubMinorVersion=\"0\"\n"
      "    ProductGuid=\"3c9e2a51-6f0d-4b8e-9a47-1d2c5e8f7a01\" "
      "VersionGuid=\"3c9e2a51-6f0d-4b8e-9a47-1d2c5e8f7a02\">\n");
  w.Category("Root", {"DeviceControl", "ImageFormatControl", "AcquisitionControl", "EventControl",
                      "ChunkDataControl", "TransportLayerControl"});
  w.Category("DeviceControl", {"DeviceVendorName", "DeviceModelName", "DeviceVersion",
                               "DeviceSerialNumber", "DeviceUserID"});
  w.StringReg("DeviceVendorName", bs::kManufacturerName, 32, "RO");
  w.StringReg("DeviceModelName", bs::kModelName, 32, "RO");
  w.StringReg("DeviceVersion", bs::kDeviceVersion, 32, "RO");
  w.StringReg("DeviceSerialNumber", bs::kSerialNumber, 16, "RO");
  w.StringReg("DeviceUserID", bs::kUserName, 16, "RW");

  w.Category("ImageFormatControl",
             {"WidthMax", "HeightMax", "Width", "Height", "OffsetX", "OffsetY", "PixelFormat"});
  w.IntReg("WidthMaxReg", reg::kWidthMax, "RO", false, 4, true);
  w.IntReg("HeightMaxReg", reg::kHeightMax, "RO", false, 4, true);
  w.Integer("WidthMax", "WidthMaxReg", "", "");
  w.Integer("HeightMax", "HeightMaxReg", "", "");
  w.IntReg("WidthReg", reg::kWidth, "RW");
  w.IntReg("HeightReg", reg::kHeight, "RW");
  w.IntReg("OffsetXReg", reg::kOffsetX, "RW");
  w.IntReg("OffsetYReg", reg::kOffsetY, "RW");
  w.Integer("Width", "WidthReg", "1", "WidthMax");
  w.Integer("Height", "HeightReg", "1", "HeightMax");
  w.Integer("OffsetX", "OffsetXReg", "0", "WidthMax");
  w.Integer("OffsetY", "OffsetYReg", "0", "HeightMax");
  w.IntReg("PixelFormatReg", reg::kPixelFormat, "RW");
  w.Enumeration("PixelFormat", "PixelFormatReg",
                {{"Mono8", 0x01080001},
                 {"Mono16", 0x01100007},
                 {"RGB8", 0x02180014},
                 {"BayerRG8", 0x01080009}});

  w.IntReg("ComponentSelectorReg", reg::kComponentSelector, "RW");
  w.Enumeration("ComponentSelector", "ComponentSelectorReg",
                {{"Intensity", reg::kComponentIntensity}, {"Range", reg::kComponentRange}});
  w.IntReg("ComponentEnableReg", reg::kComponentEnable, "RW");
  w.Boolean("ComponentEnable", "ComponentEnableReg");

  w.Category("AcquisitionControl",
             {"AcquisitionMode", "AcquisitionStart", "AcquisitionStop", "TriggerSelector",
              "TriggerMode", "TriggerSource", "TriggerSoftware"});
  w.IntReg("AcquisitionModeReg", reg::kAcquisitionMode, "RW");
  w.Enumeration(
      "AcquisitionMode", "AcquisitionModeReg",
      {{"Continuous", reg::kAcquisitionContinuous}, {"SingleFrame", reg::kAcquisitionSingleFrame}});
  w.IntReg("AcquisitionStartReg", reg::kAcquisitionStart, "WO");
  w.IntReg("AcquisitionStopReg", reg::kAcquisitionStop, "WO");
  w.Command("AcquisitionStart", "AcquisitionStartReg", 1);
  w.Command("AcquisitionStop", "AcquisitionStopReg", 1);
  w.IntReg("TriggerSelectorReg", reg::kTriggerSelector, "RW");
  w.Enumeration("TriggerSelector", "TriggerSelectorReg", {{"FrameStart", 0}});
  w.IntReg("TriggerModeReg", reg::kTriggerMode, "RW");
  w.Enumeration("TriggerMode", "TriggerModeReg", {{"Off", 0}, {"On", 1}});
  w.IntReg("TriggerSourceReg", reg::kTriggerSource, "RW");
  w.Enumeration(
      "TriggerSource", "TriggerSourceReg",
      {{"Software", reg::kTriggerSourceSoftware}, {"Action0", reg::kTriggerSourceAction0}});
  w.IntReg("TriggerSoftwareReg", reg::kTriggerSoftware, "WO");
  w.Command("TriggerSoftware", "TriggerSoftwareReg", 1);

  w.Category("EventControl", {"EventSelector", "EventNotification", "EventExposureEndTimestamp",
                              "EventExposureEndFrameID"});
  w.IntReg("EventSelectorReg", reg::kEventSelector, "RW");
  w.Enumeration("EventSelector", "EventSelectorReg", {{"ExposureEnd", reg::kExposureEndEventId}});
  w.IntReg("EventNotificationReg", reg::kEventNotification, "RW");
  w.Enumeration("EventNotification", "EventNotificationReg", {{"Off", 0}, {"On", 1}});
  w.EventPort("EventExposureEndPort", reg::kExposureEndEventId);
  // The port holds the whole EVENTDATA record: its 16-byte header, then the event's data.
  w.IntReg("EventExposureEndTimestamp", 0x10, "RO", true, 8, false, "EventExposureEndPort");
  w.IntReg("EventExposureEndFrameID", 0x18, "RO", true, 8, false, "EventExposureEndPort");

  w.Category("ChunkDataControl", {"ChunkModeActive", "ChunkTimestamp", "ChunkFrameID"});
  w.IntReg("ChunkModeActiveReg", reg::kChunkModeActive, "RW");
  w.Boolean("ChunkModeActive", "ChunkModeActiveReg");
  w.ChunkPort("ChunkTimestampPort", reg::kTimestampChunkId);
  w.ChunkPort("ChunkFrameIDPort", reg::kFrameIdChunkId);
  w.IntReg("ChunkTimestamp", 0, "RO", true, 8, false, "ChunkTimestampPort");
  w.IntReg("ChunkFrameID", 0, "RO", true, 8, false, "ChunkFrameIDPort");

  w.Category("TransportLayerControl",
             {"PayloadSize", "GevSCPSPacketSize", "GevSCPSFireTestPacket", "GevSCPSDoNotFragment",
              "GevSCPHostPort", "GevSCDA", "GevSCPD", "GevSCSP", "GevHeartbeatTimeout", "GevCCP",
              "GevStreamChannelCount", "GevTimestampTickFrequency", "GevTimestampControlLatch",
              "GevTimestampValue", "ActionDeviceKey", "ActionGroupKey", "ActionGroupMask"});
  w.IntReg("PayloadSizeReg", reg::kPayloadSize, "RO");
  w.Integer("PayloadSize", "PayloadSizeReg", "", "");
  const auto scps = bs::StreamRegister(0, bs::kStreamPacketSizeOffset);
  w.MaskedIntReg("GevSCPSPacketSize", scps, "RW", 16, 31);
  w.MaskedIntReg("GevSCPSFireTestPacket", scps, "RW", 0, 0);
  w.MaskedIntReg("GevSCPSDoNotFragment", scps, "RW", 1, 1);
  w.MaskedIntReg("GevSCPHostPort", bs::StreamRegister(0, bs::kStreamPortOffset), "RW", 16, 31);
  w.IntReg("GevSCDAReg", bs::StreamRegister(0, bs::kStreamDestinationOffset), "RW");
  w.Integer("GevSCDA", "GevSCDAReg", "", "");
  w.IntReg("GevSCPDReg", bs::StreamRegister(0, bs::kStreamPacketDelayOffset), "RW");
  w.Integer("GevSCPD", "GevSCPDReg", "", "");
  w.MaskedIntReg("GevSCSP", bs::StreamRegister(0, bs::kStreamSourcePortOffset), "RO", 16, 31);
  w.IntReg("GevHeartbeatTimeoutReg", bs::kHeartbeatTimeout, "RW");
  w.Integer("GevHeartbeatTimeout", "GevHeartbeatTimeoutReg", "", "");
  w.IntReg("GevCCPReg", bs::kControlPrivilege, "RW");
  w.Enumeration("GevCCP", "GevCCPReg",
                {{"OpenAccess", 0}, {"ExclusiveAccess", 1}, {"ControlAccess", 2}});
  w.IntReg("GevStreamChannelCountReg", bs::kStreamChannels, "RO", false, 4, true);
  w.Integer("GevStreamChannelCount", "GevStreamChannelCountReg", "", "");
  w.IntReg("GevTimestampTickFrequencyReg", bs::kTimestampFrequencyHigh, "RO", false, 8, true);
  w.Integer("GevTimestampTickFrequency", "GevTimestampTickFrequencyReg", "", "");
  w.IntReg("GevTimestampControlReg", bs::kTimestampControl, "WO");
  w.Command("GevTimestampControlLatch", "GevTimestampControlReg", 2);
  w.IntReg("GevTimestampValueReg", bs::kTimestampValueHigh, "RO", false, 8);
  w.Integer("GevTimestampValue", "GevTimestampValueReg", "", "");
  w.IntReg("ActionDeviceKeyReg", bs::kActionDeviceKey, "WO");
  w.Integer("ActionDeviceKey", "ActionDeviceKeyReg", "", "");
  w.IntReg("ActionGroupKeyReg", reg::kActionGroupKey, "RW");
  w.Integer("ActionGroupKey", "ActionGroupKeyReg", "", "");
  w.IntReg("ActionGroupMaskReg", reg::kActionGroupMask, "RW");
  w.Integer("ActionGroupMask", "ActionGroupMaskReg", "", "");
  w.Raw("  <Port Name=\"Device\" NameSpace=\"Standard\"/>\n</RegisterDescription>\n");
  return w.Text();
}

std::vector<std::uint8_t> ZippedDescription(const std::string& xml) {
  return kdsim::ZipArchive({{kDescriptionFileName, xml}});
}

std::string DescriptionUrl(bool zipped, std::uint32_t address, std::size_t size) {
  char text[96];
  std::snprintf(text, sizeof text, "Local:KdGevDevice.%s;%x;%zx", zipped ? "zip" : "xml", address,
                size);
  return text;
}

}  // namespace kdgige::device
