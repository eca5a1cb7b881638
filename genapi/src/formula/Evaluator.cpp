#include "formula/Evaluator.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "formula/Arithmetic.h"

namespace GenApi {
namespace formula {
namespace detail {
namespace {

// Most formulas need a handful of slots; deeper ones get a heap stack of their own.
constexpr std::size_t kLocalSlots = 32;

[[noreturn]] void DivisionByZero(const Instruction& in) {
  throw FormulaError("division by zero", in.position);
}

std::int64_t PowInt(std::int64_t base, std::int64_t exponent, const Instruction& in) {
  if (exponent < 0) {
    if (base == 0) DivisionByZero(in);
    if (base == 1) return 1;
    if (base == -1) return (exponent & 1) != 0 ? -1 : 1;
    return 0;  // the exact result lies strictly between -1 and 1
  }
  std::uint64_t result = 1;
  std::uint64_t factor = static_cast<std::uint64_t>(base);
  for (auto e = static_cast<std::uint64_t>(exponent); e != 0; e >>= 1) {
    if ((e & 1) != 0) result *= factor;
    factor *= factor;
  }
  return static_cast<std::int64_t>(result);
}

// Half away from zero, like ROUND(x); negative digits round to tens, hundreds, ...
std::int64_t RoundDigitsInt(std::int64_t value, std::int64_t digits) {
  if (digits >= 0) return value;
  if (digits < -18) return 0;  // 10^19 exceeds every int64 magnitude
  std::int64_t scale = 1;
  for (std::int64_t k = 0; k < -digits; ++k) scale *= 10;
  std::int64_t quotient = value / scale;
  const std::int64_t remainder = value % scale;
  if (2 * WrapAbs(remainder) >= scale) quotient += Sign(value);
  return WrapMul(quotient, scale);
}

double RoundDigitsFloat(double value, std::int64_t digits) {
  if (!std::isfinite(value)) return value;
  const int n = static_cast<int>(std::clamp<std::int64_t>(digits, -400, 400));
  const double scale = std::pow(10.0, std::abs(n));
  if (n >= 0) {
    const double scaled = value * scale;
    return std::isfinite(scaled) ? std::round(scaled) / scale : value;
  }
  if (!std::isfinite(scale)) return 0.0;
  return std::round(value / scale) * scale;
}

double ModFloat(double a, double b) {
  return std::fmod(a, b);
}

}  // namespace

Slot Execute(const Program& program, const Value* values) {
  if (values == nullptr && program.referencedCount != 0)
    throw FormulaError("no variable values given", 0);

  Slot local[kLocalSlots];
  std::unique_ptr<Slot[]> heap;
  Slot* stack = local;
  if (program.maxStack > kLocalSlots) {
    heap.reset(new Slot[program.maxStack]);
    stack = heap.get();
  }
  Slot* sp = stack;  // next free slot
  stack[0].i = 0;    // every program leaves its result here; this only tells the compiler so

  const Instruction* const code = program.Code();
  const std::size_t size = program.codeSize;
  std::size_t pc = 0;
  while (pc < size) {
    const Instruction& in = code[pc++];
    switch (in.op) {
      case Op::Nop:
        break;
      case Op::PushInt:
        (sp++)->i = in.operand.i;
        break;
      case Op::PushFloat:
        (sp++)->f = in.operand.f;
        break;
      case Op::LoadInt: {
        const Value& v = values[in.operand.index];
        (sp++)->i = v.isFloat ? FloatToInt(v.f) : v.i;
        break;
      }
      case Op::LoadFloat: {
        const Value& v = values[in.operand.index];
        (sp++)->f = v.isFloat ? v.f : static_cast<double>(v.i);
        break;
      }
      case Op::IntToFloat:
        sp[-1].f = static_cast<double>(sp[-1].i);
        break;
      case Op::FloatToInt:
        sp[-1].i = FloatToInt(sp[-1].f);
        break;
      case Op::IntToFloatBelow:
        sp[-2].f = static_cast<double>(sp[-2].i);
        break;
      case Op::FloatToIntBelow:
        sp[-2].i = FloatToInt(sp[-2].f);
        break;

      case Op::AddInt:
        --sp;
        sp[-1].i = WrapAdd(sp[-1].i, sp[0].i);
        break;
      case Op::SubInt:
        --sp;
        sp[-1].i = WrapSub(sp[-1].i, sp[0].i);
        break;
      case Op::MulInt:
        --sp;
        sp[-1].i = WrapMul(sp[-1].i, sp[0].i);
        break;
      case Op::DivInt:
        --sp;
        if (sp[0].i == 0) DivisionByZero(in);
        sp[-1].i = SafeDiv(sp[-1].i, sp[0].i);
        break;
      case Op::ModInt:
        --sp;
        if (sp[0].i == 0) DivisionByZero(in);
        sp[-1].i = SafeMod(sp[-1].i, sp[0].i);
        break;
      case Op::PowInt:
        --sp;
        sp[-1].i = PowInt(sp[-1].i, sp[0].i, in);
        break;
      case Op::NegInt:
        sp[-1].i = WrapNeg(sp[-1].i);
        break;
      case Op::AbsInt:
        sp[-1].i = WrapAbs(sp[-1].i);
        break;
      case Op::SgnInt:
        sp[-1].i = Sign(sp[-1].i);
        break;
      case Op::RoundDigitsInt:
        --sp;
        sp[-1].i = RoundDigitsInt(sp[-1].i, sp[0].i);
        break;

      case Op::AddFloat:
        --sp;
        sp[-1].f += sp[0].f;
        break;
      case Op::SubFloat:
        --sp;
        sp[-1].f -= sp[0].f;
        break;
      case Op::MulFloat:
        --sp;
        sp[-1].f *= sp[0].f;
        break;
      case Op::DivFloat:
        --sp;
        sp[-1].f /= sp[0].f;
        break;
      case Op::ModFloat:
        --sp;
        sp[-1].f = ModFloat(sp[-1].f, sp[0].f);
        break;
      case Op::DivFloatChecked:
        --sp;
        if (sp[0].f == 0.0) DivisionByZero(in);
        sp[-1].f /= sp[0].f;
        break;
      case Op::ModFloatChecked:
        --sp;
        if (sp[0].f == 0.0) DivisionByZero(in);
        sp[-1].f = ModFloat(sp[-1].f, sp[0].f);
        break;
      case Op::PowFloat:
        --sp;
        sp[-1].f = std::pow(sp[-1].f, sp[0].f);
        break;
      case Op::NegFloat:
        sp[-1].f = -sp[-1].f;
        break;
      case Op::AbsFloat:
        sp[-1].f = std::fabs(sp[-1].f);
        break;
      case Op::SgnFloat:
        sp[-1].f = Sign(sp[-1].f);
        break;
      case Op::Sin:
        sp[-1].f = std::sin(sp[-1].f);
        break;
      case Op::Cos:
        sp[-1].f = std::cos(sp[-1].f);
        break;
      case Op::Tan:
        sp[-1].f = std::tan(sp[-1].f);
        break;
      case Op::Asin:
        sp[-1].f = std::asin(sp[-1].f);
        break;
      case Op::Acos:
        sp[-1].f = std::acos(sp[-1].f);
        break;
      case Op::Atan:
        sp[-1].f = std::atan(sp[-1].f);
        break;
      case Op::Exp:
        sp[-1].f = std::exp(sp[-1].f);
        break;
      case Op::Ln:
        sp[-1].f = std::log(sp[-1].f);
        break;
      case Op::Lg:
        sp[-1].f = std::log10(sp[-1].f);
        break;
      case Op::Sqrt:
        sp[-1].f = std::sqrt(sp[-1].f);
        break;
      case Op::Trunc:
        sp[-1].f = std::trunc(sp[-1].f);
        break;
      case Op::Floor:
        sp[-1].f = std::floor(sp[-1].f);
        break;
      case Op::Ceil:
        sp[-1].f = std::ceil(sp[-1].f);
        break;
      case Op::Round:
        sp[-1].f = std::round(sp[-1].f);
        break;
      case Op::RoundDigitsFloat:
        --sp;
        sp[-1].f = RoundDigitsFloat(sp[-1].f, sp[0].i);
        break;

      case Op::BitAnd:
        --sp;
        sp[-1].i &= sp[0].i;
        break;
      case Op::BitOr:
        --sp;
        sp[-1].i |= sp[0].i;
        break;
      case Op::BitXor:
        --sp;
        sp[-1].i ^= sp[0].i;
        break;
      case Op::BitNot:
        sp[-1].i = ~sp[-1].i;
        break;
      case Op::ShiftLeft:
        --sp;
        sp[-1].i = ShiftLeftBy(sp[-1].i, sp[0].i);
        break;
      case Op::ShiftRight:
        --sp;
        sp[-1].i = ShiftRightBy(sp[-1].i, sp[0].i);
        break;

      case Op::EqInt:
        --sp;
        sp[-1].i = sp[-1].i == sp[0].i;
        break;
      case Op::NeInt:
        --sp;
        sp[-1].i = sp[-1].i != sp[0].i;
        break;
      case Op::LtInt:
        --sp;
        sp[-1].i = sp[-1].i < sp[0].i;
        break;
      case Op::GtInt:
        --sp;
        sp[-1].i = sp[-1].i > sp[0].i;
        break;
      case Op::LeInt:
        --sp;
        sp[-1].i = sp[-1].i <= sp[0].i;
        break;
      case Op::GeInt:
        --sp;
        sp[-1].i = sp[-1].i >= sp[0].i;
        break;
      case Op::EqFloat:
        --sp;
        sp[-1].i = sp[-1].f == sp[0].f;
        break;
      case Op::NeFloat:
        --sp;
        sp[-1].i = sp[-1].f != sp[0].f;
        break;
      case Op::LtFloat:
        --sp;
        sp[-1].i = sp[-1].f < sp[0].f;
        break;
      case Op::GtFloat:
        --sp;
        sp[-1].i = sp[-1].f > sp[0].f;
        break;
      case Op::LeFloat:
        --sp;
        sp[-1].i = sp[-1].f <= sp[0].f;
        break;
      case Op::GeFloat:
        --sp;
        sp[-1].i = sp[-1].f >= sp[0].f;
        break;
      case Op::ToBoolInt:
        sp[-1].i = sp[-1].i != 0;
        break;
      case Op::ToBoolFloat:
        sp[-1].i = sp[-1].f != 0.0;
        break;

      case Op::Jump:
        pc = in.operand.target;
        break;
      case Op::JumpIfZeroInt:
        if ((--sp)->i == 0) pc = in.operand.target;
        break;
      case Op::JumpIfZeroFloat:
        if ((--sp)->f == 0.0) pc = in.operand.target;
        break;
      case Op::AndJumpInt:
        if (sp[-1].i == 0) {
          pc = in.operand.target;
        } else {
          --sp;
        }
        break;
      case Op::AndJumpFloat:
        if (sp[-1].f == 0.0) {
          sp[-1].i = 0;
          pc = in.operand.target;
        } else {
          --sp;
        }
        break;
      case Op::OrJumpInt:
        if (sp[-1].i != 0) {
          sp[-1].i = 1;
          pc = in.operand.target;
        } else {
          --sp;
        }
        break;
      case Op::OrJumpFloat:
        if (sp[-1].f != 0.0) {
          sp[-1].i = 1;
          pc = in.operand.target;
        } else {
          --sp;
        }
        break;
    }
  }
  return stack[0];
}

}  // namespace detail
}  // namespace formula
}  // namespace GenApi
