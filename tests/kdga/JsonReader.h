#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace kdga_test {

// A parsed JSON value. Lookups of missing members or items throw std::out_of_range, so that
// a test fails with a message instead of reading garbage.
struct Json {
  enum class Type { Null, Bool, Number, String, Array, Object };

  // Throws std::runtime_error with the offset of the first error.
  static Json Parse(const std::string& text);

  Type type = Type::Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<Json> items;
  std::vector<std::pair<std::string, Json>> members;

  bool Has(const std::string& key) const;
  const Json& operator[](const std::string& key) const;
  const Json& operator[](std::size_t index) const;
  std::size_t Size() const { return type == Type::Object ? members.size() : items.size(); }
  bool IsNull() const { return type == Type::Null; }
};

}  // namespace kdga_test
