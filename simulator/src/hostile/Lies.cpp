#include "hostile/Lies.h"

#include <array>
#include <cstring>
#include <string>

#include "KdSimControl.h"
#include "core/InfoValue.h"

namespace kdsim::hostile {
namespace {

constexpr std::int64_t kEveryCall = -1;
constexpr std::int64_t kNoCommand = -2;

struct Setting {
  bool active = false;
  Ep ep = Ep::GCInitLib;
  std::int64_t infoCmd = kEveryCall;
  Lie lie;
};

// Trivially destructible, so it outlives every call, also during process exit.
std::array<Setting, 16> g_settings;

thread_local const CallScope* t_current = nullptr;

// Where the info command stands among the by-value arguments the call log records.
std::optional<std::size_t> InfoCommandArgument(Ep ep) {
  switch (ep) {
    case Ep::GCGetInfo:
    case Ep::TLGetInterfaceInfo:
    case Ep::IFGetDeviceInfo:
    case Ep::DSGetInfo:
    case Ep::DSGetBufferInfo:
    case Ep::EventGetInfo:
      return 0;
    case Ep::EventGetDataInfo:
    case Ep::GCGetPortURLInfo:
      return 1;
    default:
      return std::nullopt;
  }
}

std::int64_t InfoCommandOf(Ep ep, const CallArgs& args) {
  const auto at = InfoCommandArgument(ep);
  if (!at || *at >= args.numbers.size()) return kNoCommand;
  return static_cast<std::int32_t>(*(args.numbers.begin() + *at));
}

bool IsText(const InfoValue& value) {
  const auto* bytes = static_cast<const char*>(value.Data());
  return value.Type() == GenTL::INFO_DATATYPE_STRING && value.Size() > 0 &&
         bytes[value.Size() - 1] == '\0';
}

// The value's bytes as the lie presents them.
std::string PresentedBytes(const InfoValue& value, const Lie& lie) {
  std::string bytes(static_cast<const char*>(value.Data()), value.Size());
  switch (lie.kind) {
    case KDSIM_LIE_NO_NUL:
      if (IsText(value)) bytes.pop_back();
      break;
    case KDSIM_LIE_EMPTY:
      bytes.clear();
      break;
    case KDSIM_LIE_VALUE:
      if (!IsText(value)) {
        const std::uint64_t amount = lie.amount;
        std::memcpy(&bytes[0], &amount,
                    bytes.size() < sizeof amount ? bytes.size() : sizeof amount);
      }
      break;
    default:
      break;
  }
  return bytes;
}

}  // namespace

bool SetLie(Ep ep, std::int64_t infoCmd, std::int32_t kind, std::uint64_t amount) {
  if (infoCmd != kEveryCall && !InfoCommandArgument(ep)) return false;
  Setting* free = nullptr;
  for (Setting& s : g_settings) {
    if (s.active && s.ep == ep && s.infoCmd == infoCmd) {
      s.active = kind != KDSIM_LIE_NONE;
      s.lie = Lie{kind, amount};
      return true;
    }
    if (!s.active && free == nullptr) free = &s;
  }
  if (kind == KDSIM_LIE_NONE) return true;
  if (free == nullptr) return false;
  *free = Setting{true, ep, infoCmd, Lie{kind, amount}};
  return true;
}

void ClearLies() {
  for (Setting& s : g_settings) s.active = false;
}

CallScope::CallScope(Ep ep, const CallArgs& args) noexcept
    : outer_(t_current), ep_(ep), infoCmd_(InfoCommandOf(ep, args)) {
  t_current = this;
}

CallScope::~CallScope() {
  t_current = outer_;
}

std::optional<Lie> CurrentLie() noexcept {
  const CallScope* call = t_current;
  if (call == nullptr) return std::nullopt;
  for (const Setting& s : g_settings) {
    if (s.active && s.ep == call->ep() && (s.infoCmd == kEveryCall || s.infoCmd == call->infoCmd()))
      return s.lie;
  }
  return std::nullopt;
}

GenTL::GC_ERROR AnswerWithLie(const InfoValue& value, const InfoOut& out, const Lie& lie) {
  if (out.size == nullptr) return GenTL::GC_ERR_INVALID_PARAMETER;
  if (out.type != nullptr) *out.type = value.Type();
  const std::string bytes = PresentedBytes(value, lie);
  const std::size_t needed = bytes.size();
  if (out.buffer == nullptr) {
    if (lie.kind == KDSIM_LIE_SIZE_MORE) {
      *out.size = needed + lie.amount;
    } else if (lie.kind == KDSIM_LIE_SIZE_LESS) {
      *out.size = needed > lie.amount ? needed - lie.amount : 1;
    } else {
      *out.size = needed;
    }
    return GenTL::GC_ERR_SUCCESS;
  }
  std::size_t copy = needed;
  if (*out.size < needed) {
    // Honest producers refuse a short buffer; this one fills it and claims the full size.
    if (lie.kind != KDSIM_LIE_SIZE_LESS) {
      *out.size = needed;
      return GenTL::GC_ERR_BUFFER_TOO_SMALL;
    }
    copy = *out.size;
  }
  if (copy > 0) std::memcpy(out.buffer, bytes.data(), copy);
  *out.size = needed;
  return GenTL::GC_ERR_SUCCESS;
}

std::uint32_t CountToReport(std::size_t count) noexcept {
  const auto lie = CurrentLie();
  if (lie && lie->kind == KDSIM_LIE_VALUE) return static_cast<std::uint32_t>(lie->amount);
  return static_cast<std::uint32_t>(count);
}

std::size_t ReadSizeToReport(std::size_t read) noexcept {
  const auto lie = CurrentLie();
  if (!lie) return read;
  if (lie->kind == KDSIM_LIE_SIZE_MORE) return read + lie->amount;
  if (lie->kind == KDSIM_LIE_SIZE_LESS) return read > lie->amount ? read - lie->amount : 0;
  return read;
}

void* BufferHandleToReport(void* handle) noexcept {
  const auto lie = CurrentLie();
  if (lie && lie->kind == KDSIM_LIE_VALUE) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(lie->amount));
  }
  return handle;
}

std::optional<Overfill> EventDataOverfill(std::size_t capacity, std::size_t needed) noexcept {
  const auto lie = CurrentLie();
  if (!lie || lie->kind != KDSIM_LIE_SIZE_LESS || capacity >= needed) return std::nullopt;
  return Overfill{capacity, needed};
}

}  // namespace kdsim::hostile
