/*
 * Parses one tab-separated message into a typed command. The verb is looked up in a table that
 * gives its field count, the text is split to match, and a switch then checks each field before it
 * is stored in the command. The helpers index the fields without checking, so the count test must
 * come before them. Numbers all go through one strict parser that takes plain decimal digits and
 * an upper limit.
 */
#include "PageCommands.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "ModuleFeatures.h"

namespace kdga::view {
namespace {

struct VerbForm {
  const char* word;
  Verb verb;
  std::size_t fields;  // after the verb
};

constexpr VerbForm kForms[] = {
    {"hello", Verb::Hello, 0}, {"start", Verb::Start, 0}, {"stop", Verb::Stop, 0},
    {"set", Verb::Set, 3},     {"exec", Verb::Exec, 2},   {"save", Verb::Save, 1},
    {"load", Verb::Load, 2},   {"view", Verb::View, 5},   {"ack", Verb::Ack, 0},
    {"pixel", Verb::Pixel, 4},
};

// Splits into at most maxFields fields and leaves later tabs in the last one: with a limit of 4, a
// set whose value is "a", tab, "b" keeps that value whole. Empty fields are kept, and empty text
// gives one empty field.
std::vector<std::string> SplitTabs(const std::string& text, std::size_t maxFields) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (fields.size() + 1 < maxFields) {
    const std::size_t tab = text.find('\t', start);
    if (tab == std::string::npos) break;
    fields.push_back(text.substr(start, tab - start));
    start = tab + 1;
  }
  fields.push_back(text.substr(start));
  return fields;
}

// GenICam names: letters, digits and underscores, not too long for any camera.
bool IsFeatureName(const std::string& name) {
  if (name.empty() || name.size() > 256) return false;
  return std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

bool IsModule(const std::string& name) {
  const auto& names = ModuleNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::optional<std::uint64_t> Count(const std::string& text, std::uint64_t max) {
  // The digit test matters because strtoull itself accepts blanks and signs. Twenty digits is the
  // length of the largest 64-bit number; a larger one of that length sets errno, which is why
  // errno is cleared first.
  if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  errno = 0;
  const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  if (errno != 0 || value > max) return std::nullopt;
  return value;
}

bool ParseView(const std::vector<std::string>& fields, DisplaySettings& display) {
  if (fields[1] != "jpeg" && fields[1] != "lossless") return false;
  if (fields[2] != "auto" && fields[2] != "manual") return false;
  const auto low = Count(fields[3], 65535);
  const auto high = Count(fields[4], 65535);
  const auto quality = Count(fields[5], 100);
  // The window must be at least one step wide, so equal limits are refused. Quality 0 passes Count
  // and is refused here. Nothing is written to display until all fields have passed.
  if (!low || !high || *low >= *high || !quality || *quality < 1) return false;
  display.lossless = fields[1] == "lossless";
  display.autoContrast = fields[2] == "auto";
  display.low = static_cast<std::uint32_t>(*low);
  display.high = static_cast<std::uint32_t>(*high);
  display.quality = static_cast<int>(*quality);
  return true;
}

bool ParsePixel(const std::vector<std::string>& fields, PageCommand& command) {
  const auto frame = Count(fields[1], UINT64_MAX);
  // The limits given to Count are what make the narrowing casts below lossless.
  const auto part = Count(fields[2], 255);
  const auto x = Count(fields[3], UINT32_MAX);
  const auto y = Count(fields[4], UINT32_MAX);
  if (!frame || !part || !x || !y) return false;
  command.frameId = *frame;
  command.part = static_cast<std::uint32_t>(*part);
  command.x = static_cast<std::uint32_t>(*x);
  command.y = static_cast<std::uint32_t>(*y);
  return true;
}

}  // namespace

// A new setting must be added here too, or two settings that differ only in it compare equal.
bool DisplaySettings::operator==(const DisplaySettings& other) const {
  return lossless == other.lossless && autoContrast == other.autoContrast && low == other.low &&
         high == other.high && quality == other.quality;
}

std::optional<PageCommand> ParsePageCommand(const std::string& text, std::string& error) {
  if (text.size() > kMaxMessageBytes) {
    error = "message too long";
    return std::nullopt;
  }
  // Without a tab, find returns npos and the whole text is the verb.
  const std::string word = text.substr(0, std::min(text.find('\t'), text.size()));
  const auto form = std::find_if(std::begin(kForms), std::end(kForms),
                                 [&](const VerbForm& candidate) { return word == candidate.word; });
  if (form == std::end(kForms)) {
    error = "unknown request";
    return std::nullopt;
  }
  // The last field of set and load is free text that may hold tabs itself.
  const bool freeText = form->verb == Verb::Set || form->verb == Verb::Load;
  const std::vector<std::string> fields = SplitTabs(text, freeText ? form->fields + 1 : SIZE_MAX);
  // The table's counts leave out the verb, hence the + 1. Requests without free text are also held
  // to 1024 bytes in total.
  if (fields.size() != form->fields + 1 || (!freeText && text.size() > 1024)) {
    error = std::string("malformed ") + form->word + " request";
    return std::nullopt;
  }
  PageCommand command;
  command.verb = form->verb;
  // Set in advance so that each refusal in the switch can simply return; the end clears it on
  // success.
  error = std::string("malformed ") + form->word + " request";
  switch (form->verb) {
    case Verb::Set:
      if (fields[3].size() > kMaxValueBytes) return std::nullopt;
      command.value = fields[3];
      // Set shares the module and name checks of exec, as load shares the module check of save
      // below.
      [[fallthrough]];
    case Verb::Exec:
      if (!IsModule(fields[1]) || !IsFeatureName(fields[2])) return std::nullopt;
      command.module = fields[1];
      command.name = fields[2];
      break;
    case Verb::Load:
      if (fields[2].size() > kMaxSettingsBytes) {
        error = "the settings file is larger than 1 MiB";
        return std::nullopt;
      }
      command.value = fields[2];
      [[fallthrough]];
    case Verb::Save:
      if (!IsModule(fields[1])) return std::nullopt;
      command.module = fields[1];
      break;
    case Verb::View:
      if (!ParseView(fields, command.display)) return std::nullopt;
      break;
    case Verb::Pixel:
      if (!ParsePixel(fields, command)) return std::nullopt;
      break;
    // Hello, start, stop and ack carry no fields, so the verb is all there is.
    default:
      break;
  }
  error.clear();
  return command;
}

}  // namespace kdga::view
