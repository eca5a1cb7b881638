#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace KdGenericDeviceAccess {

// One line of a settings file that was not applied, or one feature that was not saved.
struct CSettingsIssue {
  enum class Kind : std::int32_t {
    TRUNCATED = 0,  // no tab between name and value
    UNKNOWN,        // no feature of that name
    BAD_VALUE,      // the feature does not take that text (a number is taken only whole and
                    // exact); or the line holds a control byte, is not UTF-8 or is too long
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
// selector value after that selector's line, between the lines "# settings file, format 1"
// and "# end of settings". Saving writes a new file beside the old one and renames it over
// it, so a failed save leaves the old file as it was.
//
// done is false only when the operation itself failed (one caught-failure line in the log);
// issues then is empty, nothing was applied and failure says why: the file could not be
// opened, read or written (with the system's reason), is not a regular file, is larger than
// 16 MiB, is empty (no setting) or was cut short (it begins with the first line above and
// lacks the last). A file without the first line, as written before it existed, is read line
// by line. A byte-order mark is skipped and the last line needs no line end.
struct CSettingsResult {
  bool done = false;
  std::size_t written = 0;  // lines written to the file, or applied to the features
  std::vector<CSettingsIssue> issues;
  std::string failure;  // why the operation failed, when done is false
};

}  // namespace KdGenericDeviceAccess
