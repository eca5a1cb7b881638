#pragma once

#include <string_view>

#include "GenApi/Types.h"

namespace GenApi {
namespace impl {

// The description's spellings of the engine's enumerations, matched without regard to case.
// A spelling that is not known gives the fallback: descriptions in the field carry typos
// ("R" for an access mode), and one such element must not make the whole file unusable.
EAccessMode ParseAccessMode(std::string_view text, EAccessMode fallback);
EVisibility ParseVisibility(std::string_view text, EVisibility fallback);
ECachingMode ParseCachingMode(std::string_view text, ECachingMode fallback);
ERepresentation ParseRepresentation(std::string_view text, ERepresentation fallback);
EEndianess ParseEndianess(std::string_view text, EEndianess fallback);
ESign ParseSign(std::string_view text, ESign fallback);
EDisplayNotation ParseDisplayNotation(std::string_view text, EDisplayNotation fallback);
ESlope ParseSlope(std::string_view text, ESlope fallback);
ENameSpace ParseNameSpace(std::string_view text, ENameSpace fallback);

const char* AccessModeName(EAccessMode mode);

}  // namespace impl
}  // namespace GenApi
