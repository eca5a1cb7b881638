#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kdga {

// One entry of the GenTL search path variable and the producers found in it.
struct SearchPathEntry {
  std::string directory;
  bool exists = false;
  std::vector<std::string> producers;  // .cti files, sorted by name
};

// Everything the producer choice looks at.
struct ProducerSearch {
  std::string variableName;                  // GENICAM_GENTL64_PATH (GENTL32 in 32-bit builds)
  std::optional<std::string> variableValue;  // unset: std::nullopt
  std::vector<SearchPathEntry> searchPath;
  std::vector<std::string> bundledLocations;  // where the bundled producer may be, in order
  std::optional<std::string> bundled;         // the first of them that exists
};

struct ProducerChoice {
  std::string path;
  std::string reason;  // why this one: "--producer", the variable's name or "bundled"
};

// Reads the search path variable from the environment and looks for the bundled producer
// next to the running executable, in its installed library folder and in the build tree.
ProducerSearch SearchProducers();

// The producer found in the directories of a colon-separated search path value.
std::vector<SearchPathEntry> ScanSearchPath(const std::string& value);

// --producer first, then the first producer on the search path (when the variable is set),
// then the bundled simulated producer. Throws ToolError when there is none.
ProducerChoice ChooseProducer(const std::optional<std::string>& explicitPath,
                              const ProducerSearch& search);

}  // namespace kdga
