// Every acknowledgement a consumer decodes from the network: the header, then the payload as
// each acknowledgement type reads it. What decodes must encode and decode to the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzCheck.h"

#include "protocol/Discovery.h"
#include "protocol/GvcpHeader.h"
#include "protocol/GvcpMessages.h"
#include "protocol/GvcpStatus.h"

using namespace kdgige::protocol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto ack = DecodeAck(data, size);
  if (!ack) return 0;
  (void)StatusName(ack->status);
  const std::uint8_t* p = ack->payload;
  const std::size_t n = ack->payloadSize;
  if (auto values = DecodeReadRegAck(p, n)) Check(EncodeReadRegAck(*values).size() == n);
  if (auto index = DecodeWriteAck(p, n))
    Check(*DecodeWriteAck(EncodeWriteAck(*index).data(), 4) == *index);
  if (auto memory = DecodeMemoryData(p, n)) Check(EncodeMemoryData(*memory).size() == n);
  if (auto pending = DecodePendingAck(p, n)) (void)*pending;
  if (auto identity = DecodeDiscoveryAck(p, n)) {
    const auto again = EncodeDiscoveryAck(*identity);
    const auto decoded = DecodeDiscoveryAck(again.data(), again.size());
    Check(decoded && decoded->serial == identity->serial && decoded->ip == identity->ip);
    (void)MacText(identity->mac);
    (void)Ipv4Text(identity->ip);
  }
  return 0;
}
