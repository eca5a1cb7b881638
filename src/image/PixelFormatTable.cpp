/*
 * Holds a compile-time table of pixel formats and answers lookups in it by name or by value. Each
 * row pairs the public description of a format with an internal layout, which tells the unpacking
 * code how many bits of a sample count and how its colours are arranged. Lookups scan the rows in
 * order and return pointers into the table, which has static storage, so callers neither free them
 * nor see them expire. Nothing changes the table at run time, so concurrent lookups need no lock.
 */
#include "image/PixelFormatTable.h"

#include <iterator>
#include <string_view>

#include "frame/ProducerCalls.h"

namespace KdGenericDeviceAccess {
namespace detail {
namespace {

// The packing picks the reader in UnpackSamples: LSB and GigE have their own, and any other value
// is read as whole bytes or 16-bit words. The planar rows below carry no layout.
constexpr CPixelPacking kUnpacked = CPixelPacking::UNPACKED;
constexpr CPixelPacking kLsb = CPixelPacking::PACKED_LSB;
constexpr CPixelPacking kGigE = CPixelPacking::PACKED_GIGE;
constexpr CPixelPacking kPlanar = CPixelPacking::PLANAR;

// The bits are the significant ones, not the storage size: Mono10 takes 16 bits per pixel but
// passes 10, so UnpackUnpacked masks each word with 0x3FF.
constexpr PixelLayout Grey(std::uint8_t bits) {
  return {PixelFamily::kGrey, bits, 0};
}
// Red at column `x`, line `y` of the 2 x 2 tile.
constexpr PixelLayout Bayer(std::uint8_t bits, int x, int y) {
  // Both coordinates must be 0 or 1, since x fills bit 0 and y bit 1: GR gives 1, RG 0, GB 2 and
  // BG 3.
  return {PixelFamily::kBayer, bits, static_cast<std::uint8_t>(x | (y << 1))};
}
// Samples are fixed at 8 bits, so the wider RGB rows go without a layout. The flags combine: BGRa8
// gives 1 | 2 = 3, RGBa8 gives 2.
constexpr PixelLayout Rgb(bool blueFirst, bool alpha) {
  return {PixelFamily::kRgb, 8, static_cast<std::uint8_t>((blueFirst ? 1 : 0) | (alpha ? 2 : 0))};
}
// The YUV and YCbCr rows of the same byte order share one layout, so the layout alone does not
// tell them apart.
constexpr PixelLayout Yuv422(bool chromaFirst) {
  return {PixelFamily::kYuv422, 8, static_cast<std::uint8_t>(chromaFirst ? 1 : 0)};
}
// The member defaults make this family kNone. As the default argument of Entry, it applies to
// every row that names no layout.
constexpr PixelLayout kNoConversion{};

// The value's bits 16..23 are the bits per pixel.
constexpr PixelFormatEntry Entry(const char* name, std::uint32_t value, CPixelPacking packing,
                                 PixelLayout layout = kNoConversion) {
  // Deriving the size keeps it from disagreeing with the value: 0x010C0004 >> 16 is 0x010C, and
  // the mask drops the 0x01 above, leaving 0x0C = 12 bits.
  return {{name, value, (value >> 16) & 0xFFu, packing}, layout};
}

// Bayer formats come in four phases: GR, RG, GB, BG (red at column 1, 0, 0, 1 of line 0, 0,
// 1, 1).
constexpr PixelFormatEntry kFormats[] = {
    Entry("Mono1p", 0x01010037, kLsb),
    Entry("Mono2p", 0x01020038, kLsb),
    Entry("Mono4p", 0x01040039, kLsb),
    Entry("Mono8", 0x01080001, kUnpacked, Grey(8)),
    Entry("Mono8s", 0x01080002, kUnpacked),
    Entry("Mono10", 0x01100003, kUnpacked, Grey(10)),
    Entry("Mono10Packed", 0x010C0004, kGigE, Grey(10)),
    Entry("Mono10p", 0x010A0046, kLsb, Grey(10)),
    Entry("Mono12", 0x01100005, kUnpacked, Grey(12)),
    Entry("Mono12Packed", 0x010C0006, kGigE, Grey(12)),
    Entry("Mono12p", 0x010C0047, kLsb, Grey(12)),
    Entry("Mono14", 0x01100025, kUnpacked, Grey(14)),
    Entry("Mono16", 0x01100007, kUnpacked, Grey(16)),

    Entry("BayerGR8", 0x01080008, kUnpacked, Bayer(8, 1, 0)),
    Entry("BayerRG8", 0x01080009, kUnpacked, Bayer(8, 0, 0)),
    Entry("BayerGB8", 0x0108000A, kUnpacked, Bayer(8, 0, 1)),
    Entry("BayerBG8", 0x0108000B, kUnpacked, Bayer(8, 1, 1)),
    Entry("BayerGR10", 0x0110000C, kUnpacked, Bayer(10, 1, 0)),
    Entry("BayerRG10", 0x0110000D, kUnpacked, Bayer(10, 0, 0)),
    Entry("BayerGB10", 0x0110000E, kUnpacked, Bayer(10, 0, 1)),
    Entry("BayerBG10", 0x0110000F, kUnpacked, Bayer(10, 1, 1)),
    Entry("BayerGR12", 0x01100010, kUnpacked, Bayer(12, 1, 0)),
    Entry("BayerRG12", 0x01100011, kUnpacked, Bayer(12, 0, 0)),
    Entry("BayerGB12", 0x01100012, kUnpacked, Bayer(12, 0, 1)),
    Entry("BayerBG12", 0x01100013, kUnpacked, Bayer(12, 1, 1)),
    Entry("BayerGR10Packed", 0x010C0026, kGigE, Bayer(10, 1, 0)),
    Entry("BayerRG10Packed", 0x010C0027, kGigE, Bayer(10, 0, 0)),
    Entry("BayerGB10Packed", 0x010C0028, kGigE, Bayer(10, 0, 1)),
    Entry("BayerBG10Packed", 0x010C0029, kGigE, Bayer(10, 1, 1)),
    Entry("BayerGR12Packed", 0x010C002A, kGigE, Bayer(12, 1, 0)),
    Entry("BayerRG12Packed", 0x010C002B, kGigE, Bayer(12, 0, 0)),
    Entry("BayerGB12Packed", 0x010C002C, kGigE, Bayer(12, 0, 1)),
    Entry("BayerBG12Packed", 0x010C002D, kGigE, Bayer(12, 1, 1)),
    Entry("BayerGR16", 0x0110002E, kUnpacked, Bayer(16, 1, 0)),
    Entry("BayerRG16", 0x0110002F, kUnpacked, Bayer(16, 0, 0)),
    Entry("BayerGB16", 0x01100030, kUnpacked, Bayer(16, 0, 1)),
    Entry("BayerBG16", 0x01100031, kUnpacked, Bayer(16, 1, 1)),
    Entry("BayerBG10p", 0x010A0052, kLsb, Bayer(10, 1, 1)),
    Entry("BayerBG12p", 0x010C0053, kLsb, Bayer(12, 1, 1)),
    Entry("BayerGB10p", 0x010A0054, kLsb, Bayer(10, 0, 1)),
    Entry("BayerGB12p", 0x010C0055, kLsb, Bayer(12, 0, 1)),
    Entry("BayerGR10p", 0x010A0056, kLsb, Bayer(10, 1, 0)),
    Entry("BayerGR12p", 0x010C0057, kLsb, Bayer(12, 1, 0)),
    Entry("BayerRG10p", 0x010A0058, kLsb, Bayer(10, 0, 0)),
    Entry("BayerRG12p", 0x010C0059, kLsb, Bayer(12, 0, 0)),

    Entry("RGB8", 0x02180014, kUnpacked, Rgb(false, false)),
    Entry("BGR8", 0x02180015, kUnpacked, Rgb(true, false)),
    Entry("RGBa8", 0x02200016, kUnpacked, Rgb(false, true)),
    Entry("BGRa8", 0x02200017, kUnpacked, Rgb(true, true)),
    Entry("RGB10", 0x02300018, kUnpacked),
    Entry("BGR10", 0x02300019, kUnpacked),
    Entry("RGB12", 0x0230001A, kUnpacked),
    Entry("BGR12", 0x0230001B, kUnpacked),
    Entry("RGB16", 0x02300033, kUnpacked),
    Entry("RGB8_Planar", 0x02180021, kPlanar),
    Entry("RGB10_Planar", 0x02300022, kPlanar),
    Entry("RGB12_Planar", 0x02300023, kPlanar),
    Entry("RGB16_Planar", 0x02300024, kPlanar),

    Entry("YUV411_8_UYYVYY", 0x020C001E, kUnpacked),
    Entry("YUV422_8_UYVY", 0x0210001F, kUnpacked, Yuv422(true)),
    Entry("YUV422_8", 0x02100032, kUnpacked, Yuv422(false)),
    Entry("YUV8_UYV", 0x02180020, kUnpacked),
    Entry("YCbCr8_CbYCr", 0x0218003A, kUnpacked),
    Entry("YCbCr422_8", 0x0210003B, kUnpacked, Yuv422(false)),
    Entry("YCbCr422_8_CbYCrY", 0x02100043, kUnpacked, Yuv422(true)),
    Entry("YCbCr411_8_CbYYCrYY", 0x020C003C, kUnpacked),

    Entry("Coord3D_A8", 0x010800AF, kUnpacked),
    Entry("Coord3D_B8", 0x010800B0, kUnpacked),
    Entry("Coord3D_C8", 0x010800B1, kUnpacked, Grey(8)),
    Entry("Coord3D_ABC8", 0x021800B2, kUnpacked),
    Entry("Coord3D_ABC8_Planar", 0x021800B3, kPlanar),
    Entry("Coord3D_A16", 0x011000B6, kUnpacked),
    Entry("Coord3D_B16", 0x011000B7, kUnpacked),
    Entry("Coord3D_C16", 0x011000B8, kUnpacked, Grey(16)),
    Entry("Coord3D_ABC16", 0x023000B9, kUnpacked),
    Entry("Coord3D_ABC16_Planar", 0x023000BA, kPlanar),
    Entry("Coord3D_A32f", 0x012000BD, kUnpacked),
    Entry("Coord3D_B32f", 0x012000BE, kUnpacked),
    Entry("Coord3D_C32f", 0x012000BF, kUnpacked),
    Entry("Coord3D_ABC32f", 0x026000C0, kUnpacked),
    Entry("Coord3D_ABC32f_Planar", 0x026000C1, kPlanar),
    Entry("Confidence1", 0x010800C4, kUnpacked),
    Entry("Confidence1p", 0x010100C5, kLsb),
    Entry("Confidence8", 0x010800C6, kUnpacked, Grey(8)),
    Entry("Confidence16", 0x011000C7, kUnpacked),
    Entry("Confidence32f", 0x012000C8, kUnpacked),
};

}  // namespace

// The full 64 bits are compared, so a value with anything set above bit 31 matches no row instead
// of being cut down to one that does.
const PixelFormatEntry* FindPixelFormatEntry(std::uint64_t value) noexcept {
  for (const auto& entry : kFormats) {
    // The loop variable has to stay a reference: with a copy, the returned address would dangle
    // once the loop step ends.
    if (entry.info.value == value) return &entry;
  }
  return nullptr;
}

}  // namespace detail

// The match is exact and case-sensitive: "Mono8" is found, while "mono8" and an empty name give
// nullptr.
const CPixelFormatInfo* CPixelFormat::FindByName(const std::string& name) noexcept {
  for (const auto& entry : detail::kFormats) {
    if (name == entry.info.name) return &entry.info;
  }
  return nullptr;
}

const CPixelFormatInfo* CPixelFormat::FindByValue(std::uint64_t value) noexcept {
  const detail::PixelFormatEntry* entry = detail::FindPixelFormatEntry(value);
  // An unknown value has no entry to take a member of, hence the test. Only the public part is
  // handed out; the layout stays internal.
  return entry ? &entry->info : nullptr;
}

std::vector<CPixelFormatInfo> CPixelFormat::GetAll() {
  static constexpr std::string_view kContext = "CPixelFormat GetAll";
  // Unlike the lookups, this allocates and so can throw, which is why the copying runs inside
  // RunOperation.
  return detail::RunOperation(kContext, [] {
    std::vector<CPixelFormatInfo> all;
    // Reserving the exact row count means one allocation, with no regrowth while copying.
    all.reserve(std::size(detail::kFormats));
    // Formats without a conversion layout are listed too, and the copies do not show which ones
    // those are. The order is that of the table.
    for (const auto& entry : detail::kFormats) all.push_back(entry.info);
    return all;
  });
}

}  // namespace KdGenericDeviceAccess
