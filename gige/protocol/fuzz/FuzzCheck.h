// What a fuzz target asserts: an abort is a finding libFuzzer keeps.
#pragma once

#include <cstdlib>

inline void Check(bool condition) {
  if (!condition) std::abort();
}
