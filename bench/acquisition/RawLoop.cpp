// The same acquisition loop on raw GenTL entry points, each looked up once: the floor that
// the library's loop is measured against.
#include <dlfcn.h>

#include <vector>

#include <GenTL/GenTL.h>
#include "BenchSettings.h"

namespace kdga_bench {
namespace {

using namespace GenTL;

// How the loop learns of the next filled buffer.
enum class Take {
  kPoll,  // asks the event's queue length, then takes the event without waiting
  kWait,  // waits inside EventGetData, as the short path does
};

// Long enough never to end a wait in a run; the producer ends it when a frame comes.
constexpr std::uint64_t kWaitMs = 1000;

class RawProducer {
 public:
  explicit RawProducer(Take take)
      : library_(dlopen(KDSIM_PRODUCER_PATH, RTLD_NOW | RTLD_LOCAL)), take_(take) {}
  ~RawProducer() {
    if (library_) dlclose(library_);
  }
  RawProducer(const RawProducer&) = delete;
  RawProducer& operator=(const RawProducer&) = delete;

  // Resolves every entry point and opens the first device's first stream, grabbing with
  // every buffer queued.
  bool Open(int bufferCount) {
    if (!library_ || !ResolveAll()) return false;
    bool8_t changed = 0;
    std::uint32_t count = 0;
    if (initLib_() != 0 || tlOpen_(&tl_) != 0 || tlUpdate_(tl_, &changed, 0) != 0) return false;
    char id[256];
    std::size_t size = sizeof id;
    if (tlGetInterfaceID_(tl_, 0, id, &size) != 0 || tlOpenInterface_(tl_, id, &if_) != 0) {
      return false;
    }
    size = sizeof id;
    if (ifUpdate_(if_, &changed, 0) != 0 || ifGetDeviceID_(if_, 0, id, &size) != 0 ||
        ifOpenDevice_(if_, id, DEVICE_ACCESS_CONTROL, &dev_) != 0) {
      return false;
    }
    size = sizeof id;
    if (devGetNumStreams_(dev_, &count) != 0 || count == 0 ||
        devGetStreamID_(dev_, 0, id, &size) != 0 || devOpenStream_(dev_, id, &ds_) != 0) {
      return false;
    }
    for (int i = 0; i < bufferCount; ++i) {
      BUFFER_HANDLE buffer = nullptr;
      if (announce_(ds_, kPayload, nullptr, &buffer) != 0) return false;
      buffers_.push_back(buffer);
    }
    if (registerEvent_(ds_, EVENT_NEW_BUFFER, &event_) != 0) return false;
    for (BUFFER_HANDLE buffer : buffers_) {
      if (queue_(ds_, buffer) != 0) return false;
    }
    return StartAcquisition();
  }

  bool StartAcquisition() { return start_(ds_, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE) == 0; }
  bool StopAcquisition() { return stop_(ds_, ACQ_STOP_FLAGS_DEFAULT) == 0; }

  void Close() {
    if (!ds_) return;
    stop_(ds_, ACQ_STOP_FLAGS_DEFAULT);
    flush_(ds_, ACQ_QUEUE_ALL_DISCARD);
    for (BUFFER_HANDLE buffer : buffers_) revoke_(ds_, buffer, nullptr, nullptr);
    if (event_) unregisterEvent_(ds_, EVENT_NEW_BUFFER);
    dsClose_(ds_);
    devClose_(dev_);
    ifClose_(if_);
    tlClose_(tl_);
    closeLib_();
  }

  // One frame as the host's loop handles it: the next filled buffer from the host's list, its
  // properties read, queued again. False when no frame was ready; never waits.
  [[gnu::noinline]] bool TakeFrame() {
    BUFFER_HANDLE* const filled = FilledBuffer();
    if (!filled) return false;
    const BUFFER_HANDLE buffer = *filled;
    FrameRead frame{reinterpret_cast<void*>(Info<std::uintptr_t>(buffer, BUFFER_INFO_BASE)),
                    Info<std::size_t>(buffer, BUFFER_INFO_WIDTH),
                    Info<std::size_t>(buffer, BUFFER_INFO_HEIGHT),
                    Info<std::size_t>(buffer, BUFFER_INFO_SIZE_FILLED),
                    Info<std::uint64_t>(buffer, BUFFER_INFO_FRAMEID),
                    Info<std::uint64_t>(buffer, BUFFER_INFO_TIMESTAMP),
                    Info<bool8_t>(buffer, BUFFER_INFO_IS_INCOMPLETE) != 0};
    benchmark::DoNotOptimize(frame);
    queue_(ds_, buffer);
    return true;
  }

 private:
  BUFFER_HANDLE* FilledBuffer() {
    std::size_t size = 0;
    if (take_ == Take::kPoll) {
      std::size_t queued = 0;
      size = sizeof queued;
      INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
      if (eventGetInfo_(event_, EVENT_NUM_IN_QUEUE, &type, &queued, &size) != 0 || queued == 0) {
        return nullptr;
      }
    }
    EVENT_NEW_BUFFER_DATA record{};
    size = sizeof record;
    const std::uint64_t timeout = take_ == Take::kWait ? kWaitMs : 0;
    if (eventGetData_(event_, &record, &size, timeout) != 0) return nullptr;
    // As a careful host searches: from after the previous match, since buffers come back in
    // the order they were queued.
    const std::size_t count = buffers_.size();
    for (std::size_t step = 0; step < count; ++step) {
      const std::size_t index = (next_ + step) % count;
      if (buffers_[index] == record.BufferHandle) {
        next_ = index + 1;
        return &buffers_[index];
      }
    }
    return nullptr;
  }

  template <typename Value>
  Value Info(BUFFER_HANDLE buffer, std::int32_t command) {
    Value value{};
    std::size_t size = sizeof value;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    bufferInfo_(ds_, buffer, command, &type, &value, &size);
    return value;
  }

  template <typename Function>
  bool Resolve(Function& function, const char* name) {
    function = reinterpret_cast<Function>(dlsym(library_, name));
    return function != nullptr;
  }

  bool ResolveAll() {
    return Resolve(initLib_, "GCInitLib") && Resolve(closeLib_, "GCCloseLib") &&
           Resolve(tlOpen_, "TLOpen") && Resolve(tlClose_, "TLClose") &&
           Resolve(tlUpdate_, "TLUpdateInterfaceList") &&
           Resolve(tlGetInterfaceID_, "TLGetInterfaceID") &&
           Resolve(tlOpenInterface_, "TLOpenInterface") && Resolve(ifClose_, "IFClose") &&
           Resolve(ifUpdate_, "IFUpdateDeviceList") && Resolve(ifGetDeviceID_, "IFGetDeviceID") &&
           Resolve(ifOpenDevice_, "IFOpenDevice") && Resolve(devClose_, "DevClose") &&
           Resolve(devGetNumStreams_, "DevGetNumDataStreams") &&
           Resolve(devGetStreamID_, "DevGetDataStreamID") &&
           Resolve(devOpenStream_, "DevOpenDataStream") && Resolve(dsClose_, "DSClose") &&
           Resolve(announce_, "DSAllocAndAnnounceBuffer") && Resolve(revoke_, "DSRevokeBuffer") &&
           Resolve(queue_, "DSQueueBuffer") && Resolve(flush_, "DSFlushQueue") &&
           Resolve(start_, "DSStartAcquisition") && Resolve(stop_, "DSStopAcquisition") &&
           Resolve(bufferInfo_, "DSGetBufferInfo") && Resolve(registerEvent_, "GCRegisterEvent") &&
           Resolve(unregisterEvent_, "GCUnregisterEvent") &&
           Resolve(eventGetInfo_, "EventGetInfo") && Resolve(eventGetData_, "EventGetData");
  }

  void* library_;
  const Take take_;
  PGCInitLib initLib_ = nullptr;
  PGCCloseLib closeLib_ = nullptr;
  PTLOpen tlOpen_ = nullptr;
  PTLClose tlClose_ = nullptr;
  PTLUpdateInterfaceList tlUpdate_ = nullptr;
  PTLGetInterfaceID tlGetInterfaceID_ = nullptr;
  PTLOpenInterface tlOpenInterface_ = nullptr;
  PIFClose ifClose_ = nullptr;
  PIFUpdateDeviceList ifUpdate_ = nullptr;
  PIFGetDeviceID ifGetDeviceID_ = nullptr;
  PIFOpenDevice ifOpenDevice_ = nullptr;
  PDevClose devClose_ = nullptr;
  PDevGetNumDataStreams devGetNumStreams_ = nullptr;
  PDevGetDataStreamID devGetStreamID_ = nullptr;
  PDevOpenDataStream devOpenStream_ = nullptr;
  PDSClose dsClose_ = nullptr;
  PDSAllocAndAnnounceBuffer announce_ = nullptr;
  PDSRevokeBuffer revoke_ = nullptr;
  PDSQueueBuffer queue_ = nullptr;
  PDSFlushQueue flush_ = nullptr;
  PDSStartAcquisition start_ = nullptr;
  PDSStopAcquisition stop_ = nullptr;
  PDSGetBufferInfo bufferInfo_ = nullptr;
  PGCRegisterEvent registerEvent_ = nullptr;
  PGCUnregisterEvent unregisterEvent_ = nullptr;
  PEventGetInfo eventGetInfo_ = nullptr;
  PEventGetData eventGetData_ = nullptr;

  TL_HANDLE tl_ = nullptr;
  IF_HANDLE if_ = nullptr;
  DEV_HANDLE dev_ = nullptr;
  DS_HANDLE ds_ = nullptr;
  EVENT_HANDLE event_ = nullptr;
  std::vector<BUFFER_HANDLE> buffers_;
  std::size_t next_ = 0;  // where the next search starts
};

void RawLoop(benchmark::State& state, Pace pace, Take take = Take::kPoll) {
  const kdsim::Control sim(KDSIM_PRODUCER_PATH);
  PrepareProducer(sim);
  RawProducer producer(take);
  if (producer.Open(static_cast<int>(state.range(0)))) {
    DriveLoop(state, sim, pace, producer);
  } else {
    state.SkipWithError("cannot start the acquisition on raw entry points");
  }
  producer.Close();
}

}  // namespace

const bool registered = [] {
  RegisterLoop("acquisition/raw/free_running",
               [](benchmark::State& state) { RawLoop(state, Pace::kFreeRunning); });
  RegisterLoop("acquisition/raw/idle_producer",
               [](benchmark::State& state) { RawLoop(state, Pace::kIdleProducer); });
  // The floor of the short path, which waits in the producer instead of polling.
  RegisterLoop("acquisition/rawwait/idle_producer",
               [](benchmark::State& state) { RawLoop(state, Pace::kIdleProducer, Take::kWait); });
  return true;
}();

}  // namespace kdga_bench
