// The data stream port: the stream's ID, its buffer counts and frame counters.
#include <GenTL/GenTL.h>
#include "ports/Descriptions.h"
#include "ports/FieldBlock.h"
#include "ports/ModuleFields.h"
#include "ports/ModuleRegisters.h"

namespace kdsim {
namespace {

// Counters in register order, 8 bytes apart from kNumberBase.
std::uint64_t (*const kCounters[])(const Stream&) = {
    [](const Stream& s) -> std::uint64_t { return s.announced.size(); },
    [](const Stream&) -> std::uint64_t { return 1; },  // STREAM_INFO_BUF_ANNOUNCE_MIN
    [](const Stream& s) -> std::uint64_t { return s.input.size(); },
    [](const Stream& s) -> std::uint64_t { return s.output.size(); },
    [](const Stream& s) { return s.started; },
    [](const Stream& s) { return s.delivered; },
    [](const Stream& s) { return s.underrun; },
};
constexpr std::uint32_t kCounterCount = sizeof kCounters / sizeof kCounters[0];

}  // namespace

void InstallStreamRegisters(Stream& stream) {
  const Stream* s = &stream;
  FieldBlock block;
  block.Text(TextSlot(0), KDSIM_MODULE_TEXT_SIZE, [s] { return s->id; })
      .Text(TextSlot(1), KDSIM_MODULE_TEXT_SIZE, [] { return std::string("Custom"); });
  for (std::uint32_t i = 0; i < kCounterCount; ++i)
    block.UInt64(kNumberBase + 8 * i, [s, i] { return kCounters[i](*s); });
  block.UInt32(kNumberBase + 8 * kCounterCount, [s] { return s->grabbing ? 1u : 0u; });
  block.Install(stream.registers, KDSIM_MODULE_INFO_BASE, KDSIM_MODULE_INFO_SIZE);
  InstallDescription(stream.registers, Kind::Stream);
}

}  // namespace kdsim
