#include "ZipBuilder.h"

#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kdga_test {

std::vector<std::uint8_t> BuildZip(const std::vector<ZipEntry>& entries) {
  char path[] = "/tmp/kdga_zip_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  close(fd);

  zipFile zip = zipOpen(path, APPEND_STATUS_CREATE);
  if (zip == nullptr) throw std::runtime_error("zipOpen failed");
  for (const ZipEntry& entry : entries) {
    const auto size = static_cast<unsigned>(entry.content.size());
    if (entry.corruptCrc || entry.declaredSizeDelta != 0) {
      // Raw, stored entry: the size and CRC given at close are taken as they are.
      zipOpenNewFileInZip2(zip, entry.name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0,
                           1);
      zipWriteInFileInZip(zip, entry.content.data(), size);
      const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(entry.content.data()), size);
      zipCloseFileInZipRaw(zip,
                           static_cast<uLong>(static_cast<long>(size) + entry.declaredSizeDelta),
                           entry.corruptCrc ? crc ^ 0xFFFFFFFFu : crc);
    } else {
      zipOpenNewFileInZip(zip, entry.name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                          Z_DEFLATED, Z_DEFAULT_COMPRESSION);
      zipWriteInFileInZip(zip, entry.content.data(), size);
      zipCloseFileInZip(zip);
    }
  }
  zipClose(zip, nullptr);

  std::ifstream file(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
  std::remove(path);
  return bytes;
}

}  // namespace kdga_test
