/*
 * Turns one block of an aperture macro into a primitive object and later into drawing entities.
 * CreateAperturePrimitive peeks at the block to pick the class, ReadData consumes the text into
 * the parameters list, and CreateBaseEntity evaluates that list against the caller's variables,
 * scales it to integer coordinate steps and builds the shape through the file object. Indexes into
 * the list are fixed by the order in which ReadData stored the parameters, so the two methods of a
 * class must change together. The variables are shared state: an assignment writes into them, so
 * blocks have to be evaluated in file order with the same vector for later primitives to see the
 * new value.
 */
#include "gerber_macro_primitives.h"

#include <cmath>

#include "aperture.h"
#include "arc.h"
#include "gerber_file.h"
#include "gerber_parser.h"
#include "polygon.h"
#include "polyline.h"

namespace {

constexpr double kDegree = 0.017453292519943295;  // pi / 180
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kTwoPi = 6.283185307179586;

using Variables = std::vector<double>;

bool Finite(double v) { return std::isfinite(v); }
// Peels off one value per call and ends at the single-value overload, so one NaN or infinity
// anywhere in the list makes the whole test false. Builders run it before they convert to int.
template <class... More>
bool Finite(double v, More... more) {
  return std::isfinite(v) && Finite(more...);
}

// a + b as a coordinate, clamped like every other conversion.
int Add(int a, int b) { return GerberTrunc(static_cast<double>(a) + static_cast<double>(b)); }

// The two points m + d and m - d of a line turned by theta about m, d being the half length h
// along theta.
void LineEnds(int mx, int my, double theta, double h, int (&points)[4]) {
  // The offset is truncated once and then added and subtracted, so both ends stay equally far from
  // the midpoint unless a sum is clamped. With h = 10 and theta = 45 degrees, 7.07 becomes 7 and
  // the ends lie at m + 7 and m - 7 on both axes.
  const int dx = GerberTrunc(std::cos(theta) * h), dy = GerberTrunc(std::sin(theta) * h);
  points[0] = Add(mx, dx);
  points[1] = Add(my, dy);
  points[2] = Add(mx, -dx);
  points[3] = Add(my, -dy);
}

void DeleteEntity(CGERBER_File* file, SVORN2DBaseEntity* entity) {
  if (entity != nullptr) file->DeleteBaseEntity(entity);
}

// An empty photoplotter aperture with room for count shapes; null when either cannot be made.
SVORN2DBaseAperture* MakeAperture(CGERBER_File* file, int count) {
  auto* aperture = static_cast<SVORN2DBaseAperture*>(file->CreateBaseEntity(BaseEntityAperture));
  if (aperture == nullptr) return nullptr;
  // Callers fill the slots by index afterwards. The array and its full count are attached before
  // any slot is filled, so a builder that fails midway hands over the aperture alone, not the
  // shapes already stored in it.
  SVORN2DBaseEntity** shapes = file->CreateArrayOfEntityPointers(count, BaseEntityNone);
  if (shapes == nullptr) {
    DeleteEntity(file, aperture);
    return nullptr;
  }
  aperture->SetSubType(Aperture2DTypePhotoplotter);
  aperture->shapes = shapes;
  aperture->numShapes = count;
  return aperture;
}

}  // namespace

// ---- base

CGERBER_AperturePrimitive_Base::CGERBER_AperturePrimitive_Base(
    CGERBER_Parser* p, CGERBER_File* f, eGERBER_APERTUREPRIMITIVETYPE type)
    : parser(p), file(f), primitiveType(type) {
  InitializeVariables();
}

CGERBER_AperturePrimitive_Base::~CGERBER_AperturePrimitive_Base() = default;

void CGERBER_AperturePrimitive_Base::InitializeVariables() { parameters.clear(); }

int CGERBER_AperturePrimitive_Base::GetExposure(Variables& variables) {
  // Only these types keep an exposure at index 0. The moiré and the thermal hold their centre x
  // there, so reading it for them would turn a centre at 0 into a clear shape.
  switch (primitiveType) {
    case GerberPrimitiveCircle:
    case GerberPrimitiveLineVector:
    case GerberPrimitiveLineCenter:
    case GerberPrimitiveLineLowerLeft:
    case GerberPrimitiveOutline:
    case GerberPrimitivePolygon: {
      bool ok = false;
      const double exposure = Evaluate(0, variables, &ok);
      return ok ? GerberTrunc(exposure) : 1;
    }
    default: return 1;
  }
}

// The raw pointer belongs to the caller; ReadParameters and the circle wrap it in a unique_ptr at
// once.
CGERBER_AperturePrimitiveParameter_Base* CGERBER_AperturePrimitive_Base::CreateAndReadParameter() {
  return CreateAndReadPrimitiveParameter(parser, file);
}

bool CGERBER_AperturePrimitive_Base::ReadCode(int code, int otherCode, bool comma) {
  int read = 0;
  // The last argument true moves the cursor past what was read. CreateAperturePrimitive looked at
  // the same code with false, so it is still there to be read again here.
  if (parser == nullptr || file == nullptr || !parser->ReadInt(read, -1, true)) return false;
  // A primitive with a single code passes it twice; the vector line passes 2 and 20.
  if (read != code && read != otherCode) return false;
  return !comma || parser->IsComma(-1, true);
}

bool CGERBER_AperturePrimitive_Base::ReadParameters(size_t count) {
  for (size_t i = 0; i < count; ++i) {
    std::unique_ptr<CGERBER_AperturePrimitiveParameter_Base> p(CreateAndReadParameter());
    if (p == nullptr) return false;
    // Parameters are appended and the list is not cleared first, which lets the outline read in
    // two steps. A second ReadData on the same object would therefore put its values behind the
    // old ones, out of reach of the fixed indexes. Those read before a failure stay in the list.
    parameters.push_back(std::move(p));
  }
  return true;
}

double CGERBER_AperturePrimitive_Base::Evaluate(size_t i, Variables& variables, bool* ok) const {
  double value = 0;
  const bool got = i < parameters.size() && parameters[i] != nullptr &&
                   parameters[i]->GetValue(value, variables);
  if (ok != nullptr) *ok = got;
  // When GetValue fails, whatever it may have left in value is dropped, so callers get exactly 0.
  return got ? value : 0.0;
}

double CGERBER_AperturePrimitive_Base::Scale() const {
  // With no file the decimals stay 0 and the scale is 1. With xDec = 4 the scale is 10000, so a
  // length of 0.05 becomes 500 steps.
  unsigned xInt = 0, xDec = 0, yInt = 0, yDec = 0;
  if (file != nullptr) file->GetCurCoordFormat(xInt, xDec, yInt, yDec);
  return std::pow(10.0, static_cast<double>(xDec));
}

SVORN2DBaseEntity* CGERBER_AperturePrimitive_Base::MakeEntity(int type, int count,
                                                             int* values) const {
  if (file == nullptr) return nullptr;
  SVORN2DBaseEntity* e = file->CreateBaseEntity(static_cast<enumBaseEntityType>(type));
  if (e == nullptr) return nullptr;
  // count is the number of integers, not of points: a two-point line passes 4. An entity that
  // refuses its points is deleted here, so callers have nothing to release on null.
  if (!e->SetXYCoords(count, values)) {
    DeleteEntity(file, e);
    return nullptr;
  }
  return e;
}

SVORN2DBaseEntity* CGERBER_AperturePrimitive_Base::MakeLine(int x0, int y0, int x1, int y1,
                                                           double width) const {
  int points[4] = {x0, y0, x1, y1};
  // The cast relies on the type constant and the class belonging together; a null result stays
  // null through it.
  auto* line = static_cast<SVORN2DBasePolyline*>(MakeEntity(BaseEntityPolyline, 4, points));
  if (line == nullptr) return nullptr;
  line->SetWidth(width);
  line->SetAttribute(1);
  return line;
}

SVORN2DBaseEntity* CGERBER_AperturePrimitive_Base::MakeTurnedLine(double cx, double cy,
                                                                 double theta, double h,
                                                                 double width) const {
  if (!Finite(cx, cy, theta, h, width)) return nullptr;
  int p[4];
  // The centre is truncated before the offset is applied. A centre x of 10.6 with h = 5 and theta
  // = 0 gives ends at 15 and 5, not 15.6 and 5.6.
  LineEnds(GerberTrunc(cx), GerberTrunc(cy), theta, h, p);
  return MakeLine(p[0], p[1], p[2], p[3], GerberTrunc(width));
}

// ---- circle

CGERBER_AperturePrimitive_Circle::CGERBER_AperturePrimitive_Circle(CGERBER_Parser* p,
                                                                   CGERBER_File* f)
    : CGERBER_AperturePrimitive_Base(p, f, GerberPrimitiveCircle) {}
CGERBER_AperturePrimitive_Circle::~CGERBER_AperturePrimitive_Circle() = default;

bool CGERBER_AperturePrimitive_Circle::ReadData() {
  if (!ReadCode(1, 1, true) || !ReadParameters(2)) return false;
  // The centre is optional; nothing after it is read (a rotation does not turn a circle).
  for (int i = 0; i < 2; ++i) {
    std::unique_ptr<CGERBER_AperturePrimitiveParameter_Base> p(CreateAndReadParameter());
    // Running out of parameters here is not an error. With only exposure and diameter present,
    // indexes 2 and 3 evaluate to 0 and the circle lies at the macro origin.
    if (p == nullptr) break;
    parameters.push_back(std::move(p));
  }
  return true;
}

SVORN2DBaseEntity* CGERBER_AperturePrimitive_Circle::CreateBaseEntity(Variables& v) {
  const double s = Scale();
  // The parameter is a diameter, hence the half: 0.5 at a scale of 1000 gives a radius of 250. The
  // radius is passed on untruncated, while the centre goes to whole steps.
  const double x = s * Evaluate(2, v), y = s * Evaluate(3, v), r = s * Evaluate(1, v) * 0.5;
  if (!Finite(x, y, r)) return nullptr;
  int centre[2] = {GerberTrunc(x), GerberTrunc(y)};
  auto* circle = static_cast<SVORN2DBaseCircle*>(MakeEntity(BaseEntityCircle, 2, centre));
  if (circle != nullptr) circle->SetRadius(r);
  return circle;
}

// ---- lines

CGERBER_AperturePrimitive_LineVector::CGERBER_AperturePrimitive_LineVector(CGERBER_Parser* p,
                                                                           CGERBER_File* f)
    : CGERBER_AperturePrimitive_Base(p, f, GerberPrimitiveLineVector) {}
CGERBER_AperturePrimitive_LineVector::~CGERBER_AperturePrimitive_LineVector() = default;

bool CGERBER_AperturePrimitive_LineVector::ReadData() {
  return ReadCode(2, 20, true) && ReadParameters(7);
}

SVORN2DBaseEntity* CGERBER_AperturePrimitive_LineVector::CreateBaseEntity(Variables& v) {
  const double s = Scale();
  // The two ends are recast as midpoint, half length and angle so that the shared turned-line
  // helper can be used. From (0, 0) to (3, 4) at scale 100 the midpoint is (150, 200), h is 250
  // and the angle about 53.13 degrees. Coinciding ends give h = 0 and, before the rotation, angle
  // 0.
  const double x0 = Evaluate(2, v), y0 = Evaluate(3, v), x1 = Evaluate(4, v), y1 = Evaluate(5, v);
  const double mx = s * (x0 + x1) * 0.5, my = s * (y0 + y1) * 0.5;
  const double h = s * std::hypot(x1 - x0, y1 - y0) * 0.5;
  // The line turns about its own midpoint.
  const double theta = std::atan2(y1 - y0, x1 - x0) + Evaluate(6, v) * kDegree;
  const double width = s * Evaluate(1, v);
  return MakeTurnedLine(mx, my, theta, h, width);
}

CGERBER_AperturePrimitive_LineCenter::CGERBER_AperturePrimitive_LineCenter(CGERBER_Parser* p,
                                                                           CGERBER_File* f)
    : CGERBER_AperturePrimitive_Base(p, f, GerberPrimitiveLineCenter) {}
CGERBER_AperturePrimitive_LineCenter::~CGERBER_AperturePrimitive_LineCenter() = default;

bool CGERBER_AperturePrimitive_LineCenter::ReadData() {
  return ReadCode(21, 21, true) && ReadParameters(6);
}

SVORN2DBaseEntity* CGERBER_AperturePrimitive_LineCenter::CreateBaseEntity(Variables& v) {
  const double s = Scale();
  // The rectangle is drawn as a thick line: its width becomes the line's length and its height the
  // pen width. A 2 by 1 rectangle centred at (5, 5) at scale 100 runs from (600, 500) to (400,
  // 500) with pen width 100; turned by 90 degrees it runs from (500, 600) to (500, 400).
  const double cx = s * Evaluate(3, v), cy = s * Evaluate(4, v), h = s * Evaluate(1, v) * 0.5;
  const double theta = Evaluate(5, v) * kDegree, width = s * Evaluate(2, v);
  return MakeTurnedLine(cx, cy, theta, h, width);
}

CGERBER_AperturePrimitive_LineLowerLeft::CGERBER_AperturePrimitive_LineLowerLeft(
    CGERBER_Parser* p, CGERBER_File* f)
    : CGERBER_AperturePrimitive_Base(p, f, GerberPrimitiveLineLowerLeft) {}
CGERBER_AperturePrimitive_LineLowerLeft::~CGERBER_AperturePrimitive_LineLowerLeft() = default;

bool CGERBER_AperturePrimitive_LineLowerLeft::ReadData() {
  return ReadCode(22, 22, true) && ReadParameters(6);
}

SVORN2DBaseEntity* CGERBER_AperturePrimitive_LineLowerLeft::CreateBaseEntity(Variables& v) {
  const double s = Scale();
  // The corner is moved to the centre before any rotation, after which this is the same thick line
  // as the centre form. Corner (1, 1) with width 4 and height 2 gives centre (3, 2).
  const double w = Evaluate(1, v), height = Evaluate(2, v);
  // The centre in file units, before scaling.
  const double cx = s * (Evaluate(3, v) + w * 0.5), cy = s * (Evaluate(4, v) + height * 0.5);
  const double h = s * w * 0.5, theta = Evaluate(5, v) * kDegree, width = s * height;
  return MakeTurnedLine(cx, cy, theta, h, width);
}

// ---- end of file

CGERBER_AperturePrimitive_EndOfFile::CGERBER_AperturePrimitive_EndOfFile(CGERBER_Parser* p,
                                                                         CGERBER_File* f)
    : CGERBER_AperturePrimitive_Base(p, f, GerberPrimitiveEndOfFile) {}
CGERBER_AperturePrimitive_EndOfFile::~CGERBER_AperturePrimitive_EndOfFile() = default;

bool CGERBER_AperturePrimitive_EndOfFile::ReadData() {
  if (!ReadCode(3, 3, false)) return false;
  unsigned char c = 0;
  // Peeks first and consumes only a comma or an asterisk; another byte is left for the next
  // reader. The outcome does not affect the result.
  if (parser->ReadByte(c, -1, false) && (c == ',' || c == '*')) parser->ReadByte(c, -1, true);
  return true;
}

SVORN2DBaseEntity* CGERBER_AperturePrimitive_EndOfFile::CreateBaseEntity(Variables&) {
  // Null is the normal answer here, as it is for the assignment, so null from CreateBaseEntity
  // does not by itself mean failure.
  return nullptr;
}

// ---- outline

CGERBER_AperturePrimitive_Outline::CGERBER_AperturePrimitive_Outline(CGERBER_Parser* p,
                                                                     CGERBER_File* f)
    : CGERBER_AperturePrimitive_Base(p, f, GerberPrimitiveOutline) {}
CGERBER_AperturePrimitive_Outline::~CGERBER_AperturePrimitive_Outline() = default;

bool CGERBER_AperturePrimitive_Outline::ReadData() {
  // The exposure is an ordinary parameter, but the point count is read as a plain integer because
  // it decides how many parameters follow. It is not stored in the list, so the points start at
  // index 1 and the rotation is last: for n = 3 the points take indexes 1 to 8 and the rotation
  // index 9.
  if (!ReadCode(4, 4, true) || !ReadParameters(1)) return false;
  int n = 0;
  if (!parser->ReadInt(n, -1, true) || n <= 1 || n > kMaxPoints || !parser->IsComma(-1, true))
    return false;
  // Set only after the range check. A rejected count leaves 0 here, and CreateBaseEntity then
  // returns null.
  numPoints = n;
  // The points and the rotation; the count is bounded, so the list stays within a block's
  // worth of parameters.
  return ReadParameters(static_cast<size_t>(2 * numPoints + 3));
}

SVORN2DBaseEntity* CGERBER_AperturePrimitive_Outline::CreateBaseEntity(Variables& v) {
  if (file == nullptr || numPoints <= 1 || numPoints > kMaxPoints) return nullptr;
  const size_t count = static_cast<size_t>(2 * numPoints + 2);
  // The list must hold the exposure, the point values and the rotation, which is 10 entries for n
  // = 3. An outline whose reading stopped halfway is turned away here instead of being drawn with
  // zeros.
  if (parameters.size() != count + 2) return nullptr;
  const double s = Scale();
  const double rotation = Evaluate(count + 1, v) * kDegree;
  if (!Finite(rotation)) return nullptr;
  std::vector<int> points(count);
  for (size_t i = 0; i < count; i += 2) {
    // Without rotation each coordinate stands alone, so a failed x counts as 0 while y is kept.
    // With rotation both are needed for radius and angle, so one failure moves the whole point to
    // the origin.
    bool okX = false, okY = false;
    const double x = Evaluate(1 + i, v, &okX), y = Evaluate(2 + i, v, &okY);
    double px = s * x, py = s * y;
    if (rotation != 0) {
      // About the macro origin; a point that fails to evaluate lies there.
      const double r = std::hypot(x, y), a = std::atan2(y, x) + rotation;
      // Radius and angle are taken in file units and scaled last: (1, 0) turned by 90 degrees at
      // scale 100 becomes (0, 100).
      px = okX && okY ? std::cos(a) * r * s : 0.0;
      py = okX && okY ? std::sin(a) * r * s : 0.0;
    }
    if (!Finite(px, py)) return nullptr;
    points[i] = GerberTrunc(px);
    points[i + 1] = GerberTrunc(py);
  }
  // Closure is judged on the truncated steps, not on the values in the file. At scale 10, x values
  // of 1.00 and 1.04 both become 10 and count as equal.
  const bool closed = points[0] == points[count - 2] && points[1] == points[count - 1];
  return MakeEntity(closed ? BaseEntityPolygon : BaseEntityPolyline, static_cast<int>(count),
                    points.data());
}

// ---- regular polygon

CGERBER_AperturePrimitive_Polygon::CGERBER_AperturePrimitive_Polygon(CGERBER_Parser* p,
                                                                     CGERBER_File* f)
    : CGERBER_AperturePrimitive_Base(p, f, GerberPrimitivePolygon) {}
CGERBER_AperturePrimitive_Polygon::~CGERBER_AperturePrimitive_Polygon() = default;

bool CGERBER_AperturePrimitive_Polygon::ReadData() {
  return ReadCode(5, 5, true) && ReadParameters(6);
}

SVORN2DBaseEntity* CGERBER_AperturePrimitive_Polygon::CreateBaseEntity(Variables& v) {
  // A fractional count is truncated, so 6.9 gives 6 vertices. A missing or failing count evaluates
  // to 0 and ends at the range check, which also bounds the vector below.
  const int n = GerberTrunc(Evaluate(1, v));
  if (n < 3 || n > kGerberMacroPolygonMaxVertices) return nullptr;
  const double s = Scale();
  const double cx = s * Evaluate(2, v), cy = s * Evaluate(3, v), r = s * Evaluate(4, v) * 0.5;
  const double rotation = Evaluate(5, v) * kDegree;
  if (!Finite(cx, cy, r, rotation)) return nullptr;
  // The first vertex lies at angle 0 from the centre; the rotation then turns the whole
  // polygon about the macro origin.
  const double c = std::cos(rotation), sn = std::sin(rotation);
  // Room for n + 1 points, since the first is repeated at the end; a square takes 10 integers.
  std::vector<int> points(static_cast<size_t>(2 * n + 2));
  for (int i = 0; i < n; ++i) {
    const double a = i * kTwoPi / n;
    const double x = cx + std::cos(a) * r, y = cy + std::sin(a) * r;
    // The rotation acts on the full position, centre included, so an off-centre polygon travels
    // round the origin. With centre (100, 0), radius 10 and 90 degrees, the first vertex moves
    // from (110, 0) to (0, 110).
    points[2 * i] = GerberTrunc(x * c - y * sn);
    points[2 * i + 1] = GerberTrunc(x * sn + y * c);
  }
  // Copied instead of computed again at a full turn, so rounding cannot leave the polygon open.
  points[2 * n] = points[0];
  points[2 * n + 1] = points[1];
  return MakeEntity(BaseEntityPolygon, 2 * n + 2, points.data());
}

// ---- moiré

CGERBER_AperturePrimitive_Moire::CGERBER_AperturePrimitive_Moire(CGERBER_Parser* p,
                                                                 CGERBER_File* f)
    : CGERBER_AperturePrimitive_Base(p, f, GerberPrimitiveMoire) {}
CGERBER_AperturePrimitive_Moire::~CGERBER_AperturePrimitive_Moire() = default;

bool CGERBER_AperturePrimitive_Moire::ReadData() {
  return ReadCode(6, 6, true) && ReadParameters(9);
}

SVORN2DBaseEntity* CGERBER_AperturePrimitive_Moire::CreateBaseEntity(Variables& v) {
  if (file == nullptr) return nullptr;
  const double s = Scale();
  bool ringsOk = false;
  const double gap = Evaluate(4, v), rings = Evaluate(5, v, &ringsOk);
  // Written as a negated comparison so that a NaN gap is refused too, along with a missing one,
  // which counts as 0.
  if (!(gap > 0) || !ringsOk) return nullptr;
  // At most kGerberMacroMoireMaxRings rings, whatever the file asks for.
  const int n = std::min(GerberTrunc(rings), kGerberMacroMoireMaxRings);
  if (n <= 0) return nullptr;
  const double cx = s * Evaluate(0, v), cy = s * Evaluate(1, v);
  const double outer = s * Evaluate(2, v) * 0.5, thickness = s * Evaluate(3, v), g = s * gap;
  const double hairWidth = s * Evaluate(6, v), hairHalf = s * Evaluate(7, v) * 0.5;
  const double rotation = Evaluate(8, v) * kDegree;
  if (!Finite(cx, cy, outer, thickness, g, hairWidth, hairHalf, rotation)) return nullptr;
  // Slots 0 to 2n - 1 take two half arcs per ring and the last two take the cross hairs; for n = 3
  // the hairs are at 6 and 7. Every slot is filled before the aperture is returned, and one failed
  // piece discards the whole.
  SVORN2DBaseAperture* aperture = MakeAperture(file, 2 * n + 2);
  if (aperture == nullptr) return nullptr;
  const int x = GerberTrunc(cx), y = GerberTrunc(cy);
  // Rings with a middle radius of 0 or less are made all the same; they do not turn.
  for (int i = 0; i < n; ++i) {
    // The pen is centred on its path, so the ring's middle radius lies half a thickness inside its
    // outer edge. With outer radius 50, thickness 4 and gap 6 in steps, the rings lie at 48, 38
    // and 28.
    const int k = GerberTrunc(outer - i * (thickness + g) - thickness * 0.5);
    for (int half = 0; half < 2; ++half) {
      const int from = half == 0 ? k : -k;
      // Centre, then the two ends. The second half swaps the ends of the first, and both use the
      // same truncated k, so the halves meet exactly.
      int points[6] = {x, y, Add(x, from), y, Add(x, -from), y};
      auto* arc = static_cast<SVORN2DBaseArc*>(MakeEntity(BaseEntityArc, 6, points));
      if (arc == nullptr) {
        DeleteEntity(file, aperture);
        return nullptr;
      }
      arc->SetPenWidth(thickness);
      arc->SetAttribute(1);
      aperture->shapes[2 * i + half] = arc;
    }
  }
  for (int j = 0; j < 2; ++j) {
    int p[4];
    // The first hair lies along the rotation and the second a quarter turn further; each reaches
    // half the hair length to both sides of the centre.
    LineEnds(x, y, j * kHalfPi + rotation, hairHalf, p);
    SVORN2DBaseEntity* hair = MakeLine(p[0], p[1], p[2], p[3], GerberTrunc(hairWidth));
    if (hair == nullptr) {
      DeleteEntity(file, aperture);
      return nullptr;
    }
    aperture->shapes[2 * n + j] = hair;
  }
  return aperture;
}

// ---- thermal

CGERBER_AperturePrimitive_Thermal::CGERBER_AperturePrimitive_Thermal(CGERBER_Parser* p,
                                                                     CGERBER_File* f)
    : CGERBER_AperturePrimitive_Base(p, f, GerberPrimitiveThermal) {}
CGERBER_AperturePrimitive_Thermal::~CGERBER_AperturePrimitive_Thermal() = default;

bool CGERBER_AperturePrimitive_Thermal::ReadData() {
  return ReadCode(7, 7, true) && ReadParameters(6);
}

namespace {

// Eight points of the arc of radius r about (x, y) from angle a to angle b, through a
// temporary arc entity; false when it cannot be approximated.
bool ThermalArc(int x, int y, double r, double a, double b, double (&out)[16]) {
  // A local arc used only for its arithmetic: it is not created through the file, so there is
  // nothing to delete. The 16 passed below counts doubles, two for each point.
  SVORN2DBaseArc arc;
  int points[6] = {x, y, Add(x, GerberTrunc(std::cos(a) * r)), Add(y, GerberTrunc(std::sin(a) * r)),
                   Add(x, GerberTrunc(std::cos(b) * r)), Add(y, GerberTrunc(std::sin(b) * r))};
  return arc.SetXYCoords(6, points) && arc.GetPolylineApproximation(16, out);
}

// Also covers a zero outer radius in the thermal: dividing by it gives infinity or NaN, and both
// are refused. A gap wider than a circle's diameter fails the same way.
bool InUnitRange(double v) { return std::isfinite(v) && v >= -1.0 && v <= 1.0; }

}  // namespace

SVORN2DBaseEntity* CGERBER_AperturePrimitive_Thermal::CreateBaseEntity(Variables& v) {
  if (file == nullptr) return nullptr;
  const double s = Scale();
  const double cx = s * Evaluate(0, v), cy = s * Evaluate(1, v);
  const double ro = s * Evaluate(2, v) * 0.5, ri = s * Evaluate(3, v) * 0.5;
  const double g = s * Evaluate(4, v) * 0.5, rotation = Evaluate(5, v) * kDegree;
  // asin sees only values of its domain; a thermal without an inner circle is no thermal.
  if (!Finite(cx, cy, ro, ri, g, rotation) || !(ri > 0) || !InUnitRange(g / ro) ||
      !InUnitRange(g / ri))
    return nullptr;
  // The angle at which a circle is half a gap away from the gap's axis. With g = 5, an outer
  // radius of 50 gives about 5.74 degrees and an inner radius of 10 gives 30. Using one angle per
  // circle keeps the gap's sides parallel; a shared angle would make the gap widen outwards.
  const double alphaOuter = std::asin(g / ro), alphaInner = std::asin(g / ri);
  SVORN2DBaseAperture* aperture = MakeAperture(file, 4);
  if (aperture == nullptr) return nullptr;
  const int x = GerberTrunc(cx), y = GerberTrunc(cy);
  for (int q = 0; q < 4; ++q) {
    // Each sector is a quarter turn, shortened at both ends by the gap angle of its circle. With
    // the inner angle of 30 degrees and no rotation, the first inner arc runs from 30 to 60
    // degrees.
    const double from = q * kHalfPi + rotation, to = (q + 1) * kHalfPi + rotation;
    double outer[16], inner[16];
    SVORN2DBaseEntity* sector = nullptr;
    if (ThermalArc(x, y, ro, from + alphaOuter, to - alphaOuter, outer) &&
        ThermalArc(x, y, ri, from + alphaInner, to - alphaInner, inner)) {
      // The outer points in order, the inner ones backwards, the first outer point again.
      int points[34];
      for (int i = 0; i < 16; ++i) points[i] = GerberTrunc(outer[i]);
      for (int i = 0; i < 8; ++i) {
        // Walks the inner points from last to first: i = 0 takes elements 14 and 15, i = 7 takes 0
        // and 1. In forward order the edges joining the two arcs would cross.
        points[16 + 2 * i] = GerberTrunc(inner[14 - 2 * i]);
        points[17 + 2 * i] = GerberTrunc(inner[15 - 2 * i]);
      }
      points[32] = points[0];
      points[33] = points[1];
      sector = MakeEntity(BaseEntityPolygon, 34, points);
    }
    // Covers both a failed arc approximation and a polygon that could not be made.
    if (sector == nullptr) {
      DeleteEntity(file, aperture);
      return nullptr;
    }
    aperture->shapes[q] = sector;
  }
  return aperture;
}

// ---- assignment

CGERBER_AperturePrimitive_Operation::CGERBER_AperturePrimitive_Operation(CGERBER_Parser* p,
                                                                         CGERBER_File* f)
    : CGERBER_AperturePrimitive_Base(p, f, GerberPrimitiveOperation) {}
CGERBER_AperturePrimitive_Operation::~CGERBER_AperturePrimitive_Operation() = default;

bool CGERBER_AperturePrimitive_Operation::ReadData() {
  unsigned char c = 0;
  // The dollar sign is only looked at, because the first token is the variable and reads it
  // itself.
  if (parser == nullptr || file == nullptr || !parser->ReadByte(c, -1, false) || c != '$')
    return false;
  // The byte is peeked, so the loop advances only through the token reader. The terminator stays
  // unread. For a block such as $3=5 the first two tokens are the variable and the equals sign;
  // that order is checked in CreateBaseEntity, not here.
  while (parser->ReadByte(c, -1, false) && c != '\n' && c != '\r' && c != '%' && c != '*' &&
         c != ',') {
    std::unique_ptr<CGERBER_AperturePrimitiveParameter_Base> token(
        CreateAndReadOperationParameter(parser, file));
    if (token == nullptr) return false;
    parameters.push_back(std::move(token));
  }
  return true;
}

SVORN2DBaseEntity* CGERBER_AperturePrimitive_Operation::CreateBaseEntity(Variables& v) {
  // At least a target, the equals sign and one token of expression. The type check on the first
  // token is also what permits the cast to a variable further down.
  if (parameters.size() < 3 ||
      parameters[0]->GetParameterType() != GerberPrimitiveParameterVariable ||
      parameters[1]->GetParameterType() != GerberPrimitiveOperatorEquality)
    return nullptr;
  // Borrowed pointers for the expression functions; the parameters list keeps ownership.
  std::vector<CGERBER_AperturePrimitiveParameter_Base*> tokens;
  tokens.reserve(parameters.size());
  for (auto const& p : parameters) tokens.push_back(p.get());
  double value = 0;
  // Evaluation starts at token 2, behind the target and the equals sign. On failure the variables
  // are left unassigned here.
  if (!VerifyAperturePrimitiveParameters(tokens) || !EvaluatePrimitiveTokens(tokens, 2, value, v))
    return nullptr;
  // Only the modifiers the definition gave can be assigned; the variables never grow.
  const int id = static_cast<CGERBER_AperturePrimitiveParameter_Variable*>(tokens[0])->GetVariableID();
  // Variable numbers start at 1 and the vector at 0, so $2 is stored in v[1]. With three
  // modifiers, an assignment to $4 is evaluated and then dropped.
  if (id >= 1 && static_cast<size_t>(id) <= v.size()) v[static_cast<size_t>(id) - 1] = value;
  return nullptr;
}

// ---- the primitive of a block

std::unique_ptr<CGERBER_AperturePrimitive_Base> CreateAperturePrimitive(CGERBER_Parser* parser,
                                                                        CGERBER_File* file) {
  unsigned char c = 0;
  // Nothing is consumed in this function: the new primitive's ReadData must find the block from
  // its first byte. The caller still has to call ReadData and check its result.
  if (parser == nullptr || !parser->ReadByte(c, -1, false)) return nullptr;
  if (c == '$') return std::make_unique<CGERBER_AperturePrimitive_Operation>(parser, file);
  int code = 0;
  // The digit test comes first, so a block that starts with a sign or a blank is refused whatever
  // ReadInt would accept.
  if (c < '0' || c > '9' || !parser->ReadInt(code, -1, false)) return nullptr;
  // These are the codes of the file format, not the values of eGERBER_APERTUREPRIMITIVETYPE: code
  // 5 is the polygon, whose enum value is 7.
  switch (code) {
    case 1: return std::make_unique<CGERBER_AperturePrimitive_Circle>(parser, file);
    case 2:
    case 20: return std::make_unique<CGERBER_AperturePrimitive_LineVector>(parser, file);
    case 3: return std::make_unique<CGERBER_AperturePrimitive_EndOfFile>(parser, file);
    case 4: return std::make_unique<CGERBER_AperturePrimitive_Outline>(parser, file);
    case 5: return std::make_unique<CGERBER_AperturePrimitive_Polygon>(parser, file);
    case 6: return std::make_unique<CGERBER_AperturePrimitive_Moire>(parser, file);
    case 7: return std::make_unique<CGERBER_AperturePrimitive_Thermal>(parser, file);
    case 21: return std::make_unique<CGERBER_AperturePrimitive_LineCenter>(parser, file);
    case 22: return std::make_unique<CGERBER_AperturePrimitive_LineLowerLeft>(parser, file);
    default: return nullptr;  // 0 is a comment
  }
}
