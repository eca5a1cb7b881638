#pragma once

#include <optional>
#include <string>
#include <vector>

#include "KdGenericDeviceAccess/Export.h"

namespace KdGenericDeviceAccess {

/// One entry of the GenTL search path variable and the producers found in it.
struct ProducerSearchPathEntry {
  std::string directory;
  bool exists = false;
  std::vector<std::string> producers;  ///< .cti files, sorted by name
};

/// Everything the producer choice looks at.
struct ProducerSearch {
  std::string variableName;                  ///< GENICAM_GENTL64_PATH (GENTL32 in 32-bit builds)
  std::optional<std::string> variableValue;  ///< unset: std::nullopt
  std::vector<ProducerSearchPathEntry> searchPath;
  /// The folder beside the library where the packages install every producer, and the
  /// producers in it: they stand in for a search path that names none.
  ProducerSearchPathEntry installed;
  std::vector<std::string> bundledLocations;  ///< where the bundled producer may be, in order
  std::optional<std::string> bundled;         ///< the first of them that exists
};

/// Finds the producers a host can load: a path the host names, else every producer on the
/// GenTL search path, else the simulated producer bundled with the library. Nothing here
/// loads a producer; a failure gives an empty answer and one log line.
class KDGA_API CProducerDiscovery final {
 public:
  CProducerDiscovery() = delete;

  /// Reads the search path variable, scans the installed producer folder and looks for the
  /// bundled producer beside the running executable, in that folder and in the build tree.
  static ProducerSearch Search();
  /// The producers in the entries of a colon-separated search path value; an entry that is a
  /// .cti file is taken as it stands.
  static std::vector<ProducerSearchPathEntry> ScanSearchPath(const std::string& value);
  /// `explicitPath` when given; else every producer on the search path (when it names any);
  /// else every producer in the folder beside the library where the packages install them
  /// (the folder their login-shell setting puts on the search path); else the bundled
  /// producer; else none.
  static std::vector<std::string> Producers(
      const std::optional<std::string>& explicitPath = std::nullopt);
};

}  // namespace KdGenericDeviceAccess
