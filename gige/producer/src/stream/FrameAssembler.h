// Puts GVSP packets together into frames inside the host's announced buffers: each payload
// packet is copied once, to its own offset; a packet whose size or position disagrees with the
// frame is dropped and counted, and nothing is ever written outside the buffer. A frame is
// delivered complete only when every one of its packets arrived; otherwise it is delivered
// flagged incomplete once its trailer came and a short grace ran out, when the next frame
// begins, or when no packet of it came for a while.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "stream/FrameInfo.h"

namespace kdgige {

// Where frames go: buffers are taken when a leader arrives and handed back filled.
class FrameSink {
 public:
  struct Target {
    std::uint8_t* data = nullptr;
    std::size_t size = 0;
    void* token = nullptr;  // the sink's own handle of the buffer
  };
  virtual ~FrameSink() = default;
  virtual bool Acquire(Target& target) = 0;
  virtual void Deliver(const Target& target, const FrameInfo& frame) = 0;
  // A frame abandoned without delivery (the stream stops): the buffer goes back unfilled.
  virtual void Release(const Target& target) = 0;
};

class FrameAssembler {
 public:
  using Clock = std::chrono::steady_clock;
  // Asks the device to send packets `first` to `last` of `block` again.
  using ResendRequest = std::function<void(std::uint64_t block, std::uint32_t first,
                                           std::uint32_t last, bool extendedId)>;

  // `packetSize`: the GVSP datagram size the device was told (SCPS less IP and UDP headers).
  FrameAssembler(FrameSink& sink, std::size_t packetSize);

  // With a requester, gaps are asked for again, at most kResendBudget times a frame, and a
  // frame missing packets after its trailer waits kResendWindow for them.
  void SetResend(ResendRequest request) { resend_ = std::move(request); }

  void OnPacket(const std::uint8_t* datagram, std::size_t size, Clock::time_point now);
  // Delivers a frame whose grace or inactivity time ran out.
  void OnIdle(Clock::time_point now);
  // The stream stops: the frame in progress is given back undelivered.
  void Abandon();

  const StreamCounters& Counters() const { return counters_; }
  StreamCounters& Counters() { return counters_; }
  bool InProgress() const { return active_; }

  static constexpr std::chrono::milliseconds kTrailerGrace{20};
  static constexpr std::chrono::milliseconds kInactivity{1000};
  static constexpr std::chrono::milliseconds kResendWindow{100};
  static constexpr int kResendBudget = 16;

 private:
  void OnLeader(const protocol::GvspPacket& packet, Clock::time_point now);
  void OnData(const protocol::GvspPacket& packet, std::uint64_t offset, const std::uint8_t* data,
              std::size_t size, std::size_t limit);
  void OnTrailer(const protocol::GvspPacket& packet, Clock::time_point now);
  void CountLostBlocks(std::uint64_t blockId, bool extended);
  void Request(std::uint32_t first, std::uint32_t last);
  void RequestMissing();
  void Finish();
  // A frame whose every data packet came but not its trailer, when the next frame begins:
  // with resend it waits beside that frame for its trailer, asked for again.
  bool HoldForTrailer(Clock::time_point now);
  void FinishTail(bool whole);
  bool OnTailTrailer(const protocol::GvspPacket& packet);
  // A packet of the block after the last leader, whose own leader never came: asked again.
  void RequestLeader(const protocol::GvspPacket& packet);
  bool AllArrived() const;
  std::size_t DataPerPacket(bool extended) const;

  FrameSink& sink_;
  std::size_t packetSize_;
  StreamCounters counters_;

  bool active_ = false;
  bool haveLastBlock_ = false;
  std::uint64_t lastBlock_ = 0;
  FrameSink::Target target_;
  FrameInfo frame_;
  bool extended_ = false;
  std::size_t expectedSize_ = 0;     // 0: known only from the trailer
  std::size_t expectedPackets_ = 0;  // data packets; 0 until known
  std::size_t maxPackets_ = 0;
  std::vector<std::uint8_t> arrived_;  // per packet ID, reused from frame to frame
  std::size_t arrivedCount_ = 0;
  std::size_t partBytes_ = 0;    // multi-part: bytes the parts announce; 0 if they do not fit
  std::size_t shortPacket_ = 0;  // ID of the one packet shorter than a full one
  bool trailerSeen_ = false;
  ResendRequest resend_;
  std::uint32_t nextPacket_ = 1;  // one past the highest packet ID seen in this frame
  int resendsLeft_ = 0;
  Clock::time_point deadline_;
  Clock::time_point lastPacket_;
  bool leaderAsked_ = false;
  std::uint64_t leaderAskedBlock_ = 0;

  struct Tail {
    bool active = false;
    FrameSink::Target target;
    FrameInfo frame;
    bool extended = false;
    std::size_t packets = 0;  // data packets, all arrived
    Clock::time_point deadline;
  } tail_;
};

}  // namespace kdgige
