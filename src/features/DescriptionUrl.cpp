#include "DescriptionUrl.h"

#include <cctype>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

namespace KdGenericDeviceAccess::detail {
namespace {

std::string LowerCased(const std::string& text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Splits like repeated line reads with ';' as line end: empty fields between separators count,
// a separator at the very end adds no field.
std::vector<std::string> SplitFields(const std::string& text) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find(';', start);
    if (end == std::string::npos) {
      fields.push_back(text.substr(start));
      break;
    }
    fields.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A hexadecimal number as a stream in hex mode reads it: leading white space skipped, an
// optional 0x prefix, digits up to the first other character. No digit at all, or a value
// beyond `max`, gives no number.
std::optional<std::uint64_t> ReadHex(const std::string& field, std::uint64_t max) {
  std::size_t pos = 0;
  while (pos < field.size() && std::isspace(static_cast<unsigned char>(field[pos]))) ++pos;
  bool sawDigit = false;
  if (pos + 1 < field.size() && field[pos] == '0' &&
      (field[pos + 1] == 'x' || field[pos + 1] == 'X')) {
    sawDigit = true;  // the leading 0 alone is a number
    pos += 2;
  }
  std::uint64_t value = 0;
  for (; pos < field.size(); ++pos) {
    const int digit = HexDigitValue(field[pos]);
    if (digit < 0) break;
    if (value > (max - static_cast<std::uint64_t>(digit)) / 16) return std::nullopt;
    value = value * 16 + static_cast<std::uint64_t>(digit);
    sawDigit = true;
  }
  if (!sawDigit) return std::nullopt;
  return value;
}

DescriptionUrl ParseLocal(const std::string& url) {
  DescriptionUrl parsed;
  parsed.form = DescriptionUrlForm::MalformedLocal;
  const std::vector<std::string> fields = SplitFields(url);
  if (fields.size() != 3) return parsed;
  const auto address = ReadHex(fields[1], std::numeric_limits<std::uint64_t>::max());
  const auto length = ReadHex(fields[2], std::numeric_limits<std::uint32_t>::max());
  if (!address || !length || *length == 0) return parsed;
  parsed.form = DescriptionUrlForm::Local;
  parsed.address = *address;
  parsed.length = static_cast<std::uint32_t>(*length);
  parsed.fileNameField = fields[0];
  return parsed;
}

DescriptionUrl ParseFile(const std::string& url) {
  DescriptionUrl parsed;
  parsed.form = DescriptionUrlForm::File;
  std::string path = url.substr(5);
  // "///" stands before a drive letter ("file:///C|/...") and is dropped there; on this
  // platform it more often stands before an absolute path, whose root slash it keeps.
  const bool rooted = StartsWith(path, "///");
  if (rooted) path.erase(0, 3);
  for (std::size_t at = path.find("%20"); at != std::string::npos; at = path.find("%20", at + 1)) {
    path.replace(at, 3, " ");
  }
  if (path.size() >= 2 && path[1] == '|') {
    path[1] = ':';  // drive-letter form C|/...
  } else if (rooted && !StartsWith(path, "/")) {
    path.insert(0, "/");
  }
  parsed.path = std::move(path);
  return parsed;
}

}  // namespace

DescriptionUrl ParseDescriptionUrl(const std::string& url) {
  const std::string lower = LowerCased(url);
  if (StartsWith(lower, "local")) return ParseLocal(url);
  if (StartsWith(lower, "file:")) return ParseFile(url);
  return DescriptionUrl{};
}

std::string UrlTextFromBuffer(const char* data, std::size_t size) {
  const void* zero = std::memchr(data, '\0', size);
  return std::string(data, zero ? static_cast<const char*>(zero) - data : size);
}

DescriptionPacking PackingOfFileName(const std::string& fileNameField) {
  if (fileNameField.size() < 3) {
    throw std::invalid_argument("description file name '" + fileNameField +
                                "' is too short to carry an extension");
  }
  const std::string extension = fileNameField.substr(fileNameField.size() - 3);
  if (extension == "zip") return DescriptionPacking::Zip;
  if (extension == "xml") return DescriptionPacking::Xml;
  return DescriptionPacking::Unknown;
}

}  // namespace KdGenericDeviceAccess::detail
