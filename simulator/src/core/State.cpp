#include "core/State.h"

#include <dlfcn.h>

#include <new>

#include <GenTL/GenTL.h>
#include "hostile/Lies.h"

namespace kdsim {
namespace {

// Handles look like heap addresses but never point anywhere; small fake values used by tests
// (or a zero handle) can never match one.
constexpr std::uintptr_t kHandleBase = 0x7D5100000000ULL;
constexpr std::uintptr_t kHandleStep = 0x10;

std::set<std::pair<Kind, std::int32_t>> DefaultEventSupport() {
  using namespace GenTL;
  std::set<std::pair<Kind, std::int32_t>> s;
  for (Kind k :
       {Kind::System, Kind::Interface, Kind::Device, Kind::RemotePort, Kind::Stream, Kind::Buffer})
    s.insert({k, EVENT_ERROR});
  s.insert({Kind::Stream, EVENT_NEW_BUFFER});
  for (Kind k : {Kind::Device, Kind::RemotePort})
    for (std::int32_t t : {EVENT_FEATURE_INVALIDATE, EVENT_FEATURE_CHANGE, EVENT_REMOTE_DEVICE})
      s.insert({k, t});
  return s;
}

std::map<std::int32_t, std::vector<std::uint8_t>> DefaultCustomBufferInfo() {
  const char text[] = "KdSim";
  return {{GenTL::BUFFER_INFO_CUSTOM_ID, std::vector<std::uint8_t>(text, text + sizeof(text))}};
}

void MarkerFunction() {}

// Not a static object: the unload hook below tears it down in a known order.
State* g_state = nullptr;

}  // namespace

State::State()
    : world(DefaultWorld(ProducerPath())),
      supportedEvents(DefaultEventSupport()),
      customBufferInfo(DefaultCustomBufferInfo()) {}

namespace {
// Constructed on first use and never destroyed: at process exit static destructors run before
// the unload hook below, which still needs them. The storage goes away with the library.
template <typename T>
T& Immortal() {
  alignas(T) static unsigned char storage[sizeof(T)];
  static T* object = new (storage) T();
  return *object;
}
}  // namespace

std::mutex& StateMutex() {
  return Immortal<std::mutex>();
}
std::condition_variable& EngineWake() {
  return Immortal<std::condition_variable>();
}
// A distinct type, so the two wake-ups get their own storage.
struct EventWakeTag : std::condition_variable {};
std::condition_variable& EventWake() {
  return Immortal<EventWakeTag>();
}

State& Sim() {
  if (g_state == nullptr) g_state = new State();
  return *g_state;
}

void* NewHandle(State& s) {
  ++s.handleSerial;
  return reinterpret_cast<void*>(kHandleBase + s.handleSerial * kHandleStep);
}

void ResetState(State& s) {
  s.system.reset();
  s.initialized = false;
  s.world = DefaultWorld(ProducerPath());
  s.calls.ClearInjections();
  hostile::ClearLies();
  s.calls.ClearCalls();
  s.supportedEvents = DefaultEventSupport();
  s.customBufferInfo = DefaultCustomBufferInfo();
  EngineWake().notify_all();
  EventWake().notify_all();
}

void JoinStoppedEngines(std::unique_lock<std::mutex>& lock) {
  State& s = Sim();
  if (s.pendingJoins.empty()) return;
  std::vector<std::thread> threads = std::move(s.pendingJoins);
  s.pendingJoins.clear();
  lock.unlock();
  for (std::thread& t : threads)
    if (t.joinable()) t.join();
  lock.lock();
}

std::string ProducerPath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&MarkerFunction), &info) != 0 && info.dli_fname != nullptr)
    return info.dli_fname;
  return {};
}

namespace {
// Unloading the producer (dlclose or process exit) closes everything and joins the engines, so
// no thread is left running in unmapped code.
__attribute__((destructor)) void UnloadProducer() {
  std::unique_lock<std::mutex> lock(StateMutex());
  if (g_state == nullptr) return;
  g_state->system.reset();
  g_state->initialized = false;
  JoinStoppedEngines(lock);
  delete g_state;
  g_state = nullptr;
}
}  // namespace

}  // namespace kdsim
