#include "image/BayerDemosaic.h"

#include <cstddef>
#include <type_traits>
#include <vector>

#include "image/SampleUnpack.h"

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

template <bool firstOnColour, typename Sample>
void InteriorPairs(const Lines<Sample>& in, std::size_t begin, std::size_t end, int lineColour,
                   unsigned shift, std::uint8_t* out) noexcept {
  std::size_t x = begin;
  for (; x + 1 < end; x += 2) {
    Pixel<firstOnColour>(in, x - 1, x, x + 1, lineColour, shift, out + 3 * x);
    Pixel<!firstOnColour>(in, x, x + 1, x + 2, lineColour, shift, out + 3 * (x + 1));
  }
  if (x < end) Pixel<firstOnColour>(in, x - 1, x, x + 1, lineColour, shift, out + 3 * x);
}

// One line: `colourColumn` is the parity of the columns holding red or blue on this line.
template <typename Sample>
void DemosaicLine(const Lines<Sample>& in, std::size_t width, std::size_t colourColumn,
                  int lineColour, unsigned shift, std::uint8_t* out) noexcept {
  const auto edge = [&](std::size_t l, std::size_t x, std::size_t r) {
    if (x % 2 == colourColumn) {
      Pixel<true>(in, l, x, r, lineColour, shift, out + 3 * x);
    } else {
      Pixel<false>(in, l, x, r, lineColour, shift, out + 3 * x);
    }
  };
  edge(1, 0, 1);
  if (colourColumn == 1) {
    InteriorPairs<true>(in, 1, width - 1, lineColour, shift, out);
  } else {
    InteriorPairs<false>(in, 1, width - 1, lineColour, shift, out);
  }
  edge(width - 2, width - 1, width - 2);
}

// Mirrors a line index without repeating the edge line.
std::size_t Mirror(std::ptrdiff_t y, std::size_t height) noexcept {
  if (y < 0) return 1;
  if (static_cast<std::size_t>(y) >= height) return height - 2;
  return static_cast<std::size_t>(y);
}

template <typename LineAt>
void DemosaicLines(const SourceImage& source, unsigned shift, LineAt&& lineAt, std::uint8_t* rgb) {
  const std::size_t redColumn = source.entry->layout.variant & 1;
  const std::size_t redLine = (source.entry->layout.variant >> 1) & 1;
  for (std::size_t y = 0; y < source.height; ++y) {
    const auto up = lineAt(Mirror(static_cast<std::ptrdiff_t>(y) - 1, source.height));
    const auto mid = lineAt(y);
    const auto down = lineAt(Mirror(static_cast<std::ptrdiff_t>(y) + 1, source.height));
    const bool redOnLine = y % 2 == redLine;
    // Blue sits diagonal to red, so on a blue line it takes the other column parity.
    DemosaicLine(Lines<std::remove_const_t<std::remove_pointer_t<decltype(mid)>>>{up, mid, down},
                 source.width, redOnLine ? redColumn : 1 - redColumn, redOnLine ? 0 : 2, shift,
                 rgb + y * source.width * 3);
  }
}

}  // namespace

void DemosaicBayer(const SourceImage& source, std::uint8_t* rgb) {
  const PixelFormatEntry& entry = *source.entry;
  if (entry.info.bitsPerPixel == 8) {
    DemosaicLines(
        source, 0, [&](std::size_t y) { return source.LineBytes(y); }, rgb);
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
  DemosaicLines(source, entry.layout.sampleBits - 8u, lineAt, rgb);
}

}  // namespace KdGenericDeviceAccess::detail
