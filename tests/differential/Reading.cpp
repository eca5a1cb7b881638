/*
 * Turns what an engine read into text and decides whether two such texts mean the same. Doubles
 * are stored with enough digits to parse back to the same value, so SameAnswer can recover them
 * from the text alone. Register bytes and strings are written in printable form, which makes them
 * fit for both comparison and output.
 */
#include "Reading.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace differential {

void NodeReading::SetReal(const std::string& property, double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  properties[property] = {text, true};
}

std::string HexText(const unsigned char* bytes, std::size_t length) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < length && i < 64; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  if (length > 64) text += "... (" + std::to_string(length) + " bytes)";
  return text;
}

std::string PrintableText(const std::string& text) {
  std::string printable;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      printable += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      printable += escaped;
    }
  }
  return printable;
}

namespace {

bool ParseDouble(const std::string& text, double& value) {
  if (text.empty() || text == kError) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return *end == '\0';
}

}  // namespace

bool SameAnswer(const Answer& ours, const Answer& theirs) {
  if (ours.text == theirs.text) return true;
  double a = 0, b = 0;
  if (!ours.real || !theirs.real || !ParseDouble(ours.text, a) || !ParseDouble(theirs.text, b))
    return false;
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  // The tolerance scales with the larger magnitude: 1000 and 1000.0000000005 differ by 5e-10,
  // within 1e-12 * 1000 = 1e-9. "0" and "-0" differ as text but pass here, as 0 <= 0.
  return std::fabs(a - b) <= 1e-12 * std::fmax(std::fabs(a), std::fabs(b));
}

}  // namespace differential
