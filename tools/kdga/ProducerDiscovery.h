#pragma once

#include <optional>
#include <string>

#include <KdGenericDeviceAccess/ProducerDiscovery.h>

namespace kdga {

using SearchPathEntry = KdGenericDeviceAccess::ProducerSearchPathEntry;
using ProducerSearch = KdGenericDeviceAccess::ProducerSearch;

struct ProducerChoice {
  std::string path;
  std::string reason;  // why this one: "--producer", the variable's name or "bundled"
};

inline ProducerSearch SearchProducers() {
  return KdGenericDeviceAccess::CProducerDiscovery::Search();
}

inline std::vector<SearchPathEntry> ScanSearchPath(const std::string& value) {
  return KdGenericDeviceAccess::CProducerDiscovery::ScanSearchPath(value);
}

// --producer first, then the first producer on the search path (when the variable is set),
// then the bundled simulated producer. Throws ToolError when there is none.
ProducerChoice ChooseProducer(const std::optional<std::string>& explicitPath,
                              const ProducerSearch& search);

}  // namespace kdga
