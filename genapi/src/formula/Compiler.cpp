#include "formula/Compiler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "formula/Formula.h"
#include "formula/Functions.h"
#include "formula/Lexer.h"
#include "formula/VariableTable.h"
#include "util/Quote.h"

namespace GenApi {
namespace formula {
namespace detail {
namespace {

// Static type of a compiled sub-expression.
enum class Kind { Int, Float };

enum class Category { Logical, Bitwise, Comparison, Arithmetic };

struct BinaryOperator {
  TokenKind token;
  int precedence;  // higher binds tighter; the order of C
  Category category;
  Op intOp;
  Op floatOp;
};

constexpr BinaryOperator kBinaryOperators[] = {
    {TokenKind::PipePipe, 1, Category::Logical, Op::OrJumpInt, Op::OrJumpFloat},
    {TokenKind::AmpAmp, 2, Category::Logical, Op::AndJumpInt, Op::AndJumpFloat},
    {TokenKind::Pipe, 3, Category::Bitwise, Op::BitOr, Op::BitOr},
    {TokenKind::Caret, 4, Category::Bitwise, Op::BitXor, Op::BitXor},
    {TokenKind::Amp, 5, Category::Bitwise, Op::BitAnd, Op::BitAnd},
    {TokenKind::Equal, 6, Category::Comparison, Op::EqInt, Op::EqFloat},
    {TokenKind::NotEqual, 6, Category::Comparison, Op::NeInt, Op::NeFloat},
    {TokenKind::Less, 7, Category::Comparison, Op::LtInt, Op::LtFloat},
    {TokenKind::Greater, 7, Category::Comparison, Op::GtInt, Op::GtFloat},
    {TokenKind::LessEqual, 7, Category::Comparison, Op::LeInt, Op::LeFloat},
    {TokenKind::GreaterEqual, 7, Category::Comparison, Op::GeInt, Op::GeFloat},
    {TokenKind::ShiftLeft, 8, Category::Bitwise, Op::ShiftLeft, Op::ShiftLeft},
    {TokenKind::ShiftRight, 8, Category::Bitwise, Op::ShiftRight, Op::ShiftRight},
    {TokenKind::Plus, 9, Category::Arithmetic, Op::AddInt, Op::AddFloat},
    {TokenKind::Minus, 9, Category::Arithmetic, Op::SubInt, Op::SubFloat},
    {TokenKind::Star, 10, Category::Arithmetic, Op::MulInt, Op::MulFloat},
    {TokenKind::Slash, 10, Category::Arithmetic, Op::DivInt, Op::DivFloat},
    {TokenKind::Percent, 10, Category::Arithmetic, Op::ModInt, Op::ModFloat},
};

constexpr std::size_t kTokenKinds = static_cast<std::size_t>(TokenKind::NotEqual) + 1;

// Operator of each token kind, looked up once per token while compiling.
struct BinaryTable {
  const BinaryOperator* byKind[kTokenKinds] = {};
  constexpr BinaryTable() {
    for (const BinaryOperator& op : kBinaryOperators)
      byKind[static_cast<std::size_t>(op.token)] = &op;
  }
};
constexpr BinaryTable kBinaryTable;

const BinaryOperator* FindBinary(TokenKind kind) {
  return kBinaryTable.byKind[static_cast<std::size_t>(kind)];
}

std::uint32_t Offset(std::size_t position) {
  return static_cast<std::uint32_t>(
      std::min<std::size_t>(position, std::numeric_limits<std::uint32_t>::max()));
}

class Nesting {
 public:
  Nesting(int& depth, std::size_t position) : depth_(depth) {
    if (++depth_ > kMaxNesting) {
      --depth_;
      throw FormulaError("formula nested deeper than " + std::to_string(kMaxNesting) + " levels",
                         position);
    }
  }
  ~Nesting() { --depth_; }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;

 private:
  int& depth_;
};

class Compiler {
 public:
  Compiler(std::string_view text, const std::vector<std::string>& names, bool integerMode,
           ProgramParts& program)
      : text_(text),
        names_(names),
        variables_(names),
        integerMode_(integerMode),
        lexer_(text),
        program_(program) {
    // About one instruction per two characters: growing the code as it is emitted would
    // reallocate it several times for every formula.
  }

  void Run() {
    if (lexer_.Peek().kind == TokenKind::End) throw FormulaError("empty formula", 0);
    Kind result = Ternary();
    // An integer formula yields an integer even where a fractional literal took part.
    if (integerMode_) result = Convert(result, Kind::Int, 0);
    const Token& rest = lexer_.Peek();
    if (rest.kind != TokenKind::End)
      throw FormulaError("unexpected " + Describe(rest) + " after a complete expression",
                         rest.position);
    program_.resultIsFloat = result == Kind::Float;
    program_.maxStack = maxStack_;
  }

 private:
  // expression ? expression : conditional, right-associative
  Kind Ternary() {
    const Kind condition = Binary(1);
    if (lexer_.Peek().kind != TokenKind::Question) return condition;
    const Token question = lexer_.Next();
    Nesting nesting(nesting_, question.position);

    const std::size_t skipTrue = Emit(
        condition == Kind::Int ? Op::JumpIfZeroInt : Op::JumpIfZeroFloat, question.position, -1);
    const Kind whenTrue = Ternary();
    std::size_t skipFalse = Emit(Op::Jump, question.position, 0);
    Expect(TokenKind::Colon, "':' of the conditional");
    Patch(skipTrue);
    stack_ -= 1;  // the false branch starts where the true branch did
    const Kind whenFalse = Ternary();

    const Kind result = whenTrue == whenFalse ? whenTrue : Kind::Float;
    if (whenTrue != result) {
      // Rare: the true branch needs a conversion at its end, before the jump over the false one.
      InsertConversion(skipFalse, skipTrue, question.position);
      ++skipFalse;
    }
    if (whenFalse != result) Emit(Op::IntToFloat, question.position, 0);
    Patch(skipFalse);
    return result;
  }

  // Inserts IntToFloat at `at`; jumps from `from` on that land beyond it move with the code
  // (those landing on `at`, the true branch's end, now reach the conversion).
  void InsertConversion(std::size_t at, std::size_t from, std::size_t position) {
    CodeBuffer& code = program_.code;
    Instruction in;
    in.op = Op::IntToFloat;
    in.position = Offset(position);
    code.insert(at, in);
    for (std::size_t k = from; k < code.size(); ++k)
      if (IsJump(code[k].op) && code[k].operand.target > at) ++code[k].operand.target;
  }

  // Precedence climbing: operators of one level associate to the left in a loop.
  Kind Binary(int minPrecedence) {
    Kind left = Unary();
    for (;;) {
      const BinaryOperator* op = FindBinary(lexer_.Peek().kind);
      if (op == nullptr || op->precedence < minPrecedence) return left;
      const Token token = lexer_.Next();
      if (op->category == Category::Logical) {
        left = Logical(*op, left, token.position);
        continue;
      }
      const Kind right = Binary(op->precedence + 1);
      left = EmitBinary(*op, left, right, token.position);
    }
  }

  // Short-circuit: the right operand is not evaluated once the left one decides, so a
  // guarded division such as "(N <> 0) && (X / N > 1)" never divides by zero.
  Kind Logical(const BinaryOperator& op, Kind left, std::size_t position) {
    const std::size_t jump = Emit(left == Kind::Int ? op.intOp : op.floatOp, position, -1);
    const Kind right = Binary(op.precedence + 1);
    Emit(right == Kind::Int ? Op::ToBoolInt : Op::ToBoolFloat, position, 0);
    Patch(jump);
    return Kind::Int;
  }

  Kind EmitBinary(const BinaryOperator& op, Kind left, Kind right, std::size_t position) {
    switch (op.category) {
      case Category::Bitwise:
        ConvertOperands(left, right, Kind::Int, position);
        Emit(op.intOp, position, -1);
        return Kind::Int;
      case Category::Comparison: {
        const Kind kind = left == Kind::Int && right == Kind::Int ? Kind::Int : Kind::Float;
        ConvertOperands(left, right, kind, position);
        Emit(kind == Kind::Int ? op.intOp : op.floatOp, position, -1);
        return Kind::Int;
      }
      case Category::Arithmetic:
      case Category::Logical:
        break;
    }
    return EmitArithmetic(op.intOp, op.floatOp, left, right, position);
  }

  Kind EmitArithmetic(Op intOp, Op floatOp, Kind left, Kind right, std::size_t position) {
    const Kind kind =
        !integerMode_ || left == Kind::Float || right == Kind::Float ? Kind::Float : Kind::Int;
    ConvertOperands(left, right, kind, position);
    Op op = kind == Kind::Int ? intOp : floatOp;
    if (integerMode_ && op == Op::DivFloat) op = Op::DivFloatChecked;
    if (integerMode_ && op == Op::ModFloat) op = Op::ModFloatChecked;
    Emit(op, position, -1);
    return kind;
  }

  void ConvertOperands(Kind left, Kind right, Kind target, std::size_t position) {
    if (left != target)
      Emit(target == Kind::Float ? Op::IntToFloatBelow : Op::FloatToIntBelow, position, 0);
    if (right != target) Convert(right, target, position);
  }

  Kind Convert(Kind from, Kind to, std::size_t position) {
    if (from != to) Emit(to == Kind::Float ? Op::IntToFloat : Op::FloatToInt, position, 0);
    return to;
  }

  // Prefix - + ~ bind looser than ** (so -2**2 is -4) and tighter than everything else.
  Kind Unary() {
    const TokenKind kind = lexer_.Peek().kind;
    if (kind != TokenKind::Minus && kind != TokenKind::Plus && kind != TokenKind::Tilde)
      return Power();
    const Token token = lexer_.Next();
    Nesting nesting(nesting_, token.position);
    Kind operand = Unary();
    if (kind == TokenKind::Plus) return operand;
    if (kind == TokenKind::Tilde) {
      Convert(operand, Kind::Int, token.position);
      Emit(Op::BitNot, token.position, 0);
      return Kind::Int;
    }
    if (!integerMode_) operand = Convert(operand, Kind::Float, token.position);
    Emit(operand == Kind::Int ? Op::NegInt : Op::NegFloat, token.position, 0);
    return operand;
  }

  // base ** exponent, right-associative; the exponent may carry a sign (2 ** -1).
  Kind Power() {
    const Kind base = Primary();
    if (lexer_.Peek().kind != TokenKind::Power) return base;
    const Token token = lexer_.Next();
    Nesting nesting(nesting_, token.position);
    const Kind exponent = Unary();
    return EmitArithmetic(Op::PowInt, Op::PowFloat, base, exponent, token.position);
  }

  Kind Primary() {
    const Token token = lexer_.Next();
    switch (token.kind) {
      case TokenKind::Integer:
        return PushInt(token.intValue, token.position);
      case TokenKind::Float:
        return PushFloat(token.floatValue, token.position);
      case TokenKind::LeftParen: {
        Nesting nesting(nesting_, token.position);
        const Kind inner = Ternary();
        Expect(TokenKind::RightParen, "')'");
        return inner;
      }
      case TokenKind::Name:
        return Name(token);
      case TokenKind::End:
        throw FormulaError("unexpected end of formula, expected a value", token.position);
      default:
        throw FormulaError("unexpected " + Describe(token) + ", expected a value", token.position);
    }
  }

  Kind PushInt(std::int64_t value, std::size_t position) {
    Instruction& in = program_.code[Emit(Op::PushInt, position, 1)];
    in.operand.i = value;
    return Kind::Int;
  }

  // An integer formula keeps a literal such as 4.0 or 1e3 exact as int64, and computes a
  // fractional one (0.1 * TO) in double instead of truncating it to 0.
  Kind PushFloat(double value, std::size_t position) {
    if (integerMode_ && std::trunc(value) == value && std::fabs(value) < 9.2e18)
      return PushInt(static_cast<std::int64_t>(value), position);
    Instruction& in = program_.code[Emit(Op::PushFloat, position, 1)];
    in.operand.f = value;
    return Kind::Float;
  }

  // A name followed by '(' that is a function calls it; otherwise the longest variable
  // name found at this place wins, then the constants.
  Kind Name(const Token& token) {
    const std::string_view word = std::string_view(text_).substr(token.position, token.length);
    if (OpenParenFollows(token))
      if (const Function* function = FindFunction(word)) return Call(*function, token);

    const std::uint32_t variable =
        variables_.Find(std::string_view(text_).substr(token.position), word);
    if (variable != VariableTable::kNone) {
      lexer_.Restart(token.position + names_[variable].size());
      Instruction& in =
          program_.code[Emit(integerMode_ ? Op::LoadInt : Op::LoadFloat, token.position, 1)];
      in.operand.index = variable;
      return integerMode_ ? Kind::Int : Kind::Float;
    }
    if (const Constant* constant = FindConstant(word)) {
      Instruction& in = program_.code[Emit(Op::PushFloat, token.position, 1)];
      in.operand.f = constant->value;
      return Kind::Float;
    }
    if (FindFunction(word))
      throw FormulaError("function " + impl::ExcerptText(word) + " needs '('", token.position);
    throw FormulaError("unknown name " + impl::QuoteText(word), token.position);
  }

  bool OpenParenFollows(const Token& token) const {
    std::size_t p = token.position + token.length;
    while (p < text_.size() && HasClass(text_[p], kSpaceChar)) ++p;
    return p < text_.size() && text_[p] == '(';
  }

  Kind Call(const Function& function, const Token& name) {
    Nesting nesting(nesting_, name.position);
    Expect(TokenKind::LeftParen, "'('");
    Kind arguments[2] = {Kind::Int, Kind::Int};
    int count = 0;
    if (lexer_.Peek().kind != TokenKind::RightParen) {
      for (;;) {
        const Kind argument = Ternary();
        if (count < 2) arguments[count] = argument;
        ++count;
        if (lexer_.Peek().kind != TokenKind::Comma) break;
        lexer_.Next();
      }
    }
    Expect(TokenKind::RightParen, "')' after the arguments");
    if (count < function.minArguments || count > function.maxArguments) {
      std::string expected = std::to_string(function.minArguments);
      if (function.maxArguments != function.minArguments)
        expected += " or " + std::to_string(function.maxArguments);
      throw FormulaError(std::string(function.name) + " takes " + expected + " argument" +
                             (function.maxArguments == 1 ? "" : "s") + ", not " +
                             std::to_string(count),
                         name.position);
    }
    const std::size_t at = name.position;
    if (count == 2) return RoundDigits(arguments[0], arguments[1], at);

    Kind argument = arguments[0];
    switch (function.kind) {
      case FunctionKind::Rounding:
        if (argument == Kind::Int) return Kind::Int;  // already whole
        break;
      case FunctionKind::SignLike:
        if (integerMode_ && argument == Kind::Int) {
          Emit(function.intOp, at, 0);
          return Kind::Int;
        }
        break;
      case FunctionKind::Transcendental:
        break;
    }
    Convert(argument, Kind::Float, at);
    Emit(function.floatOp, at, 0);
    // Integer formulas compute functions in double and truncate the result.
    return integerMode_ ? Convert(Kind::Float, Kind::Int, at) : Kind::Float;
  }

  Kind RoundDigits(Kind value, Kind digits, std::size_t at) {
    Convert(digits, Kind::Int, at);
    Emit(value == Kind::Int ? Op::RoundDigitsInt : Op::RoundDigitsFloat, at, -1);
    if (value == Kind::Int) return Kind::Int;
    return integerMode_ ? Convert(Kind::Float, Kind::Int, at) : Kind::Float;
  }

  void Expect(TokenKind kind, const char* what) {
    const Token token = lexer_.Next();
    if (token.kind == kind) return;
    throw FormulaError(std::string("expected ") + what + ", found " + Describe(token),
                       token.position);
  }

  std::string Describe(const Token& token) const {
    if (token.kind == TokenKind::End) return "end of formula";
    return impl::QuoteText(std::string_view(text_).substr(token.position, token.length));
  }

  std::size_t Emit(Op op, std::size_t position, int stackEffect) {
    Instruction in;
    in.op = op;
    in.position = Offset(position);
    program_.code.push_back(in);
    stack_ += stackEffect;
    maxStack_ = std::max<std::size_t>(maxStack_, static_cast<std::size_t>(std::max(stack_, 0)));
    return program_.code.size() - 1;
  }

  void Patch(std::size_t jump) {
    program_.code[jump].operand.target = static_cast<std::uint32_t>(program_.code.size());
  }

  static bool IsJump(Op op) {
    switch (op) {
      case Op::Jump:
      case Op::JumpIfZeroInt:
      case Op::JumpIfZeroFloat:
      case Op::AndJumpInt:
      case Op::AndJumpFloat:
      case Op::OrJumpInt:
      case Op::OrJumpFloat:
        return true;
      default:
        return false;
    }
  }

  std::string_view text_;
  const std::vector<std::string>& names_;
  const VariableTable variables_;
  const bool integerMode_;
  Lexer lexer_;
  ProgramParts& program_;
  int nesting_ = 0;
  int stack_ = 0;
  std::size_t maxStack_ = 0;
};

}  // namespace

void CompileProgram(std::string_view text, const std::vector<std::string>& variableNames,
                    bool integerArithmetic, ProgramParts& program) {
  Compiler(text, variableNames, integerArithmetic, program).Run();
}

}  // namespace detail
}  // namespace formula
}  // namespace GenApi
