/*
 * Turns JSON text into a tree of Json values by recursive descent and looks up members and items
 * in it. Json::Parse makes a short-lived Parser, whose Document reads one value; Value chooses a
 * branch by the next character and calls itself for nested values. These methods share one
 * position in the text, and each leaves it just behind what it consumed. An error found on the way
 * is thrown by Fail, so the caller gets no half-built tree.
 */
#include "JsonReader.h"

#include <cstdlib>
#include <stdexcept>

namespace kdga_test {
namespace {

class Parser {
 public:
  explicit Parser(const std::string& text) : text_(text) {}

  Json Document() {
    Json value = Value();
    SkipSpace();
    // Blanks may follow the value, but anything else, such as a second value, is an error.
    if (pos_ != text_.size()) Fail("text after the value");
    return value;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error("JSON: " + what + " at offset " + std::to_string(pos_));
  }

  void SkipSpace() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }

  // Skips blanks even when the character does not match, but consumes only a match, so a caller
  // can try another character next.
  bool Take(char c) {
    SkipSpace();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  void Expect(char c) {
    if (!Take(c)) Fail(std::string("expected '") + c + "'");
  }

  bool Word(const char* word) {
    std::size_t length = std::char_traits<char>::length(word);
    if (text_.compare(pos_, length, word) != 0) return false;
    pos_ += length;
    return true;
  }

  Json Value() {
    SkipSpace();
    if (pos_ >= text_.size()) Fail("unexpected end");
    Json value;
    char c = text_[pos_];
    if (c == '{') {
      value.type = Json::Type::Object;
      ++pos_;
      // The empty object is handled first because the loop demands a member. A comma before the
      // closing brace therefore fails, as String finds no quote there.
      if (!Take('}')) {
        do {
          SkipSpace();
          std::string key = String();
          Expect(':');
          // Members keep the order of the text and a repeated key is stored again; lookups return
          // the first.
          value.members.emplace_back(key, Value());
        } while (Take(','));
        Expect('}');
      }
    } else if (c == '[') {
      value.type = Json::Type::Array;
      ++pos_;
      if (!Take(']')) {
        do {
          value.items.push_back(Value());
        } while (Take(','));
        Expect(']');
      }
    } else if (c == '"') {
      value.type = Json::Type::String;
      value.text = String();
    } else if (Word("true") || Word("false")) {
      value.type = Json::Type::Bool;
      // The position is just past the word, so its last two letters decide: "ue" for true, "se"
      // for false.
      value.boolean = text_[pos_ - 1] == 'e' && text_[pos_ - 2] == 'u';
    } else if (Word("null")) {
      value.type = Json::Type::Null;
    } else {
      const char* start = text_.c_str() + pos_;
      char* end = nullptr;
      value.number = std::strtod(start, &end);
      // Whatever matched no branch above ends up here, and strtod consuming nothing marks it as
      // invalid.
      if (end == start) Fail("not a value");
      value.type = Json::Type::Number;
      pos_ += static_cast<std::size_t>(end - start);
    }
    return value;
  }

  std::string String() {
    if (pos_ >= text_.size() || text_[pos_] != '"') Fail("expected a string");
    ++pos_;
    std::string out;
    while (true) {
      if (pos_ >= text_.size()) Fail("unterminated string");
      char c = text_[pos_++];
      if (c == '"') return out;
      // The cast keeps UTF-8 bytes of 0x80 and above from counting as negative, and so as control
      // characters, where char is signed.
      if (static_cast<unsigned char>(c) < 0x20) Fail("control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) Fail("unterminated escape");
      char e = text_[pos_++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          if (pos_ + 4 > text_.size()) Fail("short \\u escape");
          unsigned long code = std::strtoul(text_.substr(pos_, 4).c_str(), nullptr, 16);
          pos_ += 4;
          if (code >= 0x80) Fail("non-ASCII \\u escape");
          out += static_cast<char>(code);
          break;
        }
        default:
          Fail("bad escape");
      }
    }
  }

  // A reference, not a copy: the text must outlive the parser, as it does within Json::Parse.
  const std::string& text_;
  std::size_t pos_ = 0;
};

}  // namespace

Json Json::Parse(const std::string& text) {
  return Parser(text).Document();
}

bool Json::Has(const std::string& key) const {
  for (const auto& member : members) {
    if (member.first == key) return true;
  }
  return false;
}

const Json& Json::operator[](const std::string& key) const {
  for (const auto& member : members) {
    if (member.first == key) return member.second;
  }
  throw std::out_of_range("JSON: no member '" + key + "'");
}

const Json& Json::operator[](std::size_t index) const {
  // Values other than arrays have no items, so any index into them throws as well.
  if (index >= items.size()) throw std::out_of_range("JSON: no item " + std::to_string(index));
  return items[index];
}

}  // namespace kdga_test
