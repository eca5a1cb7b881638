#include "FeatureValues.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>

#include <KdGenericDeviceAccess/Feature.h>

#include "Json.h"
#include "Text.h"

namespace kda = KdGenericDeviceAccess;
using Kind = kda::CFeatureTypeInfo;

namespace kdga {
namespace {

struct KindInfo {
  Kind kind;
  const char* name;
};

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

std::string IntegerText(kda::CFeature& feature) {
  std::int64_t value = feature.GetIntegerValue();
  if (feature.GetRepresentation().value_or("") == "HexNumber") {
    char text[24];
    std::snprintf(text, sizeof text, "0x%" PRIX64, static_cast<std::uint64_t>(value));
    return text;
  }
  return std::to_string(value);
}

bool IsIntegerExtreme(std::int64_t bound) {
  return bound == std::numeric_limits<std::int64_t>::min() ||
         bound == std::numeric_limits<std::int64_t>::max();
}

bool IsFloatExtreme(double bound) {
  return std::abs(bound) >= std::numeric_limits<double>::max();
}

void IntegerBoundMember(JsonWriter& json, const char* key, std::int64_t bound) {
  json.Key(key);
  IsIntegerExtreme(bound) ? json.Null() : json.Int(bound);
}

void FloatBoundMember(JsonWriter& json, const char* key, double bound) {
  json.Key(key);
  IsFloatExtreme(bound) ? json.Null() : json.Double(bound);
}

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

std::string DescriptionText(kda::CFeature& feature) {
  std::string text = feature.GetToolTip().value_or("");
  if (text.empty()) text = feature.GetDescription().value_or("");
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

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

std::string VisibilityName(std::int32_t visibility) {
  static const char* const names[] = {"beginner", "expert", "guru", "invisible"};
  return visibility >= 0 && visibility < 4 ? names[visibility] : "invisible";
}

std::string AccessText(kda::CFeature& feature) {
  if (!feature.IsAvailable()) return "NA";
  bool readable = feature.IsReadable();
  bool writable = feature.IsWriteable();
  return readable && writable ? "RW" : readable ? "RO" : writable ? "WO" : "NA";
}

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

std::string ValueText(kda::CFeature& feature) {
  switch (feature.FeatureType()) {
    case Kind::BOOLEAN:
      return feature.GetBooleanValue() ? "true" : "false";
    case Kind::INTEGER:
      return WithUnit(IntegerText(feature), feature);
    case Kind::FLOAT:
      return WithUnit(FormatDouble(feature.GetFloatValue()), feature);
    case Kind::STRING:
      return feature.GetStringValue().value_or("(read failed)");
    case Kind::ENUMERATION:
      return feature.GetEnumerationValue().value_or("(read failed)");
    case Kind::ENUMERATIONENTRY:
      return feature.GetEnumEntryName().value_or("");
    default:
      return "";
  }
}

std::vector<std::string> AvailableEntries(kda::CFeature& feature) {
  std::vector<std::string> names;
  auto entries = feature.GetEnumerationNodes();
  if (!entries) return names;
  for (const auto& entry : *entries) {
    if (!entry->IsAvailable()) continue;
    if (auto name = entry->GetEnumEntryName()) names.push_back(*name);
  }
  return names;
}

void WriteValueMembers(JsonWriter& json, kda::CFeature& feature) {
  const Kind kind = feature.FeatureType();
  if (kind == Kind::ENUMERATION) {
    json.Key("entries").BeginArray();
    for (const auto& name : AvailableEntries(feature)) json.String(name);
    json.EndArray();
  }
  if (auto reason = UnreadableReason(feature)) {
    json.Member("unavailable", *reason);
    return;
  }
  json.Key("value");
  switch (kind) {
    case Kind::BOOLEAN:
      json.Bool(feature.GetBooleanValue());
      break;
    case Kind::INTEGER:
      json.Int(feature.GetIntegerValue());
      break;
    case Kind::FLOAT:
      json.Double(feature.GetFloatValue());
      break;
    case Kind::STRING: {
      auto value = feature.GetStringValue();
      value ? json.String(*value) : json.Null();
      break;
    }
    case Kind::ENUMERATION: {
      auto value = feature.GetEnumerationValue();
      value ? json.String(*value) : json.Null();
      break;
    }
    default:
      json.Null();
      break;
  }
  std::string unit = feature.GetUnit().value_or("");
  if (!unit.empty()) json.Member("unit", unit);
  if (kind == Kind::INTEGER) {
    IntegerBoundMember(json, "min", feature.GetIntegerMin());
    IntegerBoundMember(json, "max", feature.GetIntegerMax());
    json.Member("inc", feature.GetIntegerInc());
  } else if (kind == Kind::FLOAT) {
    FloatBoundMember(json, "min", feature.GetFloatMin());
    FloatBoundMember(json, "max", feature.GetFloatMax());
  }
}

}  // namespace kdga
