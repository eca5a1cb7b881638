// Running a plain loop a second time compiled for AVX2, picked at run time: the compiler
// vectorises the same source for the wider unit, and results stay bit-identical.
#pragma once

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KDGA_WIDE_KERNELS 1
// The attribute of the AVX2 copy; the kernel it calls must be always_inline so that it is
// compiled again inside it rather than called as the baseline copy.
#define KDGA_WIDE_TARGET __attribute__((target("avx2")))
#else
#define KDGA_WIDE_KERNELS 0
#define KDGA_WIDE_TARGET
#endif

#define KDGA_KERNEL_INLINE __attribute__((always_inline)) inline

namespace KdGenericDeviceAccess::detail {

// Whether this processor runs the AVX2 copies (asked once).
inline bool RunsWideKernels() noexcept {
#if KDGA_WIDE_KERNELS
  static const bool runs = __builtin_cpu_supports("avx2");
  return runs;
#else
  return false;
#endif
}

}  // namespace KdGenericDeviceAccess::detail
