/*
 * Converts DeviceEvent values to and from the payload bytes of event messages, in a classic or an
 * extended layout picked by the caller's `extendedId`. One header writer and one header reader
 * serve both message kinds, so a layout change must be made in that pair together. The list
 * functions walk header after header, while the single-event functions treat whatever follows the
 * one header as data.
 */
#include "GvcpEvents.h"

#include "ByteOrder.h"
#include "GvcpHeader.h"

namespace kdgige::protocol {
namespace {

// The header fields shared by both messages; `size` is written only in the extended form.
void WriteEventHeader(ByteWriter& w, const DeviceEvent& e, bool extendedId, std::uint16_t size) {
  w.U16(extendedId ? size : 0);
  w.U16(e.eventId);
  w.U16(e.streamChannel);
  if (extendedId) {
    w.U16(0);
    w.U64(e.blockId);
  } else {
    w.U16(static_cast<std::uint16_t>(e.blockId));
  }
  w.U64(e.timestamp);
}

// Reads one header; `size` receives the extended form's event size.
DeviceEvent ReadEventHeader(ByteReader& r, bool extendedId, std::uint16_t& size) {
  DeviceEvent e;
  size = r.U16();
  e.eventId = r.U16();
  e.streamChannel = r.U16();
  if (extendedId) {
    r.Skip(2);
    e.blockId = r.U64();
  } else {
    e.blockId = r.U16();
  }
  e.timestamp = r.U64();
  return e;
}

}  // namespace

std::vector<std::uint8_t> EncodeEvents(const std::vector<DeviceEvent>& events, bool extendedId) {
  std::vector<std::uint8_t> out;
  ByteWriter w(out);
  for (const auto& e : events) {
    // Classic events have no size to find the next header by, so their data is left out here.
    // Extended, 8 data bytes give a size of 24 + 8 = 32.
    const std::size_t data = extendedId ? e.data.size() : 0;
    WriteEventHeader(w, e, extendedId, static_cast<std::uint16_t>(kExtendedEventSize + data));
    w.Bytes(e.data.data(), data);
  }
  return out;
}

std::optional<std::vector<DeviceEvent>> DecodeEvents(const std::uint8_t* p, std::size_t n,
                                                     bool extendedId) {
  // An empty payload is refused, not decoded as an empty list.
  if (n == 0 || n > kGvcpMaxPayload) return std::nullopt;
  ByteReader r(p, n);
  std::vector<DeviceEvent> events;
  while (r.Remaining() > 0) {
    std::uint16_t size = 0;
    DeviceEvent e = ReadEventHeader(r, extendedId, size);
    if (!r.Ok()) return std::nullopt;
    if (extendedId) {
      // The lower bound is tested first so that the subtraction cannot wrap. A size of 32 needs 8
      // more bytes; if fewer remain, the whole payload is refused, including events already read.
      if (size < kExtendedEventSize || size - kExtendedEventSize > r.Remaining()) {
        return std::nullopt;
      }
      e.data.assign(r.Here(), r.Here() + (size - kExtendedEventSize));
      r.Skip(size - kExtendedEventSize);
    }
    events.push_back(std::move(e));
  }
  return events;
}

std::vector<std::uint8_t> EncodeEventData(const DeviceEvent& event, bool extendedId) {
  std::vector<std::uint8_t> out;
  ByteWriter w(out);
  WriteEventHeader(w, event, extendedId,
                   static_cast<std::uint16_t>(kExtendedEventSize + event.data.size()));
  w.Bytes(event.data.data(), event.data.size());
  return out;
}

std::optional<DeviceEvent> DecodeEventData(const std::uint8_t* p, std::size_t n, bool extendedId) {
  if (n > kGvcpMaxPayload) return std::nullopt;
  ByteReader r(p, n);
  std::uint16_t size = 0;
  DeviceEvent e = ReadEventHeader(r, extendedId, size);
  if (!r.Ok()) return std::nullopt;
  // The extended size must cover the payload exactly; the classic form ignores that word.
  if (extendedId && size != n) return std::nullopt;
  e.data.assign(r.Here(), r.Here() + r.Remaining());
  return e;
}

}  // namespace kdgige::protocol
