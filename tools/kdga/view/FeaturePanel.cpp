/*
 * Turns a module's feature map into the JSON messages the page reads. The constructor builds the
 * tree message once, then flattens the tree into entries and registers a callback on each one's
 * feature. The callbacks only set atomic flags; the reading and formatting of values happens in
 * the thread that calls Changes or AllValues. Changes compares each value object with the one it
 * last sent, so a mark alone does not cause a message.
 */
#include "FeaturePanel.h"

#include <sstream>

#include <KdGenericDeviceAccess/Feature.h>
#include <KdGenericDeviceAccess/FeatureMap.h>

#include "FeatureTree.h"
#include "FeatureValues.h"
#include "Json.h"

namespace kda = KdGenericDeviceAccess;
using Kind = kda::CFeatureTypeInfo;

namespace kdga::view {
namespace {

constexpr std::int32_t kGuru = 2;

void WriteNodes(JsonWriter& json, const std::vector<FeatureNode>& nodes) {
  json.BeginArray();
  for (const auto& node : nodes) {
    kda::CFeature& feature = *node.feature;
    json.BeginObject();
    json.Member("name", feature.GetName().value_or(""));
    json.Member("display", feature.GetDisplayName().value_or(""));
    json.Member("kind", KindName(feature.FeatureType()));
    json.Member("visibility", VisibilityName(feature.GetVisibility()));
    WriteDescriptionMembers(json, feature);
    if (!node.children.empty()) {
      json.Key("children");
      WriteNodes(json, node.children);
    }
    json.EndObject();
  }
  json.EndArray();
}

// Flattens the tree in display order. Categories have no value, so only their children are taken.
void Collect(const std::vector<FeatureNode>& nodes, kda::FeatureList& into) {
  for (const auto& node : nodes) {
    if (node.feature->FeatureType() != Kind::CATEGORY) into.push_back(node.feature);
    Collect(node.children, into);
  }
}

std::string ValueObject(kda::CFeature& feature, const std::string& name) {
  std::ostringstream text;
  {
    JsonWriter json(text);
    json.BeginObject();
    json.Member("name", name);
    json.Member("access", AccessText(feature));
    WriteValueMembers(json, feature);
    // The page's string editor keeps within it; the library still judges every write.
    if (feature.FeatureType() == Kind::STRING) {
      json.Member("maxLength", feature.GetStringMaxLength());
    }
    json.EndObject();
  }
  return text.str();
}

// Joins objects that are already JSON text, so they go in unquoted; only the module name needs
// quoting.
std::string ValuesMessage(const std::string& module, const std::vector<std::string>& objects) {
  std::string message = "{\"type\":\"values\",\"module\":" + JsonQuote(module) + ",\"features\":[";
  for (std::size_t k = 0; k < objects.size(); ++k) {
    if (k > 0) message += ',';
    message += objects[k];
  }
  return message + "]}";
}

}  // namespace

FeaturePanel::FeaturePanel(std::string module, std::shared_ptr<kda::CFeatureMap> map)
    : module_(std::move(module)), map_(std::move(map)) {
  std::vector<FeatureNode> tree;
  // A null map leaves the tree empty: the message then has no nodes, and Find returns nullptr for
  // every name.
  if (map_) tree = BuildFeatureTree(map_->Features(), kGuru);
  std::ostringstream text;
  {
    JsonWriter json(text);
    json.BeginObject();
    json.Member("type", std::string("tree"));
    json.Member("module", module_);
    json.Key("nodes");
    WriteNodes(json, tree);
    json.EndObject();
  }
  tree_ = text.str();
  kda::FeatureList features;
  Collect(tree, features);
  for (const auto& feature : features) {
    auto entry = std::make_unique<Entry>();
    entry->feature = feature;
    entry->name = feature->GetName().value_or("");
    // Runs inside the node map's lock on whichever thread changed the node: only marks.
    Entry* marked = entry.get();
    // The callback holds raw pointers to the entry and the panel. Entries are allocated one by one
    // so that their addresses survive the growth of entries_, and the panel cannot be copied. The
    // entry is marked before anyMarked_, the reverse of the order in which Changes clears them.
    feature->RegisterCallback([marked, this] {
      marked->marked = true;
      anyMarked_ = true;
    });
    entries_.push_back(std::move(entry));
  }
}

FeaturePanel::~FeaturePanel() {
  // Must run before the members go, because the callbacks point into the entries and this panel.
  for (const auto& entry : entries_) entry->feature->UnregisterCallback();
}

std::shared_ptr<kda::CFeature> FeaturePanel::Find(const std::string& name) const {
  for (const auto& entry : entries_) {
    if (entry->name == name) return entry->feature;
  }
  return nullptr;
}

std::string FeaturePanel::TreeMessage() const {
  return tree_;
}

std::string FeaturePanel::AllValues() const {
  std::vector<std::string> objects;
  // Leaves the marks and the sent texts alone, so a page that opens does not swallow a change
  // still due to the others.
  for (const auto& entry : entries_) objects.push_back(ValueObject(*entry->feature, entry->name));
  return ValuesMessage(module_, objects);
}

std::optional<std::string> FeaturePanel::Changes(Round round) {
  // Cleared before the entries' marks: a callback that arrives during the loop sets it again, and
  // the next round looks once more. Clearing it afterwards could lose that change.
  const bool anyMarked = anyMarked_.exchange(false);
  if (round == Round::Changed && !anyMarked) return std::nullopt;
  std::vector<std::string> objects;
  for (const auto& entry : entries_) {
    const bool marked = entry->marked.exchange(false);
    kda::CFeature& feature = *entry->feature;
    const bool polled = round == Round::Polled && !feature.IsWriteable();
    if (!marked && !polled && round != Round::Everything) continue;
    std::string object = ValueObject(feature, entry->name);
    // The first round sends everything, since marks start true and sent starts empty, which no
    // JSON object equals.
    if (object == entry->sent) continue;
    entry->sent = object;
    objects.push_back(std::move(object));
  }
  if (objects.empty()) return std::nullopt;
  return ValuesMessage(module_, objects);
}

}  // namespace kdga::view
