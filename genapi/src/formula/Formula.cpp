#include "formula/Formula.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "formula/Arithmetic.h"
#include "formula/Compiler.h"
#include "formula/Evaluator.h"
#include "formula/Program.h"

namespace GenApi {
namespace formula {

Value Value::Int(std::int64_t v) {
  Value value;
  value.i = v;
  return value;
}

Value Value::Float(double v) {
  Value value;
  value.isFloat = true;
  value.f = v;
  return value;
}

FormulaError::FormulaError(const std::string& message, std::size_t position)
    : std::runtime_error(message + " at position " + std::to_string(position)),
      position_(position) {}

std::size_t FormulaError::Position() const noexcept {
  return position_;
}

namespace detail {

void CodeBuffer::Grow() {
  std::vector<Instruction> bigger(capacity_ * 2);
  for (std::size_t k = 0; k < size_; ++k) bigger[k] = data_[k];
  heap_.swap(bigger);
  data_ = heap_.data();
  capacity_ = heap_.size();
}

const Program* PackProgram(const ProgramParts& parts, std::string_view text,
                           std::size_t variableCount) {
  // The variables the code loads, once each in order: a formula of up to 64 names marks them
  // in a mask, a longer one sorts its loads.
  std::uint64_t mask = 0;
  std::vector<std::uint32_t> sorted;
  std::size_t referenced = 0;
  if (variableCount <= 64) {
    for (const Instruction& in : parts.code)
      if (in.op == Op::LoadInt || in.op == Op::LoadFloat)
        mask |= std::uint64_t{1} << in.operand.index;
    for (std::uint64_t m = mask; m != 0; m &= m - 1) ++referenced;
  } else {
    for (const Instruction& in : parts.code)
      if (in.op == Op::LoadInt || in.op == Op::LoadFloat) sorted.push_back(in.operand.index);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    referenced = sorted.size();
  }

  const std::size_t bytes = sizeof(Program) + parts.code.size() * sizeof(Instruction) +
                            referenced * sizeof(std::uint32_t) + text.size();
  auto* program = new (::operator new(bytes)) Program;
  program->codeSize = parts.code.size();
  program->referencedCount = referenced;
  program->textSize = text.size();
  program->maxStack = parts.maxStack;
  program->resultIsFloat = parts.resultIsFloat;
  auto* code = const_cast<Instruction*>(program->Code());
  if (!parts.code.empty())
    std::memcpy(static_cast<void*>(code), parts.code.data(),
                parts.code.size() * sizeof(Instruction));
  auto* indices = const_cast<std::uint32_t*>(program->Referenced());
  if (variableCount <= 64) {
    for (std::uint32_t k = 0; mask != 0; ++k, mask >>= 1)
      if ((mask & 1) != 0) *indices++ = k;
  } else if (!sorted.empty()) {
    std::memcpy(indices, sorted.data(), sorted.size() * sizeof(std::uint32_t));
  }
  if (!text.empty()) std::memcpy(const_cast<char*>(program->Text()), text.data(), text.size());
  return program;
}

void ReleaseProgram(const Program* program) noexcept {
  if (program == nullptr) return;
  if (program->references.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  program->~Program();
  ::operator delete(const_cast<Program*>(program));
}

}  // namespace detail

Formula::Formula() = default;

Formula::Formula(const Formula& other) noexcept : program_(other.program_) {
  if (program_ != nullptr) program_->references.fetch_add(1, std::memory_order_relaxed);
}

Formula::Formula(Formula&& other) noexcept : program_(other.program_) {
  other.program_ = nullptr;
}

Formula& Formula::operator=(const Formula& other) noexcept {
  if (other.program_ != nullptr) other.program_->references.fetch_add(1, std::memory_order_relaxed);
  detail::ReleaseProgram(program_);
  program_ = other.program_;
  return *this;
}

Formula& Formula::operator=(Formula&& other) noexcept {
  if (this != &other) {
    detail::ReleaseProgram(program_);
    program_ = other.program_;
    other.program_ = nullptr;
  }
  return *this;
}

Formula::~Formula() {
  detail::ReleaseProgram(program_);
}

Formula Formula::Compile(std::string_view expression, const std::vector<std::string>& variableNames,
                         bool integerArithmetic) {
  detail::ProgramParts parts;
  detail::CompileProgram(expression, variableNames, integerArithmetic, parts);
  return Formula(detail::PackProgram(parts, expression, variableNames.size()));
}

std::int64_t Formula::EvaluateInteger(const Value* values) const {
  if (program_ == nullptr) return 0;
  const detail::Slot result = detail::Execute(*program_, values);
  return program_->resultIsFloat ? detail::FloatToInt(result.f) : result.i;
}

double Formula::EvaluateFloat(const Value* values) const {
  if (program_ == nullptr) return 0.0;
  const detail::Slot result = detail::Execute(*program_, values);
  return program_->resultIsFloat ? result.f : static_cast<double>(result.i);
}

VariableIndices Formula::ReferencedVariables() const noexcept {
  if (program_ == nullptr) return {};
  return VariableIndices(program_->Referenced(), program_->referencedCount);
}

bool Formula::Empty() const noexcept {
  return program_ == nullptr;
}

std::string_view Formula::Text() const noexcept {
  if (program_ == nullptr) return {};
  return std::string_view(program_->Text(), program_->textSize);
}

}  // namespace formula
}  // namespace GenApi
