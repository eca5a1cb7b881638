#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <KdGenericDeviceAccess/Acquisition.h>
#include <KdGenericDeviceAccess/Settings.h>

#include "Session.h"

namespace kdga {

// Options every subcommand takes.
struct CommonOptions {
  std::optional<std::string> producer;
  std::optional<std::string> device;
  bool log = false;
};

// Chooses the producer as ChooseProducer does and loads it.
std::unique_ptr<Session> OpenSession(const CommonOptions& common);

struct ProducersOptions {
  bool json = false;
  bool chosenOnly = false;
};

struct InfoOptions {
  bool json = false;
  bool all = false;  // every interface, device and stream instead of the chosen device's
};

struct FeaturesOptions {
  std::string module = "remote";
  std::string visibility = "beginner";
  bool describe = false;  // each feature's tooltip (or description) under its line
  bool json = false;
};

struct FeatureAccessOptions {
  std::string module = "remote";
  std::vector<std::string> arguments;  // names for get and exec, NAME=VALUE for set
  bool json = false;
};

struct GrabOptions {
  std::uint64_t frames = 10;  // 0: until interrupted
  std::uint32_t buffers = 4;
  std::uint32_t timeoutMs = 5000;
  std::uint64_t bufferMemoryLimit = KdGenericDeviceAccess::kDefaultBufferMemoryLimit;
  std::vector<std::string> settings;  // NAME=VALUE on the remote device, before acquisition
  std::optional<std::string> out;
  bool overwrite = false;           // replace pictures an earlier grab wrote
  std::optional<std::string> load;  // a settings file applied before the --set assignments
  bool json = false;
  bool chunks = false;  // report each frame's chunk data
};

struct SettingsOptions {
  std::string module = "remote";
  std::string file;
  bool overwrite = false;  // save: replace an existing file
};

// Each returns the process exit code or throws ToolError.
int RunProducers(const CommonOptions& common, const ProducersOptions& options);
int RunList(const CommonOptions& common, bool json);
int RunInfo(const CommonOptions& common, const InfoOptions& options);
int RunFeatures(const CommonOptions& common, const FeaturesOptions& options);
int RunGet(const CommonOptions& common, const FeatureAccessOptions& options);
int RunSet(const CommonOptions& common, const FeatureAccessOptions& options);
int RunExec(const CommonOptions& common, const FeatureAccessOptions& options);
int RunGrab(const CommonOptions& common, const GrabOptions& options);
int RunSave(const CommonOptions& common, const SettingsOptions& options);
int RunLoad(const CommonOptions& common, const SettingsOptions& options);

struct ModuleFeatures;
// "truncated", "unknown", "bad value", "refused" or "failed", as save and load print an issue.
const char* SettingsIssueName(KdGenericDeviceAccess::CSettingsIssue::Kind kind);
// Applies a settings file and prints what was applied; throws ToolError when a line was not.
void LoadSettingsFile(const ModuleFeatures& features, const std::string& file);

}  // namespace kdga
