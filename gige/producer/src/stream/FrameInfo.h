// What the stream knows of one delivered frame: the buffer info of GenTL.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "protocol/Gvsp.h"

namespace kdgige {

struct PartLayout {
  std::size_t offset = 0;  // from the buffer's base
  std::size_t size = 0;    // bytes announced by the leader
  protocol::PartInfo info;
};

struct FrameInfo {
  std::uint64_t blockId = 0;
  std::uint64_t timestamp = 0;
  std::uint16_t payloadType = 0;  // as the leader gave it, chunk flag included
  protocol::ImageInfo image;
  std::size_t sizeFilled = 0;  // bytes written into the buffer
  bool incomplete = false;
  std::size_t partCount = 0;
  std::array<PartLayout, protocol::kMaxParts> parts{};
};

struct StreamCounters {
  std::uint64_t packetsReceived = 0;   // placed in a buffer
  std::uint64_t packetsMissing = 0;    // never arrived for a delivered frame
  std::uint64_t packetsWrongSize = 0;  // size disagreed with the packet size or the frame
  std::uint64_t packetsOutside = 0;    // would have landed outside the buffer or the part
  std::uint64_t packetsUnknownBlock = 0;
  std::uint64_t packetsDuplicate = 0;
  std::uint64_t packetsMalformed = 0;  // not a GVSP packet, or an unsupported format
  std::uint64_t packetsForeign = 0;    // from an address other than the device's
  std::uint64_t socketDrops = 0;       // the kernel's count of datagrams it had no room for
  std::uint64_t packetsRequested = 0;  // asked for again
  std::uint64_t packetsResent = 0;     // arrived marked as sent again, and placed
  std::uint64_t framesComplete = 0;
  std::uint64_t framesIncomplete = 0;
  std::uint64_t framesLost = 0;      // block IDs that never arrived, or arrived with no buffer
  std::uint64_t framesUnderrun = 0;  // of those, the ones that found no queued buffer
};

}  // namespace kdgige
