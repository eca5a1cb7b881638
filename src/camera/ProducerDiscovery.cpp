#include "KdGenericDeviceAccess/ProducerDiscovery.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "frame/ProducerCalls.h"

namespace fs = std::filesystem;

namespace KdGenericDeviceAccess {
namespace {

constexpr const char* kSearchPathVariable =
    sizeof(void*) == 8 ? "GENICAM_GENTL64_PATH" : "GENICAM_GENTL32_PATH";

bool HasProducerSuffix(const std::string& name) {
  static constexpr std::string_view kSuffix = ".cti";
  if (name.size() < kSuffix.size()) return false;
  return std::equal(
      kSuffix.begin(), kSuffix.end(), name.end() - kSuffix.size(),
      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

bool IsProducerFile(const fs::path& path) {
  std::error_code error;
  return HasProducerSuffix(path.filename().string()) && fs::is_regular_file(path, error);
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

// The folder of the loaded library itself, wherever the host found it.
fs::path LibraryDirectory() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&LibraryDirectory), &info) == 0 || !info.dli_fname) {
    return {};
  }
  std::error_code error;
  fs::path library = fs::canonical(info.dli_fname, error);
  return error ? fs::path() : library.parent_path();
}

// Where every producer is installed: a folder beside the installed library. Empty when
// the library's own folder is unknown.
fs::path InstalledProducerDirectory() {
  const fs::path library = LibraryDirectory();
  return library.empty() ? fs::path() : library / KDGA_BUNDLED_PRODUCER_LIBRARY_SUBDIR;
}

ProducerSearchPathEntry ScanEntry(const std::string& directory) {
  ProducerSearchPathEntry entry;
  entry.directory = directory;
  std::error_code error;
  if (IsProducerFile(directory)) {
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
  return entry;
}

std::vector<ProducerSearchPathEntry> Scan(const std::string& value) {
  std::vector<ProducerSearchPathEntry> entries;
  for (const auto& directory : SplitSearchPath(value)) entries.push_back(ScanEntry(directory));
  return entries;
}

}  // namespace

std::vector<ProducerSearchPathEntry> CProducerDiscovery::ScanSearchPath(const std::string& value) {
  return detail::RunOperation("CProducerDiscovery ScanSearchPath", [&] { return Scan(value); });
}

ProducerSearch CProducerDiscovery::Search() {
  return detail::RunOperation("CProducerDiscovery Search", [] {
    ProducerSearch search;
    search.variableName = kSearchPathVariable;
    if (const char* value = std::getenv(kSearchPathVariable)) {
      search.variableValue = value;
      search.searchPath = Scan(value);
    }
    const fs::path installed = InstalledProducerDirectory();
    if (!installed.empty()) search.installed = ScanEntry(installed.string());
    const fs::path name = KDGA_BUNDLED_PRODUCER_NAME;
    for (const fs::path& directory : {ExecutableDirectory(), installed}) {
      if (directory.empty()) continue;
      search.bundledLocations.push_back((directory / name).lexically_normal().string());
    }
    search.bundledLocations.push_back(KDGA_BUNDLED_PRODUCER_BUILD_PATH);
    for (const auto& location : search.bundledLocations) {
      if (IsProducerFile(location)) {
        search.bundled = location;
        break;
      }
    }
    return search;
  });
}

std::vector<std::string> CProducerDiscovery::Producers(
    const std::optional<std::string>& explicitPath) {
  return detail::RunOperation("CProducerDiscovery Producers", [&] {
    if (explicitPath) return std::vector<std::string>{*explicitPath};
    const ProducerSearch search = Search();
    std::vector<std::string> producers;
    for (const auto& entry : search.searchPath) {
      producers.insert(producers.end(), entry.producers.begin(), entry.producers.end());
    }
    // Without a search path that names a producer, the installed producer folder stands in for
    // it, as the packages' login-shell setting would name it.
    if (producers.empty()) producers = search.installed.producers;
    if (producers.empty() && search.bundled) producers.push_back(*search.bundled);
    return producers;
  });
}

}  // namespace KdGenericDeviceAccess
