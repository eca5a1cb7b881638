#pragma once

#include "KdGenericDeviceAccess/Export.h"
#include "KdGenericDeviceAccess/Types.h"

namespace KdGenericDeviceAccess {

/// The decoded ID and value of one event; a field the producer could not give is monostate.
class KDGA_API CEventData {
 public:
  CEventData(EventValue id, EventValue data);

  EventValue ID;
  EventValue Data;
};

}  // namespace KdGenericDeviceAccess
