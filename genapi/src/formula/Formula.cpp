#include "formula/Formula.h"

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

Formula::Formula() = default;

Formula::Formula(std::shared_ptr<const detail::Program> program) : program_(std::move(program)) {}

Formula Formula::Compile(std::string_view expression, const std::vector<std::string>& variableNames,
                         bool integerArithmetic) {
  return Formula(std::make_shared<const detail::Program>(
      detail::CompileProgram(expression, variableNames, integerArithmetic)));
}

std::int64_t Formula::EvaluateInteger(const Value* values) const {
  if (!program_) return 0;
  const detail::Slot result = detail::Execute(*program_, values);
  return program_->resultIsFloat ? detail::FloatToInt(result.f) : result.i;
}

double Formula::EvaluateFloat(const Value* values) const {
  if (!program_) return 0.0;
  const detail::Slot result = detail::Execute(*program_, values);
  return program_->resultIsFloat ? result.f : static_cast<double>(result.i);
}

const std::vector<std::uint32_t>& Formula::ReferencedVariables() const noexcept {
  static const std::vector<std::uint32_t> kNone;
  return program_ ? program_->referenced : kNone;
}

bool Formula::Empty() const noexcept {
  return !program_;
}

const std::string& Formula::Text() const noexcept {
  static const std::string kNone;
  return program_ ? program_->text : kNone;
}

}  // namespace formula
}  // namespace GenApi
