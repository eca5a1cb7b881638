// The live heap of this test program and its peak since the last reset, in bytes.
#pragma once

#include <cstddef>

namespace kdga_test {
std::size_t LiveHeap();
std::size_t PeakHeap();
void ResetPeakHeap();
}  // namespace kdga_test
