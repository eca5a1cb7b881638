#include "frame/MessageTable.h"
#include "frame/InternalAccess.h"

#include <cctype>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>

#include "KdGenericDeviceAccess/Globals.h"
#include "frame/FailureText.h"

namespace KdGenericDeviceAccess::detail {

MessageTable MessageTable::Parse(std::string_view text) {
  MessageTable table;
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t tab = line.find('\t');
    if (tab == 0 || tab == std::string_view::npos) {
      throw std::runtime_error("message table line " + std::to_string(lineNumber) +
                               " has no key and template");
    }
    const auto [position, inserted] =
        table.templates_.emplace(std::string(line.substr(0, tab)), line.substr(tab + 1));
    if (!inserted) {
      throw std::runtime_error("message table key '" + position->first + "' repeats");
    }
  }
  return table;
}

std::optional<std::string> MessageTable::Find(const std::string& key) const {
  const auto found = templates_.find(key);
  if (found == templates_.end()) return std::nullopt;
  return found->second;
}

namespace {

// Opening failure is reported before any logger can exist; the line is built like every
// caught-failure line (with the empty template of a missing table) and offered, so dropped.
std::optional<MessageTable> OpenMessageTable() noexcept {
  try {
    return MessageTable::Parse(kMessageTableText);
  } catch (...) {
    try {
      const std::string failure = FailureText(std::current_exception());
      detail::InternalAccess::Log(FillTemplate("", {LocalDateTime(), "CGlobals ctor", failure}));
    } catch (...) {
    }
    return std::nullopt;
  }
}

}  // namespace

const MessageTable* OpenedMessageTable() {
  static const std::optional<MessageTable> table = OpenMessageTable();
  return table ? &*table : nullptr;
}

std::string FillTemplate(std::string_view messageTemplate, const std::string_view* arguments,
                         std::size_t count) {
  std::string line;
  line.reserve(messageTemplate.size() + 64);
  std::size_t position = 0;
  while (position < messageTemplate.size()) {
    const char c = messageTemplate[position];
    if (c == '{') {
      std::size_t digitsEnd = position + 1;
      std::size_t index = 0;
      while (digitsEnd < messageTemplate.size() &&
             std::isdigit(static_cast<unsigned char>(messageTemplate[digitsEnd])) &&
             digitsEnd - position <= 9) {
        index = index * 10 + static_cast<std::size_t>(messageTemplate[digitsEnd] - '0');
        ++digitsEnd;
      }
      if (digitsEnd > position + 1 && digitsEnd < messageTemplate.size() &&
          messageTemplate[digitsEnd] == '}' && index < count) {
        line.append(arguments[index]);
        position = digitsEnd + 1;
        continue;
      }
    }
    line.push_back(c);
    ++position;
  }
  return line;
}

std::string LocalDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::ostringstream out;
  out.imbue(std::locale());
  out << std::put_time(&local, "%x %X");
  return out.str();
}

}  // namespace KdGenericDeviceAccess::detail
