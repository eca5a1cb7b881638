// The producer's process-global state. One mutex guards all of it; the condition variables
// wake the acquisition engines and the threads waiting in EventGetData.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/CallLog.h"
#include "core/Events.h"
#include "core/Modules.h"
#include "core/World.h"

namespace kdsim {

struct State {
  State();

  bool initialized = false;
  World world;
  std::unique_ptr<System> system;

  std::unordered_map<void*, Module*> modules;
  std::unordered_map<void*, std::shared_ptr<EventRegistration>> events;
  std::uint64_t handleSerial = 0;  // never reset, so stale handles stay invalid

  CallLog calls;
  std::set<std::pair<Kind, std::int32_t>> supportedEvents;
  std::map<std::int32_t, std::vector<std::uint8_t>> customBufferInfo;

  // Engine threads that were told to stop; joined once the mutex is released.
  std::vector<std::thread> pendingJoins;
};

std::mutex& StateMutex();
std::condition_variable& EngineWake();
std::condition_variable& EventWake();

// The state; only with StateMutex() held.
State& Sim();

// A new opaque handle value.
void* NewHandle(State& s);

// Closes everything and restores the default world (mutex held). Threads to join end up in
// pendingJoins.
void ResetState(State& s);

// Joins the stopped engine threads, releasing the lock while joining.
void JoinStoppedEngines(std::unique_lock<std::mutex>& lock);

// The path this producer was loaded from.
std::string ProducerPath();

}  // namespace kdsim
