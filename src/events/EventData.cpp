#include "KdGenericDeviceAccess/EventData.h"

namespace KdGenericDeviceAccess {

CEventData::CEventData(EventValue id, EventValue data) : ID(std::move(id)), Data(std::move(data)) {}

}  // namespace KdGenericDeviceAccess
