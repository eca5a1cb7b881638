// The page's requests: one text message each, fields separated by tabs, taken as untrusted
// input. Anything that is not exactly one of these forms is refused with a reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kdga::view {

// How one page wants its pictures.
struct DisplaySettings {
  bool lossless = false;     // raw 8-bit pixels instead of JPEG
  bool autoContrast = true;  // for more than 8 bits: the window follows each frame
  std::uint32_t low = 0;     // manual window, in the samples' own values
  std::uint32_t high = 65535;
  int quality = 85;  // JPEG quality, 1 to 100

  bool operator==(const DisplaySettings& other) const;
};

enum class Verb { Hello, Start, Stop, Set, Exec, Save, Load, View, Ack, Pixel };

struct PageCommand {
  Verb verb = Verb::Hello;
  std::string module;  // set, exec, save, load
  std::string name;    // set, exec
  std::string value;   // set: the value as text; load: the settings file's content
  DisplaySettings display;
  std::uint64_t frameId = 0;  // pixel
  std::uint32_t part = 0;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
};

// A settings file the page may send to be loaded, and a value it may set, at most.
inline constexpr std::size_t kMaxSettingsBytes = 1024 * 1024;
inline constexpr std::size_t kMaxValueBytes = 4096;
// Every message at most: the largest command with its fields.
inline constexpr std::size_t kMaxMessageBytes = kMaxSettingsBytes + 1024;

// The command, or std::nullopt with the reason in `error`.
std::optional<PageCommand> ParsePageCommand(const std::string& text, std::string& error);

}  // namespace kdga::view
