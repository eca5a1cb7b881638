#include "formula/Lexer.h"

#include <charconv>
#include <cstdio>
#include <iterator>

#include "formula/Formula.h"

namespace GenApi {
namespace formula {
namespace detail {
namespace {

struct Punctuator {
  const char* text;
  TokenKind kind;
};

// Two-character operators first, so that "**" is never read as two "*".
constexpr Punctuator kPunctuators[] = {
    {"**", TokenKind::Power},     {"<<", TokenKind::ShiftLeft},    {">>", TokenKind::ShiftRight},
    {"<=", TokenKind::LessEqual}, {">=", TokenKind::GreaterEqual}, {"<>", TokenKind::NotEqual},
    {"&&", TokenKind::AmpAmp},    {"||", TokenKind::PipePipe},     {"(", TokenKind::LeftParen},
    {")", TokenKind::RightParen}, {",", TokenKind::Comma},         {"?", TokenKind::Question},
    {":", TokenKind::Colon},      {"+", TokenKind::Plus},          {"-", TokenKind::Minus},
    {"*", TokenKind::Star},       {"/", TokenKind::Slash},         {"%", TokenKind::Percent},
    {"&", TokenKind::Amp},        {"|", TokenKind::Pipe},          {"^", TokenKind::Caret},
    {"~", TokenKind::Tilde},      {"<", TokenKind::Less},          {">", TokenKind::Greater},
    {"=", TokenKind::Equal},
};

// The punctuators that start with each character, longest first, so that a token is
// found with one index and at most two comparisons.
struct PunctuatorTable {
  static constexpr std::size_t kMaxPerStart = 4;  // "<<" "<=" "<>" "<"
  const Punctuator* byStart[128][kMaxPerStart] = {};

  constexpr PunctuatorTable() {
    for (const Punctuator& p : kPunctuators) {
      const Punctuator** slot = byStart[static_cast<unsigned char>(p.text[0])];
      std::size_t k = 0;
      while (slot[k] != nullptr) ++k;
      slot[k] = &p;
    }
  }

  const Punctuator* Match(char c, char next) const {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 128) return nullptr;
    for (const Punctuator* p : byStart[u]) {
      if (p == nullptr) break;
      if (p->text[1] == '\0' || p->text[1] == next) return p;
    }
    return nullptr;
  }
};
constexpr PunctuatorTable kPunctuatorTable;

bool IsSpace(char c) {
  return HasClass(c, kSpaceChar);
}
bool IsDigit(char c) {
  return HasClass(c, kDigitChar);
}
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Describe(char c) {
  const auto u = static_cast<unsigned char>(c);
  char buffer[8];
  if (u >= 0x20 && u < 0x7f)
    std::snprintf(buffer, sizeof buffer, "'%c'", c);
  else
    std::snprintf(buffer, sizeof buffer, "0x%02X", u);
  return buffer;
}

}  // namespace

void Lexer::Restart(std::size_t position) {
  pos_ = position;
  hasLookahead_ = false;
}

void Lexer::Scan(Token& token) {
  const char* const text = text_.data();
  const std::size_t size = text_.size();
  std::size_t pos = pos_;
  while (pos < size && IsSpace(text[pos])) ++pos;
  token.position = pos;
  token.length = 0;
  if (pos >= size) {
    token.kind = TokenKind::End;
    pos_ = pos;
    return;
  }

  const char c = text[pos];
  if (IsNameStart(c)) {
    std::size_t end = pos + 1;
    while (end < size && IsNameChar(text[end])) ++end;
    token.kind = TokenKind::Name;
    token.length = end - pos;
    pos_ = end;
    return;
  }
  if (IsDigit(c) || (c == '.' && pos + 1 < size && IsDigit(text[pos + 1]))) {
    ScanNumber(pos, token);
    return;
  }
  const char next = pos + 1 < size ? text[pos + 1] : '\0';
  if (const Punctuator* p = kPunctuatorTable.Match(c, next)) {
    const std::size_t n = p->text[1] == '\0' ? 1 : 2;
    token.kind = p->kind;
    token.length = n;
    pos_ = pos + n;
    return;
  }
  pos_ = pos;
  throw FormulaError("unexpected character " + Describe(c), pos);
}

void Lexer::ScanNumber(std::size_t start, Token& token) {
  token.position = start;
  std::size_t end = start;
  const std::size_t size = text_.size();

  if (text_[start] == '0' && start + 1 < size &&
      (text_[start + 1] == 'x' || text_[start + 1] == 'X')) {
    end = start + 2;
    std::uint64_t value = 0;
    int significant = 0;
    for (; end < size && HexDigit(text_[end]) >= 0; ++end) {
      if (value != 0 || HexDigit(text_[end]) != 0) ++significant;
      value = (value << 4) | static_cast<std::uint64_t>(HexDigit(text_[end]));
    }
    if (end == start + 2) throw FormulaError("hexadecimal number without digits", start);
    if (significant > 16) throw FormulaError("hexadecimal number exceeds 64 bits", start);
    if (end < size && IsNameChar(text_[end])) throw FormulaError("malformed number", start);
    // Masks such as 0xFFFFFFFFFFFFFFFF are meant as bit patterns: keep the two's complement.
    token.kind = TokenKind::Integer;
    token.intValue = static_cast<std::int64_t>(value);
    token.length = end - start;
    pos_ = end;
    return;
  }

  bool isFloat = false;
  while (end < size && IsDigit(text_[end])) ++end;
  if (end < size && text_[end] == '.') {
    isFloat = true;
    ++end;
    while (end < size && IsDigit(text_[end])) ++end;
  }
  if (end < size && (text_[end] == 'e' || text_[end] == 'E')) {
    std::size_t exponent = end + 1;
    if (exponent < size && (text_[exponent] == '+' || text_[exponent] == '-')) ++exponent;
    if (exponent < size && IsDigit(text_[exponent])) {
      isFloat = true;
      end = exponent;
      while (end < size && IsDigit(text_[end])) ++end;
    }
  }
  if (end < size && IsNameChar(text_[end])) throw FormulaError("malformed number", start);

  const char* first = text_.data() + start;
  const char* last = text_.data() + end;
  if (!isFloat) {
    std::uint64_t value = 0;
    const auto result = std::from_chars(first, last, value);
    if (result.ec == std::errc() && value <= static_cast<std::uint64_t>(INT64_MAX)) {
      token.kind = TokenKind::Integer;
      token.intValue = static_cast<std::int64_t>(value);
    } else {
      isFloat = true;  // too large for int64: keep its magnitude as a double
    }
  }
  if (isFloat) {
    double value = 0.0;
    const auto result = std::from_chars(first, last, value);
    if (result.ec == std::errc::result_out_of_range)
      throw FormulaError("number out of range", start);
    if (result.ec != std::errc() || result.ptr != last)
      throw FormulaError("malformed number", start);
    token.kind = TokenKind::Float;
    token.floatValue = value;
  }
  token.length = end - start;
  pos_ = end;
}

const char* TokenName(TokenKind kind) {
  switch (kind) {
    case TokenKind::End:
      return "end of formula";
    case TokenKind::Integer:
    case TokenKind::Float:
      return "number";
    case TokenKind::Name:
      return "name";
    default:
      break;
  }
  for (const Punctuator& p : kPunctuators)
    if (p.kind == kind) return p.text;
  return "token";
}

}  // namespace detail
}  // namespace formula
}  // namespace GenApi
