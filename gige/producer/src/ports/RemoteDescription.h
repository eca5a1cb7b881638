// The device's own description: its URL from the first (then second) URL register, the file
// it names, and one integer of it evaluated by the GenICam engine over the control channel
// (the payload size a data stream reports).
#pragma once

#include <cstdint>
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
// The integer feature `name` of the description, read from the device now.
std::optional<std::int64_t> ReadDescribedInteger(ControlChannel& channel, const std::string& xml,
                                                 const std::string& name);

}  // namespace kdgige
