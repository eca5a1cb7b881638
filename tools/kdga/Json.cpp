#include "Json.h"

#include <cmath>
#include <cstdio>

#include "Text.h"

namespace kdga {

std::string JsonQuote(const std::string& text) {
  std::string quoted = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        quoted += "\\\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\r':
        quoted += "\\r";
        break;
      case '\t':
        quoted += "\\t";
        break;
      default:
        if (c < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", c);
          quoted += escape;
        } else {
          quoted += static_cast<char>(c);
        }
    }
  }
  return quoted + "\"";
}

JsonWriter::~JsonWriter() {
  if (levels_.empty()) out_ << '\n';
}

void JsonWriter::Newline() {
  out_ << '\n' << std::string(levels_.size() * 2, ' ');
}

void JsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (levels_.empty()) return;
  if (!levels_.back().empty) out_ << ',';
  levels_.back().empty = false;
  Newline();
}

void JsonWriter::Raw(const std::string& text) {
  BeforeValue();
  out_ << text;
}

JsonWriter& JsonWriter::Key(const std::string& key) {
  BeforeValue();
  out_ << JsonQuote(key) << ": ";
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::BeginObject() {
  Raw("{");
  levels_.push_back({true});
  return *this;
}

JsonWriter& JsonWriter::BeginArray() {
  Raw("[");
  levels_.push_back({false});
  return *this;
}

JsonWriter& JsonWriter::EndObject() {
  bool empty = levels_.back().empty;
  levels_.pop_back();
  if (!empty) Newline();
  out_ << '}';
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  bool empty = levels_.back().empty;
  levels_.pop_back();
  if (!empty) Newline();
  out_ << ']';
  return *this;
}

JsonWriter& JsonWriter::String(const std::string& value) {
  Raw(JsonQuote(value));
  return *this;
}

JsonWriter& JsonWriter::Int(std::int64_t value) {
  Raw(std::to_string(value));
  return *this;
}

JsonWriter& JsonWriter::UInt(std::uint64_t value) {
  Raw(std::to_string(value));
  return *this;
}

JsonWriter& JsonWriter::Double(double value) {
  // JSON has no infinity or NaN.
  if (!std::isfinite(value)) return Null();
  Raw(FormatDouble(value));
  return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
  Raw(value ? "true" : "false");
  return *this;
}

JsonWriter& JsonWriter::Null() {
  Raw("null");
  return *this;
}

}  // namespace kdga
