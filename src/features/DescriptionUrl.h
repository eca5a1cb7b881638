// The description URL that a module port reports, taken apart the way the retrieval reads it.
#pragma once

#include <cstdint>
#include <string>

namespace KdGenericDeviceAccess::detail {

enum class DescriptionUrlForm {
  Unsupported,     // neither a local nor a file URL
  MalformedLocal,  // local, but not exactly three fields or a length of 0
  Local,           // a register block of the module
  File,            // a file on disk
};

struct DescriptionUrl {
  DescriptionUrlForm form = DescriptionUrlForm::Unsupported;
  // Local: the register block and the file name field (e.g. "local:Device.xml").
  std::uint64_t address = 0;
  std::uint32_t length = 0;
  std::string fileNameField;
  // File: the path to open.
  std::string path;
};

// Reads a description URL (letter case as received from the producer).
DescriptionUrl ParseDescriptionUrl(const std::string& url);

// The URL text of a producer's URL buffer: its bytes up to the first zero byte, or all of them.
std::string UrlTextFromBuffer(const char* data, std::size_t size);

enum class DescriptionPacking { Xml, Zip, Unknown };

// The packing a local URL's file name field names: its last three characters, lower case only.
// Throws std::invalid_argument when the field is shorter than three characters.
DescriptionPacking PackingOfFileName(const std::string& fileNameField);

}  // namespace KdGenericDeviceAccess::detail
