#pragma once

#include <cstdint>
#include <string>

namespace kdga {

// Where grab writes its pictures: a path ending in .png (or .ply, for a point cloud) gets the
// last frame, a path without an extension (or ending in /) is a folder, created when missing,
// that gets every frame (each part of a multi-part frame as its own file). Other extensions
// are refused, so that "x.jpg" never becomes a folder.
class FrameOutput {
 public:
  explicit FrameOutput(std::string path);

  bool EveryFrame() const noexcept { return everyFrame_; }
  const std::string& Path() const noexcept { return path_; }
  // Checks, before anything is acquired, that the pictures can be written and that none
  // written earlier would be replaced without `overwrite`; creates the folder of every-frame
  // output. Throws ToolError with the system's reason when it cannot.
  void Prepare(bool overwrite) const;
  // The file of one frame in every-frame output.
  std::string FrameFile(std::uint64_t frameId) const;
  // The file of part `part` of a frame in every-frame output; `extension` with its dot.
  std::string PartFile(std::uint64_t frameId, std::uint32_t part, const char* extension) const;
  bool IsPly() const;

 private:
  void PrepareFile(bool overwrite) const;
  void PrepareFolder(bool overwrite) const;

  std::string path_;
  bool everyFrame_;
};

}  // namespace kdga
