#include "ProducerDiscovery.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "Text.h"
#include "ToolError.h"

namespace fs = std::filesystem;

namespace kdga {
namespace {

constexpr const char* kSearchPathVariable =
    sizeof(void*) == 8 ? "GENICAM_GENTL64_PATH" : "GENICAM_GENTL32_PATH";

bool IsProducerFile(const fs::path& path) {
  std::error_code error;
  return EndsWithIgnoreCase(path.filename().string(), ".cti") && fs::is_regular_file(path, error);
}

std::vector<std::string> SplitSearchPath(const std::string& value) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= value.size()) {
    std::size_t end = value.find(':', start);
    if (end == std::string::npos) end = value.size();
    if (end > start) parts.push_back(value.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

fs::path ExecutableDirectory() {
  std::error_code error;
  fs::path exe = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : exe.parent_path();
}

}  // namespace

std::vector<SearchPathEntry> ScanSearchPath(const std::string& value) {
  std::vector<SearchPathEntry> entries;
  for (const auto& directory : SplitSearchPath(value)) {
    SearchPathEntry entry;
    entry.directory = directory;
    std::error_code error;
    if (IsProducerFile(directory)) {
      // A producer named directly is taken as it stands.
      entry.exists = true;
      entry.producers.push_back(directory);
    } else if (fs::is_directory(directory, error)) {
      entry.exists = true;
      for (fs::directory_iterator it(directory, error), end; !error && it != end;
           it.increment(error)) {
        if (IsProducerFile(it->path())) entry.producers.push_back(it->path().string());
      }
      std::sort(entry.producers.begin(), entry.producers.end());
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

ProducerSearch SearchProducers() {
  ProducerSearch search;
  search.variableName = kSearchPathVariable;
  if (const char* value = std::getenv(kSearchPathVariable)) {
    search.variableValue = value;
    search.searchPath = ScanSearchPath(value);
  }

  const fs::path exeDir = ExecutableDirectory();
  const fs::path name = KDGA_BUNDLED_PRODUCER_NAME;
  if (!exeDir.empty()) {
    search.bundledLocations.push_back((exeDir / name).lexically_normal().string());
    search.bundledLocations.push_back(
        (exeDir / KDGA_INSTALLED_PRODUCER_DIR / name).lexically_normal().string());
  }
  search.bundledLocations.push_back(KDGA_BUNDLED_PRODUCER_BUILD_PATH);
  for (const auto& location : search.bundledLocations) {
    if (IsProducerFile(location)) {
      search.bundled = location;
      break;
    }
  }
  return search;
}

ProducerChoice ChooseProducer(const std::optional<std::string>& explicitPath,
                              const ProducerSearch& search) {
  if (explicitPath) {
    // The loader searches its library path for a bare name; a file here is meant.
    std::error_code error;
    bool local = explicitPath->find('/') == std::string::npos && fs::exists(*explicitPath, error);
    return {local ? "./" + *explicitPath : *explicitPath, "--producer"};
  }
  if (search.variableValue) {
    for (const auto& entry : search.searchPath) {
      if (!entry.producers.empty()) return {entry.producers.front(), search.variableName};
    }
  }
  if (search.bundled) return {*search.bundled, "bundled"};
  throw ToolError("no producer found: name one with --producer PATH or set " + search.variableName +
                  " (the bundled simulated producer is missing)");
}

}  // namespace kdga
