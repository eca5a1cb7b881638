// Zip archives built in memory with minizip, for the zipped description URL forms (at build
// time: the producer embeds the results).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kdsim {

struct ZipEntry {
  std::string name;
  std::string_view content;
};

// A deflated archive of the entries, in order. Throws std::runtime_error when minizip fails.
std::vector<std::uint8_t> ZipArchive(const std::vector<ZipEntry>& entries);

// Changes the first entry's CRC-32 in its local header and in the central directory alike, so
// the archive still opens and the entry still reads, but its check fails at the end. Throws
// std::runtime_error when the bytes are not an archive of ours.
void BreakFirstEntryCrc(std::vector<std::uint8_t>& archive);

}  // namespace kdsim
