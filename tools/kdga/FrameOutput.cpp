#include "FrameOutput.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "Text.h"
#include "ToolError.h"

namespace fs = std::filesystem;

namespace kdga {

FrameOutput::FrameOutput(std::string path)
    : path_(std::move(path)), everyFrame_(!EndsWithIgnoreCase(path_, ".png")) {}

void FrameOutput::Prepare() const {
  std::error_code error;
  if (!everyFrame_) {
    fs::path parent = fs::path(path_).parent_path();
    if (!parent.empty() && !fs::is_directory(parent, error)) {
      throw ToolError("cannot write '" + path_ + "': the folder '" + parent.string() +
                      "' does not exist");
    }
    return;
  }
  fs::create_directories(path_, error);
  if (!fs::is_directory(path_, error)) {
    throw ToolError("cannot write frames into '" + path_ + "': not a folder");
  }
}

std::string FrameOutput::FrameFile(std::uint64_t frameId) const {
  char name[48];
  std::snprintf(name, sizeof name, "frame-%06" PRIu64 ".png", frameId);
  return (fs::path(path_) / name).string();
}

}  // namespace kdga
