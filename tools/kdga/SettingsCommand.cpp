// kdga save and load (and grab --load): a module's streamable features in a settings file.
#include <filesystem>
#include <iostream>
#include <system_error>

#include <KdGenericDeviceAccess/FeatureMap.h>

#include "Commands.h"
#include "ModuleFeatures.h"
#include "ToolError.h"

namespace kda = KdGenericDeviceAccess;

namespace kdga {
namespace {

kda::CFeatureMap& MapOf(const ModuleFeatures& features) {
  if (!features.map) throw ToolError("the " + features.label + " has no features");
  return *features.map;
}

// Prints one line per issue and the summary; throws when anything was left out.
void Report(const kda::CSettingsResult& result, bool saving, const std::string& file) {
  const std::string done = saving ? "saved" : "applied";
  if (!result.done) {
    // The library's reason names the file already.
    const std::string why = result.failure.empty() ? "'" + file + "'" + kLogHint : result.failure;
    throw ToolError(
        std::string(saving ? "could not save settings: " : "could not load settings: ") + why);
  }
  for (const auto& issue : result.issues) {
    std::cout << SettingsIssueName(issue.kind) << ": ";
    if (issue.line > 0) std::cout << "line " << issue.line << ": ";
    std::cout << issue.name << ": " << issue.message << '\n';
  }
  std::cout << done << " " << result.written << " settings, " << result.issues.size() << " not "
            << done << '\n';
  if (!result.issues.empty())
    throw ToolError(std::to_string(result.issues.size()) + " settings of '" + file + "' not " +
                    done);
}

}  // namespace

const char* SettingsIssueName(kda::CSettingsIssue::Kind kind) {
  switch (kind) {
    case kda::CSettingsIssue::Kind::TRUNCATED:
      return "truncated";
    case kda::CSettingsIssue::Kind::UNKNOWN:
      return "unknown";
    case kda::CSettingsIssue::Kind::BAD_VALUE:
      return "bad value";
    case kda::CSettingsIssue::Kind::REFUSED:
      return "refused";
    case kda::CSettingsIssue::Kind::FAILED:
      break;
  }
  return "failed";
}

void LoadSettingsFile(const ModuleFeatures& features, const std::string& file) {
  Report(MapOf(features).LoadSettings(file), false, file);
}

int RunSave(const CommonOptions& common, const SettingsOptions& options) {
  // Only a file holds settings to lose; a terminal or a pipe is written as it stands.
  std::error_code error;
  if (std::filesystem::is_regular_file(options.file, error) && !options.overwrite)
    throw ToolError("'" + options.file + "' exists; use --overwrite to replace it");
  auto session = OpenSession(common);
  // Streamable means writable too: a device opened only to inspect would save nothing.
  ModuleFeatures features =
      OpenModuleFeatures(*session, ParseModule(options.module), common.device, DeviceUse::Control);
  Report(MapOf(features).SaveSettings(options.file), true, options.file);
  return kExitOk;
}

int RunLoad(const CommonOptions& common, const SettingsOptions& options) {
  auto session = OpenSession(common);
  ModuleFeatures features =
      OpenModuleFeatures(*session, ParseModule(options.module), common.device, DeviceUse::Control);
  LoadSettingsFile(features, options.file);
  return kExitOk;
}

}  // namespace kdga
