#include "nodes/FloatRegNode.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "nodes/ByteOrder.h"
#include "util/Text.h"

namespace GenApi {
namespace impl {

FloatRegNode::FloatRegNode(NodeMap& map, const NodeDefinition& definition)
    : RegisterBacked(map, definition) {
  reg_.Load(*this, definition, RO, 0);
  endianess_ = ParseEndianess(definition.Text("Endianess"), endianess_);
}

double FloatRegNode::EvalFloat(bool ignoreCache) {
  const std::vector<std::uint8_t>& bytes = reg_.Read(ignoreCache);
  std::uint64_t raw = 0;
  if (bytes.size() == 4) {
    raw = LoadUnsigned(bytes.data(), 4, endianess_);
    std::uint32_t bits = static_cast<std::uint32_t>(raw);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  if (bytes.size() == 8) {
    raw = LoadUnsigned(bytes.data(), 8, endianess_);
    double value;
    std::memcpy(&value, &raw, sizeof value);
    return value;
  }
  ThrowRuntime("a float register must be 4 or 8 bytes long, not " + std::to_string(bytes.size()));
}

// A 4-byte register holds a single-precision float.
double FloatRegNode::FloatMin() {
  return -FloatMax();
}
double FloatRegNode::FloatMax() {
  return reg_.Length(false) == 4 ? std::numeric_limits<float>::max()
                                 : std::numeric_limits<double>::max();
}

void FloatRegNode::StoreFloat(double value) {
  std::int64_t length = reg_.Length(false);
  std::uint8_t bytes[8] = {};
  if (length == 4) {
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max())
      ThrowRange("value " + FormatFloat(value) + " does not fit a 4-byte float register");
    float single = static_cast<float>(value);
    std::uint32_t bits;
    std::memcpy(&bits, &single, sizeof bits);
    StoreUnsigned(bits, bytes, 4, endianess_);
  } else if (length == 8) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    StoreUnsigned(bits, bytes, 8, endianess_);
  } else {
    ThrowRuntime("a float register must be 4 or 8 bytes long, not " + std::to_string(length));
  }
  reg_.Write(bytes, length);
}

}  // namespace impl
}  // namespace GenApi
