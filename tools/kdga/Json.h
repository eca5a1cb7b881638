#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace kdga {

// Streams pretty-printed JSON. The caller opens and closes objects and arrays in order; keys
// are given before each member of an object.
class JsonWriter {
 public:
  explicit JsonWriter(std::ostream& out) : out_(out) {}
  ~JsonWriter();

  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  JsonWriter& Key(const std::string& key);

  JsonWriter& String(const std::string& value);
  JsonWriter& Int(std::int64_t value);
  JsonWriter& UInt(std::uint64_t value);
  JsonWriter& Double(double value);
  JsonWriter& Bool(bool value);
  JsonWriter& Null();

  // Shorthands for one member of an object.
  template <typename T>
  JsonWriter& Member(const std::string& key, const T& value);

 private:
  void BeforeValue();
  void Newline();
  void Raw(const std::string& text);

  struct Level {
    bool isObject;
    bool empty = true;
  };
  std::ostream& out_;
  std::vector<Level> levels_;
  bool afterKey_ = false;
};

// The text in JSON string syntax, quotes included.
std::string JsonQuote(const std::string& text);

template <>
inline JsonWriter& JsonWriter::Member(const std::string& key, const std::string& value) {
  return Key(key).String(value);
}
template <>
inline JsonWriter& JsonWriter::Member(const std::string& key, const bool& value) {
  return Key(key).Bool(value);
}
template <>
inline JsonWriter& JsonWriter::Member(const std::string& key, const std::int64_t& value) {
  return Key(key).Int(value);
}
template <>
inline JsonWriter& JsonWriter::Member(const std::string& key, const std::uint64_t& value) {
  return Key(key).UInt(value);
}
template <>
inline JsonWriter& JsonWriter::Member(const std::string& key, const double& value) {
  return Key(key).Double(value);
}

}  // namespace kdga
