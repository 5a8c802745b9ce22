#pragma once

// The parameters of aperture-macro primitives: a number, a variable $n (the n-th modifier of
// the aperture definition that instances the macro) or an arithmetic expression over numbers
// and variables with "+", "-", "x" (or "X") and "/". An expression is read into its tokens in
// text order and evaluated against the variables of one instance: "+" and "-" from left to
// right and weaker than "x" and "/"; a run of "x" and "/" is reduced from its right end, so
// 8/4/2 is 4. There are no parentheses, no unary minus inside an expression and no functions;
// "=" exists for the assignment $n=expression and makes an expression fail.
//
// A number may begin with a digit or with "." (".5" is 0.5). Division does not test its
// divisor: infinities and NaN flow on to the primitives, which refuse values that are not
// finite. Reading and evaluation are loops, never recursion, whatever the length of the
// expression (at most one 4096-byte block).

#include <cstddef>
#include <cstdint>
#include <stack>
#include <vector>

class CGERBER_File;
class CGERBER_Parser;

enum eGERBER_APERTUREPRIMITIVEPARAMETERTYPE : int32_t {
  GerberPrimitiveParameterNone = 0,
  GerberPrimitiveParameterValue = 1,
  GerberPrimitiveParameterVariable = 2,
  GerberPrimitiveParameterOperation = 3,
  GerberPrimitiveOperatorPlus = 5,
  GerberPrimitiveOperatorMinus = 6,
  GerberPrimitiveOperatorMultiplication = 7,
  GerberPrimitiveOperatorDivision = 8,
  GerberPrimitiveOperatorEquality = 9,
};

// One parameter or token. The variables are the instance's values: element 0 is $1.
class CGERBER_AperturePrimitiveParameter_Base {
 public:
  CGERBER_AperturePrimitiveParameter_Base(CGERBER_Parser* parser, CGERBER_File* file,
                                          eGERBER_APERTUREPRIMITIVEPARAMETERTYPE type);
  virtual ~CGERBER_AperturePrimitiveParameter_Base();
  CGERBER_AperturePrimitiveParameter_Base(CGERBER_AperturePrimitiveParameter_Base const&) = delete;
  CGERBER_AperturePrimitiveParameter_Base& operator=(
      CGERBER_AperturePrimitiveParameter_Base const&) = delete;

  // Reads the token or parameter at the parser's cursor, consuming it; false when it is not
  // there.
  virtual bool ReadData() { return false; }
  // The value against the variables; false when it has none (operators, a missing variable,
  // a malformed expression).
  virtual bool GetValue(double& /*out*/, std::vector<double>& /*variables*/) { return false; }
  eGERBER_APERTUREPRIMITIVEPARAMETERTYPE GetParameterType() const { return parameterType; }
  bool IsOperand() const {
    return parameterType == GerberPrimitiveParameterValue ||
           parameterType == GerberPrimitiveParameterVariable;
  }
  bool IsOperator() const {
    return parameterType >= GerberPrimitiveOperatorPlus &&
           parameterType <= GerberPrimitiveOperatorEquality;
  }

 protected:
  CGERBER_Parser* parser;
  CGERBER_File* file;
  eGERBER_APERTUREPRIMITIVEPARAMETERTYPE parameterType;
};

using CGERBER_PrimitiveParameterStack = std::stack<CGERBER_AperturePrimitiveParameter_Base*>;

// A number.
class CGERBER_AperturePrimitiveParameter_Value : public CGERBER_AperturePrimitiveParameter_Base {
 public:
  CGERBER_AperturePrimitiveParameter_Value(CGERBER_Parser* parser, CGERBER_File* file);
  bool ReadData() override;
  bool GetValue(double& out, std::vector<double>& variables) override;

  double value = 0;
};

// "$" and an integer.
class CGERBER_AperturePrimitiveParameter_Variable
    : public CGERBER_AperturePrimitiveParameter_Base {
 public:
  CGERBER_AperturePrimitiveParameter_Variable(CGERBER_Parser* parser, CGERBER_File* file);
  bool ReadData() override;
  // variables[variableId - 1]; false outside 1 ... the number of variables.
  bool GetValue(double& out, std::vector<double>& variables) override;
  int GetVariableID() const { return variableId; }

  int variableId = 0;
};

// An expression: its tokens in text order, owned.
class CGERBER_AperturePrimitiveParameter_Operation
    : public CGERBER_AperturePrimitiveParameter_Base {
 public:
  CGERBER_AperturePrimitiveParameter_Operation(CGERBER_Parser* parser, CGERBER_File* file);
  ~CGERBER_AperturePrimitiveParameter_Operation() override;
  // Tokens up to LF, CR, "%", "*", "," or the end of the block (not consumed).
  bool ReadData() override;
  bool GetValue(double& out, std::vector<double>& variables) override;

  std::vector<CGERBER_AperturePrimitiveParameter_Base*> tokens;
};

// The operators. Each Apply stores a op b into out; an operand given as a parameter is
// evaluated first, and when that fails (or the operator has no arithmetic) the result is false
// and out is unchanged.
class CGERBER_AperturePrimitiveOperator_Base : public CGERBER_AperturePrimitiveParameter_Base {
 public:
  CGERBER_AperturePrimitiveOperator_Base(CGERBER_Parser* parser, CGERBER_File* file,
                                         eGERBER_APERTUREPRIMITIVEPARAMETERTYPE type,
                                         char symbol);
  // The operator's own character ("x" or "X" for the multiplication), consumed.
  bool ReadData() override;
  virtual bool Apply(double& out, CGERBER_AperturePrimitiveParameter_Base& a,
                     CGERBER_AperturePrimitiveParameter_Base& b, std::vector<double>& variables);
  virtual bool Apply(double& out, double& a, CGERBER_AperturePrimitiveParameter_Base& b,
                     std::vector<double>& variables);
  virtual bool Apply(double& out, CGERBER_AperturePrimitiveParameter_Base& a, double& b,
                     std::vector<double>& variables);
  // The arithmetic; the other three forms end here. The base (and "=") has none.
  virtual bool Apply(double& /*out*/, double& /*a*/, double& /*b*/,
                     std::vector<double>& /*variables*/) {
    return false;
  }

 private:
  char symbol;
};

#define GERBER_PRIMITIVE_OPERATOR(Class)                                             \
  class Class : public CGERBER_AperturePrimitiveOperator_Base {                      \
   public:                                                                           \
    Class(CGERBER_Parser* parser, CGERBER_File* file);                               \
    using CGERBER_AperturePrimitiveOperator_Base::Apply;                             \
    bool Apply(double& out, double& a, double& b, std::vector<double>& v) override;  \
  };
GERBER_PRIMITIVE_OPERATOR(CGERBER_AperturePrimitiveOperator_Plus)
GERBER_PRIMITIVE_OPERATOR(CGERBER_AperturePrimitiveOperator_Minus)
GERBER_PRIMITIVE_OPERATOR(CGERBER_AperturePrimitiveOperator_Multiplication)
GERBER_PRIMITIVE_OPERATOR(CGERBER_AperturePrimitiveOperator_Division)
#undef GERBER_PRIMITIVE_OPERATOR

// "=": reads, but has no arithmetic.
class CGERBER_AperturePrimitiveOperator_Equality : public CGERBER_AperturePrimitiveOperator_Base {
 public:
  CGERBER_AperturePrimitiveOperator_Equality(CGERBER_Parser* parser, CGERBER_File* file);
};

// One comma-separated primitive parameter at the cursor: a Value, a Variable or an Operation
// (which may begin with a digit, "." or "$"; a leading "-" is only allowed on a plain number).
// The "," after it is consumed, a "*" is not. Null (nothing consumed that matters) when no
// parameter can be read there.
CGERBER_AperturePrimitiveParameter_Base* CreateAndReadPrimitiveParameter(CGERBER_Parser* parser,
                                                                        CGERBER_File* file);
// One expression token at the cursor; null when none can be read.
CGERBER_AperturePrimitiveParameter_Base* CreateAndReadOperationParameter(CGERBER_Parser* parser,
                                                                        CGERBER_File* file);
// The shape of a token list: an odd number of tokens, operands at the even places and
// operators at the odd ones.
bool VerifyAperturePrimitiveParameters(
    std::vector<CGERBER_AperturePrimitiveParameter_Base*>& tokens);
// Reduces the stack (operands and operators, the right operand on top) into accumulator.
bool ProcessOperationStack(double& accumulator, CGERBER_PrimitiveParameterStack& stack,
                           std::vector<double>& variables);
// The value of tokens[first ...] by the stack method (accumulator starting at 0): a single
// operand is its own value. False for an empty or malformed list or a failed operation.
bool EvaluatePrimitiveTokens(std::vector<CGERBER_AperturePrimitiveParameter_Base*>& tokens,
                             size_t first, double& out, std::vector<double>& variables);
