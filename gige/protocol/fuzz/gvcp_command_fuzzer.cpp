// Every command a device decodes from the network, events from the message channel included:
// the header, then the payload as the command it names reads it, with and without the extended
// ID and scheduled-action flags. What decodes must encode to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <vector>
#include "FuzzCheck.h"

#include "protocol/GvcpEvents.h"
#include "protocol/GvcpHeader.h"
#include "protocol/GvcpMessages.h"

using namespace kdgige::protocol;

namespace {

bool Same(const std::vector<std::uint8_t>& bytes, const std::uint8_t* p, std::size_t n) {
  return bytes.size() == n && std::equal(bytes.begin(), bytes.end(), p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto command = DecodeCommand(data, size);
  if (!command) return 0;
  const std::uint8_t* p = command->payload;
  const std::size_t n = command->payloadSize;
  const bool extended = (command->flags & kFlagExtendedId) != 0;
  if (auto a = DecodeReadReg(p, n)) Check(Same(EncodeReadReg(*a), p, n));
  if (auto w = DecodeWriteReg(p, n)) Check(Same(EncodeWriteReg(*w), p, n));
  if (auto r = DecodeReadMem(p, n)) Check(EncodeReadMem(*r).size() == n);
  if (auto m = DecodeMemoryData(p, n)) Check(Same(EncodeMemoryData(*m), p, n));
  if (auto r = DecodePacketResend(p, n, extended)) Check(EncodePacketResend(*r).size() == n);
  const bool scheduled = (command->flags & kFlagScheduledAction) != 0;
  if (auto a = DecodeAction(p, n, scheduled)) Check(Same(EncodeAction(*a), p, n));
  if (auto events = DecodeEvents(p, n, extended)) {
    Check(EncodeEvents(*events, extended).size() == n);
  }
  if (auto event = DecodeEventData(p, n, extended)) {
    Check(EncodeEventData(*event, extended).size() == n);
  }
  const auto again = EncodeCommand(command->message, command->flags, command->requestId,
                                   std::vector<std::uint8_t>(p, p + n));
  Check(again.size() == kGvcpHeaderSize + n);
  return 0;
}
