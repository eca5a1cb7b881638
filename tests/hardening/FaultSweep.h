// The fault sweep: one list of the library's operations, each with the producer calls it makes
// in order, from which every case is generated: each entry point missing (variant producer)
// and each call answering a few non-zero codes (result injection).
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "HardeningFixture.h"

namespace kdga_test::sweep {

// What one step of an operation does with the producer.
enum class Use {
  kCall,          // resolved right before this call (missing: the line, then onFault)
  kResolveOnly,   // resolved, not called here (missing only)
  kCachedSilent,  // resolved at setup (missing: reported then; here no line, neutral result)
  kCached,        // resolved at setup, which needs it (no missing case)
};

// What a fault in the step does to the operation.
enum class Then {
  kEnds,       // the operation ends with its neutral result
  kEndsGroup,  // the rest of the step's group is skipped (a feature map without features,
               // the device's stream enumeration), the operation goes on
  kContinues,  // the operation goes on (a notice, a fallback, a partial result)
};

struct Step {
  const char* entryPoint;
  std::string context;  // of the GenTL error report; "{path}" stands for the producer path
  Use use = Use::kCall;
  Then then = Then::kEnds;
  // Steps of one group resolve an entry point once; "" is the operation's own body.
  std::string group;
  // Written after the fault's line: a group's notice or a caught failure that follows;
  // "{code}" stands for the injected result.
  Lines after;
  // Replaces the missing-entry-point line when the step's entry point is missing.
  std::optional<Lines> whenMissing;
};

// The tree an operation starts from, and what must be kept when it fails.
struct Operation {
  std::string name;  // "CSystem Open"
  Level level;
  // Extra setup on the opened tree (events, a running acquisition); may use the control.
  std::function<void(Tree&, const kdsim::Control&)> prepare;
  // Entry points the setup needs besides the level's (no missing case for them).
  std::vector<std::string> setupNeeds;
  // Runs the operation; the result as text ("false", "0", "no text", "no object", ...).
  std::function<std::string(Tree&)> invoke;
  std::vector<Step> steps;
  std::string neutral;
  std::string success;  // the result when a fault lets it go on; "" leaves it unchecked
  // Checks what a failure at `step` (injected, then cleared) must have kept.
  std::function<void(Tree&, const Step&)> kept;
};

const std::vector<Operation>& Operations();

// Entry points the setup of a level needs.
std::vector<std::string> LevelNeeds(Level level);

// One generated case.
struct Case {
  const Operation* operation;
  std::size_t step;    // index into operation->steps
  bool missing;        // true: the variant without the step's entry point
  std::int32_t code;   // injected result (0 when missing)
  std::uint64_t skip;  // calls of the entry point in the operation before this one
};

std::vector<Case> AllCases();
std::string CaseName(const Case& c);
// Name the case and the operation in test output.
void PrintTo(const Case& c, std::ostream* out);
void PrintTo(const Operation* op, std::ostream* out);

// The lines and the result the case must give. `path` is the producer's path.
struct Expected {
  Lines lines;
  bool ended;  // the operation ended with its neutral result
};
Expected ExpectedOutcome(const Case& c, const std::string& path);

// Text of a result.
std::string Describe(bool value);
std::string Describe(std::uint64_t value);
std::string Describe(std::int32_t value);
std::string Describe(const std::optional<std::string>& text);
std::string Describe(const void* address);
template <typename T>
std::string Describe(const std::shared_ptr<T>& object) {
  return object ? "object" : "no object";
}
template <typename T>
std::string Describe(const std::optional<std::vector<T>>& array) {
  return array ? "array" : "no array";
}

}  // namespace kdga_test::sweep
