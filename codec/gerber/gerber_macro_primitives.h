#pragma once

// The primitives of an aperture macro, one per block of the macro body: a primitive code,
// then comma-separated parameters (numbers, variables or expressions). Each reads itself from
// the parser's current block and, when an aperture definition instances the macro, evaluates
// its parameters against the definition's modifiers and builds one entity (not in any
// document, owned by the caller) through the file object.
//
// Lengths are file units and are scaled to coordinate steps by s = 10^xDec of the format in
// force, for X and Y alike; rotations are degrees, counter-clockwise. A parameter that is
// missing or fails to evaluate counts as 0. A primitive whose position, size, radius or width
// comes out infinite or NaN makes no entity, and counts read from the file are bounded before
// anything is sized from them.
//
//   code  class                                   parameters
//   1     CGERBER_AperturePrimitive_Circle        exposure, diameter, centre x, centre y
//   2, 20 CGERBER_AperturePrimitive_LineVector    exposure, width, start x, y, end x, y, rotation
//   21    CGERBER_AperturePrimitive_LineCenter    exposure, width, height, centre x, y, rotation
//   22    CGERBER_AperturePrimitive_LineLowerLeft exposure, width, height, corner x, y, rotation
//   3     CGERBER_AperturePrimitive_EndOfFile     none
//   4     CGERBER_AperturePrimitive_Outline       exposure, n, n + 1 points, rotation
//   5     CGERBER_AperturePrimitive_Polygon       exposure, vertices, centre x, y, diameter,
//                                                 rotation
//   6     CGERBER_AperturePrimitive_Moire         centre x, y, outer diameter, ring thickness,
//                                                 ring gap, rings, cross-hair thickness and
//                                                 length, rotation
//   7     CGERBER_AperturePrimitive_Thermal       centre x, y, outer and inner diameter, gap,
//                                                 rotation
//   $n=   CGERBER_AperturePrimitive_Operation     the assignment's tokens
//
// The lines 20, 21 and 22, the moiré's cross hairs and the thermal turn about their own
// midpoint or centre; the outline and the polygon turn about the macro origin; the circle and
// the moiré's rings do not turn.

#include <cstdint>
#include <memory>
#include <vector>

#include "gerber_macro_expressions.h"

class CGERBER_File;
class CGERBER_Parser;
class SVORN2DBaseEntity;

enum eGERBER_APERTUREPRIMITIVETYPE : int32_t {
  GerberPrimitiveNone = 0,
  GerberPrimitiveCircle = 1,
  GerberPrimitiveLineVector = 2,
  GerberPrimitiveLineCenter = 3,
  GerberPrimitiveLineLowerLeft = 4,
  GerberPrimitiveEndOfFile = 5,
  GerberPrimitiveOutline = 6,
  GerberPrimitivePolygon = 7,
  GerberPrimitiveMoire = 8,
  GerberPrimitiveThermal = 9,
  GerberPrimitiveOperation = 10,
};

class CGERBER_AperturePrimitive_Base {
 public:
  CGERBER_AperturePrimitive_Base(CGERBER_Parser* parser, CGERBER_File* file,
                                 eGERBER_APERTUREPRIMITIVETYPE type);
  virtual ~CGERBER_AperturePrimitive_Base();
  CGERBER_AperturePrimitive_Base(CGERBER_AperturePrimitive_Base const&) = delete;
  CGERBER_AperturePrimitive_Base& operator=(CGERBER_AperturePrimitive_Base const&) = delete;

  // Reads the block at the cursor; true when it is a well-formed instance of the primitive.
  virtual bool ReadData() { return false; }
  // 0 clear, anything else dark: the exposure parameter truncated (0.9 is clear); 1 when the
  // primitive has none or it fails to evaluate.
  virtual int GetExposure(std::vector<double>& variables);
  // A new entity for the variables, or null. The assignment changes the variables instead.
  virtual SVORN2DBaseEntity* CreateBaseEntity(std::vector<double>& /*variables*/) {
    return nullptr;
  }
  eGERBER_APERTUREPRIMITIVETYPE GetApertureType() const { return primitiveType; }
  // One comma-separated parameter at the cursor (see gerber_macro_expressions.h).
  CGERBER_AperturePrimitiveParameter_Base* CreateAndReadParameter();

  // The parameters in file order (null where an optional one is missing); owned.
  std::vector<std::unique_ptr<CGERBER_AperturePrimitiveParameter_Base>> parameters;

 protected:
  void InitializeVariables();
  // The primitive code (one of the two given) and, with comma, the "," after it.
  bool ReadCode(int code, int otherCode, bool comma);
  // count parameters, all required; false at the first that cannot be read.
  bool ReadParameters(size_t count);
  // Parameter i against the variables; 0 when it is missing or fails. ok (when given) tells
  // which.
  double Evaluate(size_t i, std::vector<double>& variables, bool* ok = nullptr) const;
  // 10^xDec of the current format.
  double Scale() const;
  // An entity of the type holding the integer points; null (nothing left over) when it cannot
  // be made or the points cannot be stored.
  SVORN2DBaseEntity* MakeEntity(int type, int count, int* values) const;
  // A straight two-point polyline with square ends at its points.
  SVORN2DBaseEntity* MakeLine(int x0, int y0, int x1, int y1, double width) const;
  // The line of half length h through (cx, cy) along theta, both ends h from the centre, of
  // the width truncated; null when a value is not finite.
  SVORN2DBaseEntity* MakeTurnedLine(double cx, double cy, double theta, double h,
                                    double width) const;

  CGERBER_Parser* parser;
  CGERBER_File* file;
  eGERBER_APERTUREPRIMITIVETYPE primitiveType;
};

#define GERBER_MACRO_PRIMITIVE(Class)                                                   \
  class Class : public CGERBER_AperturePrimitive_Base {                                 \
   public:                                                                              \
    Class(CGERBER_Parser* parser, CGERBER_File* file);                                  \
    ~Class() override;                                                                  \
    bool ReadData() override;                                                           \
    SVORN2DBaseEntity* CreateBaseEntity(std::vector<double>& variables) override;       \
  };
GERBER_MACRO_PRIMITIVE(CGERBER_AperturePrimitive_Circle)
GERBER_MACRO_PRIMITIVE(CGERBER_AperturePrimitive_LineVector)
GERBER_MACRO_PRIMITIVE(CGERBER_AperturePrimitive_LineCenter)
GERBER_MACRO_PRIMITIVE(CGERBER_AperturePrimitive_LineLowerLeft)
GERBER_MACRO_PRIMITIVE(CGERBER_AperturePrimitive_EndOfFile)
GERBER_MACRO_PRIMITIVE(CGERBER_AperturePrimitive_Polygon)
// Moiré and thermal: one nested aperture entity holding the pieces; always dark.
GERBER_MACRO_PRIMITIVE(CGERBER_AperturePrimitive_Moire)
GERBER_MACRO_PRIMITIVE(CGERBER_AperturePrimitive_Thermal)
// The assignment $n=expression: stores the value into $n when n names one of the modifiers;
// the variables never grow. Makes no entity.
GERBER_MACRO_PRIMITIVE(CGERBER_AperturePrimitive_Operation)
#undef GERBER_MACRO_PRIMITIVE

// Code 4: exposure, n (1 < n <= kMaxPoints, read as an integer), n + 1 points, rotation. A
// closed outline (last point = first) is a polygon, an open one a polyline without width.
class CGERBER_AperturePrimitive_Outline : public CGERBER_AperturePrimitive_Base {
 public:
  // A block cannot hold more parameters.
  static constexpr int64_t kMaxPoints = 2047;

  CGERBER_AperturePrimitive_Outline(CGERBER_Parser* parser, CGERBER_File* file);
  ~CGERBER_AperturePrimitive_Outline() override;
  bool ReadData() override;
  SVORN2DBaseEntity* CreateBaseEntity(std::vector<double>& variables) override;

  int64_t numPoints = 0;
};

// The bounds of the counts read from a file.
constexpr int kGerberMacroPolygonMaxVertices = 1000;
constexpr int kGerberMacroMoireMaxRings = 1000;

// The primitive that a block of a macro body begins with (its code, or "$" for an
// assignment); null for a comment (code 0), an unknown code or a block that begins otherwise.
std::unique_ptr<CGERBER_AperturePrimitive_Base> CreateAperturePrimitive(CGERBER_Parser* parser,
                                                                        CGERBER_File* file);
