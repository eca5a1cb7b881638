// GVCP status codes: the numbers and their names.
#pragma once

#include <cstdint>
#include <string>

namespace kdgige::protocol {

enum GvcpStatus : std::uint16_t {
  kStatusSuccess = 0x0000,
  kStatusPacketResend = 0x0100,  // GVSP: this packet was sent again on request
  kStatusNotImplemented = 0x8001,
  kStatusInvalidParameter = 0x8002,
  kStatusInvalidAddress = 0x8003,
  kStatusWriteProtect = 0x8004,
  kStatusBadAlignment = 0x8005,
  kStatusAccessDenied = 0x8006,
  kStatusBusy = 0x8007,
  kStatusLocalProblem = 0x8008,
  kStatusMessageMismatch = 0x8009,
  kStatusInvalidProtocol = 0x800A,
  kStatusNoMessage = 0x800B,
  kStatusPacketUnavailable = 0x800C,
  kStatusDataOverrun = 0x800D,
  kStatusInvalidHeader = 0x800E,
  kStatusWrongConfig = 0x800F,
  kStatusPacketNotYetAvailable = 0x8010,
  kStatusPacketAndPreviousRemoved = 0x8011,
  kStatusPacketRemoved = 0x8012,
  kStatusNoReferenceTime = 0x8013,
  kStatusPacketTemporarilyUnavailable = 0x8014,
  kStatusOverflow = 0x8015,
  kStatusActionLate = 0x8016,
  kStatusLeaderTrailerOverflow = 0x8017,
  kStatusError = 0x8FFF,
};

// "ACCESS_DENIED (0x8006)", or "status 0x1234" for a number the protocol does not name.
std::string StatusName(std::uint16_t status);

}  // namespace kdgige::protocol
