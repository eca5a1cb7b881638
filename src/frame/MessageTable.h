// The message table: message keys mapped to message templates, parsed from the data file
// that the build embeds, and the routines that turn a template into a log line.
#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace KdGenericDeviceAccess::detail {

// The embedded text of the message table file (generated at build time).
extern const char kMessageTableText[];

class MessageTable {
 public:
  // Parses "key<TAB>template" lines; blank lines and lines starting with '#' are skipped.
  // Throws std::runtime_error on a malformed line or a repeated key.
  static MessageTable Parse(std::string_view text);

  // The template of `key`, or std::nullopt when the table does not hold it.
  std::optional<std::string> Find(const std::string& key) const;
  std::size_t Size() const noexcept { return templates_.size(); }

 private:
  std::map<std::string, std::string, std::less<>> templates_;
};

// The library's table, opened once (thread-safe) on first use; nullptr when opening failed.
const MessageTable* OpenedMessageTable();

// Replaces each {N} with arguments[N], inserted unchanged; placeholders without an argument
// and every other brace stay as they are.
std::string FillTemplate(std::string_view messageTemplate, const std::string_view* arguments,
                         std::size_t count);
inline std::string FillTemplate(std::string_view messageTemplate,
                                std::initializer_list<std::string_view> arguments) {
  return FillTemplate(messageTemplate, arguments.begin(), arguments.size());
}

// The current local date and time as the C++ global locale writes "%x %X".
std::string LocalDateTime();

}  // namespace KdGenericDeviceAccess::detail
