// The library over KdGevProducer.cti against fake cameras: system, the loopback interface, a
// device, and an acquisition loop that checks every frame it takes.
#pragma once

#include <KdGenericDeviceAccess/KdGenericDeviceAccess.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kdgige::test {

namespace kdga = KdGenericDeviceAccess;

struct GevSession {
  // The producer's interface `interfaceId` (loopback by default), kept in `loopback`.
  explicit GevSession(const std::string& interfaceId = "lo");
  ~GevSession();
  // The devices on loopback after one discovery.
  const kdga::DeviceList& Devices();
  // Opens the device whose serial is `serial`; the GenTL error in `error`.
  std::shared_ptr<kdga::CDevice> Open(const std::string& serial, std::int32_t access,
                                      std::int32_t& error);
  std::shared_ptr<kdga::CFeature> Remote(const std::string& name);

  kdga::CSystem system{KDGEV_PRODUCER_PATH};
  std::shared_ptr<kdga::CInterface> loopback;
  std::shared_ptr<kdga::CDevice> device;
};

struct FrameTally {
  std::uint64_t frames = 0;
  std::uint64_t incomplete = 0;
  std::uint64_t wrongPixels = 0;  // in frames reported complete
  std::uint64_t lastFrameId = 0;
};

// Grabs `count` frames from the open device (or fewer, when none comes within `timeoutMs`),
// calling `check` on each complete one: the number of pixels it found wrong.
using FrameCheck = std::function<std::uint64_t(kdga::CBuffer&)>;
// `beforeFrame(n)` runs before the wait for frame n (a trigger, a pause); `atEnd` with the
// stream still open, for its counters.
struct GrabHooks {
  std::function<void(std::uint64_t)> beforeFrame;
  std::function<void(kdga::CDataStream&)> atEnd;
};
FrameTally Grab(GevSession& session, std::uint64_t count, const FrameCheck& check,
                std::uint32_t timeoutMs = 3000, const GrabHooks& hooks = {});
// A data stream feature's integer value.
std::int64_t StreamCounter(kdga::CDataStream& stream, const std::string& name);

// Wrong pixels of a Mono8 frame of the fake's ramp of `width` x `height`; every pixel when
// the buffer's geometry or size is not that.
std::uint64_t RampErrors(kdga::CBuffer& buffer, std::uint64_t width, std::uint64_t height);

}  // namespace kdgige::test
