// Description files on disk, for the file URL forms: one temporary directory per loaded
// producer whose name holds a blank (so its URL needs "%20"), removed with its files when the
// producer is unloaded.
#pragma once

#include <string>
#include <string_view>

namespace kdsim {

// The directory, made on first use. Throws std::runtime_error when it cannot be made.
std::string DescriptionDirectory();

// Writes <directory>/<name> with the content unless it was written before; returns its path.
// Throws std::runtime_error when the file cannot be written.
std::string DescriptionFile(const std::string& name, std::string_view content);

}  // namespace kdsim
