// The device's own description: its URL from the first (then second) URL register, the file
// it names, and integers of it evaluated by the GenICam engine over the control channel (the
// payload size a data stream reports).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <GenTL/GenTL.h>

namespace kdgige {

class ControlChannel;

struct DescriptionUrl {
  std::string text;
  std::int32_t scheme = -1;  // URL_SCHEME_LOCAL / _FILE; -1: none this producer reads
  std::string fileName;
  std::uint64_t address = 0;
  std::uint64_t size = 0;
  std::optional<std::uint32_t> schemaMajor, schemaMinor, schemaSubMinor;
};

DescriptionUrl ParseDescriptionUrl(const std::string& text);
// The first readable of the two URL registers; when neither is, the first as it is, and one
// line that names both.
GenTL::GC_ERROR ReadDescriptionUrl(ControlChannel& channel, DescriptionUrl& url);
// The description text, unpacked when the URL names a zip file.
std::optional<std::string> FetchDescription(ControlChannel& channel, const DescriptionUrl& url);
// The description fetched and parsed at the first read, then kept for the device's open
// life: a read costs only the registers the integer is made of, and they are read from the
// device every time, never cached (a payload size follows the geometry).
class DeviceDescription {
 public:
  explicit DeviceDescription(std::shared_ptr<ControlChannel> channel);
  ~DeviceDescription();
  // The integer feature `name`, read from the device now; none when the description cannot
  // be had (tried again at the next read) or has no such integer.
  std::optional<std::int64_t> ReadInteger(const std::string& name);

 private:
  struct Parsed;
  std::mutex mutex_;  // one evaluation at a time: the node map is not shared between threads
  std::shared_ptr<ControlChannel> channel_;
  std::unique_ptr<Parsed> parsed_;
};

}  // namespace kdgige
