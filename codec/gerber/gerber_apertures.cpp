/*
 * Turns the modifiers of an aperture definition into an aperture entity in two stages. ReadData
 * takes the numbers from the parser and refines apertureType by how many hole numbers followed;
 * CreateBaseEntity then rejects a kind that was never refined, scales the sizes with the file's
 * current coordinate format and builds one shape about the origin. The standard shapes end in
 * WrapShape, which puts the shape in an aperture and lets AddHole attach a hole, so ReadData has
 * to succeed first. A macro aperture instead keeps its name and numbers and hands the building to
 * the macro found in the file object.
 */
#include "gerber_apertures.h"

#include <cmath>

#include "aperture.h"
#include "arc.h"
#include "ellipse.h"
#include "gerber_file.h"
#include "gerber_parser.h"
#include "obround.h"
#include "oval.h"
#include "polygon.h"
#include "math_constants.h"

namespace {


// The finite test is there for infinity, which would pass the comparison; NaN, zero and negative
// sizes fail as well.
bool IsPositiveSize(double v) { return std::isfinite(v) && v > 0.0; }

}  // namespace

// ---- base

CGERBER_Aperture_Base::CGERBER_Aperture_Base(CGERBER_Parser* p, CGERBER_File* f,
                                             eGERBER_APERTURETYPE type)
    : parser(p), file(f), apertureType(type) {}

// The parser and the file object are borrowed, not freed here, so both must outlive the aperture's
// use of them.
CGERBER_Aperture_Base::~CGERBER_Aperture_Base() = default;

// An X with no number behind it also gives false, so callers treat it like the end of the modifier
// list.
bool CGERBER_Aperture_Base::ReadNextModifier(double& value) {
  unsigned char c = 0;
  if (parser == nullptr || !parser->ReadByte(c, -1, true) || c != 'X') return false;
  return parser->ReadDouble(value, -1, true);
}

// With 4 decimals the scale is 10000, so a length of 0.5 becomes 5000 steps. On false sx and sy
// are left untouched.
bool CGERBER_Aperture_Base::GetScales(double& sx, double& sy) const {
  if (file == nullptr) return false;
  unsigned xInt = 0, xDec = 0, yInt = 0, yDec = 0;
  file->GetCurCoordFormat(xInt, xDec, yInt, yDec);
  if (xInt == 0 && xDec == 0 && yInt == 0 && yDec == 0) return false;
  sx = std::pow(10.0, static_cast<double>(xDec));
  sy = std::pow(10.0, static_cast<double>(yDec));
  return true;
}

// The result only says whether there was an aperture: a missing, unusable or uncreatable hole
// still gives true and leaves the aperture solid. The second hole size is ignored, because a kind
// with two hole numbers gets no hole.
bool CGERBER_Aperture_Base::AddHole(SVORN2DBaseAperture* aperture, double holeSizeX, double) {
  if (aperture == nullptr) return false;
  const bool oneHoleDimension =
      apertureType == GerberApertureCircleHole || apertureType == GerberApertureRectangleHole ||
      apertureType == GerberApertureOvalHole || apertureType == GerberAperturePolygonHole;
  double sx = 0, sy = 0;
  // GetScales comes last and fails for a null file object, so the uses of file below rely on this
  // test.
  if (!oneHoleDimension || !IsPositiveSize(holeSizeX) || !GetScales(sx, sy)) return true;
  auto* hole = static_cast<SVORN2DBaseCircle*>(file->CreateBaseEntity(BaseEntityCircle));
  if (hole == nullptr) return true;
  hole->SetRadius(sx * holeSizeX * 0.5);
  SVORN2DBaseEntity** holes = file->CreateArrayOfEntityPointers(1, BaseEntityCircle);
  // Without the array the hole has no holder, so it is deleted here and the aperture carries on
  // without it.
  if (holes == nullptr) {
    SVORN2DBaseEntity* e = hole;
    file->DeleteBaseEntity(e);
    return true;
  }
  holes[0] = hole;
  // Array and count are set together, and only once both allocations have succeeded, so the count
  // never promises a hole that is not there.
  aperture->holes = holes;
  aperture->numHoles = 1;
  return true;
}

// Takes over the shape in every case, so callers must not touch it after a null result. It uses
// file unchecked; a caller with a non-null shape has already made it through that object.
SVORN2DBaseAperture* CGERBER_Aperture_Base::WrapShape(SVORN2DBaseEntity* shape, double holeSizeX,
                                                      double holeSizeY) {
  if (shape == nullptr) return nullptr;
  auto* aperture = static_cast<SVORN2DBaseAperture*>(file->CreateBaseEntity(BaseEntityAperture));
  SVORN2DBaseEntity** shapes =
      aperture != nullptr ? file->CreateArrayOfEntityPointers(1, BaseEntityNone) : nullptr;
  // Null here means that either the aperture or its array could not be made; the aperture is
  // deleted only in the second case.
  if (shapes == nullptr) {
    SVORN2DBaseEntity* a = aperture;
    if (a != nullptr) file->DeleteBaseEntity(a);
    file->DeleteBaseEntity(shape);
    return nullptr;
  }
  aperture->SetSubType(Aperture2DTypePhotoplotter);
  shapes[0] = shape;
  aperture->shapes = shapes;
  aperture->numShapes = 1;
  // AddHole decides by apertureType, not by the sizes passed, so the kind must be final by now.
  AddHole(aperture, holeSizeX, holeSizeY);
  return aperture;
}

namespace {

// Reads up to two hole numbers after the required modifiers and gives the kind: base + 1 with
// none, + 2 with one, + 3 with two.
template <class Read>
eGERBER_APERTURETYPE ReadHoles(Read&& read, eGERBER_APERTURETYPE base, double& holeX,
                               double& holeY) {
  // Relies on the enum listing each base kind followed directly by its no-hole, one-hole and
  // two-hole kinds. For a circle with modifiers 0.05X0.02 the diameter is already read, holeX
  // becomes 0.02, the next read fails and the kind is base + 2.
  if (!read(holeX)) return static_cast<eGERBER_APERTURETYPE>(base + 1);
  if (!read(holeY)) return static_cast<eGERBER_APERTURETYPE>(base + 2);
  return static_cast<eGERBER_APERTURETYPE>(base + 3);
}

// The entity to make (and give back on failure) through the file object.
template <class Shape>
Shape* MakeShape(CGERBER_File* file, enumBaseEntityType type) {
  // The cast is unchecked: type must be the one that belongs to Shape.
  return static_cast<Shape*>(file->CreateBaseEntity(type));
}

// Count is the number of ints, two per point. A null shape passes through, so a MakeShape call can
// be nested in the argument; after a null result the caller's own pointer to the shape is dead.
SVORN2DBaseEntity* WithIntPoints(CGERBER_File* file, SVORN2DBaseEntity* shape, int count,
                                 int* values) {
  if (shape == nullptr) return nullptr;
  if (!shape->SetXYCoords(count, values)) {
    file->DeleteBaseEntity(shape);
    return nullptr;
  }
  return shape;
}

}  // namespace

// ---- circle

CGERBER_Aperture_Circle::CGERBER_Aperture_Circle(CGERBER_Parser* p, CGERBER_File* f)
    : CGERBER_Aperture_Base(p, f, GerberApertureCircle) {
  InitializeVariables();
}
CGERBER_Aperture_Circle::~CGERBER_Aperture_Circle() = default;
void CGERBER_Aperture_Circle::InitializeVariables() { diameter = holeSizeX = holeSizeY = 0; }

// Only the diameter is required. If it is missing the kind stays as it was, which on a new object
// is the bare base kind that CreateBaseEntity refuses.
bool CGERBER_Aperture_Circle::ReadData() {
  if (parser == nullptr || !parser->ReadDouble(diameter, -1, true)) return false;
  apertureType = ReadHoles([this](double& v) { return ReadNextModifier(v); },
                           GerberApertureCircle, holeSizeX, holeSizeY);
  return true;
}

SVORN2DBaseAperture* CGERBER_Aperture_Circle::CreateBaseEntity(int) {
  if (file == nullptr || apertureType < GerberApertureCircleNoHole ||
      apertureType > GerberApertureCircleTwoHoles || !IsPositiveSize(diameter))
    return nullptr;
  double sx = 0, sy = 0;
  if (!GetScales(sx, sy)) return nullptr;
  auto* circle = MakeShape<SVORN2DBaseCircle>(file, BaseEntityCircle);
  int centre[2] = {0, 0};
  // Null covers both a circle that was not made and one deleted for refusing its centre, so circle
  // may be used only past this line.
  if (WithIntPoints(file, circle, 2, centre) == nullptr) return nullptr;
  // The radius is passed without GerberTrunc, unlike polygon vertices: diameter 0.5 at 4 decimals
  // gives 2500.
  circle->SetRadius(sx * diameter * 0.5);
  return WrapShape(circle, holeSizeX, holeSizeY);
}

// ---- rectangle

CGERBER_Aperture_Rectangle::CGERBER_Aperture_Rectangle(CGERBER_Parser* p, CGERBER_File* f)
    : CGERBER_Aperture_Base(p, f, GerberApertureRectangle) {
  InitializeVariables();
}
CGERBER_Aperture_Rectangle::~CGERBER_Aperture_Rectangle() = default;
void CGERBER_Aperture_Rectangle::InitializeVariables() {
  sizeX = sizeY = holeSizeX = holeSizeY = 0;
}

// Both sizes are required; a single number is a failure, not a square.
bool CGERBER_Aperture_Rectangle::ReadData() {
  if (parser == nullptr || !parser->ReadDouble(sizeX, -1, true) || !ReadNextModifier(sizeY))
    return false;
  apertureType = ReadHoles([this](double& v) { return ReadNextModifier(v); },
                           GerberApertureRectangle, holeSizeX, holeSizeY);
  return true;
}

SVORN2DBaseAperture* CGERBER_Aperture_Rectangle::CreateBaseEntity(int) {
  if (file == nullptr || apertureType < GerberApertureRectangleNoHole ||
      apertureType > GerberApertureRectangleTwoHoles || !IsPositiveSize(sizeX) ||
      !IsPositiveSize(sizeY))
    return nullptr;
  double sx = 0, sy = 0;
  if (!GetScales(sx, sy)) return nullptr;
  // Both half sizes use the X decimals.
  const int w = GerberTrunc(sx * sizeX * 0.5);
  const int h = GerberTrunc(sx * sizeY * 0.5);
  // Runs counter-clockwise from the lower left corner and repeats it to close the outline: five
  // points, ten ints. Sizes 0.5 by 0.25 at 4 decimals give w = 2500 and h = 1250.
  int points[10] = {-w, -h, w, -h, w, h, -w, h, -w, -h};
  SVORN2DBaseEntity* shape =
      WithIntPoints(file, MakeShape<SVORN2DBasePolygon>(file, BaseEntityPolygon), 10, points);
  return WrapShape(shape, holeSizeX, holeSizeY);
}

// ---- oval

CGERBER_Aperture_Oval::CGERBER_Aperture_Oval(CGERBER_Parser* p, CGERBER_File* f)
    : CGERBER_Aperture_Base(p, f, GerberApertureOval) {
  InitializeVariables();
}
CGERBER_Aperture_Oval::~CGERBER_Aperture_Oval() = default;
void CGERBER_Aperture_Oval::InitializeVariables() { sizeX = sizeY = holeSizeX = holeSizeY = 0; }

bool CGERBER_Aperture_Oval::ReadData() {
  if (parser == nullptr || !parser->ReadDouble(sizeX, -1, true) || !ReadNextModifier(sizeY))
    return false;
  apertureType = ReadHoles([this](double& v) { return ReadNextModifier(v); }, GerberApertureOval,
                           holeSizeX, holeSizeY);
  return true;
}

// Sizes are not tested here; each of the three builders does that through GetHalfAxes. An option
// value other than oval or ellipse gives an obround.
SVORN2DBaseAperture* CGERBER_Aperture_Oval::CreateBaseEntity(int) {
  if (file == nullptr || apertureType < GerberApertureOvalNoHole ||
      apertureType > GerberApertureOvalTwoHoles)
    return nullptr;
  switch (file->GetOvalApertureType()) {
    case GerberOvalApertureOval: return CreateBaseEntity_Oval();
    case GerberOvalApertureEllipse: return CreateBaseEntity_Ellipse();
    default: return CreateBaseEntity_Obround();
  }
}

bool CGERBER_Aperture_Oval::GetHalfAxes(double& halfX, double& halfY) const {
  double sx = 0, sy = 0;
  if (!IsPositiveSize(sizeX) || !IsPositiveSize(sizeY) || !GetScales(sx, sy)) return false;
  halfX = sx * sizeX * 0.5;
  halfY = sy * sizeY * 0.5;
  // Finite sizes can still overflow when scaled, as 1e308 does with 4 decimals, so the products
  // are tested too.
  return std::isfinite(halfX) && std::isfinite(halfY);
}

namespace {

// The centre and the end of the major half axis, as doubles.
template <class Shape>
SVORN2DBaseEntity* AxisShape(CGERBER_File* file, enumBaseEntityType type, double endX,
                             double endY, double halfMajor, double halfMinor) {
  // The shape takes two points, the centre at the origin and the end of the axis, so four doubles.
  // It is deleted when it refuses them.
  auto* shape = MakeShape<Shape>(file, type);
  if (shape == nullptr) return nullptr;
  double points[4] = {0.0, 0.0, endX, endY};
  if (!shape->SetXYCoords(4, points)) {
    SVORN2DBaseEntity* e = shape;
    file->DeleteBaseEntity(e);
    return nullptr;
  }
  shape->SetHalfMajorAxis(halfMajor);
  shape->SetHalfMinorAxis(halfMinor);
  return shape;
}

}  // namespace

// The axis point lies on X whichever size is larger, so the value passed as the major half axis is
// the X one and may be the smaller.
SVORN2DBaseAperture* CGERBER_Aperture_Oval::CreateBaseEntity_Ellipse() {
  double a = 0, b = 0;
  if (file == nullptr || !GetHalfAxes(a, b)) return nullptr;
  return WrapShape(AxisShape<SVORN2DBaseEllipse>(file, BaseEntityEllipse, a, 0.0, a, b),
                   holeSizeX, holeSizeY);
}

// Laid out as for the ellipse: axis point on X, X half first.
SVORN2DBaseAperture* CGERBER_Aperture_Oval::CreateBaseEntity_Obround() {
  double a = 0, b = 0;
  if (file == nullptr || !GetHalfAxes(a, b)) return nullptr;
  return WrapShape(AxisShape<SVORN2DBaseObround>(file, BaseEntityObround, a, 0.0, a, b),
                   holeSizeX, holeSizeY);
}

// Unlike the other two, this one turns the axis to the longer side. Sizes 1 by 2 at 4 decimals
// give a = 5000 and b = 10000, so the axis ends at (0, 10000) with major 10000 and minor 5000;
// equal sizes keep the axis on X.
SVORN2DBaseAperture* CGERBER_Aperture_Oval::CreateBaseEntity_Oval() {
  double a = 0, b = 0;
  if (file == nullptr || !GetHalfAxes(a, b)) return nullptr;
  SVORN2DBaseEntity* shape =
      sizeX >= sizeY ? AxisShape<SVORN2DBaseOval>(file, BaseEntityOval, a, 0.0, a, b)
                     : AxisShape<SVORN2DBaseOval>(file, BaseEntityOval, 0.0, b, b, a);
  return WrapShape(shape, holeSizeX, holeSizeY);
}

// ---- regular polygon

CGERBER_Aperture_RegularPolygon::CGERBER_Aperture_RegularPolygon(CGERBER_Parser* p,
                                                                 CGERBER_File* f)
    : CGERBER_Aperture_Base(p, f, GerberAperturePolygon) {
  InitializeVariables();
}
CGERBER_Aperture_RegularPolygon::~CGERBER_Aperture_RegularPolygon() = default;
void CGERBER_Aperture_RegularPolygon::InitializeVariables() {
  outerDiameter = rotation = holeSizeX = holeSizeY = 0;
  numVertices = 0;
}

bool CGERBER_Aperture_RegularPolygon::ReadData() {
  if (parser == nullptr || !parser->ReadDouble(outerDiameter, -1, true)) return false;
  unsigned char c = 0;
  // The vertex count is read as an integer, so ReadNextModifier, which reads a double, cannot
  // serve here.
  if (!parser->ReadByte(c, -1, true) || c != 'X' || !parser->ReadInt(numVertices, -1, true))
    return false;
  // Set before the optional modifiers so that the early return below leaves a usable kind.
  apertureType = GerberAperturePolygonNoHole;
  // A rotation without a hole number is kept and used all the same.
  if (!ReadNextModifier(rotation) || !ReadNextModifier(holeSizeX)) return true;
  apertureType = ReadNextModifier(holeSizeY) ? GerberAperturePolygonTwoHoles
                                             : GerberAperturePolygonHole;
  return true;
}

// The limits on numVertices also bound the point buffer and keep the division by n valid; a
// rotation that is not finite would spoil every vertex.
SVORN2DBaseAperture* CGERBER_Aperture_RegularPolygon::CreateBaseEntity(int) {
  if (file == nullptr || apertureType < GerberAperturePolygonNoHole ||
      apertureType > GerberAperturePolygonTwoHoles || !IsPositiveSize(outerDiameter) ||
      numVertices < 3 || numVertices > kMaxVertices || !std::isfinite(rotation))
    return nullptr;
  double sx = 0, sy = 0;
  if (!GetScales(sx, sy)) return nullptr;
  const double r = sx * outerDiameter * 0.5;
  const int n = numVertices;
  std::vector<int> points(static_cast<size_t>(2 * (n + 1)));
  for (int i = 0; i < n; ++i) {
    // Vertices go counter-clockwise from the positive X axis, turned by the rotation. Four
    // vertices, diameter 2, no rotation and 4 decimals give r = 10000 and start with (10000, 0)
    // and (0, 10000).
    const double angle = i * kTwoPi / n + rotation * kPi / 180.0;
    points[2 * i] = GerberTrunc(std::cos(angle) * r);
    points[2 * i + 1] = GerberTrunc(std::sin(angle) * r);
  }
  // Copies the converted first point instead of computing it again at a full turn, so rounding
  // cannot leave the outline open.
  points[2 * n] = points[0];
  points[2 * n + 1] = points[1];
  SVORN2DBaseEntity* shape = WithIntPoints(
      file, MakeShape<SVORN2DBasePolygon>(file, BaseEntityPolygon), 2 * (n + 1), points.data());
  return WrapShape(shape, holeSizeX, holeSizeY);
}

// ---- macro aperture

CGERBER_Aperture_Macro::CGERBER_Aperture_Macro(CGERBER_Parser* p, CGERBER_File* f)
    : CGERBER_Aperture_Base(p, f, GerberApertureMacro) {
  InitializeVariables();
}
CGERBER_Aperture_Macro::~CGERBER_Aperture_Macro() = default;
void CGERBER_Aperture_Macro::InitializeVariables() {
  macroName.clear();
  parameters.clear();
}

// Meant for one run on a new object: the name is cleared here, but modifiers are appended to
// whatever parameters holds.
bool CGERBER_Aperture_Macro::ReadData() {
  if (parser == nullptr) return false;
  const int cursor = static_cast<int>(parser->GetCurOperBufPosition());
  macroName.clear();
  // The test on cursor keeps the start position from going negative.
  if (cursor < 2 || !parser->ReadString(macroName, cursor - 2, true)) return false;
  // No comma means a macro used without modifiers, which is valid.
  if (!parser->IsComma(-1, true)) return true;
  double value = 0;
  // Stops quietly at the first thing that is no number or no X, keeping what was read: 0.1X0.2
  // gives two parameters, and a trailing X adds none.
  while (parser->ReadDouble(value, -1, true)) {
    parameters.push_back(value);
    unsigned char c = 0;
    if (!parser->ReadByte(c, -1, true) || c != 'X') break;
  }
  return true;
}

// The macro is looked up by name now, not in ReadData, so it need only be known to the file object
// by this call. It receives this aperture and with it the parameters; WrapShape and AddHole are
// not called here.
SVORN2DBaseAperture* CGERBER_Aperture_Macro::CreateBaseEntity(int code) {
  if (file == nullptr) return nullptr;
  CGERBER_ApertureMacroData* macro = file->GetApertureMacroData(macroName);
  return macro != nullptr ? macro->CreateAperture(code, this) : nullptr;
}
