#include "GenApi/Persistence.h"

#include <algorithm>
#include <exception>
#include <istream>
#include <ostream>
#include <unordered_map>
#include <unordered_set>

#include "GenApi/IBoolean.h"
#include "GenApi/IEnumeration.h"
#include "GenApi/IInteger.h"
#include "GenApi/Pointer.h"
#include "GenICam/Exceptions.h"
#include "nodemap/NodeMap.h"
#include "nodes/Node.h"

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
};

// Reads the lines; malformed ones go to the report at once.
std::vector<Setting> ReadSettings(INodeMap& map, std::istream& in, SettingsReport& report) {
  std::vector<Setting> settings;
  std::string text;
  for (std::size_t line = 1; std::getline(in, text); ++line) {
    bool ended = !in.eof();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.empty() || text[0] == '#') continue;
    std::size_t tab = text.find('\t');
    std::string name = text.substr(0, tab);
    if (tab == std::string::npos || !ended) {
      report.issues.push_back(SettingIssue{
          ESettingIssue::Truncated, line, name,
          tab == std::string::npos ? "has no tab between name and value" : "has no end of line"});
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
    settings.push_back(
        Setting{line, std::move(name), std::move(value), node, false, {}, false, {}});
  }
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
      continue;
    }
    bool applied = false;
    try {
      CValuePtr(setting.node)->FromString(setting.value.c_str());
      applied = true;
    } catch (const GenICam::AccessException& error) {
      setting.refusal = error.what();
    } catch (const GenICam::OutOfRangeException& error) {
      setting.refusal = error.what();
    } catch (const std::exception& error) {
      if (!setting.done) {
        bool badValue = dynamic_cast<const GenICam::InvalidArgumentException*>(&error) != nullptr;
        report.issues.push_back(
            SettingIssue{badValue ? ESettingIssue::BadValue : ESettingIssue::Failed, setting.line,
                         setting.name, error.what()});
        setting.done = true;  // final: no retry makes it right
        setting.refusal.clear();
      }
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
          SettingIssue{ESettingIssue::Refused, setting.line, setting.name, setting.refusal});
  std::stable_sort(report.issues.begin(), report.issues.end(), ByLine);
  return report;
}

}  // namespace GenApi
