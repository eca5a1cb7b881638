// Builds zip archives in memory for the tests, through minizip's writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kdga_test {

struct ZipEntry {
  std::string name;
  std::string content;
  bool corruptCrc = false;    // store the entry with a CRC that does not match its content
  int declaredSizeDelta = 0;  // declare this many bytes more (or fewer) than the content has
};

std::vector<std::uint8_t> BuildZip(const std::vector<ZipEntry>& entries);

}  // namespace kdga_test
