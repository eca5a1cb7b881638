#include "modules/ProducerInfo.h"

#include "frame/ProducerCalls.h"

namespace KdGenericDeviceAccess::detail {

namespace {

template <typename Query>
auto QueryProducerInfo(const SystemState& system, std::string_view context, Query&& query) {
  return RunOperation(context, [&] {
    const LibraryShare library = system.Library();
    return query(RequireEntryPoint<GenTL::PGCGetInfo>(library, "GCGetInfo"));
  });
}

}  // namespace

std::optional<std::string> QueryProducerText(const SystemState& system, std::string_view context,
                                             std::int32_t command) {
  return QueryProducerInfo(system, context, [&](const EntryPoint<GenTL::PGCGetInfo>& getInfo) {
    return QueryInfoString(getInfo, context, command);
  });
}

std::uint32_t QueryProducerNumber(const SystemState& system, std::string_view context,
                                  std::int32_t command) {
  return QueryProducerInfo(system, context, [&](const EntryPoint<GenTL::PGCGetInfo>& getInfo) {
    return QueryInfoNumber<std::uint32_t>(getInfo, context, command);
  });
}

std::optional<std::string> QueryProducerVersion(const SystemState& system) {
  return QueryProducerText(system, "CSystem GetVersion", GenTL::TL_INFO_VERSION);
}

}  // namespace KdGenericDeviceAccess::detail
