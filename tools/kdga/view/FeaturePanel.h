// One module's features as the page shows them: the category tree once, then the values of
// every feature in it, sent again when the library's callbacks say a feature changed, when a
// write may have changed others, and, for features the page cannot write, on every poll.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <KdGenericDeviceAccess/Types.h>

namespace kdga::view {

class FeaturePanel {
 public:
  FeaturePanel(std::string module, std::shared_ptr<KdGenericDeviceAccess::CFeatureMap> map);
  ~FeaturePanel();
  FeaturePanel(const FeaturePanel&) = delete;
  FeaturePanel& operator=(const FeaturePanel&) = delete;

  const std::string& Module() const noexcept { return module_; }
  const std::shared_ptr<KdGenericDeviceAccess::CFeatureMap>& Map() const noexcept { return map_; }
  // A feature the tree shows, or nullptr: the page reaches no other node.
  std::shared_ptr<KdGenericDeviceAccess::CFeature> Find(const std::string& name) const;

  // {"type":"tree"...}: the categories and features with their names, texts and kinds.
  std::string TreeMessage() const;
  // {"type":"values"...} of every feature, for a page that just opened.
  std::string AllValues() const;
  enum class Round { Changed, Polled, Everything };
  // The values that differ from those sent before, among the features the callbacks marked
  // (Changed), those plus the ones the page cannot write (Polled), or all (Everything).
  std::optional<std::string> Changes(Round round);

 private:
  struct Entry {
    std::shared_ptr<KdGenericDeviceAccess::CFeature> feature;
    std::string name;
    std::string sent;
    std::atomic<bool> marked{true};
  };

  std::string module_;
  std::shared_ptr<KdGenericDeviceAccess::CFeatureMap> map_;
  std::string tree_;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::atomic<bool> anyMarked_{true};
};

}  // namespace kdga::view
