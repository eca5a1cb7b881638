#include "ports/DescriptionFiles.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <stdexcept>

namespace kdsim {
namespace {

class Directory {
 public:
  ~Directory() {
    for (const std::string& path : files_) std::remove(path.c_str());
    if (!path_.empty()) rmdir(path_.c_str());
  }

  std::string Path() {
    std::lock_guard<std::mutex> guard(mutex_);
    return MakeLocked();
  }

  std::string File(const std::string& name, std::string_view content) {
    std::lock_guard<std::mutex> guard(mutex_);
    const std::string path = MakeLocked() + "/" + name;
    if (files_.count(path) != 0) return path;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) throw std::runtime_error("cannot write " + path);
    const bool written = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    const bool closed = std::fclose(f) == 0;
    files_.insert(path);
    if (!written || !closed) throw std::runtime_error("cannot write " + path);
    return path;
  }

 private:
  std::string MakeLocked() {
    if (!path_.empty()) return path_;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/KdSim Descriptions XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr)
      throw std::runtime_error("cannot make a directory like " + pattern);
    path_ = pattern;
    return path_;
  }

  std::mutex mutex_;
  std::string path_;
  std::set<std::string> files_;
};

Directory& TheDirectory() {
  static Directory directory;  // its destructor cleans up when the producer is unloaded
  return directory;
}

}  // namespace

std::string DescriptionDirectory() {
  return TheDirectory().Path();
}

std::string DescriptionFile(const std::string& name, std::string_view content) {
  return TheDirectory().File(name, content);
}

}  // namespace kdsim
