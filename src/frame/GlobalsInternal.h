// Library-internal seams of CGlobals.
#pragma once

#include <string>

namespace KdGenericDeviceAccess::detail {

// Called with the key before every template lookup; a hook that throws makes the lookup
// fail. Null (the default) in the library; white-box tests set it to reach the failure path.
using ResourceLookupHook = void (*)(const std::string& key);
void SetResourceLookupHook(ResourceLookupHook hook) noexcept;

}  // namespace KdGenericDeviceAccess::detail
