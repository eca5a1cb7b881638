#include "ports/RemoteDescription.h"

#include <GenApi/GenApi.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "control/ControlChannel.h"
#include "core/Log.h"
#include "features/ZipUnpack.h"
#include "protocol/Bootstrap.h"
#include "protocol/Discovery.h"

namespace kdgige {
namespace {

namespace bs = protocol::bootstrap;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && Lower(text.substr(text.size() - end.size())) == end;
}

// "SchemaVersion=1.1.0" in the query after the URL's last field.
void ReadSchemaVersion(const std::string& query, DescriptionUrl& url) {
  const auto at = query.find("SchemaVersion=");
  if (at == std::string::npos) return;
  unsigned major = 0, minor = 0, subMinor = 0;
  if (std::sscanf(query.c_str() + at + 14, "%u.%u.%u", &major, &minor, &subMinor) == 3) {
    url.schemaMajor = major;
    url.schemaMinor = minor;
    url.schemaSubMinor = subMinor;
  }
}

// The node map's port: register reads and writes through the control channel.
class ChannelPort final : public GenApi::IPort {
 public:
  explicit ChannelPort(ControlChannel& channel) : channel_(channel) {}
  void Read(void* buffer, std::int64_t address, std::int64_t length) override {
    if (channel_.Read(static_cast<std::uint64_t>(address), buffer,
                      static_cast<std::size_t>(length)) != GenTL::GC_ERR_SUCCESS) {
      throw std::runtime_error("register read failed");
    }
  }
  void Write(const void* buffer, std::int64_t address, std::int64_t length) override {
    if (channel_.Write(static_cast<std::uint64_t>(address), buffer,
                       static_cast<std::size_t>(length)) != GenTL::GC_ERR_SUCCESS) {
      throw std::runtime_error("register write failed");
    }
  }
  GenApi::EAccessMode GetAccessMode() const override { return GenApi::RW; }

 private:
  ControlChannel& channel_;
};

GenTL::GC_ERROR ReadUrlRegister(ControlChannel& channel, std::uint32_t address, std::string& text) {
  std::vector<char> bytes(bs::kUrlSize + 1, '\0');
  const GenTL::GC_ERROR error = channel.Read(address, bytes.data(), bs::kUrlSize);
  text = bytes.data();
  return error;
}

}  // namespace

DescriptionUrl ParseDescriptionUrl(const std::string& text) {
  DescriptionUrl url;
  url.text = text;
  const std::string lower = Lower(text);
  if (lower.rfind("local:", 0) == 0) {
    std::string body = text.substr(6);
    const auto query = body.find('?');
    if (query != std::string::npos) {
      ReadSchemaVersion(body.substr(query), url);
      body.resize(query);
    }
    std::vector<std::string> fields;
    std::istringstream parts(body);
    for (std::string field; std::getline(parts, field, ';');) fields.push_back(field);
    if (fields.size() != 3) return url;
    char* end = nullptr;
    url.address = std::strtoull(fields[1].c_str(), &end, 16);
    if (end == fields[1].c_str()) return url;
    url.size = std::strtoull(fields[2].c_str(), &end, 16);
    if (end == fields[2].c_str() || url.size == 0) return url;
    url.fileName = fields[0];
    while (!url.fileName.empty() && url.fileName[0] == '/') url.fileName.erase(0, 1);
    url.scheme = GenTL::URL_SCHEME_LOCAL;
  } else if (lower.rfind("file:", 0) == 0) {
    std::string path = text.substr(5);
    const auto query = path.find('?');
    if (query != std::string::npos) {
      ReadSchemaVersion(path.substr(query), url);
      path.resize(query);
    }
    if (path.rfind("///", 0) == 0) path.erase(0, 2);
    url.fileName = path;
    url.scheme = GenTL::URL_SCHEME_FILE;
  }
  return url;
}

GenTL::GC_ERROR ReadDescriptionUrl(ControlChannel& channel, DescriptionUrl& url) {
  std::string text;
  const GenTL::GC_ERROR error = ReadUrlRegister(channel, bs::kFirstUrl, text);
  if (error != GenTL::GC_ERR_SUCCESS) return error;
  const DescriptionUrl first = ParseDescriptionUrl(text);
  if (first.scheme >= 0) {
    url = first;
    return GenTL::GC_ERR_SUCCESS;
  }
  ReadUrlRegister(channel, bs::kSecondUrl, text);
  const DescriptionUrl second = ParseDescriptionUrl(text);
  if (second.scheme >= 0) {
    url = second;
    return GenTL::GC_ERR_SUCCESS;
  }
  LogOnce("the device at " + protocol::Ipv4Text(channel.Device().address) +
          " names its description by \"" + first.text + "\" and \"" + second.text +
          "\": neither is a Local: or File: URL, the two this producer reads");
  url = first;
  return GenTL::GC_ERR_SUCCESS;
}

std::optional<std::string> FetchDescription(ControlChannel& channel, const DescriptionUrl& url) {
  std::string bytes;
  if (url.scheme == GenTL::URL_SCHEME_LOCAL) {
    constexpr std::uint64_t kLargest = 64ull << 20;
    if (url.size > kLargest) return std::nullopt;
    bytes.resize(url.size);
    if (channel.Read(url.address, bytes.data(), bytes.size()) != GenTL::GC_ERR_SUCCESS) {
      return std::nullopt;
    }
  } else if (url.scheme == GenTL::URL_SCHEME_FILE) {
    std::ifstream file(url.fileName, std::ios::binary);
    if (!file) return std::nullopt;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  } else {
    return std::nullopt;
  }
  if (EndsWith(url.fileName, ".zip")) {
    std::string text = KdGenericDeviceAccess::detail::UnpackZip(
        reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (text.empty()) return std::nullopt;
    text.resize(std::strlen(text.c_str()));
    return text;
  }
  bytes.resize(std::strlen(bytes.c_str()));
  return bytes;
}

struct DeviceDescription::Parsed {
  explicit Parsed(ControlChannel& channel) : port(channel) {}
  ChannelPort port;  // before the map, which points at it
  GenApi::CNodeMapRef map;
};

DeviceDescription::DeviceDescription(std::shared_ptr<ControlChannel> channel)
    : channel_(std::move(channel)) {}

DeviceDescription::~DeviceDescription() = default;

std::optional<std::int64_t> DeviceDescription::ReadInteger(const std::string& name) {
  std::lock_guard lock(mutex_);
  try {
    if (!parsed_) {
      DescriptionUrl url;
      if (ReadDescriptionUrl(*channel_, url) != GenTL::GC_ERR_SUCCESS) return std::nullopt;
      const auto xml = FetchDescription(*channel_, url);
      if (!xml) return std::nullopt;
      auto parsed = std::make_unique<Parsed>(*channel_);
      parsed->map._LoadXMLFromString(xml->c_str());
      if (!parsed->map._Connect(&parsed->port, "Device")) return std::nullopt;
      parsed_ = std::move(parsed);
    }
    // The host changes the device through a map of its own: nothing this one read holds.
    parsed_->map._InvalidateNodes();
    GenApi::CIntegerPtr value = parsed_->map._GetNode(name.c_str());
    if (!value) return std::nullopt;
    return value->GetValue();
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace kdgige
