#include "ports/PortUrls.h"

#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "ports/DescriptionFiles.h"
#include "ports/Descriptions.h"

namespace kdsim {
namespace {

std::string Hex(std::uint64_t n) {
  char text[20];
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(n));
  return text;
}

// Only blanks are encoded: "%20" is all that a consumer decodes.
std::string FileUrl(const std::string& path) {
  std::string url = "file://";
  for (char c : path) url += c == ' ' ? std::string("%20") : std::string(1, c);
  return url;
}

PortUrl Local(const std::string& fileName, std::uint64_t address, std::uint64_t length) {
  PortUrl u;
  u.text = "local:" + fileName + ";" + Hex(address) + ";" + Hex(length);
  u.scheme = GenTL::URL_SCHEME_LOCAL;
  u.fileName = fileName;
  u.address = address;
  u.size = length;
  return u;
}

PortUrl LocalXml(const Description& d) {
  return Local(d.stem + ".xml", KDSIM_DESCRIPTION_XML_BASE, d.text.size());
}

PortUrl LocalZip(const Description& d) {
  return Local(d.stem + ".zip", KDSIM_DESCRIPTION_ZIP_BASE, d.zip.size());
}

PortUrl OnDisk(const std::string& name, std::string_view content) {
  PortUrl u;
  const std::string path = DescriptionFile(name, content);
  u.text = FileUrl(path);
  u.scheme = GenTL::URL_SCHEME_FILE;
  u.fileName = path;
  u.size = content.size();
  return u;
}

PortUrl File(const Description& d) {
  return OnDisk(d.stem + ".xml", d.text);
}

PortUrl FileZip(const Description& d) {
  return OnDisk(d.stem + ".zip", {reinterpret_cast<const char*>(d.zip.data()), d.zip.size()});
}

PortUrl TwoFields(const Description& d) {
  PortUrl u;
  u.text = "local:" + d.stem + ".xml;" + Hex(KDSIM_DESCRIPTION_XML_BASE);
  u.scheme = GenTL::URL_SCHEME_LOCAL;
  u.fileName = d.stem + ".xml";
  u.address = KDSIM_DESCRIPTION_XML_BASE;
  return u;
}

PortUrl LengthZero(const Description& d) {
  return Local(d.stem + ".xml", KDSIM_DESCRIPTION_XML_BASE, 0);
}

PortUrl UpperExtension(const Description& d) {
  return Local(d.stem + ".XML", KDSIM_DESCRIPTION_XML_BASE, d.text.size());
}

PortUrl UnknownScheme(const Description& d) {
  PortUrl u;
  u.text = "http://kdsim.invalid/" + d.stem + ".xml";
  u.scheme = GenTL::URL_SCHEME_HTTP;
  u.fileName = d.stem + ".xml";
  return u;
}

PortUrl BadCrcZip(const Description& d) {
  return Local(d.stem + ".zip", KDSIM_DESCRIPTION_BAD_CRC_BASE, d.badCrcZip.size());
}

PortUrl MissingFile(const Description&) {
  PortUrl u;
  const std::string path = DescriptionDirectory() + "/KdSimMissing.xml";
  u.text = FileUrl(path);
  u.scheme = GenTL::URL_SCHEME_FILE;
  u.fileName = path;
  return u;
}

PortUrl Empty(const Description&) {
  PortUrl u;
  u.empty = true;
  return u;
}

// Indexed by form; KDSIM_URL_TEXT (null here) is answered from the choice itself.
PortUrl (*const kForms[])(const Description&) = {
    LocalXml,      LocalZip,  File,        TwoFields, LengthZero, UpperExtension,
    UnknownScheme, BadCrcZip, MissingFile, Empty,     nullptr,    FileZip,
};
static_assert(sizeof kForms / sizeof kForms[0] == KDSIM_URL_FORM_COUNT);

}  // namespace

bool IsUrlForm(std::int32_t form) {
  return form >= 0 && form < KDSIM_URL_FORM_COUNT;
}

PortUrl UrlOf(Kind kind, const PortUrlChoice& choice) {
  if (!IsUrlForm(choice.form)) throw std::invalid_argument("unknown URL form");
  if (choice.form == KDSIM_URL_TEXT) {
    PortUrl u;
    u.text = choice.text;
    return u;
  }
  return kForms[choice.form](DescriptionOf(kind));
}

}  // namespace kdsim
