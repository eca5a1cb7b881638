/*
 * Parses command-line text into typed values and writes them to device features.
 * SetFeatureFromText is the way in: it picks a setter by the feature's kind, checks that the
 * feature is writable, and the setter then parses the text, compares it with the feature's limits
 * and writes it. The parsers report bad text through an empty optional, while the setters turn
 * that, a limit exceeded or a refused write into a ToolError. No state is kept between calls.
 */
#include "ValueParsing.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include <KdGenericDeviceAccess/Feature.h>

#include "FeatureValues.h"
#include "Text.h"
#include "ToolError.h"

namespace kda = KdGenericDeviceAccess;
using Kind = kda::CFeatureTypeInfo;

namespace kdga {
namespace {

// A value as messages show it: a long one only by its start and its length.
std::string Shown(const std::string& text) {
  constexpr std::size_t kShownBytes = 40;
  if (text.size() <= kShownBytes) return text;
  // A text of 100 bytes is shown as its first 40 followed by "... (100 bytes)".
  return text.substr(0, kShownBytes) + "... (" + std::to_string(text.size()) + " bytes)";
}

[[noreturn]] void BadValue(const std::string& name, Kind kind, const std::string& text,
                           const std::string& hint = {}) {
  throw ToolError("bad value '" + Shown(text) + "' for the " + KindName(kind) + " feature '" +
                  name + "'" + (hint.empty() ? "" : ": " + hint));
}

[[noreturn]] void Refused(const std::string& name, const std::string& text) {
  throw ToolError("the device refused " + name + "=" + Shown(text) + kLogHint);
}

void SetInteger(kda::CFeature& feature, const std::string& name, const std::string& text) {
  bool outOfRange = false;
  auto value = ParseInteger(text, &outOfRange);
  // ParseInteger returns nothing in both failure cases, so the flag must be tested first or a
  // number that is too large would be reported as no number.
  if (outOfRange) BadValue(name, Kind::INTEGER, text, "out of the 64-bit integer range");
  if (!value) BadValue(name, Kind::INTEGER, text, "expected a whole number");
  std::int64_t min = feature.GetIntegerMin();
  std::int64_t max = feature.GetIntegerMax();
  std::int64_t inc = feature.GetIntegerInc();
  std::string range = IntegerBoundText(min) + " to " + IntegerBoundText(max);
  if (inc > 1) range += " in steps of " + std::to_string(inc);
  if (*value < min || *value > max) {
    throw ToolError("value " + Shown(text) + " for '" + name + "' is out of range: " + range);
  }
  // Steps count from the minimum, not from zero: with min 16 and step 8, 24 passes, while 20
  // leaves a remainder of 4 and is refused. Requiring inc > 1 also keeps a zero increment out of
  // the division.
  if (inc > 1 && (*value - min) % inc != 0) {
    throw ToolError("value " + Shown(text) + " for '" + name + "' is not on a step: " + range);
  }
  if (!feature.SetIntegerValue(*value)) Refused(name, text);
}

void SetFloat(kda::CFeature& feature, const std::string& name, const std::string& text) {
  bool outOfRange = false;
  auto value = ParseFloat(text, &outOfRange);
  if (outOfRange) BadValue(name, Kind::FLOAT, text, "out of the 64-bit floating-point range");
  if (!value) BadValue(name, Kind::FLOAT, text, "expected a number");
  double min = feature.GetFloatMin();
  double max = feature.GetFloatMax();
  // ParseFloat yields finite values only, so a NaN cannot slip through these comparisons.
  if (*value < min || *value > max) {
    throw ToolError("value " + Shown(text) + " for '" + name +
                    "' is out of range: " + FloatBoundText(min) + " to " + FloatBoundText(max));
  }
  if (!feature.SetFloatValue(*value)) Refused(name, text);
}

void SetBoolean(kda::CFeature& feature, const std::string& name, const std::string& text) {
  auto value = ParseBoolean(text);
  if (!value) BadValue(name, Kind::BOOLEAN, text, "expected true or false");
  if (!feature.SetBooleanValue(*value)) Refused(name, text);
}

void SetEnumeration(kda::CFeature& feature, const std::string& name, const std::string& text) {
  auto entries = AvailableEntries(feature);
  // The match is exact, upper and lower case included, and covers just the entries
  // AvailableEntries returns. The message lists them so that the user can pick one.
  if (std::find(entries.begin(), entries.end(), text) == entries.end()) {
    BadValue(name, Kind::ENUMERATION, text, "entries: " + Join(entries, ", "));
  }
  if (!feature.SetEnumerationValue(text)) Refused(name, text);
}

void SetString(kda::CFeature& feature, const std::string& name, const std::string& text) {
  const std::int64_t limit = feature.GetStringMaxLength();
  // A limit of zero or less is taken as no limit. Testing the sign first also keeps a negative
  // limit from turning into a huge unsigned one.
  if (limit > 0 && text.size() > static_cast<std::uint64_t>(limit)) {
    throw ToolError("the value for '" + name + "' is " + std::to_string(text.size()) +
                    " bytes long, over its limit of " + std::to_string(limit) + " bytes");
  }
  if (!feature.SetStringValue(text)) Refused(name, text);
}

}  // namespace

Assignment ParseAssignment(const std::string& text) {
  std::size_t equals = text.find('=');
  // "=5" has no name and is refused, but "Name=" passes with an empty value, and "A=b=c" gives the
  // name "A" and the value "b=c".
  if (equals == std::string::npos || equals == 0) {
    throw ToolError("expected NAME=VALUE, got '" + Shown(text) + "'", kExitUsage);
  }
  return {text.substr(0, equals), text.substr(equals + 1)};
}

std::optional<std::int64_t> ParseInteger(const std::string& text, bool* outOfRange) {
  if (outOfRange) *outOfRange = false;
  // strtoll would skip leading white space, so " 5" is refused here; trailing space is caught by
  // the end check below.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
  // Decimal, or hexadecimal after 0x; a leading 0 is not octal.
  std::size_t sign = text[0] == '-' || text[0] == '+' ? 1 : 0;
  // The prefix is looked for after the sign, so "-0x10" reads as -16. Base 10 otherwise makes
  // "010" ten.
  bool hex = text.compare(sign, 2, "0x") == 0 || text.compare(sign, 2, "0X") == 0;
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(text.c_str(), &end, hex ? 16 : 10);
  // Syntax is judged before range, so a long digit string ending in a letter counts as malformed,
  // not as too large. Text without digits leaves `end` at its start and fails here too.
  if (*end != '\0') return std::nullopt;
  if (errno == ERANGE && outOfRange) *outOfRange = true;
  if (errno != 0) return std::nullopt;
  return value;
}

std::optional<double> ParseFloat(const std::string& text, bool* outOfRange) {
  if (outOfRange) *outOfRange = false;
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (*end != '\0') return std::nullopt;
  // Too large, or so small that it reads as zero; a subnormal value is still a value.
  bool lost = errno == ERANGE && (value == 0 || !std::isfinite(value));
  if (lost && outOfRange) *outOfRange = true;
  // "1e999" and "1e-400" are lost and set the flag. The words "inf" and "nan" parse without a
  // range error, so they are refused with the flag left false.
  if (lost || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<bool> ParseBoolean(const std::string& text) {
  static const std::pair<const char*, bool> words[] = {
      {"true", true},   {"1", true},  {"on", true},   {"yes", true},
      {"false", false}, {"0", false}, {"off", false}, {"no", false},
  };
  const std::string lowered = ToLower(text);
  for (const auto& [word, value] : words) {
    if (lowered == word) return value;
  }
  return std::nullopt;
}

void SetFeatureFromText(kda::CFeature& feature, const std::string& name, const std::string& text) {
  using Setter = void (*)(kda::CFeature&, const std::string&, const std::string&);
  static const std::pair<Kind, Setter> setters[] = {
      {Kind::INTEGER, SetInteger},         {Kind::FLOAT, SetFloat},   {Kind::BOOLEAN, SetBoolean},
      {Kind::ENUMERATION, SetEnumeration}, {Kind::STRING, SetString},
  };
  const Kind kind = feature.FeatureType();
  // Commands get their own message because they are run, not assigned.
  if (kind == Kind::COMMAND) {
    throw ToolError("'" + name + "' is a command: run it with kdga exec " + name);
  }
  Setter setter = nullptr;
  for (const auto& [settable, function] : setters) {
    if (settable == kind) setter = function;
  }
  // Kinds absent from the table leave the pointer null, so a new settable kind needs a row above.
  if (!setter) {
    throw ToolError("'" + name + "' is a feature of kind " + KindName(kind) +
                    " and holds no value");
  }
  // Tested before the text is parsed, so a read-only feature is reported as such even when the
  // value is bad as well.
  if (!feature.IsWriteable()) {
    std::string why = feature.IsAvailable() ? "read-only" : "not available";
    throw ToolError("feature '" + name + "' is not writable (" + why + ")");
  }
  setter(feature, name, text);
}

}  // namespace kdga
