#pragma once

#include <cstdint>
#include <string>

namespace kdga {

// Where grab writes its pictures: a path ending in .png gets the last frame, any other path is
// a directory (created when missing) that gets every frame.
class FrameOutput {
 public:
  explicit FrameOutput(std::string path);

  bool EveryFrame() const noexcept { return everyFrame_; }
  const std::string& Path() const noexcept { return path_; }
  // Creates the directory of every-frame output; throws ToolError when it cannot.
  void Prepare() const;
  // The file of one frame in every-frame output.
  std::string FrameFile(std::uint64_t frameId) const;

 private:
  std::string path_;
  bool everyFrame_;
};

}  // namespace kdga
