#include "FrameOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Text.h"
#include "ToolError.h"

namespace fs = std::filesystem;

namespace kdga {
namespace {

constexpr const char* kFramePrefix = "frame-";
constexpr const char* kOverwriteHint = "; use --overwrite to replace";

// The name of a frame file written by an earlier grab, if the folder holds one.
std::string EarlierFrame(const std::string& folder) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    if (name.rfind(kFramePrefix, 0) == 0 &&
        (EndsWithIgnoreCase(name, ".png") || EndsWithIgnoreCase(name, ".ply")))
      return name;
  }
  return {};
}

}  // namespace

FrameOutput::FrameOutput(std::string path)
    : path_(std::move(path)),
      everyFrame_(!EndsWithIgnoreCase(path_, ".png") && !EndsWithIgnoreCase(path_, ".ply")) {}

bool FrameOutput::IsPly() const {
  return EndsWithIgnoreCase(path_, ".ply");
}

void FrameOutput::Prepare(bool overwrite) const {
  fs::path path(path_);
  if (everyFrame_ && path.has_filename() && path.has_extension()) {
    throw ToolError("cannot write '" + path_ +
                        "': pictures are PNG files; give FILE.png, FILE.ply for a point "
                        "cloud, or a folder (DIR/) for every frame",
                    kExitUsage);
  }
  everyFrame_ ? PrepareFolder(overwrite) : PrepareFile(overwrite);
}

void FrameOutput::PrepareFile(bool overwrite) const {
  std::error_code error;
  fs::path parent = fs::path(path_).parent_path();
  if (!parent.empty() && !fs::is_directory(parent, error)) {
    throw ToolError("cannot write '" + path_ + "': the folder '" + parent.string() +
                    "' does not exist");
  }
  bool existed = fs::exists(path_, error);
  if (existed && !overwrite) throw ToolError("'" + path_ + "' exists" + kOverwriteHint + " it");
  // Opened without truncating: a grab that fails later leaves an earlier picture as it was.
  int file = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (file < 0) throw ToolError("cannot write '" + path_ + "': " + std::strerror(errno));
  ::close(file);
  if (!existed) fs::remove(path_, error);
}

void FrameOutput::PrepareFolder(bool overwrite) const {
  std::error_code error;
  if (!fs::create_directories(path_, error) && error) {
    throw ToolError("cannot create the folder '" + path_ + "': " + error.message());
  }
  if (!fs::is_directory(path_, error)) {
    throw ToolError("cannot write frames into '" + path_ + "': not a folder");
  }
  std::string earlier = EarlierFrame(path_);
  if (!earlier.empty() && !overwrite) {
    throw ToolError("the folder '" + path_ + "' already holds frames (" + earlier + ")" +
                    kOverwriteHint + " them");
  }
  std::string probe = (fs::path(path_) / ".kdga-XXXXXX").string();
  int file = ::mkstemp(probe.data());
  if (file < 0) {
    throw ToolError("cannot write frames into '" + path_ + "': " + std::strerror(errno));
  }
  ::close(file);
  ::unlink(probe.c_str());
}

std::string FrameOutput::FrameFile(std::uint64_t frameId) const {
  char name[48];
  std::snprintf(name, sizeof name, "%s%06" PRIu64 ".png", kFramePrefix, frameId);
  return (fs::path(path_) / name).string();
}

std::string FrameOutput::PartFile(std::uint64_t frameId, std::uint32_t part,
                                  const char* extension) const {
  char name[64];
  std::snprintf(name, sizeof name, "%s%06" PRIu64 "-part%u%s", kFramePrefix, frameId, part,
                extension);
  return (fs::path(path_) / name).string();
}

}  // namespace kdga
