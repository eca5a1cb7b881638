// kdga get, set and exec: typed access to single features of one module.
#include <iostream>

#include <KdGenericDeviceAccess/Feature.h>

#include "Commands.h"
#include "FeatureValues.h"
#include "Json.h"
#include "ModuleFeatures.h"
#include "ToolError.h"
#include "ValueParsing.h"

namespace kda = KdGenericDeviceAccess;
using Kind = kda::CFeatureTypeInfo;

namespace kdga {
namespace {

// Pairs a feature with the name the user typed, which is the name the output and the error
// messages show.
struct NamedFeature {
  std::string name;
  std::shared_ptr<kda::CFeature> feature;
};

// The use is the caller's choice: get only inspects the device, while set and exec ask for
// control.
ModuleFeatures OpenFeatures(Session& session, const CommonOptions& common,
                            const FeatureAccessOptions& options, DeviceUse use) {
  return OpenModuleFeatures(session, ParseModule(options.module), common.device, use);
}

// False when the read failed.
bool PrintValue(const NamedFeature& named) {
  // A failed read still prints a line, with the failure text in place of the value, so the output
  // has one line for each name.
  const auto text = ReadValueText(*named.feature);
  std::cout << named.name << " = " << text.value_or(kReadFailed) << '\n';
  return text.has_value();
}

}  // namespace

// Checks every name before printing anything, so a feature without a readable value ends the
// command with no partial output. A read that fails later does not stop the others; it only turns
// the exit code into an error.
int RunGet(const CommonOptions& common, const FeatureAccessOptions& options) {
  auto session = OpenSession(common);
  ModuleFeatures features = OpenFeatures(*session, common, options, DeviceUse::Inspect);
  std::vector<NamedFeature> wanted;
  for (const auto& name : options.arguments) {
    auto feature = features.Find(name);
    if (auto reason = UnreadableReason(*feature)) {
      throw ToolError("feature '" + name + "' has no value to read (" + *reason + ")");
    }
    wanted.push_back({name, feature});
  }
  bool allRead = true;
  if (options.json) {
    JsonWriter json(std::cout);
    json.BeginObject();
    for (const auto& named : wanted) {
      json.Key(named.name).BeginObject().Member("kind", KindName(named.feature->FeatureType()));
      json.Member("access", AccessText(*named.feature));
      // The write stands left of the && so that it runs even after an earlier failure; the other
      // way round, the remaining features would lose their values.
      allRead = WriteValueMembers(json, *named.feature) && allRead;
      json.EndObject();
    }
    json.EndObject();
  } else {
    for (const auto& named : wanted) allRead = PrintValue(named) && allRead;
  }
  return allRead ? kExitOk : kExitError;
}

// Works in three passes: parse all assignments, find all features, then write. A malformed
// argument therefore fails before a session is opened, and the lookups are done before the first
// value changes.
int RunSet(const CommonOptions& common, const FeatureAccessOptions& options) {
  std::vector<Assignment> assignments;
  for (const auto& argument : options.arguments) assignments.push_back(ParseAssignment(argument));
  auto session = OpenSession(common);
  ModuleFeatures features = OpenFeatures(*session, common, options, DeviceUse::Control);
  std::vector<NamedFeature> targets;
  for (const auto& assignment : assignments) {
    targets.push_back({assignment.name, features.Find(assignment.name)});
  }
  for (std::size_t i = 0; i < targets.size(); ++i) {
    // Both lists have the same order and length, so one index fits both. Values are written in the
    // order given, which matters when one feature's limits depend on another. An exception here
    // leaves the earlier values set.
    SetFeatureFromText(*targets[i].feature, targets[i].name, assignments[i].value);
    // Reads the value back, since a device may adjust what it was given. A failed read back is
    // printed but does not change the exit code.
    if (!UnreadableReason(*targets[i].feature)) PrintValue(targets[i]);
  }
  return kExitOk;
}

// Finds, checks and executes one command at a time, so a command may make the next one executable.
// When a name fails, the commands before it have already run and those after it do not.
int RunExec(const CommonOptions& common, const FeatureAccessOptions& options) {
  auto session = OpenSession(common);
  ModuleFeatures features = OpenFeatures(*session, common, options, DeviceUse::Control);
  for (const auto& name : options.arguments) {
    auto feature = features.Find(name);
    if (feature->FeatureType() != Kind::COMMAND) {
      throw ToolError("'" + name + "' is a feature of kind " + KindName(feature->FeatureType()) +
                      ", not a command");
    }
    if (!feature->IsWriteable()) {
      throw ToolError("command '" + name + "' is not executable now (" +
                      (feature->IsAvailable() ? "read-only" : "not available") + ")");
    }
    if (!feature->ExecuteCommand()) throw ToolError("executing '" + name + "' failed" + kLogHint);
    std::cout << "executed " << name << '\n';
  }
  return kExitOk;
}

}  // namespace kdga
