#include "SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace KdGenericDeviceAccess::detail {
namespace {

[[noreturn]] void Fail(const char* what, const std::string& path, const std::string& why) {
  throw std::runtime_error(std::string("cannot ") + what + " the settings file '" + path +
                           "': " + why);
}

[[noreturn]] void FailWithErrno(const char* what, const std::string& path, int error) {
  Fail(what, path, std::strerror(error));
}

// Closes the descriptor when the scope ends, unless Close took it first.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const noexcept { return fd_; }
  // 0, or the errno of a failed close (which may be a late write error).
  int Close() noexcept {
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

std::string LimitText() {
  return "over the limit of " + std::to_string(kMaxSettingsFileBytes / (1024 * 1024)) + " MiB (" +
         std::to_string(kMaxSettingsFileBytes) + " bytes) for a settings file";
}

// 0, or the errno of the failed write.
int WriteAll(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    done += static_cast<std::size_t>(written);
  }
  return 0;
}

void WriteInPlace(const std::string& path, const std::string& text) {
  Descriptor file(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
  if (file.Get() < 0) FailWithErrno("open", path, errno);
  if (int error = WriteAll(file.Get(), text)) FailWithErrno("write", path, error);
  if (int error = file.Close()) FailWithErrno("write", path, error);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A file of our own beside `target`, created with the mode a new file gets (0666 less the
// umask); its name on return.
std::string CreateTemporary(const std::string& target, int& fd) {
  static std::atomic<unsigned> counter{0};
  const std::size_t slash = target.rfind('/');
  const std::string prefix = slash == std::string::npos
                                 ? "." + target
                                 : target.substr(0, slash + 1) + "." + target.substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix + "." + std::to_string(::getpid()) + "-" +
                       std::to_string(counter.fetch_add(1)) + ".tmp";
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return name;
    if (errno != EEXIST) FailWithErrno("write", target, errno);
  }
  Fail("write", target, "no free name for a temporary file beside it");
}

}  // namespace

std::string ReadSettingsFile(const std::string& path) {
  // Not blocking: opening a pipe would otherwise wait for a writer before it is refused.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.Get() < 0) FailWithErrno("open", path, errno);
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) FailWithErrno("read", path, errno);
  if (S_ISDIR(info.st_mode)) FailWithErrno("read", path, EISDIR);
  if (!S_ISREG(info.st_mode)) Fail("read", path, "it is not a regular file");
  if (static_cast<std::uint64_t>(info.st_size) > kMaxSettingsFileBytes)
    Fail("read", path, "it is " + std::to_string(info.st_size) + " bytes, " + LimitText());
  std::string text(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t filled = 0;
  // One byte more than the limit shows a file that grew meanwhile.
  for (char chunk[4096];;) {
    const ssize_t got = ::read(file.Get(), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) FailWithErrno("read", path, errno);
    if (got == 0) break;
    if (filled + static_cast<std::size_t>(got) > kMaxSettingsFileBytes)
      Fail("read", path, "it grew while being read, " + LimitText());
    if (filled + static_cast<std::size_t>(got) > text.size()) text.resize(filled + got);
    std::memcpy(text.data() + filled, chunk, static_cast<std::size_t>(got));
    filled += static_cast<std::size_t>(got);
  }
  text.resize(filled);
  return text;
}

void ReplaceSettingsFile(const std::string& path, const std::string& text) {
  std::string target = path;
  struct stat info {};
  const bool exists = ::stat(path.c_str(), &info) == 0;
  if (!exists && errno != ENOENT) FailWithErrno("write", path, errno);
  if (exists && S_ISDIR(info.st_mode)) FailWithErrno("write", path, EISDIR);
  if (exists && !S_ISREG(info.st_mode)) return WriteInPlace(path, text);
  struct stat link {};
  if (exists && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    // Through a link, the file it names is replaced, as writing through it would.
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  int fd = -1;
  const std::string temporary = CreateTemporary(target, fd);
  Descriptor file(fd);
  int error = 0;
  const char* step = "write";
  // A replaced file keeps its permissions.
  if (exists && ::fchmod(fd, info.st_mode & 07777) != 0) error = errno;
  if (!error) error = WriteAll(fd, text);
  if (!error && ::fsync(fd) != 0) error = errno;
  if (!error) error = file.Close();
  if (!error && ::rename(temporary.c_str(), target.c_str()) != 0) {
    error = errno;
    step = "replace";
  }
  if (error) {
    ::unlink(temporary.c_str());
    FailWithErrno(step, path, error);
  }
  // The rename itself reaches the disk with the folder; a failure here loses nothing.
  Descriptor folder(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() >= 0) ::fsync(folder.Get());
}

}  // namespace KdGenericDeviceAccess::detail
