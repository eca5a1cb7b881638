// What a host might try on the library's internals; each ATTEMPT but 0 must fail to compile.
// Attempt 0 is the public face, so that a failure of the others means the access rules.
#include <KdGenericDeviceAccess/KdGenericDeviceAccess.h>

#include <memory>

namespace kd = KdGenericDeviceAccess;

void Attempt([[maybe_unused]] void* p) {
#if ATTEMPT == 0
  kd::CSystem system("host.cti");
  kd::CEventData data({}, {});
  auto features = system.FeatureMap();
  if (features) features->Find("Width");
#elif ATTEMPT == 1
  kd::CFeatureMap map(p, nullptr, {});
#elif ATTEMPT == 2
  kd::CFeatureMap map(kd::detail::LibraryKey{}, p, nullptr, {});
#elif ATTEMPT == 3
  kd::CBuffer buffer({}, p, nullptr);
#elif ATTEMPT == 4
  auto device = std::make_shared<kd::CDevice>(kd::detail::LibraryKey(), nullptr);
#elif ATTEMPT == 5
  kd::detail::LibraryKey key;
#elif ATTEMPT == 6
  auto key = kd::detail::InternalAccess::Key();
#elif ATTEMPT == 7
  void* handle = static_cast<kd::CBuffer*>(p)->bufferHandle_;
#elif ATTEMPT == 8
  auto state = static_cast<kd::CSystem*>(p)->state_;
#elif ATTEMPT == 9
  kd::CGlobals::Log("a line the library did not write");
#elif ATTEMPT == 10
  kd::CEvent event({}, nullptr);
#elif ATTEMPT == 11
  kd::CInterface interface({}, nullptr);
#endif
}
