#pragma once

#include <string>

namespace CLI {
class App;
class ParseError;
}  // namespace CLI

namespace kdga {

// One line for a command line the parser refused, naming the closest command or option when
// an unknown word looks like a typo of one.
std::string UsageErrorMessage(const CLI::App& app, const CLI::ParseError& error);

// A validator for counts: decimal digits only, within 64 bits ("-1" must not wrap around).
std::string CheckWholeCount(const std::string& text);

}  // namespace kdga
