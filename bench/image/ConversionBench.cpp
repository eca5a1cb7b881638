// Converting one 5-megapixel frame, in source bytes per second, beside memcpy of the same
// source bytes: the floor any conversion of that frame pays for reading it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "KdGenericDeviceAccess/ImageConverter.h"
#include "KdGenericDeviceAccess/PixelFormat.h"

namespace {

using KdGenericDeviceAccess::CImageConverter;
using KdGenericDeviceAccess::CImageSource;
using KdGenericDeviceAccess::CImageTarget;
using KdGenericDeviceAccess::CPixelFormat;

constexpr std::uint64_t kWidth = 2592, kHeight = 1944;  // 5.04 megapixels

struct Frame {
  std::vector<std::uint8_t> bytes;
  CImageSource source;
};

Frame MakeFrame(const char* format) {
  Frame frame;
  frame.source.width = kWidth;
  frame.source.height = kHeight;
  frame.source.pixelFormat = CPixelFormat::FindByName(format)->value;
  frame.bytes.resize(CImageConverter::GetSourceSize(frame.source));
  std::uint32_t state = 12345;
  for (auto& byte : frame.bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  frame.source.data = frame.bytes.data();
  frame.source.size = frame.bytes.size();
  return frame;
}

void Memcpy(benchmark::State& state, const char* format) {
  const Frame frame = MakeFrame(format);
  std::vector<std::uint8_t> copy(frame.bytes.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), frame.bytes.data(), frame.bytes.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.bytes.size()));
}

void Convert(benchmark::State& state, const char* format, CImageTarget target) {
  const Frame frame = MakeFrame(format);
  std::vector<std::uint8_t> out(CImageConverter::GetConvertedSize(frame.source, target));
  for (auto _ : state) {
    if (!CImageConverter::Convert(frame.source, target, out.data(), out.size())) {
      state.SkipWithError("conversion failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.bytes.size()));
}

BENCHMARK_CAPTURE(Memcpy, BayerRG8, "BayerRG8")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Convert, BayerRG8_to_RGB8, "BayerRG8", CImageTarget::RGB8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Memcpy, Mono12p, "Mono12p")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Convert, Mono12p_to_Mono16, "Mono12p", CImageTarget::MONO16)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Convert, BayerRG12p_to_RGB8, "BayerRG12p", CImageTarget::RGB8)
    ->Unit(benchmark::kMillisecond);

}  // namespace
