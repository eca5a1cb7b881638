// Feeds arbitrary URL texts to the description URL parser.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "features/DescriptionUrl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace KdGenericDeviceAccess::detail;
  const std::string url = UrlTextFromBuffer(reinterpret_cast<const char*>(data), size);
  const DescriptionUrl parsed = ParseDescriptionUrl(url);
  if (parsed.form == DescriptionUrlForm::Local) {
    if (parsed.length == 0) __builtin_trap();  // a local URL always has something to read
    try {
      PackingOfFileName(parsed.fileNameField);
    } catch (const std::invalid_argument&) {
    }
  }
  return 0;
}
