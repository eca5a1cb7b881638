#include "GenApi/Persistence.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <istream>
#include <ostream>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "GenApi/IBoolean.h"
#include "GenApi/IEnumeration.h"
#include "GenApi/IInteger.h"
#include "GenApi/Pointer.h"
#include "GenICam/Exceptions.h"
#include "nodemap/NodeMap.h"
#include "nodes/Node.h"
#include "util/Text.h"

namespace GenApi {
namespace {

using impl::Node;

// An integer selector is walked value by value only up to this many values; beyond it only
// the current selection is saved (and reported).
constexpr std::int64_t kMaxSelectorValues = 4096;

bool IsSettingKind(const INode& node) {
  switch (node.GetPrincipalInterfaceType()) {
    case intfIInteger:
    case intfIFloat:
    case intfIBoolean:
    case intfIEnumeration:
    case intfIString:
      return true;
    default:
      return false;
  }
}

Node* EngineNode(INode* node) {
  Node* engine = dynamic_cast<Node*>(node);
  return engine && IsSettingKind(*engine) ? engine : nullptr;
}

std::vector<Node*> SelectedBy(Node& selector) {
  std::vector<Node*> selected;
  selector.VisitRefs([&](impl::NodeRef& ref, impl::RefRole role) {
    if (role == impl::RefRole::Selected && ref.node && IsSettingKind(*ref.node))
      if (std::find(selected.begin(), selected.end(), ref.node) == selected.end())
        selected.push_back(ref.node);
  });
  return selected;
}

std::string Escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool Unescape(const std::string& text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return false;
    switch (text[i]) {
      case '\\':
        out += '\\';
        break;
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      default:
        return false;
    }
  }
  return true;
}

std::string HexByte(unsigned char byte) {
  static const char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 15];
}

// Length of the UTF-8 sequence at `at` (well-formed: no overlong form, no surrogate, at most
// U+10FFFF), or 0 when the bytes there are not one.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (lead < 0xC2 || lead > 0xF4 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((byte(i) & 0xC0) != 0x80) return 0;
  // The second byte's range that rules out overlong forms, surrogates and beyond U+10FFFF.
  if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) > 0x9F) ||
      (lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) > 0x8F))
    return 0;
  return length;
}

// Why the line cannot be settings text, or empty when it can: each byte must be printable or
// a tab, and the text UTF-8. Values with other bytes are saved escaped, so such a line was
// damaged or not written as settings.
std::string LineProblem(std::string_view text) {
  if (text.size() > kMaxSettingsLineBytes)
    return "is " + std::to_string(text.size()) + " bytes long, over the limit of " +
           std::to_string(kMaxSettingsLineBytes) + " bytes for a settings line";
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F)
      return "holds the control byte " + HexByte(byte) + " at column " + std::to_string(i + 1);
    if (byte < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0)
      return "is not UTF-8 text: the byte " + HexByte(byte) + " at column " +
             std::to_string(i + 1) + " begins no character";
    i += length;
  }
  return {};
}

// The value texts a number feature takes from a file: what SaveSettings writes, nothing
// rounded or cut. Empty when the text is one; else why not.
std::string NumberProblem(const Node& node, const std::string& value) {
  const bool spaced = value.empty() || value != impl::Trim(value);
  switch (node.GetPrincipalInterfaceType()) {
    case intfIInteger: {
      std::string_view digits = value;
      if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
        digits.remove_prefix(1);
      const bool hex =
          digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
      if (hex) digits.remove_prefix(2);
      const char* allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
      if (spaced || digits.empty() || digits.find_first_not_of(allowed) != std::string_view::npos)
        return "'" + value + "' is not a whole number (decimal, or hexadecimal after 0x)";
      if (!impl::ParseInt(value)) return "'" + value + "' is out of the 64-bit integer range";
      return {};
    }
    case intfIFloat: {
      const auto number = spaced ? std::nullopt : impl::ParseFloat(value);
      if (!number || std::isnan(*number)) return "'" + value + "' is not a number";
      if (std::isinf(*number)) return "'" + value + "' is out of the 64-bit floating-point range";
      return {};
    }
    default:
      return {};
  }
}

impl::NodeMap& EngineMap(INodeMap& map) {
  auto* engine = dynamic_cast<impl::NodeMap*>(&map);
  if (!engine) throw GenICam::LogicalErrorException("settings need a node map of this engine");
  return *engine;
}

class Saver {
 public:
  explicit Saver(std::ostream& out) : out_(out) {}

  void Feature(Node& node) {
    std::vector<Node*> selected = SelectedBy(node);
    if (selected.empty() || !active_.insert(&node).second) {
      Line(node, false);
      return;
    }
    Selector(node, selected);
    active_.erase(&node);
  }

  SettingsReport report;

 private:
  // Writes the node's line when it is streamable and readable and writable now; a selector
  // line is written whenever the selector can be set, so the values after it land right.
  void Line(Node& node, bool isSelector) {
    if (!(node.IsStreamable() || isSelector) || node.Access() != RW) return;
    try {
      std::string text(CValuePtr(&node)->ToString());
      out_ << node.Name() << '\t' << Escape(text) << '\n';
      ++report.written;
    } catch (const std::exception& error) {
      report.issues.push_back(
          SettingIssue{ESettingIssue::Failed, 0, std::string(node.Name()), error.what()});
    }
  }

  void Selector(Node& selector, const std::vector<Node*>& selected) {
    std::vector<std::string> values;
    std::string original;
    if (selector.Access() == RW) {
      try {
        original = std::string(CValuePtr(&selector)->ToString());
        values = SelectorValues(selector);
      } catch (const std::exception& error) {
        report.issues.push_back(
            SettingIssue{ESettingIssue::Failed, 0, std::string(selector.Name()), error.what()});
        values.clear();
      }
    }
    if (values.empty()) {
      // Only the current selection can be saved.
      Line(selector, false);
      for (Node* node : selected) Feature(*node);
      return;
    }
    for (const std::string& value : values) {
      try {
        CValuePtr(&selector)->FromString(value.c_str());
      } catch (const std::exception&) {
        continue;  // a value the selector does not take now selects nothing to save
      }
      Line(selector, true);
      for (Node* node : selected) Feature(*node);
    }
    try {
      CValuePtr(&selector)->FromString(original.c_str());
    } catch (const std::exception& error) {
      report.issues.push_back(
          SettingIssue{ESettingIssue::Failed, 0, std::string(selector.Name()), error.what()});
      return;
    }
    Line(selector, true);
  }

  std::vector<std::string> SelectorValues(Node& selector) {
    std::vector<std::string> values;
    if (CEnumerationPtr enumeration = &selector) {
      StringList_t symbolics;
      enumeration->GetSymbolics(symbolics);
      for (const gcstring& symbolic : symbolics) values.emplace_back(symbolic);
    } else if (CIntegerPtr integer = &selector) {
      std::int64_t min = integer->GetMin(), max = integer->GetMax();
      std::int64_t inc = std::max<std::int64_t>(integer->GetInc(), 1);
      if (max < min) return values;
      if ((static_cast<std::uint64_t>(max) - static_cast<std::uint64_t>(min)) /
              static_cast<std::uint64_t>(inc) >=
          static_cast<std::uint64_t>(kMaxSelectorValues)) {
        report.issues.push_back(SettingIssue{ESettingIssue::Failed, 0, std::string(selector.Name()),
                                             "has too many values to save each selection; only "
                                             "the current one is saved"});
        return values;
      }
      for (std::int64_t v = min;; v += inc) {
        values.push_back(std::to_string(v));
        if (max - v < inc) break;
      }
    } else if (CBooleanPtr(&selector)) {
      values = {"false", "true"};
    }
    return values;
  }

  std::ostream& out_;
  std::unordered_set<Node*> active_;  // selectors being walked, so a cycle ends
};

struct Setting {
  std::size_t line;
  std::string name;
  std::string value;
  Node* node;
  bool isSelector;
  std::vector<Node*> selectors;  // of this feature, among those the file sets
  bool done = false;
  std::string refusal;
  bool refusedByRule = true;  // by the description (access, range), else the write failed
};

// What one line of a file is, before it is applied.
enum class LineKind { Blank, First, Last, Content };

LineKind KindOfLine(const std::string& text, std::size_t line) {
  if (text.empty()) return LineKind::Blank;
  if (line == 1 && text == kSettingsFirstLine) return LineKind::First;
  if (text == kSettingsLastLine) return LineKind::Last;
  return text[0] == '#' ? LineKind::Blank : LineKind::Content;
}

// Reads the lines; malformed ones go to the report at once. Throws for a file that is not
// whole: nothing of it is applied then.
std::vector<Setting> ReadSettings(INodeMap& map, std::istream& in, SettingsReport& report) {
  std::vector<Setting> settings;
  std::string text;
  bool headed = false;               // begins with the first line SaveSettings writes
  std::size_t lastLine = 0;          // where the last line SaveSettings writes is
  std::size_t contentAfterLast = 0;  // a line with content after it
  std::size_t contentLines = 0;
  for (std::size_t line = 1; std::getline(in, text); ++line) {
    if (line == 1 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const LineKind kind = KindOfLine(text, line);
    if (kind == LineKind::First) headed = true;
    if (kind == LineKind::Last) lastLine = line;
    if (kind != LineKind::Content) continue;
    ++contentLines;
    if (lastLine != 0 && contentAfterLast == 0) contentAfterLast = line;
    std::size_t tab = text.find('\t');
    std::string name = text.substr(0, tab);
    if (std::string problem = LineProblem(text); !problem.empty()) {
      // The name only up to the first byte that cannot be shown.
      auto shown = std::find_if(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F;
      });
      name.erase(shown, name.end());
      report.issues.push_back(SettingIssue{ESettingIssue::BadValue, line, name, problem});
      continue;
    }
    if (tab == std::string::npos) {
      report.issues.push_back(
          SettingIssue{ESettingIssue::Truncated, line, name, "has no tab between name and value"});
      continue;
    }
    Node* node = EngineNode(map.GetNode(name.c_str()));
    if (!node) {
      report.issues.push_back(
          SettingIssue{ESettingIssue::Unknown, line, name, "is not a feature of this map"});
      continue;
    }
    std::string value;
    if (!Unescape(text.substr(tab + 1), value)) {
      report.issues.push_back(SettingIssue{ESettingIssue::BadValue, line, name,
                                           "has a backslash that is not \\\\, \\t, \\n or \\r"});
      continue;
    }
    if (std::string problem = NumberProblem(*node, value); !problem.empty()) {
      report.issues.push_back(SettingIssue{ESettingIssue::BadValue, line, name, problem});
      continue;
    }
    settings.push_back(
        Setting{line, std::move(name), std::move(value), node, false, {}, false, {}});
  }
  if (in.bad()) throw GenICam::RuntimeException("the settings text could not be read");
  if (headed && lastLine == 0)
    throw GenICam::RuntimeException(std::string("it is cut short: it has no '") +
                                    kSettingsLastLine + "' line");
  if (headed && contentAfterLast != 0)
    throw GenICam::RuntimeException("it goes on after its '" + std::string(kSettingsLastLine) +
                                    "' line (line " + std::to_string(contentAfterLast) + ")");
  if (!headed && contentLines == 0)
    throw GenICam::RuntimeException("it is empty: it holds no setting");
  // Which lines set selectors, and which selectors each feature follows.
  std::unordered_map<Node*, std::vector<Node*>> selectorsOf;
  std::unordered_set<Node*> inFile;
  for (const Setting& setting : settings) inFile.insert(setting.node);
  for (Setting& setting : settings) {
    std::vector<Node*> selected = SelectedBy(*setting.node);
    setting.isSelector = !selected.empty();
    for (Node* node : selected)
      if (inFile.count(node)) {
        auto& list = selectorsOf[node];
        if (std::find(list.begin(), list.end(), setting.node) == list.end())
          list.push_back(setting.node);
      }
  }
  for (Setting& setting : settings)
    if (auto it = selectorsOf.find(setting.node); it != selectorsOf.end())
      setting.selectors = it->second;
  return settings;
}

// One pass in file order; true when it applied a line not applied before. Selector lines are
// applied every pass so the lines after them land in the selection they were saved in; a line
// whose selector could not be set in this pass waits.
bool ApplyPass(std::vector<Setting>& settings, SettingsReport& report) {
  bool progress = false;
  std::unordered_map<Node*, bool> selectorSet;
  for (Setting& setting : settings) {
    if (setting.done && !setting.isSelector) continue;
    auto blocked = std::find_if(setting.selectors.begin(), setting.selectors.end(),
                                [&](Node* s) { return selectorSet.count(s) && !selectorSet[s]; });
    if (blocked != setting.selectors.end()) {
      setting.refusal = "its selector '" + std::string((*blocked)->Name()) + "' could not be set";
      setting.refusedByRule = true;
      continue;
    }
    bool applied = false;
    try {
      CValuePtr(setting.node)->FromString(setting.value.c_str());
      applied = true;
    } catch (const GenICam::InvalidArgumentException& error) {
      if (!setting.done) {
        report.issues.push_back(
            SettingIssue{ESettingIssue::BadValue, setting.line, setting.name, error.what()});
        setting.done = true;  // final: no retry makes it right
        setting.refusal.clear();
      }
    } catch (const std::exception& error) {
      // Not writable now, out of range now, or refused by the device in its present state
      // (a camera that keeps one component enabled): another line may change that.
      setting.refusal = error.what();
      setting.refusedByRule = dynamic_cast<const GenICam::AccessException*>(&error) ||
                              dynamic_cast<const GenICam::OutOfRangeException*>(&error);
    }
    if (setting.isSelector) selectorSet[setting.node] = applied;
    if (applied && !setting.done) {
      setting.done = true;
      setting.refusal.clear();
      ++report.written;
      progress = true;
    }
  }
  return progress;
}

bool ByLine(const SettingIssue& a, const SettingIssue& b) {
  return a.line < b.line;
}

}  // namespace

SettingsReport SaveSettings(INodeMap& map, std::ostream& out) {
  impl::NodeMap& engine = EngineMap(map);
  impl::Scope scope(engine);
  Saver saver(out);
  out << kSettingsFirstLine << '\n';
  NodeList_t nodes;
  map.GetNodes(nodes);
  std::unordered_set<Node*> selected;
  for (INode* node : nodes)
    if (Node* engineNode = EngineNode(node))
      for (Node* target : SelectedBy(*engineNode)) selected.insert(target);
  // Selected features are written under their selectors.
  for (INode* node : nodes)
    if (Node* engineNode = EngineNode(node); engineNode && !selected.count(engineNode))
      saver.Feature(*engineNode);
  out << kSettingsLastLine << '\n';
  out.flush();
  if (!out)
    saver.report.issues.push_back(
        SettingIssue{ESettingIssue::Failed, 0, "", "the settings could not be written out"});
  return std::move(saver.report);
}

SettingsReport LoadSettings(INodeMap& map, std::istream& in) {
  impl::NodeMap& engine = EngineMap(map);
  impl::Scope scope(engine);
  SettingsReport report;
  std::vector<Setting> settings = ReadSettings(map, in, report);
  // Each pass that applies something may unlock others; a line per pass at least, so the
  // passes are bounded by the number of lines.
  for (std::size_t pass = 0; pass <= settings.size(); ++pass)
    if (!ApplyPass(settings, report)) break;
  for (const Setting& setting : settings)
    if (!setting.done)
      report.issues.push_back(
          SettingIssue{setting.refusedByRule ? ESettingIssue::Refused : ESettingIssue::Failed,
                       setting.line, setting.name, setting.refusal});
  std::stable_sort(report.issues.begin(), report.issues.end(), ByLine);
  return report;
}

}  // namespace GenApi
