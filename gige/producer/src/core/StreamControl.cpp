/*
 * Moves frames from the device into the host's buffers and runs the stream's life from open to
 * close. StartStream points the device's stream channel at the receiver's socket, settles a packet
 * size and hands the stream to the receiver, which gets buffers through Acquire and gives them
 * back through Deliver or Release. Input queue, output queue and buffer states change together
 * under the stream's mutex. StopStream ends only the receiving, while CloseStream also silences
 * the device's channel and withdraws the handles.
 */
#include "core/StreamControl.h"

#include <algorithm>
#include <chrono>

#include "core/Log.h"
#include "ports/RemoteDescription.h"
#include "protocol/Bootstrap.h"
#include "protocol/Gvsp.h"

namespace kdgige {
namespace {

namespace bs = protocol::bootstrap;

constexpr std::uint32_t kChannel = 0;
// Counted with IP and UDP headers. StartStream refuses a device set below this, and
// NegotiatePacketSize starts its search here.
constexpr std::uint32_t kSmallestPacket = 576;
// Each size that does not get through costs this long, so a search down from 1500 bytes can wait
// about a second in all.
constexpr std::chrono::milliseconds kTestPacketWait{100};
constexpr std::size_t kBufferedFrames = 2;
constexpr std::size_t kSmallestSocketBuffer = 4u << 20;

// Every getter holds the stream by reference and reads it when asked, so the port must not outlive
// the stream.
std::unique_ptr<ModulePort> StreamPort(Stream& s) {
  using Field = std::uint64_t StreamCounters::*;
  struct Counter {
    const char* name;
    const char* tooltip;
    // Names the counter to read; a new counter in StreamCounters needs just one more row in the
    // table.
    Field field;
  };
  static const Counter kCounters[] = {
      {"StreamPacketsReceived", "Payload packets placed in a buffer.",
       &StreamCounters::packetsReceived},
      {"StreamPacketsMissing", "Payload packets of delivered frames that never arrived.",
       &StreamCounters::packetsMissing},
      {"StreamPacketsWrongSize", "Packets dropped: their size disagreed with the frame.",
       &StreamCounters::packetsWrongSize},
      {"StreamPacketsOutside", "Packets dropped: they would have landed outside the buffer.",
       &StreamCounters::packetsOutside},
      {"StreamPacketsUnknownBlock", "Packets dropped: no frame of theirs was in progress.",
       &StreamCounters::packetsUnknownBlock},
      {"StreamPacketsDuplicate", "Packets dropped: they had arrived before.",
       &StreamCounters::packetsDuplicate},
      {"StreamPacketsMalformed", "Datagrams dropped: not a stream packet this receiver reads.",
       &StreamCounters::packetsMalformed},
      {"StreamPacketsForeign", "Datagrams dropped: sent by another address than the device's.",
       &StreamCounters::packetsForeign},
      {"StreamSocketDrops", "Datagrams the kernel dropped for want of socket buffer.",
       &StreamCounters::socketDrops},
      {"StreamPacketsRequested", "Packets asked for again (PACKETRESEND).",
       &StreamCounters::packetsRequested},
      {"StreamPacketsResent", "Packets that came again on request and were placed.",
       &StreamCounters::packetsResent},
      {"StreamCompleteFrameCount", "Frames delivered with every byte.",
       &StreamCounters::framesComplete},
      {"StreamIncompleteFrameCount", "Frames delivered flagged incomplete.",
       &StreamCounters::framesIncomplete},
      {"StreamLostFrameCount", "Frames never delivered: not received, or no buffer queued.",
       &StreamCounters::framesLost},
      {"StreamUnderrunFrameCount", "Frames that found no queued buffer.",
       &StreamCounters::framesUnderrun},
  };
  std::vector<PortFeature> features{
      TextFeature("StreamID", "StreamInformation", "Stream ID.", [&s] { return s.id; }),
      TextFeature("StreamType", "StreamInformation", "Transport layer type.", [] { return "GEV"; }),
      IntegerFeature("StreamAnnouncedBufferCount", "BufferHandlingControl", "Announced buffers.",
                     [&s] {
                       // Entry points add and remove buffers under this mutex while a host may be
                       // reading the feature.
                       std::lock_guard lock(s.mutex);
                       return static_cast<std::int64_t>(s.buffers.size());
                     }),
      IntegerFeature("StreamDeliveredFrameCount", "BufferHandlingControl", "Frames delivered.",
                     [&s] {
                       std::lock_guard lock(s.mutex);
                       return static_cast<std::int64_t>(s.delivered);
                     }),
      IntegerFeature("GevStreamPacketSize", "StreamStatistics",
                     "Bytes of each stream datagram, as the device was told.",
                     [&s] { return static_cast<std::int64_t>(s.packetSize); }),
      IntegerFeature("GevStreamSocketBufferSize", "StreamStatistics",
                     "Receive buffer bytes the kernel granted the stream socket.",
                     [&s] { return static_cast<std::int64_t>(s.socketBuffer); }),
      IntegerFeature("GevStreamPacketRing", "StreamStatistics",
                     "1 while the stream takes its packets from a mapped packet ring.",
                     [&s] { return s.receiver.RingInUse() ? 1 : 0; }),
      IntegerFeature("GevErrorEventsDropped", "StreamStatistics",
                     "Error events pushed out of the full queue of the registered error event "
                     "before the host took them.",
                     [&s] { return static_cast<std::int64_t>(s.errors.Dropped()); }),
  };
  for (const auto& c : kCounters) {
    // The member pointer is copied into the getter but the counters are fetched anew on each read,
    // so the feature follows the running receiver.
    features.push_back(IntegerFeature(c.name, "StreamStatistics", c.tooltip, [&s, field = c.field] {
      return static_cast<std::int64_t>(s.receiver.Counters().*field);
    }));
  }
  return std::make_unique<ModulePort>("KdGevStream", std::move(features));
}

}  // namespace

Stream::Stream(Device& device, std::string streamId)
    : Module(Kind::kStream),
      id(std::move(streamId)),
      owner(&device),
      channel(device.channel),
      description(device.description),
      deviceAddress(device.found.address),
      localAddress(device.interface.host.address) {
  // Built in the body, when the members its getters refer to already exist.
  port = StreamPort(*this);
}

Stream::~Stream() {
  // The receiver was given a reference to this stream and a callback that posts to its error
  // queue, so it has to end before the members go.
  receiver.Stop();
}

// Hands out the buffer that has waited longest. The state kFilling keeps DSQueueBuffer and
// DSRevokeBuffer off it while the receiver writes, and the token lets Deliver or Release find the
// buffer again. With an empty queue the target stays untouched and the frame is reported as lost.
bool Stream::Acquire(Target& target) {
  {
    std::lock_guard lock(mutex);
    if (!input.empty()) {
      Buffer* buffer = input.front();
      input.pop_front();
      buffer->state = Buffer::State::kFilling;
      target = {buffer->data, buffer->size, buffer};
      return true;
    }
  }
  // Posted after the lock's scope has ended, so the event queue's work does not hold up the
  // stream's mutex.
  errors.Post(GenTL::GC_ERR_RESOURCE_EXHAUSTED,
              "a frame of " + id + " is lost: no buffer was queued for it");
  return false;
}

// Ends what Acquire began: the buffer takes the frame's description and joins the back of the
// output queue, so frames wait in the order they were delivered.
void Stream::Deliver(const Target& target, const FrameInfo& frame) {
  {
    std::lock_guard lock(mutex);
    auto* buffer = static_cast<Buffer*>(target.token);
    buffer->frame = frame;
    buffer->newData = true;
    buffer->state = Buffer::State::kOutput;
    output.push_back(buffer);
    ++delivered;
    // Counted only while a new-buffer event is registered; newBuffer is null otherwise.
    if (newBuffer) ++newBuffer->fired;
  }
  // The mutex is free by now, so a woken thread can take it at once.
  filled.notify_all();
  // An incomplete frame has gone to the output queue like any other; the error event comes on top
  // of that.
  if (frame.incomplete) {
    errors.Post(GenTL::GC_ERR_IO, "frame " + std::to_string(frame.blockId) + " of " + id +
                                      " is given up: delivered incomplete with " +
                                      std::to_string(frame.sizeFilled) + " bytes filled");
  }
}

// Undoes Acquire for a buffer that carries no frame to the host. It goes to the front, not the
// back, so the next Acquire picks it again and the host's queueing order holds. Neither the
// delivered count nor any waiter is touched.
void Stream::Release(const Target& target) {
  std::lock_guard lock(mutex);
  auto* buffer = static_cast<Buffer*>(target.token);
  buffer->state = Buffer::State::kQueued;
  input.push_front(buffer);
}

// A device has one stream at a time. The socket is opened before the device and the handle table
// learn of the stream, so a failed open leaves both as they were.
GenTL::GC_ERROR OpenStream(Device& device, std::shared_ptr<Stream>& out) {
  if (device.stream) return GenTL::GC_ERR_RESOURCE_IN_USE;
  if (device.streamChannels == 0) return GenTL::GC_ERR_NOT_AVAILABLE;
  auto stream = std::make_shared<Stream>(device, kStreamId);
  if (!stream->receiver.Open(stream->localAddress)) return GenTL::GC_ERR_IO;
  device.stream = stream;
  Register(stream);
  out = stream;
  return GenTL::GC_ERR_SUCCESS;
}

std::uint64_t PayloadSize(Stream& stream) {
  if (!stream.description) return 0;
  const auto size = stream.description->ReadInteger("PayloadSize");
  // A negative value must not reach the cast: -1 would become 2^64 - 1.
  return size && *size > 0 ? static_cast<std::uint64_t>(*size) : 0;
}

// The largest packet size, up to the device's own, whose test packet reaches us with
// don't-fragment set: a camera set to jumbo packets behind a smaller link would otherwise lose
// or fragment every packet. Unchanged when the device sends no test packet at any size.
std::size_t NegotiatePacketSize(Stream& s, std::uint32_t scps) {
  const std::uint32_t address = bs::StreamRegister(kChannel, bs::kStreamPacketSizeOffset);
  const std::uint32_t size = scps & bs::kPacketSizeMask;
  // Tries one size: the register write makes the device fire a test packet, then the socket is
  // watched for a datagram of that size less the headers, so 1500 means 1472 bytes of UDP payload.
  // A refused write counts as not fitting and skips the wait.
  const auto fits = [&](std::uint32_t n) {
    return s.channel->WriteRegister(address,
                                    n | bs::kPacketSizeFireTest | bs::kPacketSizeDoNotFragment) ==
               GenTL::GC_ERR_SUCCESS &&
           s.receiver.AwaitDatagram(s.deviceAddress, n - protocol::kIpUdpHeaderSize,
                                    kTestPacketWait);
  };
  std::uint32_t good = size;
  // Asked twice: one test packet lost on a sound path must not shrink every packet.
  if (!fits(size) && !fits(size)) {
    std::uint32_t bad = size;
    good = kSmallestPacket;
    if (fits(good)) {
      // Here `good` has got through and `bad` has not. With 1500 configured and a path that
      // carries 1400, the tries are 1036, 1268, 1384, 1440 (fails), 1412 (fails), 1396, 1404
      // (fails) and 1400; the gap is then 4 and 1400 is kept.
      while (bad - good > 4) {
        const std::uint32_t middle = ((good + bad) / 2) & ~3u;
        (fits(middle) ? good : bad) = middle;
      }
    } else {
      good = size;
    }
  }
  // The last try may have left a failing size in the register, so the result is always written
  // back. The other bits of `scps` return as the device had them, and the fire-test bit is cleared
  // so that this write sends no test packet.
  s.channel->WriteRegister(address,
                           (scps & ~(bs::kPacketSizeMask | bs::kPacketSizeFireTest)) | good);
  return good;
}

// The mutex is held only to look at the buffers and to note the start, not during the register
// traffic between. An error return happens before the receiver starts and leaves `acquiring` and
// `started` alone.
GenTL::GC_ERROR StartStream(Stream& s) {
  if (s.receiver.Running()) return GenTL::GC_ERR_RESOURCE_IN_USE;
  std::size_t largest = 0;
  {
    std::lock_guard lock(s.mutex);
    if (s.buffers.empty()) return GenTL::GC_ERR_RESOURCE_EXHAUSTED;
    for (const auto& [handle, buffer] : s.buffers) largest = std::max(largest, buffer->size);
  }
  ControlChannel& channel = *s.channel;
  std::uint32_t packet = 0;
  GenTL::GC_ERROR error =
      channel.ReadRegister(bs::StreamRegister(kChannel, bs::kStreamPacketSizeOffset), packet);
  if (error != GenTL::GC_ERR_SUCCESS) return error;
  // This size is the upper bound of the negotiation, so it must not lie below the search's lower
  // one.
  if ((packet & bs::kPacketSizeMask) < kSmallestPacket) return GenTL::GC_ERR_INVALID_VALUE;

  // Largest buffers of 1 MB ask for the floor of 4194304 bytes; buffers of 10 MB ask for 20 MB.
  const std::size_t wanted = std::max(kSmallestSocketBuffer, largest * kBufferedFrames);
  s.socketBuffer = s.receiver.SizeBuffer(wanted);
  // Only a warning: the acquisition goes on with the smaller socket buffer.
  if (s.socketBuffer < largest) {
    const std::string shortfall =
        "the stream socket of " + s.id + " got " + std::to_string(s.socketBuffer) +
        " bytes of receive buffer, less than one frame of " + std::to_string(largest) +
        ": frames will lose packets. Raise the limit with: sysctl -w net.core.rmem_max=" +
        std::to_string(wanted);
    LogLine(shortfall);
    s.errors.Post(GenTL::GC_ERR_RESOURCE_EXHAUSTED, shortfall);
  }
  // Address and port must be set before NegotiatePacketSize, because the test packets are sent to
  // them.
  error = channel.WriteRegister(bs::StreamRegister(kChannel, bs::kStreamDestinationOffset),
                                s.localAddress);
  if (error != GenTL::GC_ERR_SUCCESS) return error;
  error = channel.WriteRegister(bs::StreamRegister(kChannel, bs::kStreamPortOffset),
                                s.receiver.Local().port);
  if (error != GenTL::GC_ERR_SUCCESS) return error;
  // From here on the size is without IP and UDP headers, which is what the receiver is given and
  // GevStreamPacketSize shows.
  s.packetSize = NegotiatePacketSize(s, packet) - protocol::kIpUdpHeaderSize;
  std::uint32_t capability = 0;
  // A capability register that cannot be read means no resend requests, not a failed start.
  const bool resend =
      channel.ReadRegister(bs::kGvcpCapability, capability) == GenTL::GC_ERR_SUCCESS &&
      (capability & bs::kCapPacketResend) != 0;
  // A stream whose receiving fails would otherwise just stop delivering.
  s.receiver.Start(s, s.deviceAddress, s.packetSize, resend, [&s](const std::string& what) {
    s.errors.Post(GenTL::GC_ERR_IO, "the receiver of " + s.id + " fails: " + what);
  });
  std::lock_guard lock(s.mutex);
  s.acquiring = true;
  ++s.started;
  return GenTL::GC_ERR_SUCCESS;
}

GenTL::GC_ERROR StopStream(Stream& s) {
  if (!s.receiver.Running()) return GenTL::GC_ERR_RESOURCE_IN_USE;
  // Stopped before the mutex is taken: the receiver's thread may be in Acquire or Deliver waiting
  // for that mutex, and stopping it with the mutex held could hang both. Queues and buffers stay
  // as they are for the next start.
  s.receiver.Stop();
  std::lock_guard lock(s.mutex);
  s.acquiring = false;
  return GenTL::GC_ERR_SUCCESS;
}

void CloseStream(Stream& s) {
  // With the receiver stopped first, no frame can be delivered while the handles below are
  // withdrawn.
  s.receiver.Stop();
  s.errors.Attach(nullptr);
  // The device stops sending to a port nobody reads.
  s.channel->WriteRegister(bs::StreamRegister(kChannel, bs::kStreamPortOffset), 0);
  {
    std::lock_guard lock(s.mutex);
    s.acquiring = false;
    // Only the handles go here. The map still owns the buffers, so their memory lasts as long as
    // the stream does.
    for (const auto& [handle, buffer] : s.buffers) Unregister(*buffer);
    // Marked before the notify below, so that a thread woken by it finds the event killed.
    if (s.newBuffer) s.newBuffer->killed = true;
    s.newBuffer = nullptr;
  }
  s.filled.notify_all();
  DropEvents(s);
  Unregister(s);
}

}  // namespace kdgige
