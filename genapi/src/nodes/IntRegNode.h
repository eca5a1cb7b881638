#pragma once

#include <cstdint>

#include "nodes/IntegerBase.h"
#include "nodes/RegisterBacked.h"

namespace GenApi {
namespace impl {

// An integer held in a register: IntReg, MaskedIntReg (LSB/MSB or Bit), StructEntry, and the
// schema 1.0 ROM and key kinds. Bit numbers count from the least significant bit for
// little-endian registers and from the most significant bit for big-endian ones.
class IntRegNode final : public RegisterBacked<IntegerBase> {
 public:
  struct Defaults {
    EAccessMode mode;
    std::int64_t length;  // 0: Length is required
    EEndianess endianess;
    ESign sign;
  };
  IntRegNode(NodeMap& map, const NodeDefinition& definition, const Defaults& defaults);

  std::int64_t EvalInt(bool ignoreCache) override;
  void StoreInt(std::int64_t value) override;
  std::int64_t IntMin() override;
  std::int64_t IntMax() override;
  std::int64_t IntInc() override { return 1; }
  bool SameRegisterValue(const std::vector<std::uint8_t>& a,
                         const std::vector<std::uint8_t>& b) const override;

 private:
  struct Field {
    unsigned shift;
    unsigned width;
  };
  Field FieldOf(std::int64_t length) const;
  std::uint64_t Raw(const std::vector<std::uint8_t>& bytes) const;
  std::int64_t Decode(const std::vector<std::uint8_t>& bytes) const;

  EEndianess endianess_;
  ESign sign_;
  bool masked_ = false;
  std::int64_t lsb_ = 0, msb_ = 0;
};

}  // namespace impl
}  // namespace GenApi
