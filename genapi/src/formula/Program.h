// The compiled form of a formula: a flat stack program with statically typed slots.
// Every instruction knows whether its operands are int64 or double, so evaluation never
// inspects types at run time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace GenApi {
namespace formula {
namespace detail {

enum class Op : std::uint8_t {
  Nop,
  PushInt,
  PushFloat,
  LoadInt,    // variable read as int64 (a float value is truncated toward zero)
  LoadFloat,  // variable read as double
  IntToFloat,
  FloatToInt,       // truncation toward zero, saturating, NaN gives 0
  IntToFloatBelow,  // converts the slot below the top
  FloatToIntBelow,
  // int64, wrapping; division and modulo by zero throw
  AddInt,
  SubInt,
  MulInt,
  DivInt,
  ModInt,
  PowInt,
  NegInt,
  AbsInt,
  SgnInt,
  RoundDigitsInt,  // (value, digits)
  // double
  AddFloat,
  SubFloat,
  MulFloat,
  DivFloat,
  ModFloat,
  DivFloatChecked,  // integer formulas: division by zero throws here too
  ModFloatChecked,
  PowFloat,
  NegFloat,
  AbsFloat,
  SgnFloat,
  Sin,
  Cos,
  Tan,
  Asin,
  Acos,
  Atan,
  Exp,
  Ln,
  Lg,
  Sqrt,
  Trunc,
  Floor,
  Ceil,
  Round,
  RoundDigitsFloat,  // (value, int64 digits)
  // int64 bit operations
  BitAnd,
  BitOr,
  BitXor,
  BitNot,
  ShiftLeft,
  ShiftRight,
  // comparisons give int64 1 or 0
  EqInt,
  NeInt,
  LtInt,
  GtInt,
  LeInt,
  GeInt,
  EqFloat,
  NeFloat,
  LtFloat,
  GtFloat,
  LeFloat,
  GeFloat,
  ToBoolInt,
  ToBoolFloat,
  // control flow; operand.target is an instruction index
  Jump,
  JumpIfZeroInt,  // pops the condition
  JumpIfZeroFloat,
  AndJumpInt,  // pops; if zero pushes int 0 and jumps
  AndJumpFloat,
  OrJumpInt,  // pops; if non-zero pushes int 1 and jumps
  OrJumpFloat,
};

struct Instruction {
  Op op = Op::Nop;
  std::uint32_t position = 0;  // offset in the expression, for run-time errors
  union {
    std::int64_t i;
    double f;
    std::uint32_t index;   // variable
    std::uint32_t target;  // jump
  } operand{};
};

struct Program {
  std::string text;
  std::vector<Instruction> code;
  std::vector<std::uint32_t> referenced;  // sorted, unique variable indices
  std::size_t maxStack = 0;
  bool resultIsFloat = false;
};

}  // namespace detail
}  // namespace formula
}  // namespace GenApi
