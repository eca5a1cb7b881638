// Cases of the fault sweep and what each must give, derived from the operation list.
#include <algorithm>
#include <cctype>
#include <set>
#include <utility>

#include "FaultSweep.h"

namespace kdga_test::sweep {
namespace {

// A few non-zero codes: a general error, a handle refused, a wait that ran out.
constexpr std::int32_t kCodes[] = {GenTL::GC_ERR_ERROR, GenTL::GC_ERR_INVALID_HANDLE,
                                   GenTL::GC_ERR_TIMEOUT};

struct LevelStep {
  Level level;
  std::vector<std::string> needs;
};

// What each level adds to the setup (the feature maps of its opens must load, too).
const LevelStep kLevelSteps[] = {
    // A map that cannot be built is only a notice: the tree opens without the port calls.
    {Level::kSystem, {"GCInitLib", "TLOpen"}},
    {Level::kInterfaceListed, {"TLUpdateInterfaceList", "TLGetNumInterfaces", "TLGetInterfaceID"}},
    {Level::kInterface, {"TLOpenInterface"}},
    {Level::kDeviceListed, {"IFUpdateDeviceList", "IFGetNumDevices", "IFGetDeviceID"}},
    {Level::kDevice, {"IFOpenDevice", "DevGetNumDataStreams", "DevGetDataStreamID", "DevGetPort"}},
    {Level::kStream, {"DevOpenDataStream"}},
    {Level::kBuffer, {"DSAllocAndAnnounceBuffer"}},
};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

bool SetupNeeds(const Operation& op, const std::string& entryPoint) {
  const std::vector<std::string> level = LevelNeeds(op.level);
  return std::find(level.begin(), level.end(), entryPoint) != level.end() ||
         std::find(op.setupNeeds.begin(), op.setupNeeds.end(), entryPoint) != op.setupNeeds.end();
}

}  // namespace

std::vector<std::string> LevelNeeds(Level level) {
  std::vector<std::string> needs;
  for (const LevelStep& step : kLevelSteps) {
    if (level >= step.level) needs.insert(needs.end(), step.needs.begin(), step.needs.end());
  }
  return needs;
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const Operation& op : Operations()) {
    std::set<std::string> missingDone;
    for (std::size_t i = 0; i < op.steps.size(); ++i) {
      const Step& step = op.steps[i];
      const std::string entry = step.entryPoint;
      // One missing case per entry point, at its first step.
      const bool missable = step.use != Use::kCached && !SetupNeeds(op, entry);
      if (missable && missingDone.insert(entry).second) cases.push_back({&op, i, true, 0, 0});
      if (step.use != Use::kCall && step.use != Use::kCached && step.use != Use::kCachedSilent)
        continue;
      std::uint64_t earlier = 0;
      for (std::size_t j = 0; j < i; ++j) {
        const Step& before = op.steps[j];
        if (before.entryPoint == entry && before.use != Use::kResolveOnly) ++earlier;
      }
      for (const std::int32_t code : kCodes) cases.push_back({&op, i, false, code, earlier});
    }
  }
  return cases;
}

std::string CaseName(const Case& c) {
  std::string name = c.operation->name + "_" + c.operation->steps[c.step].entryPoint;
  if (c.missing) {
    name += "_Missing";
  } else {
    name += "_Call" + std::to_string(c.skip + 1) + "_" + std::to_string(-c.code);
  }
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

void PrintTo(const Case& c, std::ostream* out) {
  *out << CaseName(c);
}

void PrintTo(const Operation* op, std::ostream* out) {
  *out << op->name;
}

Expected ExpectedOutcome(const Case& c, const std::string& path) {
  const Operation& op = *c.operation;
  const std::string faulty = op.steps[c.step].entryPoint;
  Expected expected{{}, false};
  std::string skippedGroup;
  bool skipping = false;
  std::set<std::string> resolvedInGroup;  // "group/entry" once missing was met there
  for (std::size_t i = 0; i < op.steps.size(); ++i) {
    const Step& step = op.steps[i];
    if (skipping && step.group == skippedGroup) continue;
    skipping = false;
    bool faulted = false;
    if (c.missing) {
      if (step.entryPoint != faulty) continue;
      // A missing entry point fails where its group first resolves it; nothing later in that
      // group calls it.
      faulted = resolvedInGroup.insert(step.group).second;
      if (!faulted) continue;
    } else {
      faulted = i == c.step;
    }
    if (!faulted) continue;

    if (c.missing) {
      if (step.whenMissing) {
        expected.lines.insert(expected.lines.end(), step.whenMissing->begin(),
                              step.whenMissing->end());
      } else if (step.use != Use::kCachedSilent) {
        expected.lines.push_back(MissingEntryPointLine(faulty));
      }
      if (!step.whenMissing) {
        expected.lines.insert(expected.lines.end(), step.after.begin(), step.after.end());
      }
    } else {
      expected.lines.push_back(
          GenTLErrorLine(c.code, faulty, Replace(step.context, "{path}", path)));
      for (const std::string& line : step.after)
        expected.lines.push_back(Replace(line, "{code}", std::to_string(c.code)));
    }
    if (step.then == Then::kEnds) {
      expected.ended = true;
      return expected;
    }
    if (step.then == Then::kEndsGroup) {
      skipping = true;
      skippedGroup = step.group;
    }
  }
  return expected;
}

std::string Describe(bool value) {
  return value ? "true" : "false";
}
std::string Describe(std::uint64_t value) {
  return std::to_string(value);
}
std::string Describe(std::int32_t value) {
  return std::to_string(value);
}
std::string Describe(const std::optional<std::string>& text) {
  return text ? "text" : "no text";
}
std::string Describe(const void* address) {
  return address ? "address" : "null";
}

}  // namespace kdga_test::sweep
