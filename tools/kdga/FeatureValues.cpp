/*
 * Turns features into what the tool prints, as text for people and as JSON members for programs.
 * Both forms first rely on UnreadableReason to tell a feature that has no value to read from one
 * whose read fails, and then read by the feature's kind. Numeric and boolean reads go through
 * ReadChecked, so that a failure arrives as an empty optional, the same form the string and
 * enumeration getters give. Limits and units are added around the value.
 */
#include "FeatureValues.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>

#include <KdGenericDeviceAccess/Feature.h>

#include "Json.h"
#include "ReadWatch.h"
#include "Text.h"

namespace kda = KdGenericDeviceAccess;
using Kind = kda::CFeatureTypeInfo;

namespace kdga {
namespace {

struct KindInfo {
  Kind kind;
  const char* name;
};

// Searched in order by KindName; a kind missing here is printed as "invalid".
constexpr KindInfo kKinds[] = {
    {Kind::BOOLEAN, "boolean"},
    {Kind::COMMAND, "command"},
    {Kind::ENUMERATION, "enumeration"},
    {Kind::ENUMERATIONENTRY, "entry"},
    {Kind::FLOAT, "float"},
    {Kind::INTEGER, "integer"},
    {Kind::STRING, "string"},
    {Kind::CATEGORY, "category"},
};

// Hexadecimal text shows the bit pattern, so negative values have no sign: 255 gives 0xFF and -1
// gives 0xFFFFFFFFFFFFFFFF. That longest result needs 19 characters with its terminator, which
// fits the array.
std::string IntegerText(std::int64_t value, kda::CFeature& feature) {
  if (feature.GetRepresentation().value_or("") == "HexNumber") {
    char text[24];
    std::snprintf(text, sizeof text, "0x%" PRIX64, static_cast<std::uint64_t>(value));
    return text;
  }
  return std::to_string(value);
}

// Either end of the 64-bit range means that the feature sets no limit on that side.
bool IsIntegerExtreme(std::int64_t bound) {
  return bound == std::numeric_limits<std::int64_t>::min() ||
         bound == std::numeric_limits<std::int64_t>::max();
}

// The comparison is >= so that infinities count as no limit, like the largest finite double of
// either sign.
bool IsFloatExtreme(double bound) {
  return std::abs(bound) >= std::numeric_limits<double>::max();
}

// The key is always written, with null for no limit, so readers of the JSON need not handle a
// missing member.
void IntegerBoundMember(JsonWriter& json, const char* key, std::int64_t bound) {
  json.Key(key);
  IsIntegerExtreme(bound) ? json.Null() : json.Int(bound);
}

void FloatBoundMember(JsonWriter& json, const char* key, double bound) {
  json.Key(key);
  IsFloatExtreme(bound) ? json.Null() : json.Double(bound);
}

// A missing unit and an empty one are treated alike, which avoids a trailing space: "10" with the
// unit "us" gives "10 us".
std::string WithUnit(std::string text, kda::CFeature& feature) {
  std::string unit = feature.GetUnit().value_or("");
  return unit.empty() ? text : text + " " + unit;
}

}  // namespace

std::string IntegerBoundText(std::int64_t bound) {
  return IsIntegerExtreme(bound) ? "none" : std::to_string(bound);
}

std::string FloatBoundText(double bound) {
  return IsFloatExtreme(bound) ? "none" : FormatDouble(bound);
}

// An empty tooltip counts as none and falls back to the description. Newlines become spaces
// because the text is printed as one indented line.
std::string DescriptionText(kda::CFeature& feature) {
  std::string text = feature.GetToolTip().value_or("");
  if (text.empty()) text = feature.GetDescription().value_or("");
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

// Unlike DescriptionText this keeps both texts apart and leaves their newlines in place.
void WriteDescriptionMembers(JsonWriter& json, kda::CFeature& feature) {
  const std::pair<const char*, std::optional<std::string>> texts[] = {
      {"toolTip", feature.GetToolTip()}, {"description", feature.GetDescription()}};
  for (const auto& [key, text] : texts) {
    if (text && !text->empty()) json.Member(key, *text);
  }
}

std::string KindName(Kind type) {
  for (const auto& info : kKinds) {
    if (info.kind == type) return info.name;
  }
  return "invalid";
}

// Values outside 0 to 3 are also named "invisible", so an unexpected level is not shown as an
// easier one.
std::string VisibilityName(std::int32_t visibility) {
  static const char* const names[] = {"beginner", "expert", "guru", "invisible"};
  return visibility >= 0 && visibility < 4 ? names[visibility] : "invisible";
}

// Availability comes first and overrides the other two; an available feature that can be neither
// read nor written is "NA" as well.
std::string AccessText(kda::CFeature& feature) {
  if (!feature.IsAvailable()) return "NA";
  bool readable = feature.IsReadable();
  bool writable = feature.IsWriteable();
  return readable && writable ? "RW" : readable ? "RO" : writable ? "WO" : "NA";
}

// The kind is tested before the access state, so a command is reported as a command even while it
// is not available. Callers use the result both as a test before reading and as the text to show.
std::optional<std::string> UnreadableReason(kda::CFeature& feature) {
  switch (feature.FeatureType()) {
    case Kind::COMMAND:
      return std::string("command");
    case Kind::CATEGORY:
      return std::string("category");
    case Kind::INVALID:
      return std::string("not a value");
    default:
      break;
  }
  if (!feature.IsAvailable()) return std::string("not available");
  if (!feature.IsReadable()) return std::string("write-only");
  return std::nullopt;
}

std::optional<std::string> ReadValueText(kda::CFeature& feature) {
  switch (feature.FeatureType()) {
    case Kind::BOOLEAN: {
      const auto value = ReadChecked([&] { return feature.GetBooleanValue(); });
      if (!value) return std::nullopt;
      return std::string(*value ? "true" : "false");
    }
    case Kind::INTEGER: {
      const auto value = ReadChecked([&] { return feature.GetIntegerValue(); });
      if (!value) return std::nullopt;
      return WithUnit(IntegerText(*value, feature), feature);
    }
    case Kind::FLOAT: {
      const auto value = ReadChecked([&] { return feature.GetFloatValue(); });
      if (!value) return std::nullopt;
      return WithUnit(FormatDouble(*value), feature);
    }
    case Kind::STRING:
      // Already an optional, so an empty string stays distinct from a failed read.
      return feature.GetStringValue();
    case Kind::ENUMERATION:
      return feature.GetEnumerationValue();
    case Kind::ENUMERATIONENTRY:
      // An entry without a name gives empty text, which callers do not take for a failure.
      return feature.GetEnumEntryName().value_or("");
    default:
      // Kinds without a value give empty text for the same reason: std::nullopt is kept for reads
      // that failed.
      return std::string();
  }
}

std::string ValueText(kda::CFeature& feature) {
  return ReadValueText(feature).value_or(kReadFailed);
}

std::vector<std::string> AvailableEntries(kda::CFeature& feature) {
  std::vector<std::string> names;
  auto entries = feature.GetEnumerationNodes();
  if (!entries) return names;
  for (const auto& entry : *entries) {
    // Entries can come and go with the device's state; only those selectable now are offered.
    if (!entry->IsAvailable()) continue;
    if (auto name = entry->GetEnumEntryName()) names.push_back(*name);
  }
  return names;
}

bool WriteValueMembers(JsonWriter& json, kda::CFeature& feature) {
  const Kind kind = feature.FeatureType();
  // Written before the readability check, so an enumeration that cannot be read still lists its
  // entries.
  if (kind == Kind::ENUMERATION) {
    json.Key("entries").BeginArray();
    for (const auto& name : AvailableEntries(feature)) json.String(name);
    json.EndArray();
  }
  if (auto reason = UnreadableReason(feature)) {
    json.Member("unavailable", *reason);
    // Having no value to read is not a failed read, so callers such as RunGet keep their success
    // code.
    return true;
  }
  // From here each branch must write exactly one value, null included, or the JSON would be left
  // with a key and no value.
  json.Key("value");
  bool read = true;
  // Writes the value or null and records the outcome in `read`, which decides the "error" member
  // and the return value.
  const auto written = [&](const auto& value, auto&& write) {
    if (value)
      write(*value);
    else
      json.Null();
    read = value.has_value();
  };
  switch (kind) {
    case Kind::BOOLEAN:
      written(ReadChecked([&] { return feature.GetBooleanValue(); }),
              [&](bool value) { json.Bool(value); });
      break;
    case Kind::INTEGER:
      written(ReadChecked([&] { return feature.GetIntegerValue(); }),
              [&](std::int64_t value) { json.Int(value); });
      break;
    case Kind::FLOAT:
      written(ReadChecked([&] { return feature.GetFloatValue(); }),
              [&](double value) { json.Double(value); });
      break;
    case Kind::STRING:
      written(feature.GetStringValue(), [&](const std::string& value) { json.String(value); });
      break;
    case Kind::ENUMERATION:
      written(feature.GetEnumerationValue(), [&](const std::string& value) { json.String(value); });
      break;
    default:
      // An enumeration entry ends here: its value is null, but `read` stays true, so no error is
      // written.
      json.Null();
      break;
  }
  if (!read) json.Member("error", std::string("read failed"));
  std::string unit = feature.GetUnit().value_or("");
  if (!unit.empty()) json.Member("unit", unit);
  // Limits are written even after a failed read, as they are separate queries. Integers also carry
  // their increment.
  if (kind == Kind::INTEGER) {
    IntegerBoundMember(json, "min", feature.GetIntegerMin());
    IntegerBoundMember(json, "max", feature.GetIntegerMax());
    json.Member("inc", feature.GetIntegerInc());
  } else if (kind == Kind::FLOAT) {
    FloatBoundMember(json, "min", feature.GetFloatMin());
    FloatBoundMember(json, "max", feature.GetFloatMax());
  }
  return read;
}

}  // namespace kdga
