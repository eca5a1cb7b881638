// CFeatureMap's settings files, over the engine's persistence.
#include <GenApi/GenApi.h>

#include <exception>
#include <sstream>
#include <stdexcept>

#include "FeatureState.h"
#include "KdGenericDeviceAccess/FeatureMap.h"
#include "SettingsFile.h"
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

// Runs a settings operation in its handler; a failure's reason is kept in the result too,
// so a host can show it without reading the log.
template <typename Body>
CSettingsResult RunSettingsOperation(const char* context, Body&& body) {
  std::string failure;
  CSettingsResult result = detail::RunOperation(context, [&] {
    try {
      return body();
    } catch (const std::exception& error) {
      failure = error.what();
      throw;
    }
  });
  if (!result.done) result.failure = failure;
  return result;
}

}  // namespace

CSettingsResult CFeatureMap::SaveSettings(const std::string& path) const {
  return RunSettingsOperation("CFeatureMap SaveSettings", [&] {
    GenApi::INodeMap& map = LoadedMap(state_);
    std::ostringstream text;
    CSettingsResult result = ResultOf(GenApi::SaveSettings(map, text));
    detail::ReplaceSettingsFile(path, text.str());
    return result;
  });
}

CSettingsResult CFeatureMap::LoadSettings(const std::string& path) {
  return RunSettingsOperation("CFeatureMap LoadSettings", [&] {
    GenApi::INodeMap& map = LoadedMap(state_);
    std::istringstream text(detail::ReadSettingsFile(path));
    try {
      return ResultOf(GenApi::LoadSettings(map, text));
    } catch (const GenICam::RuntimeException& error) {
      throw std::runtime_error("cannot load the settings file '" + path + "': " + error.what());
    }
  });
}

}  // namespace KdGenericDeviceAccess
