// Compiled formulas of the GenICam engine: the expressions of <Formula>, <FormulaTo> and
// <FormulaFrom>. A formula is parsed once into a flat program; evaluation only runs it.
//
// Operators, loosest first (as in C): ?: (right-assoc), ||, &&, |, ^, &, = <>,
// < > <= >=, << >>, + -, * / %, prefix - + ~, ** (right-assoc; -2**2 is -4, 2**-1 allowed).
// Comparisons and && || give 1 or 0; && || and ?: evaluate only the operand they need.
// Functions (capitals only): SGN NEG ABS ATAN COS SIN TAN ASIN ACOS EXP LN LG SQRT TRUNC
// FLOOR CEIL ROUND(x) ROUND(x, digits); constants PI and E. Literals: 12, 0x1F, 1.5, 1e-3.
// A name is a function where '(' follows, else the longest variable name matching there
// (ending at a name boundary), else a constant: variables named E or EXP are fine.
//
// Integer arithmetic: int64, wrapping; / and % truncate toward zero; shifts by 64 or more
// clear (>> fills with the sign), negative counts shift the other way; functions compute in
// double and truncate. A fractional literal (0.1 * TO) makes its operation double instead of
// being truncated to 0; the result is truncated at the end. Float arithmetic: double, with
// & | ^ ~ << >> applied to the operands converted to int64. Double-to-int64 conversions
// truncate toward zero, saturate, and turn NaN into 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace GenApi {
namespace formula {

// A variable's current value.
struct Value {
  bool isFloat = false;
  std::int64_t i = 0;  // valid when !isFloat
  double f = 0.0;      // valid when isFloat
  static Value Int(std::int64_t v);
  static Value Float(double v);
};

// A syntax error, an unknown name, or (integer arithmetic) a division by zero.
// what() says what went wrong and at which character offset of the expression.
class FormulaError : public std::runtime_error {
 public:
  FormulaError(const std::string& message, std::size_t position);
  std::size_t Position() const noexcept;

 private:
  std::size_t position_;
};

namespace detail {
struct Program;
}

// The indices of the variables a formula reads, sorted and unique; valid while the formula
// (or a copy of it) lives.
class VariableIndices {
 public:
  using value_type = std::uint32_t;
  using const_iterator = const std::uint32_t*;
  using iterator = const_iterator;

  VariableIndices() = default;
  VariableIndices(const std::uint32_t* data, std::size_t size) : data_(data), size_(size) {}
  const_iterator begin() const noexcept { return data_; }
  const_iterator end() const noexcept { return data_ + size_; }
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  std::uint32_t operator[](std::size_t k) const noexcept { return data_[k]; }
  friend bool operator==(const VariableIndices& a, const std::vector<std::uint32_t>& b) {
    if (a.size_ != b.size()) return false;
    for (std::size_t k = 0; k < a.size_; ++k)
      if (a.data_[k] != b[k]) return false;
    return true;
  }

 private:
  const std::uint32_t* data_ = nullptr;
  std::size_t size_ = 0;
};

class Formula {
 public:
  Formula();  // empty: Empty() true; evaluating gives 0
  Formula(const Formula& other) noexcept;
  Formula(Formula&& other) noexcept;
  Formula& operator=(const Formula& other) noexcept;
  Formula& operator=(Formula&& other) noexcept;
  ~Formula();

  // Compiles once (no parsing at evaluation). variableNames[k] is the name by which the
  // expression refers to value k. integerArithmetic: int64 operations, integer division
  // truncating toward zero; otherwise all arithmetic is double.
  // Throws FormulaError on a syntax error or an unknown name.
  static Formula Compile(std::string_view expression, const std::vector<std::string>& variableNames,
                         bool integerArithmetic);

  // values points at variableNames.size() values. Thread-safe (const, no shared scratch).
  // Integer arithmetic throws FormulaError on division or modulo by zero; every other case
  // (overflow, odd shift counts, INT64_MIN / -1) has a defined result.
  std::int64_t EvaluateInteger(const Value* values) const;  // float results truncated toward 0
  double EvaluateFloat(const Value* values) const;

  VariableIndices ReferencedVariables() const noexcept;  // sorted, unique
  bool Empty() const noexcept;
  std::string_view Text() const noexcept;

 private:
  explicit Formula(const detail::Program* program) noexcept : program_(program) {}
  // One allocation holding the code and the text, shared by copies.
  const detail::Program* program_ = nullptr;
};

}  // namespace formula
}  // namespace GenApi
