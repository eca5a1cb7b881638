#include "ports/Descriptions.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "KdSimControl.h"
#include "KdSimRegisters.h"
#include "ports/EmbeddedFiles.h"

namespace kdsim {
namespace {

const char* const kStems[] = {"KdSimSystem", "KdSimInterface", "KdSimDevice", "KdSimCamera",
                              "KdSimStream"};
static_assert(sizeof kStems / sizeof kStems[0] == KDSIM_MODULE_STREAM + 1);

// The number in attribute `name` of the root element (0 when absent).
std::int32_t RootAttribute(std::string_view text, std::string_view name) {
  const std::size_t root = text.find("<RegisterDescription");
  if (root == std::string_view::npos) return 0;
  const std::size_t end = text.find('>', root);
  const std::string key = " " + std::string(name) + "=\"";
  const std::size_t at = text.find(key, root);
  if (at == std::string_view::npos || at > end) return 0;
  return static_cast<std::int32_t>(std::strtol(text.data() + at + key.size(), nullptr, 10));
}

Description Build(Kind kind) {
  Description d;
  d.stem = kStems[static_cast<int>(kind)];
  d.text = EmbeddedFileText(d.stem + ".xml");
  if (d.text.empty()) throw std::logic_error("description " + d.stem + ".xml not embedded");
  d.zip = EmbeddedFileText(d.stem + ".zip");
  d.badCrcZip = EmbeddedFileText(d.stem + ".badcrc.zip");
  if (d.zip.empty() || d.badCrcZip.empty())
    throw std::logic_error("archives of " + d.stem + ".xml not embedded");
  d.schemaMajor = RootAttribute(d.text, "SchemaMajorVersion");
  d.schemaMinor = RootAttribute(d.text, "SchemaMinorVersion");
  d.fileMajor = RootAttribute(d.text, "MajorVersion");
  d.fileMinor = RootAttribute(d.text, "MinorVersion");
  d.fileSubMinor = RootAttribute(d.text, "SubMinorVersion");
  return d;
}

void AddImage(RegisterMap& map, std::uint64_t base, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  map.AddBlock(
      base, size,
      [bytes](std::uint64_t offset, std::uint8_t* out, std::size_t n) {
        std::memcpy(out, bytes + offset, n);
        return GenTL::GC_ERR_SUCCESS;
      },
      [](std::uint64_t, const std::uint8_t*, std::size_t) { return GenTL::GC_ERR_ACCESS_DENIED; });
}

}  // namespace

const Description& DescriptionOf(Kind kind) {
  if (kind == Kind::Buffer) throw std::invalid_argument("buffers have no port description");
  // Destroyed when the producer is unloaded; nothing reads them then.
  static const Description all[] = {Build(Kind::System), Build(Kind::Interface),
                                    Build(Kind::Device), Build(Kind::RemotePort),
                                    Build(Kind::Stream)};
  return all[static_cast<int>(kind)];
}

void InstallDescription(RegisterMap& map, Kind kind) {
  const Description& d = DescriptionOf(kind);
  AddImage(map, KDSIM_DESCRIPTION_XML_BASE, d.text.data(), d.text.size());
  AddImage(map, KDSIM_DESCRIPTION_ZIP_BASE, d.zip.data(), d.zip.size());
  AddImage(map, KDSIM_DESCRIPTION_BAD_CRC_BASE, d.badCrcZip.data(), d.badCrcZip.size());
}

}  // namespace kdsim
