#pragma once

#include <string>

namespace kdga::view {

// The text with every byte that is not part of valid UTF-8 replaced by U+FFFD: a browser
// drops a WebSocket that sends it anything else, and cameras' texts are not always UTF-8.
std::string ValidUtf8(std::string text);

}  // namespace kdga::view
