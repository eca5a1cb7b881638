#include "core/CallLog.h"

#include <algorithm>

namespace kdsim {

std::optional<std::int32_t> CallLog::Record(Ep ep, const CallArgs& args) {
  Entry& e = entries_[Index(ep)];
  ++e.count;
  e.argCount = 0;
  for (std::uint64_t n : args.numbers)
    if (e.argCount < kMaxArgs) e.args[e.argCount++] = n;
  e.hasText = args.hasText;
  if (args.hasText) e.text = args.text != nullptr ? args.text : "";

  if (!e.injection) return std::nullopt;
  Injection& inj = *e.injection;
  if (inj.skip > 0) {
    --inj.skip;
    return std::nullopt;
  }
  const std::int32_t result = inj.result;
  if (inj.remaining > 0 && --inj.remaining == 0) e.injection.reset();
  return result;
}

void CallLog::Inject(Ep ep, std::int32_t result, std::uint64_t skipCalls, std::uint64_t times) {
  Entry& e = entries_[Index(ep)];
  if (result == 0)
    e.injection.reset();
  else
    e.injection = Injection{result, skipCalls, times};
}

void CallLog::ClearInjections() {
  for (Entry& e : entries_) e.injection.reset();
}

void CallLog::ClearCalls() {
  for (Entry& e : entries_) {
    e.count = 0;
    e.argCount = 0;
    e.hasText = false;
    e.text.clear();
  }
}

std::uint32_t CallLog::LastArgs(Ep ep, std::uint64_t* out, std::uint32_t max) const {
  const Entry& e = entries_[Index(ep)];
  if (out != nullptr) std::copy_n(e.args.begin(), std::min(max, e.argCount), out);
  return e.argCount;
}

std::optional<std::string> CallLog::LastText(Ep ep) const {
  const Entry& e = entries_[Index(ep)];
  if (e.count == 0 || !e.hasText) return std::nullopt;
  return e.text;
}

}  // namespace kdsim
