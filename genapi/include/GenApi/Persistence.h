#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "GenApi/INodeMap.h"

namespace GenApi {

// Settings as text: one "name<TAB>value" line per streamable feature (Streamable, readable
// and writable now), values as ToString gives them with backslash, tab, CR and LF escaped.
// Features a selector selects are written once per selector value: the selector's line
// first, then the values it selects; the selector's own value comes last again. Lines that
// are empty or start with '#' are comments.
//
// A saved file begins with kSettingsFirstLine and ends with kSettingsLastLine, both comments:
// a file that begins with the first line and lacks the last was cut short and is refused as a
// whole. A file without the first line (written before it existed, or by hand) is read line
// by line as it stands, but one without a single setting is refused as empty. A UTF-8
// byte-order mark before the first line is skipped; the last line needs no line end.
inline constexpr const char* kSettingsFirstLine = "# settings file, format 1";
inline constexpr const char* kSettingsLastLine = "# end of settings";
// Longer lines are refused (each on its own).
inline constexpr std::size_t kMaxSettingsLineBytes = 64 * 1024;

// Why a line was not applied, or a feature not saved.
enum class ESettingIssue {
  Truncated,  // no tab between name and value
  Unknown,    // no feature of that name in the map
  BadValue,   // the feature does not take that text, or the line has a control byte, is not
              // UTF-8 or is longer than kMaxSettingsLineBytes
  Refused,    // still not writable or out of range after every retry
  Failed,     // reading or writing raised for another reason (the message says why)
};

struct SettingIssue {
  ESettingIssue kind;
  std::size_t line = 0;  // 1-based line of the file; 0 when saving
  std::string name;      // the feature, when known
  std::string message;
};

struct SettingsReport {
  std::size_t written = 0;  // lines written to the file, or applied to the map
  std::vector<SettingIssue> issues;
  bool Complete() const noexcept { return issues.empty(); }
};

// Writes the streamable features of the map; a feature that cannot be read is reported and
// left out. Selectors are back at their own values afterwards.
SettingsReport SaveSettings(INodeMap& map, std::ostream& out);

// Applies the lines in file order. A line refused because another value has to come first
// (not writable now, out of range now) is tried again, in file order with the selector lines
// before it, until a pass applies nothing new. Every line not applied is in the report.
// Integers are whole decimal numbers or 0x hexadecimal (as saved), floats finite numbers;
// neither takes white space around it. Throws GenICam::RuntimeException, with nothing
// applied, for a file that is empty or cut short (see above).
SettingsReport LoadSettings(INodeMap& map, std::istream& in);

}  // namespace GenApi
