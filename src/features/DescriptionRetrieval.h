// Fetches a module's description as its port's URL says and loads it into the node map.
#pragma once

#include "FeatureState.h"
#include "KdGenericDeviceAccess/Types.h"

namespace KdGenericDeviceAccess::detail {

// Asks the port for its description URL, reads the description from the module's registers
// (plain or zipped; passed through `xmlTransformation` when there is one) or from a file,
// stores it as the map's description text and loads it into the map's node map. True when the
// node map is loaded; every failure is logged. Never raises.
bool ReadXMLDescription(FeatureMapState& map, const StringMapping& xmlTransformation) noexcept;

}  // namespace KdGenericDeviceAccess::detail
