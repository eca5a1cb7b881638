// Settings files on disk: read whole and bounded, replaced in one step.
#pragma once

#include <cstddef>
#include <string>

namespace KdGenericDeviceAccess::detail {

// Larger files are refused before they are read.
inline constexpr std::size_t kMaxSettingsFileBytes = 16 * 1024 * 1024;

// The bytes of a regular file of at most kMaxSettingsFileBytes. Throws std::runtime_error
// naming the file and the reason (the system's words, or the limit) otherwise.
std::string ReadSettingsFile(const std::string& path);

// Writes `text` to a new file beside `path`, syncs it and renames it over `path`, so a failure
// at any point leaves the old file as it was. A path that names something other than a
// regular file (a terminal, a pipe) is written in place: there is no file to keep. Throws
// std::runtime_error naming the file and the reason.
void ReplaceSettingsFile(const std::string& path, const std::string& text);

}  // namespace KdGenericDeviceAccess::detail
