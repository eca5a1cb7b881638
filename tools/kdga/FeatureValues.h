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
// The current value as text, with its unit when it has one. Only for features with a value.
std::string ValueText(KdGenericDeviceAccess::CFeature& feature);
// The symbolic names of the entries an enumeration offers now.
std::vector<std::string> AvailableEntries(KdGenericDeviceAccess::CFeature& feature);

// Writes the members "value" (typed) and "unit", or "unavailable" with the reason, plus the
// limits of numbers and the entries of enumerations, into the open JSON object.
void WriteValueMembers(JsonWriter& json, KdGenericDeviceAccess::CFeature& feature);

}  // namespace kdga
