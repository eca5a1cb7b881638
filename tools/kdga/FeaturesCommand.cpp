// kdga features: the category tree of one module's features with their values.
#include <algorithm>
#include <cstdio>
#include <iostream>

#include <KdGenericDeviceAccess/Feature.h>

#include "Commands.h"
#include "FeatureTree.h"
#include "FeatureValues.h"
#include "Json.h"
#include "ModuleFeatures.h"
#include "Text.h"
#include "ToolError.h"

namespace kda = KdGenericDeviceAccess;
using Kind = kda::CFeatureTypeInfo;

namespace kdga {
namespace {

// Matches the exact lower-case names only: "Guru" is refused, and so is "invisible", although
// VisibilityName can print it. The usage exit code marks this as a mistake on the command line.
std::int32_t ParseVisibility(const std::string& name) {
  static const std::pair<const char*, std::int32_t> levels[] = {
      {"beginner", 0}, {"expert", 1}, {"guru", 2}};
  for (const auto& [level, value] : levels) {
    if (name == level) return value;
  }
  throw ToolError("unknown visibility '" + name + "'; use beginner, expert or guru", kExitUsage);
}

// One line of the text output, collected first because the column widths depend on all rows.
struct Row {
  std::string name;  // indented
  std::string kind;
  std::string access;
  std::string value;
  std::string description;  // with --describe
};

// A feature without a readable value shows the reason in parentheses, such as "(write-only)",
// while a category shows nothing. An enumeration adds its current choices, as in "Off  {Off,
// Once}".
std::string ValueColumn(kda::CFeature& feature) {
  if (auto reason = UnreadableReason(feature)) {
    return feature.FeatureType() == Kind::CATEGORY ? "" : "(" + *reason + ")";
  }
  std::string text = ValueText(feature);
  if (feature.FeatureType() == Kind::ENUMERATION) {
    text += "  {" + Join(AvailableEntries(feature), ", ") + "}";
  }
  return text;
}

// Appends each node before its children, so the rows are in printing order. The indent of two
// spaces per level is part of the name, which makes it count towards the column width.
void CollectRows(const std::vector<FeatureNode>& nodes, std::size_t depth, bool describe,
                 std::vector<Row>& rows) {
  for (const auto& node : nodes) {
    kda::CFeature& feature = *node.feature;
    bool category = feature.FeatureType() == Kind::CATEGORY;
    rows.push_back({std::string(depth * 2, ' ') + feature.GetName().value_or("?"),
                    category ? "" : KindName(feature.FeatureType()),
                    category ? "" : AccessText(feature), ValueColumn(feature),
                    describe ? DescriptionText(feature) : ""});
    CollectRows(node.children, depth + 1, describe, rows);
  }
}

// The first pass finds the widest name and kind, the second prints. The widths are maxima over the
// same rows, so the unsigned subtractions in the padding cannot wrap.
void PrintTree(const std::vector<FeatureNode>& tree, bool describe) {
  std::vector<Row> rows;
  CollectRows(tree, 0, describe, rows);
  std::size_t nameWidth = 0;
  std::size_t kindWidth = 0;
  for (const auto& row : rows) {
    nameWidth = std::max(nameWidth, row.name.size());
    kindWidth = std::max(kindWidth, row.kind.size());
  }
  for (const auto& row : rows) {
    std::string line = row.name;
    // Only categories have an empty kind; their line is the name alone, without trailing spaces.
    if (!row.kind.empty()) {
      // With a widest name of 12, a name of 5 is followed by 9 spaces, so every kind starts two
      // columns after the widest name. The access text needs no padding because it has two letters
      // in each case.
      line += std::string(nameWidth - row.name.size() + 2, ' ') + row.kind +
              std::string(kindWidth - row.kind.size() + 2, ' ') + row.access + "  " + row.value;
    }
    std::cout << line << '\n';
    if (!row.description.empty()) {
      // The leading spaces of the name give the depth back: at depth 1 the name starts after 2
      // spaces and the description after 6.
      std::size_t depthIndent = row.name.find_first_not_of(' ');
      std::cout << std::string(depthIndent + 4, ' ') << row.description << '\n';
    }
  }
}

// Writes one array and calls itself for the children of a category, so the caller must have
// written the key the array belongs to. The nesting is bounded by the depth limit of
// BuildFeatureTree.
void WriteNodes(JsonWriter& json, const std::vector<FeatureNode>& nodes) {
  json.BeginArray();
  for (const auto& node : nodes) {
    kda::CFeature& feature = *node.feature;
    json.BeginObject()
        .Member("name", feature.GetName().value_or(""))
        .Member("displayName", feature.GetDisplayName().value_or(""))
        .Member("kind", KindName(feature.FeatureType()))
        .Member("visibility", VisibilityName(feature.GetVisibility()));
    WriteDescriptionMembers(json, feature);
    if (feature.FeatureType() == Kind::CATEGORY) {
      json.Key("children");
      WriteNodes(json, node.children);
    } else {
      json.Member("access", AccessText(feature));
      // The result is dropped on purpose of the listing: a failed read shows as an "error" member
      // of that feature and the rest is still written.
      WriteValueMembers(json, feature);
    }
    json.EndObject();
  }
  json.EndArray();
}

}  // namespace

// Both options are parsed before the session is opened, so a wrong visibility fails without
// loading a producer. Reads that fail are shown in the output and do not change the exit code.
int RunFeatures(const CommonOptions& common, const FeaturesOptions& options) {
  const Module module = ParseModule(options.module);
  const std::int32_t visibility = ParseVisibility(options.visibility);
  auto session = OpenSession(common);
  ModuleFeatures features = OpenModuleFeatures(*session, module, common.device, DeviceUse::Inspect);
  bool truncated = false;
  auto tree = BuildFeatureTree(features.Features(), visibility, &truncated);

  if (options.json) {
    JsonWriter json(std::cout);
    json.BeginObject()
        .Member("module", options.module)
        .Member("visibility", options.visibility)
        .Key("features");
    WriteNodes(json, tree);
    json.EndObject();
  } else if (features.Features().empty()) {
    std::cout << "the " << features.label << " has no features\n";
  } else if (tree.empty()) {
    std::cout << "no " << features.label << " feature is visible at " << options.visibility
              << " level; try --visibility guru\n";
  } else {
    PrintTree(tree, options.describe);
  }
  if (truncated) {
    // The tree is buffered in std::cout while stderr is written directly; flushing keeps the note
    // after the tree on a terminal. Using stderr also keeps the JSON on stdout parseable.
    std::cout.flush();
    std::fprintf(stderr, "kdga: note: categories nested deeper than %zu levels are not opened\n",
                 kMaxCategoryDepth);
  }
  return kExitOk;
}

}  // namespace kdga
