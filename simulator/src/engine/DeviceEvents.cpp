/*
 * Packs a frame's ID and timestamp into a zeroed event record, multi-byte fields in big-endian
 * order, and queues it on the device's remote port.
 */
#include "engine/DeviceEvents.h"

#include <array>
#include <cstdint>

#include <GenTL/GenTL.h>
#include "KdSimRegisters.h"
#include "core/World.h"
#include "entry/EventQueues.h"

namespace kdsim {
namespace {

template <std::size_t N>
void PutBigEndian(std::array<std::uint8_t, KDSIM_EVENT_RECORD_SIZE>& record, std::size_t at,
                  std::uint64_t value) {
  // The highest byte goes first: for N = 2 the shifts are 8 and 0, so 0x1234 is stored as 12 34.
  for (std::size_t i = 0; i < N; ++i)
    record[at + i] = static_cast<std::uint8_t>(value >> (8 * (N - 1 - i)));
}

}  // namespace

void SendExposureEnd(Stream& stream, const FrameInfo& frame) {
  Device& device = *stream.device;
  if (device.model->features.eventNotification[KDSIM_EVENT_EXPOSURE_END] == 0 || !device.port)
    return;
  std::array<std::uint8_t, KDSIM_EVENT_RECORD_SIZE> record{};
  PutBigEndian<2>(record, 2, KDSIM_EVENT_ID_EXPOSURE_END);
  PutBigEndian<8>(record, 8, frame.frameId);
  PutBigEndian<8>(record, 16, frame.timestamp);
  static constexpr char kID[] = "9001";
  // sizeof counts the terminating zero, so the ID goes out as 5 bytes.
  QueueEvent(*device.port, GenTL::EVENT_REMOTE_DEVICE,
             EncodeEventData(GenTL::INFO_DATATYPE_STRING, kID, sizeof kID,
                             GenTL::INFO_DATATYPE_BUFFER, record.data(), record.size()));
}

}  // namespace kdsim
