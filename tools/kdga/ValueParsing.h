#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <KdGenericDeviceAccess/Types.h>

namespace kdga {

struct Assignment {
  std::string name;
  std::string value;
};

// Splits "NAME=VALUE" at the first '='; throws a usage ToolError for anything else.
Assignment ParseAssignment(const std::string& text);

// Whole-text parsers; std::nullopt when the text is not one value of the kind. `outOfRange`,
// when given, tells a well-formed number that does not fit the type from other bad text.
std::optional<std::int64_t> ParseInteger(const std::string& text,
                                         bool* outOfRange = nullptr);  // decimal or 0x hex
std::optional<double> ParseFloat(const std::string& text,
                                 bool* outOfRange = nullptr);  // finite only
std::optional<bool> ParseBoolean(const std::string& text);     // true/false, 1/0, on/off, yes/no

// Writes `text` to the feature as its kind reads it, after checking that it is writable and
// that the value is in range. Throws ToolError with the reason otherwise.
void SetFeatureFromText(KdGenericDeviceAccess::CFeature& feature, const std::string& name,
                        const std::string& text);

}  // namespace kdga
