// CFeatureMap's settings files, over the engine's persistence.
#include <GenApi/GenApi.h>

#include <fstream>
#include <stdexcept>

#include "FeatureState.h"
#include "KdGenericDeviceAccess/FeatureMap.h"
#include "frame/ProducerCalls.h"

namespace KdGenericDeviceAccess {
namespace {

CSettingsIssue::Kind KindOf(GenApi::ESettingIssue kind) {
  switch (kind) {
    case GenApi::ESettingIssue::Truncated:
      return CSettingsIssue::Kind::TRUNCATED;
    case GenApi::ESettingIssue::Unknown:
      return CSettingsIssue::Kind::UNKNOWN;
    case GenApi::ESettingIssue::BadValue:
      return CSettingsIssue::Kind::BAD_VALUE;
    case GenApi::ESettingIssue::Refused:
      return CSettingsIssue::Kind::REFUSED;
    case GenApi::ESettingIssue::Failed:
      break;
  }
  return CSettingsIssue::Kind::FAILED;
}

CSettingsResult ResultOf(const GenApi::SettingsReport& report) {
  CSettingsResult result;
  result.done = true;
  result.written = report.written;
  for (const GenApi::SettingIssue& issue : report.issues)
    result.issues.push_back(
        CSettingsIssue{KindOf(issue.kind), issue.line, issue.name, issue.message});
  return result;
}

// A map whose description could not be loaded has no features to save or load, nor has one
// whose module is closed.
GenApi::INodeMap& LoadedMap(const std::shared_ptr<detail::FeatureMapState>& state) {
  if (!state->nodeMap._IsLoaded()) throw std::runtime_error("the feature map has no description");
  detail::RequireModuleOpen(state);
  return *state->nodeMap._GetNodeMap();
}

}  // namespace

CSettingsResult CFeatureMap::SaveSettings(const std::string& path) const {
  return detail::RunOperation("CFeatureMap SaveSettings", [&] {
    GenApi::INodeMap& map = LoadedMap(state_);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot create the settings file '" + path + "'");
    CSettingsResult result = ResultOf(GenApi::SaveSettings(map, out));
    out.close();
    if (!out) throw std::runtime_error("cannot write the settings file '" + path + "'");
    return result;
  });
}

CSettingsResult CFeatureMap::LoadSettings(const std::string& path) {
  return detail::RunOperation("CFeatureMap LoadSettings", [&] {
    GenApi::INodeMap& map = LoadedMap(state_);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open the settings file '" + path + "'");
    GenApi::SettingsReport report = GenApi::LoadSettings(map, in);
    if (in.bad()) throw std::runtime_error("cannot read the settings file '" + path + "'");
    return ResultOf(report);
  });
}

}  // namespace KdGenericDeviceAccess
