// Hostile mode: per entry point, the producer lies about what it writes (sizes, closing NULs,
// counts, values, handles). Settings and the current call are read with the state mutex held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include <GenTL/GenTL.h>
#include "core/CallLog.h"
#include "core/EntryPoints.h"

namespace kdsim {

class InfoValue;
struct InfoOut;

namespace hostile {

struct Lie {
  std::int32_t kind = 0;  // KDSIM_LIE_...
  std::uint64_t amount = 0;
};

// Sets (kind != KDSIM_LIE_NONE) or removes the lie of `ep` for one info command (-1: every
// call). Returns false when the table is full or the entry point takes no info command.
bool SetLie(Ep ep, std::int64_t infoCmd, std::int32_t kind, std::uint64_t amount);
void ClearLies();

// Marks the entry point this thread is running, so the answer routines below can find its
// lie. Entry points hold one for their whole body.
class CallScope {
 public:
  CallScope(Ep ep, const CallArgs& args) noexcept;
  ~CallScope();
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

  Ep ep() const noexcept { return ep_; }
  std::int64_t infoCmd() const noexcept { return infoCmd_; }

 private:
  const CallScope* outer_;
  Ep ep_;
  std::int64_t infoCmd_;
};

// The lie that applies to the call this thread is in, if any.
std::optional<Lie> CurrentLie() noexcept;

// Answer() under a lie: the GenTL size convention bent as the lie says.
GenTL::GC_ERROR AnswerWithLie(const InfoValue& value, const InfoOut& out, const Lie& lie);

// A count (interfaces, devices, streams) as the current call reports it.
std::uint32_t CountToReport(std::size_t count) noexcept;

// The size GCReadPort writes back after reading `read` bytes.
std::size_t ReadSizeToReport(std::size_t read) noexcept;

// The buffer handle that new-buffer event data carries.
void* BufferHandleToReport(void* handle) noexcept;

// Event data for a buffer of `capacity` bytes: how many bytes to copy and what size to write
// back, or none when the call answers honestly.
struct Overfill {
  std::size_t copy;
  std::size_t reported;
};
std::optional<Overfill> EventDataOverfill(std::size_t capacity, std::size_t needed) noexcept;

}  // namespace hostile
}  // namespace kdsim
