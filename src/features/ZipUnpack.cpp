#include "ZipUnpack.h"

#include <unzip.h>

#include <algorithm>
#include <cstring>

#include "DescriptionLimit.h"

namespace KdGenericDeviceAccess::detail {
namespace {

// A read-only stream over a fixed block of memory, given to minizip through its IO hooks.
struct MemoryStream {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t position;
};

voidpf ZCALLBACK OpenStream(voidpf opaque, const char* /*filename*/, int /*mode*/) {
  auto* stream = static_cast<MemoryStream*>(opaque);
  stream->position = 0;
  return stream;
}

uLong ZCALLBACK ReadStream(voidpf /*opaque*/, voidpf handle, void* buffer, uLong count) {
  auto* stream = static_cast<MemoryStream*>(handle);
  const std::size_t left = stream->size - stream->position;
  const std::size_t n = std::min<std::size_t>(count, left);
  if (n > 0) std::memcpy(buffer, stream->data + stream->position, n);
  stream->position += n;
  return static_cast<uLong>(n);
}

uLong ZCALLBACK WriteStream(voidpf, voidpf, const void*, uLong) {
  return 0;
}

long ZCALLBACK TellStream(voidpf /*opaque*/, voidpf handle) {
  return static_cast<long>(static_cast<MemoryStream*>(handle)->position);
}

long ZCALLBACK SeekStream(voidpf /*opaque*/, voidpf handle, uLong offset, int origin) {
  auto* stream = static_cast<MemoryStream*>(handle);
  std::size_t base = 0;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
      base = 0;
      break;
    case ZLIB_FILEFUNC_SEEK_CUR:
      base = stream->position;
      break;
    case ZLIB_FILEFUNC_SEEK_END:
      base = stream->size;
      break;
    default:
      return 1;
  }
  if (offset > stream->size - base) return 1;  // beyond the end: the stream never grows
  stream->position = base + offset;
  return 0;
}

int ZCALLBACK CloseStream(voidpf, voidpf) {
  return 0;
}
int ZCALLBACK StreamError(voidpf, voidpf) {
  return 0;
}

// Closes the archive on every path out of UnpackZip.
struct ArchiveCloser {
  unzFile archive;
  ~ArchiveCloser() {
    if (archive != nullptr) unzClose(archive);
  }
};

}  // namespace

std::string UnpackZip(const std::uint8_t* data, std::size_t size) {
  MemoryStream stream{data, size, 0};
  zlib_filefunc_def hooks{};
  hooks.zopen_file = OpenStream;
  hooks.zread_file = ReadStream;
  hooks.zwrite_file = WriteStream;
  hooks.ztell_file = TellStream;
  hooks.zseek_file = SeekStream;
  hooks.zclose_file = CloseStream;
  hooks.zerror_file = StreamError;
  hooks.opaque = &stream;

  ArchiveCloser closer{unzOpen2("__notused__", &hooks)};
  if (closer.archive == nullptr || unzGoToFirstFile(closer.archive) != UNZ_OK) return {};

  unz_file_info info{};
  char name[4096];
  if (unzGetCurrentFileInfo(closer.archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) !=
      UNZ_OK) {
    return {};
  }
  if (!WithinDescriptionLimit(info.uncompressed_size)) return {};
  if (unzOpenCurrentFile(closer.archive) != UNZ_OK) return {};

  const std::size_t entrySize = static_cast<std::size_t>(info.uncompressed_size);
  std::string entry(entrySize + 1, '\0');
  // One read for the whole entry. The CRC is checked on close only once every declared byte
  // was read, so a read that delivers less (a damaged or truncated entry, or a declared size
  // beyond its data) is refused here; unzClose closes the entry on that path.
  const int read =
      unzReadCurrentFile(closer.archive, entry.data(), static_cast<unsigned>(entry.size()));
  if (read < 0 || static_cast<std::size_t>(read) != entrySize) return {};
  if (unzCloseCurrentFile(closer.archive) != UNZ_OK) return {};
  entry[entrySize] = 0;
  return entry;
}

}  // namespace KdGenericDeviceAccess::detail
