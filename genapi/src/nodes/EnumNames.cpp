#include "nodes/EnumNames.h"

#include "util/Text.h"

namespace GenApi {
namespace impl {

namespace {
template <class E>
struct Spelling {
  std::string_view text;
  E value;
};

template <class E, std::size_t N>
E Find(const Spelling<E> (&table)[N], std::string_view text, E fallback) {
  text = Trim(text);
  for (const Spelling<E>& entry : table)
    if (entry.text.size() == text.size() && EqualsNoCase(entry.text, text)) return entry.value;
  return fallback;
}

constexpr Spelling<EAccessMode> kAccessModes[] = {
    {"RW", RW}, {"RO", RO}, {"WO", WO}, {"NA", NA}, {"NI", NI}};
constexpr Spelling<EVisibility> kVisibilities[] = {
    {"Beginner", Beginner}, {"Expert", Expert}, {"Guru", Guru}, {"Invisible", Invisible}};
constexpr Spelling<ECachingMode> kCachingModes[] = {
    {"NoCache", NoCache}, {"WriteThrough", WriteThrough}, {"WriteAround", WriteAround}};
constexpr Spelling<ERepresentation> kRepresentations[] = {
    {"Linear", Linear},         {"Logarithmic", Logarithmic}, {"Boolean", Boolean},
    {"PureNumber", PureNumber}, {"HexNumber", HexNumber},     {"IPV4Address", IPV4Address},
    {"MACAddress", MACAddress}};
constexpr Spelling<EEndianess> kEndianesses[] = {{"BigEndian", BigEndian},
                                                 {"LittleEndian", LittleEndian}};
constexpr Spelling<ESign> kSigns[] = {{"Signed", Signed}, {"Unsigned", Unsigned}};
constexpr Spelling<EDisplayNotation> kNotations[] = {
    {"Automatic", fnAutomatic}, {"Fixed", fnFixed}, {"Scientific", fnScientific}};
constexpr Spelling<ESlope> kSlopes[] = {{"Increasing", Increasing},
                                        {"Decreasing", Decreasing},
                                        {"Varying", Varying},
                                        {"Automatic", Automatic}};
constexpr Spelling<ENameSpace> kNameSpaces[] = {{"Standard", Standard}, {"Custom", Custom}};
}  // namespace

EAccessMode ParseAccessMode(std::string_view text, EAccessMode fallback) {
  return Find(kAccessModes, text, fallback);
}
EVisibility ParseVisibility(std::string_view text, EVisibility fallback) {
  return Find(kVisibilities, text, fallback);
}
ECachingMode ParseCachingMode(std::string_view text, ECachingMode fallback) {
  return Find(kCachingModes, text, fallback);
}
ERepresentation ParseRepresentation(std::string_view text, ERepresentation fallback) {
  return Find(kRepresentations, text, fallback);
}
EEndianess ParseEndianess(std::string_view text, EEndianess fallback) {
  return Find(kEndianesses, text, fallback);
}
ESign ParseSign(std::string_view text, ESign fallback) {
  return Find(kSigns, text, fallback);
}
EDisplayNotation ParseDisplayNotation(std::string_view text, EDisplayNotation fallback) {
  return Find(kNotations, text, fallback);
}
ESlope ParseSlope(std::string_view text, ESlope fallback) {
  return Find(kSlopes, text, fallback);
}
ENameSpace ParseNameSpace(std::string_view text, ENameSpace fallback) {
  return Find(kNameSpaces, text, fallback);
}

const char* AccessModeName(EAccessMode mode) {
  for (const auto& entry : kAccessModes)
    if (entry.value == mode) return entry.text.data();
  return "undefined";
}

}  // namespace impl
}  // namespace GenApi
