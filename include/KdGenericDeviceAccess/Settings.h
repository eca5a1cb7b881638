#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace KdGenericDeviceAccess {

// One line of a settings file that was not applied, or one feature that was not saved.
struct CSettingsIssue {
  enum class Kind : std::int32_t {
    TRUNCATED = 0,  // no tab between name and value, or the last line has no end
    UNKNOWN,        // no feature of that name
    BAD_VALUE,      // the feature does not take that text
    REFUSED,        // still not writable, or out of range, after every retry
    FAILED,         // reading or writing failed for another reason
  };
  Kind kind = Kind::FAILED;
  std::size_t line = 0;  // 1-based line in the file; 0 when saving
  std::string name;      // the feature
  std::string message;   // why, in the engine's words
};

// What CFeatureMap::SaveSettings or LoadSettings did. The file holds one "name<TAB>value"
// line per streamable feature (readable and writable when saved), selected features once per
// selector value after that selector's line. done is false only when the operation itself
// failed (the file could not be opened, read or written; one caught-failure line in the
// log); issues then is empty and nothing was applied.
struct CSettingsResult {
  bool done = false;
  std::size_t written = 0;  // lines written to the file, or applied to the features
  std::vector<CSettingsIssue> issues;
};

}  // namespace KdGenericDeviceAccess
