/*
 * Reads the numbers, variables and arithmetic of macro primitives from the parser's current block
 * and evaluates them for one instance. A parameter is classified by looking ahead past its first
 * operand, then the cursor goes back and an object of the chosen kind reads itself. An expression
 * keeps its tokens flat, in text order, and owns them; no tree is built. Evaluation checks that
 * operands and operators alternate, then reduces the tokens on a stack of borrowed pointers,
 * closing a run at each "+" or "-". Failure is passed up as false or null, and parsed objects stay
 * unchanged by evaluation, so the same macro can be evaluated again with other variables.
 */
#include "gerber_macro_expressions.h"

#include <memory>

#include "gerber_parser.h"

namespace {

using Parameter = CGERBER_AperturePrimitiveParameter_Base;

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// A number may begin here ("." as well as a digit: Allegro writes ".005").
bool BeginsNumber(unsigned char c) { return IsDigit(c) || c == '.'; }

// "%", "*" and "," are left for the caller, which needs them to tell the next parameter from the
// end of the primitive.
bool IsExpressionEnd(unsigned char c) {
  return c == '\n' || c == '\r' || c == '%' || c == '*' || c == ',';
}

// The first character at the cursor past spaces, not consumed; false at the end of the block.
bool Peek(CGERBER_Parser* parser, unsigned char& c) { return parser->ReadByte(c, -1, false); }

// Lets a new token or parameter read itself; null (deleted) when that fails.
Parameter* ReadOrDrop(std::unique_ptr<Parameter> made) {
  // On success the caller owns the returned object; on failure the unique_ptr deletes it, along
  // with any tokens it had already read.
  if (made == nullptr || !made->ReadData()) return nullptr;
  return made.release();
}

// The shape check of tokens[first ...].
bool VerifyRange(std::vector<Parameter*>& tokens, size_t first) {
  // The first test also keeps the unsigned subtraction from wrapping. An even count means an
  // operand is missing: "5-" gives two tokens and is refused, "5-2" gives three and passes.
  if (first >= tokens.size() || (tokens.size() - first) % 2 == 0) return false;
  for (size_t i = first; i < tokens.size(); ++i) {
    Parameter* t = tokens[i];
    if (t == nullptr) return false;
    // "=" counts as an operator here, so "$1=2" has a valid shape and fails only when its Apply is
    // reached.
    if ((i - first) % 2 == 0 ? !t->IsOperand() : !t->IsOperator()) return false;
  }
  return true;
}

// These two end a run of "x" and "/", which is what gives them the lower precedence. The pointer
// must not be null; VerifyRange has made sure of that before the evaluation loop.
bool IsAdditive(Parameter const* t) {
  return t->GetParameterType() == GerberPrimitiveOperatorPlus ||
         t->GetParameterType() == GerberPrimitiveOperatorMinus;
}

}  // namespace

// ---- base

CGERBER_AperturePrimitiveParameter_Base::CGERBER_AperturePrimitiveParameter_Base(
    CGERBER_Parser* p, CGERBER_File* f, eGERBER_APERTUREPRIMITIVEPARAMETERTYPE type)
    : parser(p), file(f), parameterType(type) {}

CGERBER_AperturePrimitiveParameter_Base::~CGERBER_AperturePrimitiveParameter_Base() = default;

// ---- value and variable

CGERBER_AperturePrimitiveParameter_Value::CGERBER_AperturePrimitiveParameter_Value(
    CGERBER_Parser* p, CGERBER_File* f)
    : CGERBER_AperturePrimitiveParameter_Base(p, f, GerberPrimitiveParameterValue) {}

bool CGERBER_AperturePrimitiveParameter_Value::ReadData() {
  return parser != nullptr && parser->ReadDouble(value, -1, true);
}

bool CGERBER_AperturePrimitiveParameter_Value::GetValue(double& out, std::vector<double>&) {
  out = value;
  return true;
}

CGERBER_AperturePrimitiveParameter_Variable::CGERBER_AperturePrimitiveParameter_Variable(
    CGERBER_Parser* p, CGERBER_File* f)
    : CGERBER_AperturePrimitiveParameter_Base(p, f, GerberPrimitiveParameterVariable) {}

bool CGERBER_AperturePrimitiveParameter_Variable::ReadData() {
  if (parser == nullptr) return false;
  const unsigned position = parser->GetCurOperBufPosition();
  unsigned char c = 0;
  // The id is not checked here, because the number of variables is known only at evaluation. On
  // failure the cursor goes back to where it was, so a "$" without a number is not half consumed.
  if (!parser->ReadByte(c, -1, true) || c != '$' || !parser->ReadInt(variableId, -1, true)) {
    parser->SetCurOperBufPosition(position);
    return false;
  }
  return true;
}

bool CGERBER_AperturePrimitiveParameter_Variable::GetValue(double& out,
                                                           std::vector<double>& variables) {
  // Testing for less than 1 first keeps a zero or negative id from becoming a huge unsigned index.
  // With the variables {0.5, 0.2}, $2 gives element 1, which is 0.2, and $3 fails.
  if (variableId < 1 || static_cast<size_t>(variableId) > variables.size()) return false;
  out = variables[static_cast<size_t>(variableId) - 1];
  return true;
}

// ---- operators

CGERBER_AperturePrimitiveOperator_Base::CGERBER_AperturePrimitiveOperator_Base(
    CGERBER_Parser* p, CGERBER_File* f, eGERBER_APERTUREPRIMITIVEPARAMETERTYPE type, char s)
    : CGERBER_AperturePrimitiveParameter_Base(p, f, type), symbol(s) {}

// Looks before consuming, so a character that belongs to something else stays at the cursor.
bool CGERBER_AperturePrimitiveOperator_Base::ReadData() {
  unsigned char c = 0;
  if (parser == nullptr || !Peek(parser, c)) return false;
  const bool own = c == static_cast<unsigned char>(symbol) || (symbol == 'x' && c == 'X');
  return own && parser->ReadByte(c, -1, true);
}

// The overloads form a chain: this one evaluates the left operand, the next evaluates the right
// one, and the form with two numbers does the arithmetic. out is written only in that last form,
// so a failing operand leaves it as it was.
bool CGERBER_AperturePrimitiveOperator_Base::Apply(double& out, Parameter& a, Parameter& b,
                                                   std::vector<double>& variables) {
  double left = 0;
  return a.GetValue(left, variables) && Apply(out, left, b, variables);
}

bool CGERBER_AperturePrimitiveOperator_Base::Apply(double& out, double& a, Parameter& b,
                                                   std::vector<double>& variables) {
  double right = 0;
  return b.GetValue(right, variables) && Apply(out, a, right, variables);
}

bool CGERBER_AperturePrimitiveOperator_Base::Apply(double& out, Parameter& a, double& b,
                                                   std::vector<double>& variables) {
  double left = 0;
  return a.GetValue(left, variables) && Apply(out, left, b, variables);
}

// The expression is computed in full before out is assigned, so out may be the same variable as a
// or b; ProcessOperationStack relies on this when it passes f as both.
#define GERBER_PRIMITIVE_OPERATOR(Class, type, symbol, expression)                           \
  Class::Class(CGERBER_Parser* p, CGERBER_File* f)                                           \
      : CGERBER_AperturePrimitiveOperator_Base(p, f, type, symbol) {}                        \
  bool Class::Apply(double& out, double& a, double& b, std::vector<double>&) {               \
    out = (expression);                                                                      \
    return true;                                                                             \
  }
GERBER_PRIMITIVE_OPERATOR(CGERBER_AperturePrimitiveOperator_Plus, GerberPrimitiveOperatorPlus,
                          '+', a + b)
GERBER_PRIMITIVE_OPERATOR(CGERBER_AperturePrimitiveOperator_Minus, GerberPrimitiveOperatorMinus,
                          '-', a - b)
GERBER_PRIMITIVE_OPERATOR(CGERBER_AperturePrimitiveOperator_Multiplication,
                          GerberPrimitiveOperatorMultiplication, 'x', a * b)
GERBER_PRIMITIVE_OPERATOR(CGERBER_AperturePrimitiveOperator_Division,
                          GerberPrimitiveOperatorDivision, '/', a / b)
#undef GERBER_PRIMITIVE_OPERATOR

CGERBER_AperturePrimitiveOperator_Equality::CGERBER_AperturePrimitiveOperator_Equality(
    CGERBER_Parser* p, CGERBER_File* f)
    : CGERBER_AperturePrimitiveOperator_Base(p, f, GerberPrimitiveOperatorEquality, '=') {}

// ---- expression

CGERBER_AperturePrimitiveParameter_Operation::CGERBER_AperturePrimitiveParameter_Operation(
    CGERBER_Parser* p, CGERBER_File* f)
    : CGERBER_AperturePrimitiveParameter_Base(p, f, GerberPrimitiveParameterOperation) {}

// The tokens are raw pointers released by ReadOrDrop and owned here, including those read before a
// later token failed.
CGERBER_AperturePrimitiveParameter_Operation::~CGERBER_AperturePrimitiveParameter_Operation() {
  for (Parameter* t : tokens) delete t;
  tokens.clear();
}

// Stops at the terminator without consuming it. Having no tokens at all also returns true;
// GetValue then reports the failure.
bool CGERBER_AperturePrimitiveParameter_Operation::ReadData() {
  if (parser == nullptr) return false;
  unsigned char c = 0;
  while (Peek(parser, c) && !IsExpressionEnd(c)) {
    Parameter* token = CreateAndReadOperationParameter(parser, file);
    if (token == nullptr) return false;
    tokens.push_back(token);
  }
  return true;
}

bool CGERBER_AperturePrimitiveParameter_Operation::GetValue(double& out,
                                                            std::vector<double>& variables) {
  if (tokens.empty()) return false;
  // A lone token is asked directly. A lone operator fails too, since operators keep the base
  // GetValue, which returns false.
  if (tokens.size() == 1) return tokens[0] != nullptr && tokens[0]->GetValue(out, variables);
  return VerifyAperturePrimitiveParameters(tokens) &&
         EvaluatePrimitiveTokens(tokens, 0, out, variables);
}

// ---- free functions

CGERBER_AperturePrimitiveParameter_Base* CreateAndReadPrimitiveParameter(CGERBER_Parser* parser,
                                                                        CGERBER_File* file) {
  // Runs in two steps: the look-ahead only picks the class, and the chosen object reads the same
  // text again from start. "$1," gives a Variable, "0.5*" a Value, and "$1x2," an Operation,
  // because "x" follows the first operand.
  if (parser == nullptr || file == nullptr) return nullptr;
  unsigned char c = 0;
  if (!Peek(parser, c)) return nullptr;
  const unsigned start = parser->GetCurOperBufPosition();
  // Look ahead to choose the kind: what follows the first operand decides.
  auto endsParameter = [parser](unsigned char& next) {
    return parser->ReadByte(next, -1, true) && (next == '*' || next == ',');
  };
  std::unique_ptr<Parameter> made;
  // Zero stands for no character read: an operand with nothing after it in the block is neither
  // ended nor continued, so no object is made.
  unsigned char next = 0;
  double number = 0;
  int id = 0;
  if (c == '$') {
    parser->ReadByte(c, -1, true);
    if (parser->ReadInt(id, -1, true)) {
      if (endsParameter(next))
        made = std::make_unique<CGERBER_AperturePrimitiveParameter_Variable>(parser, file);
      else if (next != 0)
        made = std::make_unique<CGERBER_AperturePrimitiveParameter_Operation>(parser, file);
    }
  } else if (BeginsNumber(c)) {
    if (parser->ReadDouble(number, -1, true)) {
      if (endsParameter(next))
        made = std::make_unique<CGERBER_AperturePrimitiveParameter_Value>(parser, file);
      else if (next != 0)
        made = std::make_unique<CGERBER_AperturePrimitiveParameter_Operation>(parser, file);
    }
  } else if (c == '-') {
    // A signed number only: an expression cannot begin with a minus sign.
    if (parser->ReadDouble(number, -1, true) && endsParameter(next))
      made = std::make_unique<CGERBER_AperturePrimitiveParameter_Value>(parser, file);
  }
  // Rewinds in every case, so text that fits no kind leaves the cursor where it was found.
  parser->SetCurOperBufPosition(start);
  Parameter* read = ReadOrDrop(std::move(made));
  if (read == nullptr) return nullptr;
  // Something has to follow the parameter. An expression such as "$1+2" that runs to the very end
  // of the block reads well but is dropped here.
  if (!Peek(parser, c)) {
    delete read;
    return nullptr;
  }
  // The result does not matter: a "," is stepped over so that the next call starts at the next
  // parameter, while a "*" stays to mark the end.
  parser->IsComma(-1, true);
  return read;
}

CGERBER_AperturePrimitiveParameter_Base* CreateAndReadOperationParameter(CGERBER_Parser* parser,
                                                                        CGERBER_File* file) {
  if (parser == nullptr || file == nullptr) return nullptr;
  unsigned char c = 0;
  if (!Peek(parser, c)) return nullptr;
  std::unique_ptr<Parameter> made;
  switch (c) {
    case '$': made = std::make_unique<CGERBER_AperturePrimitiveParameter_Variable>(parser, file); break;
    case '+': made = std::make_unique<CGERBER_AperturePrimitiveOperator_Plus>(parser, file); break;
    // Inside an expression "-" is taken as the operator, so "3x-2" becomes the four tokens 3, x,
    // -, 2 and fails the shape check.
    case '-': made = std::make_unique<CGERBER_AperturePrimitiveOperator_Minus>(parser, file); break;
    case '/': made = std::make_unique<CGERBER_AperturePrimitiveOperator_Division>(parser, file); break;
    case '=': made = std::make_unique<CGERBER_AperturePrimitiveOperator_Equality>(parser, file); break;
    case 'x':
    case 'X':
      made = std::make_unique<CGERBER_AperturePrimitiveOperator_Multiplication>(parser, file);
      break;
    default:
      if (BeginsNumber(c))
        made = std::make_unique<CGERBER_AperturePrimitiveParameter_Value>(parser, file);
      // Any other character leaves made empty, which ReadOrDrop turns into null and which makes
      // the whole expression fail to read.
      break;
  }
  return ReadOrDrop(std::move(made));
}

bool VerifyAperturePrimitiveParameters(std::vector<Parameter*>& tokens) {
  return VerifyRange(tokens, 0);
}

// Folds the stack from its top, the right end of the text, so 8/4/2 computes 4/2 = 2 and then 8/2
// = 4. An operator with no operand below it takes the accumulator as its left side. The stack is
// emptied on success, and the accumulator is written only then.
bool ProcessOperationStack(double& accumulator, CGERBER_PrimitiveParameterStack& stack,
                           std::vector<double>& variables) {
  if (stack.empty()) return false;
  Parameter* right = stack.top();
  stack.pop();
  // A single operand has nothing to be applied to and counts as a failure, so callers must not
  // pass one.
  if (stack.empty()) return false;
  double f = 0;
  while (!stack.empty()) {
    auto* op = dynamic_cast<CGERBER_AperturePrimitiveOperator_Base*>(stack.top());
    stack.pop();
    if (op == nullptr) return false;
    Parameter* left = nullptr;
    if (!stack.empty()) {
      left = stack.top();
      stack.pop();
    }
    bool ok = false;
    // right is set only for the first operator; after that f holds the value of everything to its
    // right. left is missing only for an operator at the bottom of the stack. After 5-2 has left 3
    // in the accumulator, -3x4 first gives f = 12 and then 3 - 12 = -9.
    if (left != nullptr && right != nullptr) ok = op->Apply(f, *left, *right, variables);
    else if (left != nullptr) ok = op->Apply(f, *left, f, variables);
    else if (right != nullptr) ok = op->Apply(f, accumulator, *right, variables);
    else ok = op->Apply(f, accumulator, f, variables);
    if (!ok) return false;
    right = nullptr;
  }
  accumulator = f;
  return true;
}

bool EvaluatePrimitiveTokens(std::vector<Parameter*>& tokens, size_t first, double& out,
                             std::vector<double>& variables) {
  if (!VerifyRange(tokens, first)) return false;
  // A single operand must be answered here, because ProcessOperationStack would refuse it.
  if (tokens.size() - first == 1) return tokens[first]->GetValue(out, variables);
  double accumulator = 0;
  CGERBER_PrimitiveParameterStack stack;
  for (size_t i = first; i < tokens.size(); ++i) {
    Parameter* t = tokens[i];
    // The last token is an operand, as the shape check has shown, and it triggers the final
    // reduction. For 2+3x4 the whole text is still on the stack: 3x4 = 12, then 2+12 = 14.
    if (i + 1 == tokens.size()) {
      stack.push(t);
      if (!ProcessOperationStack(accumulator, stack, variables)) return false;
    } else if (IsAdditive(t)) {
      // Reducing before the operator is pushed gives left-to-right order: 5-2-1 becomes 3 at the
      // second "-", then 3-1 = 2. A stack of one is the first operand alone, which stays as the
      // left side of the operator pushed next.
      if (stack.size() > 1 && !ProcessOperationStack(accumulator, stack, variables)) return false;
      stack.push(t);
    } else {
      stack.push(t);
    }
  }
  // Reached only when every reduction succeeded, so a failure in the loop leaves out unchanged.
  out = accumulator;
  return true;
}
