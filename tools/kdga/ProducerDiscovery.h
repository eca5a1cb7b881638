#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <KdGenericDeviceAccess/ProducerDiscovery.h>

namespace kdga {

class Session;

using SearchPathEntry = KdGenericDeviceAccess::ProducerSearchPathEntry;
using ProducerSearch = KdGenericDeviceAccess::ProducerSearch;

struct ProducerChoice {
  std::string path;
  std::string reason;  // why this one: "--producer", the variable's name, "installed" or "bundled"
};

inline ProducerSearch SearchProducers() {
  return KdGenericDeviceAccess::CProducerDiscovery::Search();
}

inline std::vector<SearchPathEntry> ScanSearchPath(const std::string& value) {
  return KdGenericDeviceAccess::CProducerDiscovery::ScanSearchPath(value);
}

// The producers to try, in order, as the library finds them (CProducerDiscovery::Producers):
// --producer alone, else every producer on the search path, else every producer in the
// installed producer folder, else the bundled simulated producer. A search path that is set but
// holds no producer is an error, not a reason to fall back to the simulated camera. Throws
// ToolError when there is none.
std::vector<ProducerChoice> ProducerCandidates(const std::optional<std::string>& explicitPath,
                                               const ProducerSearch& search);

// Among several candidates, the first that opens and lists `device` (without one, any
// device), else the first that opens, as the short path takes it (one that fails to load or
// to open its transport layer is skipped). Throws ToolError, with each candidate's reason,
// when none opens.
std::unique_ptr<Session> OpenFirstProducer(const std::vector<ProducerChoice>& candidates,
                                           const std::optional<std::string>& device = {});

// The candidate OpenFirstProducer would use, found by opening each in turn and closing it
// again. Throws ToolError when there is none.
ProducerChoice ChooseProducer(const std::optional<std::string>& explicitPath,
                              const ProducerSearch& search,
                              const std::optional<std::string>& device = {});

}  // namespace kdga
