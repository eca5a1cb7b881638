#include "Report.h"

#include <algorithm>

#include "Json.h"
#include "Text.h"

namespace kdga {

std::string FieldText(const Field::Value& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return "-"; }
    std::string operator()(const std::string& text) const { return text; }
    std::string operator()(std::uint64_t count) const { return std::to_string(count); }
    std::string operator()(bool flag) const { return flag ? "yes" : "no"; }
    std::string operator()(double measure) const { return FormatDouble(measure); }
  };
  return std::visit(Visitor{}, value);
}

void PrintSections(std::ostream& out, const std::vector<Section>& sections) {
  std::size_t width = 0;
  for (const auto& section : sections) {
    for (const auto& field : section.fields) width = std::max(width, field.label.size());
  }
  for (const auto& section : sections) {
    out << section.title << '\n';
    for (const auto& field : section.fields) {
      out << "  " << field.label << std::string(width - field.label.size() + 2, ' ')
          << FieldText(field.value) << '\n';
    }
  }
}

void WriteFieldMembers(JsonWriter& json, const std::vector<Field>& fields) {
  for (const auto& field : fields) {
    json.Key(field.key);
    struct Visitor {
      JsonWriter& json;
      void operator()(std::monostate) const { json.Null(); }
      void operator()(const std::string& text) const { json.String(text); }
      void operator()(std::uint64_t count) const { json.UInt(count); }
      void operator()(bool flag) const { json.Bool(flag); }
      void operator()(double measure) const { json.Double(measure); }
    };
    std::visit(Visitor{json}, field.value);
  }
}

void WriteSectionMembers(JsonWriter& json, const std::vector<Section>& sections) {
  for (const auto& section : sections) {
    json.Key(section.key).BeginObject();
    WriteFieldMembers(json, section.fields);
    json.EndObject();
  }
}

}  // namespace kdga
