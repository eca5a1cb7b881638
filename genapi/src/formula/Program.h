// The compiled form of a formula: a flat stack program with statically typed slots.
// Every instruction knows whether its operands are int64 or double, so evaluation never
// inspects types at run time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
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

// What the compiler builds: the code and what evaluation needs to know of it.
// Code as it is emitted: on the stack for the usual formula, on the heap (doubling) beyond.
class CodeBuffer {
 public:
  CodeBuffer() = default;
  CodeBuffer(const CodeBuffer&) = delete;
  CodeBuffer& operator=(const CodeBuffer&) = delete;

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  const Instruction* data() const noexcept { return data_; }
  const Instruction* begin() const noexcept { return data_; }
  const Instruction* end() const noexcept { return data_ + size_; }
  Instruction& operator[](std::size_t k) noexcept { return data_[k]; }

  void push_back(const Instruction& in) {
    if (size_ == capacity_) Grow();
    new (data_ + size_) Instruction(in);
    ++size_;
  }
  void insert(std::size_t at, const Instruction& in) {
    push_back(in);
    for (std::size_t k = size_ - 1; k > at; --k) data_[k] = data_[k - 1];
    data_[at] = in;
  }

 private:
  static constexpr std::size_t kLocal = 192;
  void Grow();  // out of line: the emitting code stays small enough to inline

  // Left uninitialised: filled as instructions are emitted.
  alignas(Instruction) unsigned char local_[kLocal * sizeof(Instruction)];
  std::vector<Instruction> heap_;
  Instruction* data_ = reinterpret_cast<Instruction*>(local_);
  std::size_t size_ = 0;
  std::size_t capacity_ = kLocal;
};

struct ProgramParts {
  CodeBuffer code;
  std::size_t maxStack = 0;
  bool resultIsFloat = false;
};

// A compiled formula in one allocation: this header, then the code, the indices of the
// variables it reads (sorted, unique) and its text. Shared by reference count.
struct Program {
  mutable std::atomic<std::size_t> references{1};
  std::size_t codeSize = 0;
  std::size_t referencedCount = 0;
  std::size_t textSize = 0;
  std::size_t maxStack = 0;
  bool resultIsFloat = false;

  const Instruction* Code() const { return reinterpret_cast<const Instruction*>(this + 1); }
  const std::uint32_t* Referenced() const {
    return reinterpret_cast<const std::uint32_t*>(Code() + codeSize);
  }
  const char* Text() const { return reinterpret_cast<const char*>(Referenced() + referencedCount); }
};
static_assert(sizeof(Program) % alignof(Instruction) == 0, "the code follows the header");

// variableCount: how many names the formula was compiled against.
const Program* PackProgram(const ProgramParts& parts, std::string_view text,
                           std::size_t variableCount);
void ReleaseProgram(const Program* program) noexcept;

}  // namespace detail
}  // namespace formula
}  // namespace GenApi
