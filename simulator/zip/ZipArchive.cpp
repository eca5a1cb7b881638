#include "ZipArchive.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace kdsim {
namespace {

// A growable in-memory file for minizip's writer: it seeks back to complete each local header.
struct MemoryFile {
  std::vector<std::uint8_t> bytes;
  std::size_t position = 0;
};

voidpf ZCALLBACK OpenMemory(voidpf opaque, const char*, int) {
  return opaque;
}
uLong ZCALLBACK ReadMemory(voidpf, voidpf stream, void* buffer, uLong size) {
  auto& f = *static_cast<MemoryFile*>(stream);
  const std::size_t n = std::min<std::size_t>(size, f.bytes.size() - f.position);
  std::memcpy(buffer, f.bytes.data() + f.position, n);
  f.position += n;
  return static_cast<uLong>(n);
}
uLong ZCALLBACK WriteMemory(voidpf, voidpf stream, const void* buffer, uLong size) {
  auto& f = *static_cast<MemoryFile*>(stream);
  if (f.position + size > f.bytes.size()) f.bytes.resize(f.position + size);
  std::memcpy(f.bytes.data() + f.position, buffer, size);
  f.position += size;
  return size;
}
long ZCALLBACK TellMemory(voidpf, voidpf stream) {
  return static_cast<long>(static_cast<MemoryFile*>(stream)->position);
}
long ZCALLBACK SeekMemory(voidpf, voidpf stream, uLong offset, int origin) {
  auto& f = *static_cast<MemoryFile*>(stream);
  std::size_t base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = f.position;
  if (origin == ZLIB_FILEFUNC_SEEK_END) base = f.bytes.size();
  if (base + offset > f.bytes.size()) return -1;
  f.position = base + offset;
  return 0;
}
int ZCALLBACK CloseMemory(voidpf, voidpf) {
  return 0;
}
int ZCALLBACK ErrorOfMemory(voidpf, voidpf) {
  return 0;
}

constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t kEndOfCentralDirectorySignature = 0x06054b50;
constexpr std::size_t kLocalHeaderCrcOffset = 14;
constexpr std::size_t kCentralHeaderCrcOffset = 16;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kEndRecordDirectoryOffset = 16;

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  if (at + 4 > b.size()) throw std::runtime_error("zip archive cut short");
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
         std::uint32_t{b[at + 3]} << 24;
}

void FlipCrc(std::vector<std::uint8_t>& b, std::size_t at) {
  Le32(b, at);  // range check
  b[at] ^= 0xFF;
}

}  // namespace

std::vector<std::uint8_t> ZipArchive(const std::vector<ZipEntry>& entries) {
  MemoryFile file;
  zlib_filefunc_def io{};
  io.zopen_file = OpenMemory;
  io.zread_file = ReadMemory;
  io.zwrite_file = WriteMemory;
  io.ztell_file = TellMemory;
  io.zseek_file = SeekMemory;
  io.zclose_file = CloseMemory;
  io.zerror_file = ErrorOfMemory;
  io.opaque = &file;

  zipFile zip = zipOpen2("memory", APPEND_STATUS_CREATE, nullptr, &io);
  if (zip == nullptr) throw std::runtime_error("zipOpen2 failed");
  bool ok = true;
  for (const ZipEntry& e : entries) {
    zip_fileinfo info{};
    ok = ok && zipOpenNewFileInZip(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                   Z_DEFLATED, Z_BEST_COMPRESSION) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(zip, e.content.data(),
                                   static_cast<unsigned>(e.content.size())) == ZIP_OK;
    ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
  }
  ok = zipClose(zip, nullptr) == ZIP_OK && ok;
  if (!ok) throw std::runtime_error("building a zip archive failed");
  return std::move(file.bytes);
}

void BreakFirstEntryCrc(std::vector<std::uint8_t>& archive) {
  if (archive.size() < kEndRecordSize || Le32(archive, 0) != kLocalHeaderSignature)
    throw std::runtime_error("not a zip archive");
  const std::size_t end = archive.size() - kEndRecordSize;  // written without a comment
  if (Le32(archive, end) != kEndOfCentralDirectorySignature)
    throw std::runtime_error("zip archive without its end record");
  const std::size_t directory = Le32(archive, end + kEndRecordDirectoryOffset);
  if (Le32(archive, directory) != kCentralHeaderSignature)
    throw std::runtime_error("zip archive without a central directory");
  FlipCrc(archive, kLocalHeaderCrcOffset);
  FlipCrc(archive, directory + kCentralHeaderCrcOffset);
}

}  // namespace kdsim
