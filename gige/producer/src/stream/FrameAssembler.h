// Puts GVSP packets together into frames inside the host's announced buffers: each payload
// packet is copied once, to its own offset; a packet whose size or position disagrees with the
// frame is dropped and counted, and nothing is ever written outside the buffer. A few frames
// are open at once, so that packets asked for again can still land in a frame after the next
// ones began; frames are delivered in the order of their block IDs. A frame is delivered
// complete only when every one of its packets arrived; otherwise it is delivered flagged
// incomplete once its trailer came and a short grace (or, with resend, the resend window) ran
// out, when the window of open frames is full, or when no packet of it came for a while.
#pragma once

#include <array>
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
  // frame missing packets after its trailer (or after the next frame began) waits
  // kResendWindow for them.
  void SetResend(ResendRequest request) { resend_ = std::move(request); }

  void OnPacket(const std::uint8_t* datagram, std::size_t size, Clock::time_point now);
  // Delivers the frames whose grace, resend window or inactivity time ran out.
  void OnIdle(Clock::time_point now);
  // The stream stops: the frames in progress are given back undelivered.
  void Abandon();

  const StreamCounters& Counters() const { return counters_; }
  StreamCounters& Counters() { return counters_; }
  bool InProgress() const;

  static constexpr std::chrono::milliseconds kTrailerGrace{20};
  static constexpr std::chrono::milliseconds kInactivity{1000};
  static constexpr std::chrono::milliseconds kResendWindow{100};
  static constexpr int kResendBudget = 16;
  // Frames open at once, each in a buffer of its own.
  static constexpr std::size_t kWindow = 8;
  // Leaders further ahead of the newest block than this, or behind it by more than the window,
  // are strays (a wrong block ID) until a second one confirms that the device restarted its
  // count.
  static constexpr std::uint64_t kExpectedAhead = 32;

 private:
  struct OpenFrame {
    bool used = false;
    bool done = false;        // given up or whole: waits only for older frames to go first
    bool overtaken = false;   // a newer frame began before this one's trailer came
    std::uint64_t order = 0;  // block IDs unwrapped across the 16-bit ring
    FrameSink::Target target;
    FrameInfo frame;
    bool extended = false;
    std::size_t expectedSize = 0;     // 0: known only from the trailer
    std::size_t expectedPackets = 0;  // data packets; 0 until known
    std::size_t maxPackets = 0;
    std::vector<std::uint8_t> arrived;  // per packet ID, reused from frame to frame
    std::size_t arrivedCount = 0;
    std::size_t partBytes = 0;    // multi-part: bytes the parts announce; 0 if they do not fit
    std::size_t shortPacket = 0;  // ID of the one packet shorter than a full one
    bool trailerSeen = false;
    std::uint32_t nextPacket = 1;  // one past the highest packet ID seen in this frame
    int resendsLeft = 0;
    Clock::time_point deadline;
    Clock::time_point lastPacket;
  };

  void OnLeader(const protocol::GvspPacket& packet, Clock::time_point now);
  // Where a leader's block stands against the frames seen so far: its unwrapped order, or
  // false when it is to be dropped.
  bool PlaceLeader(const protocol::GvspPacket& packet, std::uint64_t& order);
  void Begin(OpenFrame& f, const protocol::Leader& leader, const protocol::GvspPacket& packet,
             std::uint64_t order, Clock::time_point now);
  void OnData(OpenFrame& f, const protocol::GvspPacket& packet, std::uint64_t offset,
              const std::uint8_t* data, std::size_t size, std::size_t limit);
  void OnTrailer(const protocol::GvspPacket& packet, Clock::time_point now);
  OpenFrame* Find(std::uint64_t blockId, bool extended);
  OpenFrame* FreeSlot();
  void Request(OpenFrame& f, std::uint32_t first, std::uint32_t last);
  void RequestMissing(OpenFrame& f);
  // The frames older than `order` that have not seen their trailer: with resend their last
  // packets and trailer are asked for again; without, they end here.
  void Overtake(std::uint64_t order, Clock::time_point now);
  // A packet of a block after the newest leader, whose own leader never came: asked again.
  void RequestLeader(const protocol::GvspPacket& packet);
  bool AllArrived(const OpenFrame& f) const;
  // Marks a frame finished and delivers, oldest first, every finished frame no open frame
  // is older than.
  void Finish(OpenFrame& f);
  void DeliverInOrder();
  OpenFrame* Oldest();
  void GiveUpAll();
  std::size_t DataPerPacket(bool extended) const;

  FrameSink& sink_;
  std::size_t packetSize_;
  StreamCounters counters_;
  ResendRequest resend_;

  std::array<OpenFrame, kWindow> frames_;
  std::size_t lastFound_ = 0;  // packets come in runs of one frame: looked at first

  bool haveNewest_ = false;
  std::uint64_t newestBlock_ = 0;  // the newest leader's block ID, as sent
  bool newestExtended_ = false;
  std::uint64_t newestOrder_ = 0;
  std::uint64_t firstOrder_ = 0;      // the first leader's order: nothing before it is late
  std::uint64_t deliveredOrder_ = 0;  // the newest delivered frame's order
  bool leaderAsked_ = false;
  std::uint64_t leaderAskedBlock_ = 0;
  // A stray leader far from the newest block: a restarted device if the next leader follows
  // it with no packet of the present frames between.
  bool haveStray_ = false;
  std::uint64_t strayBlock_ = 0;
  bool strayExtended_ = false;
};

}  // namespace kdgige
