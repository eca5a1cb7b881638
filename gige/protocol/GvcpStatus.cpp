/*
 * Turns a status number into text for people to read, by a linear search through a constant table.
 * The number is part of the result whether or not a name is found, so unknown codes stay
 * identifiable and the function has no failure result.
 */
#include "GvcpStatus.h"

#include <cstdio>
#include <utility>

namespace kdgige::protocol {
namespace {

// Every GvcpStatus value has an entry. A code added to the enum but not here still works, but
// prints in the nameless form.
constexpr std::pair<std::uint16_t, const char*> kNames[] = {
    {kStatusSuccess, "SUCCESS"},
    {kStatusPacketResend, "PACKET_RESEND"},
    {kStatusNotImplemented, "NOT_IMPLEMENTED"},
    {kStatusInvalidParameter, "INVALID_PARAMETER"},
    {kStatusInvalidAddress, "INVALID_ADDRESS"},
    {kStatusWriteProtect, "WRITE_PROTECT"},
    {kStatusBadAlignment, "BAD_ALIGNMENT"},
    {kStatusAccessDenied, "ACCESS_DENIED"},
    {kStatusBusy, "BUSY"},
    {kStatusLocalProblem, "LOCAL_PROBLEM"},
    {kStatusMessageMismatch, "MSG_MISMATCH"},
    {kStatusInvalidProtocol, "INVALID_PROTOCOL"},
    {kStatusNoMessage, "NO_MSG"},
    {kStatusPacketUnavailable, "PACKET_UNAVAILABLE"},
    {kStatusDataOverrun, "DATA_OVERRUN"},
    {kStatusInvalidHeader, "INVALID_HEADER"},
    {kStatusWrongConfig, "WRONG_CONFIG"},
    {kStatusPacketNotYetAvailable, "PACKET_NOT_YET_AVAILABLE"},
    {kStatusPacketAndPreviousRemoved, "PACKET_AND_PREV_REMOVED_FROM_MEMORY"},
    {kStatusPacketRemoved, "PACKET_REMOVED_FROM_MEMORY"},
    {kStatusNoReferenceTime, "NO_REF_TIME"},
    {kStatusPacketTemporarilyUnavailable, "PACKET_TEMPORARILY_UNAVAILABLE"},
    {kStatusOverflow, "OVERFLOW"},
    {kStatusActionLate, "ACTION_LATE"},
    {kStatusLeaderTrailerOverflow, "LEADER_TRAILER_OVERFLOW"},
    {kStatusError, "ERROR"},
};

}  // namespace

std::string StatusName(std::uint16_t status) {
  char number[16];
  // Four hex digits hold any 16-bit status, so the text is six characters plus the terminator and
  // fits the buffer.
  std::snprintf(number, sizeof number, "0x%04X", status);
  for (const auto& [code, name] : kNames) {
    // Busy, for example, gives "BUSY (0x8007)".
    if (code == status) return std::string(name) + " (" + number + ")";
  }
  return std::string("status ") + number;
}

}  // namespace kdgige::protocol
