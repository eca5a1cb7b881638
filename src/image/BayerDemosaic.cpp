#include "image/BayerDemosaic.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "image/BayerBytesAvx2.h"
#include "image/SampleUnpack.h"
#include "image/WideKernels.h"

namespace KdGenericDeviceAccess::detail {
namespace {

// The three lines around the one being filled; `up` and `down` are mirrored at the border.
template <typename Sample>
struct Lines {
  const Sample* up;
  const Sample* mid;
  const Sample* down;
};

// One output pixel. `onColour`: the pixel is this line's red or blue (not green);
// `lineColour` is 0 for a red line (red and green), 2 for a blue line (green and blue).
// l and r are the mirrored neighbour columns.
template <bool onColour, typename Sample>
inline void Pixel(const Lines<Sample>& in, std::size_t l, std::size_t x, std::size_t r,
                  int lineColour, unsigned shift, std::uint8_t* out) noexcept {
  unsigned own, cross, diagonal;
  if (onColour) {
    own = in.mid[x];
    cross = (in.mid[l] + in.mid[r] + in.up[x] + in.down[x] + 2u) >> 2;     // green
    diagonal = (in.up[l] + in.up[r] + in.down[l] + in.down[r] + 2u) >> 2;  // the other colour
    out[lineColour] = static_cast<std::uint8_t>(own >> shift);
    out[1] = static_cast<std::uint8_t>(cross >> shift);
    out[2 - lineColour] = static_cast<std::uint8_t>(diagonal >> shift);
  } else {
    own = in.mid[x];                               // green
    cross = (in.mid[l] + in.mid[r] + 1u) >> 1;     // this line's colour
    diagonal = (in.up[x] + in.down[x] + 1u) >> 1;  // the other line's colour
    out[lineColour] = static_cast<std::uint8_t>(cross >> shift);
    out[1] = static_cast<std::uint8_t>(own >> shift);
    out[2 - lineColour] = static_cast<std::uint8_t>(diagonal >> shift);
  }
}

// Pixels demosaiced at a time: three planes of them live on the stack.
constexpr std::size_t kRun = 256;

// Selection masks by column: all ones where the pixel is green (off this line's colour).
struct ColumnMasks {
  std::uint8_t mask[kRun + 1];
  constexpr ColumnMasks() : mask{} {
    for (std::size_t i = 0; i < kRun + 1; ++i) mask[i] = i % 2 ? 0xFF : 0;
  }
};
constexpr ColumnMasks kColumnMasks{};

// The three colours of `count` pixels as planes, for windows whose index 0 is the left
// neighbour of the first pixel. Every pixel computes both its cases, reduces them to 8 bits
// and selects by mask, so the loop has no branch and the compiler vectorises it. `Wide`
// holds a sum of four samples.
template <typename Sample, typename Wide, unsigned kShift>
KDGA_KERNEL_INLINE void ColourPlanes(const Sample* __restrict up, const Sample* __restrict mid,
                                     const Sample* __restrict down, std::size_t count,
                                     unsigned phase, std::uint8_t* __restrict own,
                                     std::uint8_t* __restrict green,
                                     std::uint8_t* __restrict other) noexcept {
  using Byte = std::uint8_t;
  const Byte* __restrict offColour = kColumnMasks.mask + phase;
  for (std::size_t x = 0; x < count; ++x) {
    const Wide left = mid[x], right = mid[x + 2];
    const Wide above = up[x + 1], below = down[x + 1];
    const Byte self = static_cast<Byte>(mid[x + 1] >> kShift);
    const Byte across = static_cast<Byte>((static_cast<Wide>(left + right + 1u) >> 1) >> kShift);
    const Byte vertical = static_cast<Byte>((static_cast<Wide>(above + below + 1u) >> 1) >> kShift);
    const Byte cross =
        static_cast<Byte>((static_cast<Wide>(left + right + above + below + 2u) >> 2) >> kShift);
    const Byte diagonal = static_cast<Byte>(
        (static_cast<Wide>(up[x] + up[x + 2] + down[x] + down[x + 2] + 2u) >> 2) >> kShift);
    const Byte m = offColour[x];
    own[x] = static_cast<Byte>((self & ~m) | (across & m));
    green[x] = static_cast<Byte>((cross & ~m) | (self & m));
    other[x] = static_cast<Byte>((diagonal & ~m) | (vertical & m));
  }
}

KDGA_KERNEL_INLINE void InterleaveRgb(const std::uint8_t* __restrict red,
                                      const std::uint8_t* __restrict green,
                                      const std::uint8_t* __restrict blue, std::size_t count,
                                      std::uint8_t* __restrict out) noexcept {
  for (std::size_t x = 0; x < count; ++x) {
    out[3 * x] = red[x];
    out[3 * x + 1] = green[x];
    out[3 * x + 2] = blue[x];
  }
}

// `count` pixels from column 1 on, `up`, `mid` and `down` pointing at column 0. `phase` is 0
// when column 1 holds this line's colour.
template <typename Sample>
using InteriorRun = void (*)(const Sample* up, const Sample* mid, const Sample* down,
                             std::size_t count, unsigned phase, bool redLine,
                             std::uint8_t* out) noexcept;

template <typename Sample, typename Wide, unsigned kShift>
KDGA_KERNEL_INLINE void Interior(const Sample* up, const Sample* mid, const Sample* down,
                                 std::size_t count, unsigned phase, bool redLine,
                                 std::uint8_t* out) noexcept {
  std::uint8_t own[kRun], green[kRun], other[kRun];
  for (std::size_t done = 0; done < count; done += kRun) {  // kRun is even: the phase holds
    const std::size_t run = std::min(kRun, count - done);
    ColourPlanes<Sample, Wide, kShift>(up + done, mid + done, down + done, run, phase, own, green,
                                       other);
    InterleaveRgb(redLine ? own : other, green, redLine ? other : own, run, out + 3 * done);
  }
}

template <typename Sample, typename Wide, unsigned kShift>
void InteriorBaseline(const Sample* up, const Sample* mid, const Sample* down, std::size_t count,
                      unsigned phase, bool redLine, std::uint8_t* out) noexcept {
  Interior<Sample, Wide, kShift>(up, mid, down, count, phase, redLine, out);
}

template <typename Sample, typename Wide, unsigned kShift>
KDGA_WIDE_TARGET void InteriorWide(const Sample* up, const Sample* mid, const Sample* down,
                                   std::size_t count, unsigned phase, bool redLine,
                                   std::uint8_t* out) noexcept {
  Interior<Sample, Wide, kShift>(up, mid, down, count, phase, redLine, out);
}

template <typename Sample, typename Wide, unsigned kShift>
InteriorRun<Sample> PickInterior() noexcept {
  return RunsWideKernels() ? InteriorWide<Sample, Wide, kShift>
                           : InteriorBaseline<Sample, Wide, kShift>;
}

#if KDGA_WIDE_KERNELS
// 8-bit samples on AVX2: the hand-written kernel, the plain loop for lines too short for it.
KDGA_WIDE_TARGET void InteriorBytesAvx2(const std::uint8_t* up, const std::uint8_t* mid,
                                        const std::uint8_t* down, std::size_t count, unsigned phase,
                                        bool redLine, std::uint8_t* out) noexcept {
  const std::size_t done = DemosaicBytesAvx2(up, mid, down, count, phase, redLine, out);
  Interior<std::uint8_t, std::uint16_t, 0>(up + done, mid + done, down + done, count - done, phase,
                                           redLine, out + 3 * done);
}
#endif

InteriorRun<std::uint8_t> ByteSampleInterior() noexcept {
#if KDGA_WIDE_KERNELS
  if (RunsWideKernels()) return InteriorBytesAvx2;
#endif
  return InteriorBaseline<std::uint8_t, std::uint16_t, 0>;
}

// One line: `colourColumn` is the parity of the columns holding red or blue on this line.
// The two border columns take the mirrored neighbours; the interior runs branch-free.
template <typename Sample>
void DemosaicLine(const Lines<Sample>& in, std::size_t width, std::size_t colourColumn,
                  int lineColour, unsigned shift, InteriorRun<Sample> interior,
                  std::uint8_t* out) noexcept {
  const auto edge = [&](std::size_t l, std::size_t x, std::size_t r) {
    if (x % 2 == colourColumn) {
      Pixel<true>(in, l, x, r, lineColour, shift, out + 3 * x);
    } else {
      Pixel<false>(in, l, x, r, lineColour, shift, out + 3 * x);
    }
  };
  edge(1, 0, 1);
  interior(in.up, in.mid, in.down, width - 2, static_cast<unsigned>(1 - colourColumn),
           lineColour == 0, out + 3);
  edge(width - 2, width - 1, width - 2);
}

// Mirrors a line index without repeating the edge line.
std::size_t Mirror(std::ptrdiff_t y, std::size_t height) noexcept {
  if (y < 0) return 1;
  if (static_cast<std::size_t>(y) >= height) return height - 2;
  return static_cast<std::size_t>(y);
}

template <typename Sample, typename LineAt>
void DemosaicLines(const SourceImage& source, unsigned shift, InteriorRun<Sample> interior,
                   LineAt&& lineAt, std::uint8_t* rgb) {
  const std::size_t redColumn = source.entry->layout.variant & 1;
  const std::size_t redLine = (source.entry->layout.variant >> 1) & 1;
  for (std::size_t y = 0; y < source.height; ++y) {
    const auto up = lineAt(Mirror(static_cast<std::ptrdiff_t>(y) - 1, source.height));
    const auto mid = lineAt(y);
    const auto down = lineAt(Mirror(static_cast<std::ptrdiff_t>(y) + 1, source.height));
    const bool redOnLine = y % 2 == redLine;
    // Blue sits diagonal to red, so on a blue line it takes the other column parity.
    DemosaicLine(Lines<Sample>{up, mid, down}, source.width, redOnLine ? redColumn : 1 - redColumn,
                 redOnLine ? 0 : 2, shift, interior, rgb + y * source.width * 3);
  }
}

// Samples of more than 8 bits: the shift to 8 bits is a constant of the loop. Sums of four
// samples of up to 14 bits fit 16 bits.
InteriorRun<std::uint16_t> WideSampleInterior(unsigned bits) noexcept {
  switch (bits) {
    case 10:
      return PickInterior<std::uint16_t, std::uint16_t, 2>();
    case 12:
      return PickInterior<std::uint16_t, std::uint16_t, 4>();
    case 14:
      return PickInterior<std::uint16_t, std::uint16_t, 6>();
    default:
      return PickInterior<std::uint16_t, std::uint32_t, 8>();
  }
}

}  // namespace

void DemosaicBayer(const SourceImage& source, std::uint8_t* rgb) {
  const PixelFormatEntry& entry = *source.entry;
  if (entry.info.bitsPerPixel == 8) {
    DemosaicLines<std::uint8_t>(
        source, 0, ByteSampleInterior(), [&](std::size_t y) { return source.LineBytes(y); }, rgb);
    return;
  }
  // Three unpacked lines, line y in slot y % 3: the mirrored neighbours of every line are
  // among the last three unpacked.
  const std::size_t width = source.width;
  std::vector<std::uint16_t> ring(3 * width);
  std::size_t unpacked = 0;  // lines unpacked so far
  const auto lineAt = [&](std::size_t y) -> const std::uint16_t* {
    for (; unpacked <= y; ++unpacked) {
      UnpackSamples(entry, source.Line(unpacked), width, ring.data() + unpacked % 3 * width);
    }
    return ring.data() + y % 3 * width;
  };
  DemosaicLines<std::uint16_t>(source, entry.layout.sampleBits - 8u,
                               WideSampleInterior(entry.layout.sampleBits), lineAt, rgb);
}

}  // namespace KdGenericDeviceAccess::detail
