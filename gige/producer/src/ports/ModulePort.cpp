#include "ports/ModulePort.h"

#include <cstdio>
#include <cstring>
#include <map>

namespace kdgige {
namespace {

constexpr std::uint64_t kFirstFeature = 0x1000;
constexpr std::uint64_t kFeatureStride = 0x100;

std::string Hex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

std::string CommandNode(const PortFeature& f, std::uint64_t address) {
  return "  <Command Name=\"" + f.name + "\">\n    <ToolTip>" + f.tooltip +
         "</ToolTip>\n    <pValue>" + f.name +
         "Register</pValue>\n    <CommandValue>1</CommandValue>\n"
         "  </Command>\n\n  <IntReg Name=\"" +
         f.name + "Register\">\n    <Address>" + Hex(address) +
         "</Address>\n    <Length>8</Length>\n    <AccessMode>RW</AccessMode>\n"
         "    <pPort>Device</pPort>\n    <Cachable>NoCache</Cachable>\n    <Sign>Unsigned</Sign>\n"
         "    <Endianess>LittleEndian</Endianess>\n  </IntReg>\n\n";
}

std::string FeatureNode(const PortFeature& f, std::uint64_t address) {
  if (f.execute) return CommandNode(f, address);
  const bool isInteger = static_cast<bool>(f.integer);
  const bool writable = isInteger ? static_cast<bool>(f.setInteger) : static_cast<bool>(f.setText);
  std::string node = std::string("  <") + (isInteger ? "IntReg" : "StringReg") + " Name=\"" +
                     f.name + "\">\n    <ToolTip>" + f.tooltip + "</ToolTip>\n    <Address>" +
                     Hex(address) + "</Address>\n    <Length>" +
                     std::to_string(isInteger ? 8 : ModulePort::kTextLength) +
                     "</Length>\n    <AccessMode>" + (writable ? "RW" : "RO") +
                     "</AccessMode>\n    <pPort>Device</pPort>\n    <Cachable>NoCache</Cachable>\n";
  if (isInteger) node += "    <Sign>Unsigned</Sign>\n    <Endianess>LittleEndian</Endianess>\n";
  return node + "  </" + (isInteger ? "IntReg" : "StringReg") + ">\n\n";
}

std::string MakeDescription(const std::string& model, const std::vector<PortFeature>& features) {
  std::map<std::string, std::vector<std::string>> categories;
  for (const auto& f : features) categories[f.category].push_back(f.name);
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<RegisterDescription xmlns=\"http://www.genicam.org/GenApi/Version_1_1\" ModelName=\"" +
      model +
      "\" VendorName=\"KdGenericDeviceAccess\" StandardNameSpace=\"None\" "
      "SchemaMajorVersion=\"1\" SchemaMinorVersion=\"1\" SchemaSubMinorVersion=\"0\" "
      "MajorVersion=\"1\" MinorVersion=\"0\" SubMinorVersion=\"0\" "
      "ProductGuid=\"3c4f7a52-1b6e-4c59-9a0e-6b2d8f0e4a10\" "
      "VersionGuid=\"3c4f7a52-1b6e-4c59-9a0e-6b2d8f0e4a11\">\n\n"
      "  <Category Name=\"Root\">\n";
  for (const auto& [category, names] : categories)
    xml += "    <pFeature>" + category + "</pFeature>\n";
  xml += "  </Category>\n\n";
  for (const auto& [category, names] : categories) {
    xml += "  <Category Name=\"" + category + "\">\n";
    for (const auto& name : names) xml += "    <pFeature>" + name + "</pFeature>\n";
    xml += "  </Category>\n\n";
  }
  for (std::size_t i = 0; i < features.size(); ++i) {
    xml += FeatureNode(features[i], kFirstFeature + i * kFeatureStride);
  }
  return xml + "  <Port Name=\"Device\"/>\n\n</RegisterDescription>\n";
}

}  // namespace

PortFeature TextFeature(std::string name, std::string category, std::string tooltip,
                        std::function<std::string()> get) {
  PortFeature f;
  f.name = std::move(name);
  f.category = std::move(category);
  f.tooltip = std::move(tooltip);
  f.text = std::move(get);
  return f;
}

PortFeature IntegerFeature(std::string name, std::string category, std::string tooltip,
                           std::function<std::int64_t()> get) {
  PortFeature f;
  f.name = std::move(name);
  f.category = std::move(category);
  f.tooltip = std::move(tooltip);
  f.integer = std::move(get);
  return f;
}

PortFeature CommandFeature(std::string name, std::string category, std::string tooltip,
                           std::function<bool()> execute) {
  PortFeature f = IntegerFeature(std::move(name), std::move(category), std::move(tooltip),
                                 [] { return std::int64_t{0}; });
  f.execute = std::move(execute);
  f.setInteger = [run = f.execute](std::int64_t value) { return value == 1 && run(); };
  return f;
}

ModulePort::ModulePort(std::string model, std::vector<PortFeature> features)
    : model_(std::move(model)), features_(std::move(features)) {
  description_ = MakeDescription(model_, features_);
}

std::string ModulePort::Url() const {
  char fields[64];
  std::snprintf(fields, sizeof fields, ";%llX;%zX",
                static_cast<unsigned long long>(kDescriptionAddress), description_.size());
  return "Local:" + model_ + ".xml" + fields;
}

std::string ModulePort::Bytes(const PortFeature& f) const {
  if (f.integer) {
    const std::int64_t value = f.integer();
    std::string bytes(8, '\0');
    std::memcpy(bytes.data(), &value, 8);  // little-endian host
    return bytes;
  }
  std::string text = f.text ? f.text() : std::string();
  text.resize(kTextLength - 1);
  return text + '\0';
}

GenTL::GC_ERROR ModulePort::Read(std::uint64_t address, void* buffer, std::size_t* size) const {
  if (buffer == nullptr || size == nullptr) return GenTL::GC_ERR_INVALID_PARAMETER;
  if (address >= kDescriptionAddress) {
    const std::uint64_t offset = address - kDescriptionAddress;
    if (offset > description_.size() || *size > description_.size() - offset) {
      return GenTL::GC_ERR_INVALID_ADDRESS;
    }
    std::memcpy(buffer, description_.data() + offset, *size);
    return GenTL::GC_ERR_SUCCESS;
  }
  if (address < kFirstFeature) return GenTL::GC_ERR_INVALID_ADDRESS;
  const std::uint64_t index = (address - kFirstFeature) / kFeatureStride;
  const std::uint64_t offset = (address - kFirstFeature) % kFeatureStride;
  if (index >= features_.size()) return GenTL::GC_ERR_INVALID_ADDRESS;
  const std::string bytes = Bytes(features_[index]);
  if (offset > bytes.size() || *size > bytes.size() - offset) return GenTL::GC_ERR_INVALID_ADDRESS;
  std::memcpy(buffer, bytes.data() + offset, *size);
  return GenTL::GC_ERR_SUCCESS;
}

GenTL::GC_ERROR ModulePort::Write(std::uint64_t address, const void* buffer,
                                  std::size_t* size) const {
  if (buffer == nullptr || size == nullptr) return GenTL::GC_ERR_INVALID_PARAMETER;
  if (address < kFirstFeature || address >= kDescriptionAddress) {
    return GenTL::GC_ERR_INVALID_ADDRESS;
  }
  const std::uint64_t index = (address - kFirstFeature) / kFeatureStride;
  if (index >= features_.size() || (address - kFirstFeature) % kFeatureStride != 0) {
    return GenTL::GC_ERR_INVALID_ADDRESS;
  }
  const PortFeature& f = features_[index];
  if (f.setInteger) {
    if (*size != 8) return GenTL::GC_ERR_INVALID_PARAMETER;
    std::int64_t value = 0;
    std::memcpy(&value, buffer, 8);
    return f.setInteger(value) ? GenTL::GC_ERR_SUCCESS : GenTL::GC_ERR_INVALID_VALUE;
  }
  if (f.setText) {
    if (*size > kTextLength) return GenTL::GC_ERR_INVALID_PARAMETER;
    const char* text = static_cast<const char*>(buffer);
    return f.setText(std::string(text, strnlen(text, *size))) ? GenTL::GC_ERR_SUCCESS
                                                              : GenTL::GC_ERR_INVALID_VALUE;
  }
  return GenTL::GC_ERR_ACCESS_DENIED;
}

}  // namespace kdgige
