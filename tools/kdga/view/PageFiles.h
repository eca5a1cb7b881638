// The page's files, built into the binary from view/page/ (PageFiles.cpp is generated).
#pragma once

#include <cstddef>
#include <string>

namespace kdga::view {

struct PageFile {
  const char* path;  // as requested: "/", "/viewer.js", ...
  const char* type;  // Content-Type
  const unsigned char* data;
  std::size_t size;
};

// The file served at that path, or nullptr: nothing else is ever served.
const PageFile* FindPageFile(const std::string& path);

}  // namespace kdga::view
