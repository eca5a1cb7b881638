#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace kdga {

class JsonWriter;

// One labelled value of a report: no text, a text, a count, a flag or a measure.
struct Field {
  using Value = std::variant<std::monostate, std::string, std::uint64_t, bool, double>;
  std::string key;    // JSON member name
  std::string label;  // printed label
  Value value;
};

inline Field::Value FromText(const std::optional<std::string>& text) {
  return text ? Field::Value(*text) : Field::Value();
}

struct Section {
  std::string key;
  std::string title;
  std::vector<Field> fields;
};

// Aligned "label  value" lines under each title; "-" stands for no text.
void PrintSections(std::ostream& out, const std::vector<Section>& sections);
// One JSON object member per section, each an object of its fields.
void WriteSectionMembers(JsonWriter& json, const std::vector<Section>& sections);
void WriteFieldMembers(JsonWriter& json, const std::vector<Field>& fields);
std::string FieldText(const Field::Value& value);

}  // namespace kdga
