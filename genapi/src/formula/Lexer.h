// Splits a formula into tokens. Names are returned as the longest run of name characters;
// the compiler decides what they stand for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace GenApi {
namespace formula {
namespace detail {

enum class TokenKind : std::uint8_t {
  End,
  Integer,
  Float,
  Name,
  LeftParen,
  RightParen,
  Comma,
  Question,
  Colon,
  Plus,
  Minus,
  Star,
  Slash,
  Percent,
  Power,
  Amp,
  AmpAmp,
  Pipe,
  PipePipe,
  Caret,
  Tilde,
  ShiftLeft,
  ShiftRight,
  Less,
  Greater,
  LessEqual,
  GreaterEqual,
  Equal,
  NotEqual,  // stays last: tables are indexed by kind
};

struct Token {
  TokenKind kind = TokenKind::End;
  std::size_t position = 0;
  std::size_t length = 0;
  std::int64_t intValue = 0;
  double floatValue = 0.0;
};

// Character classes, one table lookup each: the lexer asks for every character.
enum CharClass : std::uint8_t {
  kSpaceChar = 1,
  kDigitChar = 2,
  kNameStartChar = 4,
  kNameChar = 8,  // name start, digit or '.'
};
struct CharClassTable {
  std::uint8_t bits[256] = {};
  constexpr CharClassTable() {
    for (const char c : {' ', '\t', '\n', '\r', '\v', '\f'})
      bits[static_cast<unsigned char>(c)] = kSpaceChar;
    for (int c = '0'; c <= '9'; ++c) bits[c] = kDigitChar | kNameChar;
    for (int c = 'A'; c <= 'Z'; ++c) bits[c] = kNameStartChar | kNameChar;
    for (int c = 'a'; c <= 'z'; ++c) bits[c] = kNameStartChar | kNameChar;
    bits[static_cast<unsigned char>('_')] = kNameStartChar | kNameChar;
    bits[static_cast<unsigned char>('.')] = kNameChar;
  }
};
inline constexpr CharClassTable kCharClasses{};

inline bool HasClass(char c, std::uint8_t cls) {
  return (kCharClasses.bits[static_cast<unsigned char>(c)] & cls) != 0;
}
inline bool IsNameStart(char c) {
  return HasClass(c, kNameStartChar);
}
inline bool IsNameChar(char c) {
  return HasClass(c, kNameChar);
}

class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  // Throws FormulaError on a malformed number or a character no token starts with.
  // Inline: the compiler asks for the next token several times per token.
  const Token& Peek() {
    if (!hasLookahead_) {
      Scan(lookahead_);
      hasLookahead_ = true;
    }
    return lookahead_;
  }
  const Token& Next() {
    Peek();
    hasLookahead_ = false;
    return lookahead_;
  }
  // Continues scanning at the given offset (after a name matched only in part).
  void Restart(std::size_t position);
  std::string_view Text() const { return text_; }

 private:
  void Scan(Token& token);
  void ScanNumber(std::size_t start, Token& token);

  std::string_view text_;
  std::size_t pos_ = 0;
  Token lookahead_;
  bool hasLookahead_ = false;
};

const char* TokenName(TokenKind kind);

}  // namespace detail
}  // namespace formula
}  // namespace GenApi
