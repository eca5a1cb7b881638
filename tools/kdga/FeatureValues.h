#pragma once

#include <optional>
#include <string>
#include <vector>

#include <KdGenericDeviceAccess/Types.h>

namespace kdga {

class JsonWriter;

// "integer", "enumeration", ... as the tool prints a feature's kind.
std::string KindName(KdGenericDeviceAccess::CFeatureTypeInfo type);
// "beginner", "expert", "guru" or "invisible".
std::string VisibilityName(std::int32_t visibility);
// "RW", "RO", "WO" or "NA".
std::string AccessText(KdGenericDeviceAccess::CFeature& feature);

// Why the feature shows no value ("not available", "write-only", ...), or std::nullopt when
// it has a value to show.
std::optional<std::string> UnreadableReason(KdGenericDeviceAccess::CFeature& feature);
// What the tool shows for a value whose read failed.
inline constexpr const char* kReadFailed = "(read failed)";
// The current value as text, with its unit when it has one, or std::nullopt when the read
// failed. Only for features with a value.
std::optional<std::string> ReadValueText(KdGenericDeviceAccess::CFeature& feature);
// ReadValueText, or kReadFailed.
std::string ValueText(KdGenericDeviceAccess::CFeature& feature);
// The symbolic names of the entries an enumeration offers now.
std::vector<std::string> AvailableEntries(KdGenericDeviceAccess::CFeature& feature);

// The tooltip, else the description, else the empty text; on one line.
std::string DescriptionText(KdGenericDeviceAccess::CFeature& feature);
// The members "toolTip" and "description", each when the feature has one.
void WriteDescriptionMembers(JsonWriter& json, KdGenericDeviceAccess::CFeature& feature);

// A bound as text, "none" when it is the type's extreme (a feature without that limit).
std::string IntegerBoundText(std::int64_t bound);
std::string FloatBoundText(double bound);

// Writes the members "value" (typed; null with an "error" when the read failed) and "unit", or
// "unavailable" with the reason, plus the limits of numbers and the entries of enumerations,
// into the open JSON object. False when the value's read failed.
bool WriteValueMembers(JsonWriter& json, KdGenericDeviceAccess::CFeature& feature);

}  // namespace kdga
