/*
 * Translates the 16-bit status of a GVCP answer into the GenTL error a caller gets, by a linear
 * search of a constant table. A status the table lacks becomes GC_ERR_ERROR, so an unknown device
 * code never passes for success.
 */
#include "control/StatusErrors.h"

#include <utility>

#include "protocol/GvcpStatus.h"

namespace kdgige {
namespace {

using namespace protocol;

// Several statuses share one error, so the status can't be recovered from the result: a
// write-protected register and a refused access both come out as GC_ERR_ACCESS_DENIED. The search
// takes the first match, so a status entered twice would use its upper row.
constexpr std::pair<std::uint16_t, GenTL::GC_ERROR> kErrors[] = {
    {kStatusSuccess, GenTL::GC_ERR_SUCCESS},
    {kStatusNotImplemented, GenTL::GC_ERR_NOT_IMPLEMENTED},
    {kStatusInvalidParameter, GenTL::GC_ERR_INVALID_PARAMETER},
    {kStatusInvalidAddress, GenTL::GC_ERR_INVALID_ADDRESS},
    {kStatusWriteProtect, GenTL::GC_ERR_ACCESS_DENIED},
    {kStatusBadAlignment, GenTL::GC_ERR_INVALID_ADDRESS},
    {kStatusAccessDenied, GenTL::GC_ERR_ACCESS_DENIED},
    {kStatusBusy, GenTL::GC_ERR_BUSY},
    {kStatusNoMessage, GenTL::GC_ERR_NO_DATA},
    {kStatusPacketUnavailable, GenTL::GC_ERR_NOT_AVAILABLE},
    {kStatusPacketNotYetAvailable, GenTL::GC_ERR_NOT_AVAILABLE},
    {kStatusPacketAndPreviousRemoved, GenTL::GC_ERR_NOT_AVAILABLE},
    {kStatusPacketRemoved, GenTL::GC_ERR_NOT_AVAILABLE},
    {kStatusPacketTemporarilyUnavailable, GenTL::GC_ERR_NOT_AVAILABLE},
    {kStatusDataOverrun, GenTL::GC_ERR_RESOURCE_EXHAUSTED},
    {kStatusOverflow, GenTL::GC_ERR_RESOURCE_EXHAUSTED},
    {kStatusInvalidHeader, GenTL::GC_ERR_IO},
    {kStatusInvalidProtocol, GenTL::GC_ERR_IO},
    {kStatusMessageMismatch, GenTL::GC_ERR_IO},
    {kStatusWrongConfig, GenTL::GC_ERR_INVALID_VALUE},
    {kStatusNoReferenceTime, GenTL::GC_ERR_NOT_AVAILABLE},
    {kStatusActionLate, GenTL::GC_ERR_TIMEOUT},
    {kStatusLeaderTrailerOverflow, GenTL::GC_ERR_RESOURCE_EXHAUSTED},
    {kStatusLocalProblem, GenTL::GC_ERR_ERROR},
    {kStatusError, GenTL::GC_ERR_ERROR},
};

}  // namespace

GenTL::GC_ERROR ToGenTLError(std::uint16_t status) {
  for (const auto& [code, error] : kErrors) {
    if (code == status) return error;
  }
  return GenTL::GC_ERR_ERROR;
}

}  // namespace kdgige
