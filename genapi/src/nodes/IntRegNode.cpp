#include "nodes/IntRegNode.h"

#include <limits>

#include "nodemap/NodeMap.h"
#include "nodes/ByteOrder.h"
#include "util/Text.h"

namespace GenApi {
namespace impl {

IntRegNode::IntRegNode(NodeMap& map, const NodeDefinition& definition, const Defaults& defaults)
    : RegisterBacked(map, definition), endianess_(defaults.endianess), sign_(defaults.sign) {
  reg_.Load(*this, definition, defaults.mode, defaults.length);
  endianess_ = ParseEndianess(definition.Text("Endianess"), endianess_);
  sign_ = ParseSign(definition.Text("Sign"), sign_);
  if (definition.Has("Bit")) {
    masked_ = true;
    lsb_ = msb_ = IntElement(definition, "Bit", 0);
  } else if (definition.Has("LSB") || definition.Has("MSB")) {
    masked_ = true;
    lsb_ = IntElement(definition, "LSB", 0);
    msb_ = IntElement(definition, "MSB", lsb_);
    if (!definition.Has("LSB")) lsb_ = msb_;
  }
}

IntRegNode::Field IntRegNode::FieldOf(std::int64_t length) const {
  if (length < 1 || length > 8)
    ThrowRuntime("an integer register must be 1 to 8 bytes long, not " + std::to_string(length));
  const std::int64_t bits = length * 8;
  if (!masked_) return Field{0, static_cast<unsigned>(bits)};
  if (lsb_ < 0 || lsb_ >= bits || msb_ < 0 || msb_ >= bits)
    ThrowRuntime("bit " + std::to_string(lsb_ < 0 || lsb_ >= bits ? lsb_ : msb_) +
                 " lies outside the " + std::to_string(length) + "-byte register");
  std::int64_t low = lsb_ < msb_ ? lsb_ : msb_;
  std::int64_t high = lsb_ < msb_ ? msb_ : lsb_;
  // Big-endian descriptions number bit 0 as the most significant bit.
  std::int64_t shift = endianess_ == BigEndian ? bits - 1 - high : low;
  return Field{static_cast<unsigned>(shift), static_cast<unsigned>(high - low + 1)};
}

std::uint64_t IntRegNode::Raw(const std::vector<std::uint8_t>& bytes) const {
  return LoadUnsigned(bytes.data(), bytes.size(), endianess_);
}

std::int64_t IntRegNode::Decode(const std::vector<std::uint8_t>& bytes) const {
  Field field = FieldOf(static_cast<std::int64_t>(bytes.size()));
  std::uint64_t value = (Raw(bytes) >> field.shift) & LowMask(field.width);
  if (sign_ == Signed) return SignExtend(value, field.width);
  return static_cast<std::int64_t>(value);
}

std::int64_t IntRegNode::EvalInt(bool ignoreCache) {
  FieldOf(reg_.Length(ignoreCache));  // an impossible field is refused before any read
  return Decode(reg_.Read(ignoreCache));
}

bool IntRegNode::SameRegisterValue(const std::vector<std::uint8_t>& a,
                                   const std::vector<std::uint8_t>& b) const {
  if (a.size() != b.size() || a.empty() || a.size() > 8) return a == b;
  Field field = FieldOf(static_cast<std::int64_t>(a.size()));
  std::uint64_t mask = LowMask(field.width) << field.shift;
  return (Raw(a) & mask) == (Raw(b) & mask);
}

std::int64_t IntRegNode::IntMin() {
  Field field = FieldOf(reg_.Length(false));
  if (sign_ == Unsigned) return 0;
  return field.width >= 64 ? std::numeric_limits<std::int64_t>::min()
                           : -static_cast<std::int64_t>(std::uint64_t{1} << (field.width - 1));
}

std::int64_t IntRegNode::IntMax() {
  Field field = FieldOf(reg_.Length(false));
  if (sign_ == Unsigned)
    return field.width >= 63 ? std::numeric_limits<std::int64_t>::max()
                             : static_cast<std::int64_t>(LowMask(field.width));
  return field.width >= 64 ? std::numeric_limits<std::int64_t>::max()
                           : static_cast<std::int64_t>(LowMask(field.width - 1));
}

void IntRegNode::StoreInt(std::int64_t value) {
  std::int64_t length = reg_.Length(false);
  Field field = FieldOf(length);
  // The value must fit the field: writing a truncated number would silently change it.
  bool fits;
  if (field.width >= 64) {
    fits = true;
  } else if (sign_ == Signed) {
    std::int64_t low = -static_cast<std::int64_t>(std::uint64_t{1} << (field.width - 1));
    std::int64_t high = static_cast<std::int64_t>(LowMask(field.width - 1));
    fits = value >= low && value <= high;
  } else {
    fits = value >= 0 && static_cast<std::uint64_t>(value) <= LowMask(field.width);
  }
  if (!fits)
    ThrowRange("value " + std::to_string(value) + " does not fit the register's " +
               std::to_string(field.width) + " bits");
  std::uint8_t bytes[8] = {};
  std::uint64_t raw = 0;
  if (masked_ && field.width < static_cast<unsigned>(length * 8)) {
    // Read-modify-write keeps the register's other bits.
    const std::vector<std::uint8_t>& current = reg_.Read(reg_.Caching() == NoCache);
    raw = Raw(current);
  }
  std::uint64_t mask = LowMask(field.width) << field.shift;
  raw = (raw & ~mask) | ((static_cast<std::uint64_t>(value) << field.shift) & mask);
  StoreUnsigned(raw, bytes, static_cast<std::size_t>(length), endianess_);
  reg_.Write(bytes, length);
}

}  // namespace impl
}  // namespace GenApi
