#pragma once

#include <string>

#include "Reading.h"
#include "RegisterImage.h"

namespace differential {

// Loads one description into an engine, connects every port to the image and reads every
// node: kind, access mode and, where readable, value, bounds and enumeration entries.
LoadResult ReadWithOurEngine(const std::string& text, const RegisterImage& image);
LoadResult ReadWithPeerEngine(const std::string& text, const RegisterImage& image);
// How many warnings and failed checks the peer engine logged so far.
long PeerEngineMessages();

// Register contents are read up to this length; a longer one is compared by its length
// alone (real descriptions have lengths from formulas over random bytes).
inline constexpr long long kRegisterReadCap = 4096;

// Text of the access modes and kinds, the same on both sides.
inline const char* const kAccessNames[] = {"NI", "NA", "WO", "RO", "RW"};

}  // namespace differential
