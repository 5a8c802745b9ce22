// The shape renderers: ellipses, elliptic arcs, ovals, obrounds, circles and points, with the
// polygon, polyline and arc renderers running for real unless a counting one is installed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "arc.h"
#include "container_fixture.h"
#include "ellipse.h"
#include "obround.h"
#include "oval.h"
#include "raster_surface.h"

using namespace render_test;

namespace {

// The colour in which these tests expect pens and brushes of layer 1.
constexpr SVORNColour kBlue{0, 0, 255, true};
// Every ordered comparison with NaN is false, so a check written as value <= 0 would let it
// through. That is why it stands beside zero and negative sizes.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The points are the centre and a second one on the axis. The second gives only the direction: the
// length comes from a, so with a = 20 and the default point at x = 60 the shape still reaches x =
// 70.
template <class E>
std::unique_ptr<E> MakeAxisShape(double a, double b, double cx = 50, double cy = 50,
                                 double px = 60, double py = 50) {
  auto e = std::make_unique<E>();
  e->qlnLayerId = 1;
  e->layer = 1;
  e->halfMajorAxis = a;
  e->halfMinorAxis = b;
  double xy[4] = {cx, cy, px, py};
  e->SetXYCoords(4, xy);
  return e;
}

// The centre (50, 50) maps to device (50, 50) because the fit takes y to 100 - y, so expected
// boxes can be read directly from the radius.
std::unique_ptr<SVORN2DBaseCircle> MakeCircle(double r, double penWidth = 0, bool filled = true) {
  auto c = std::make_unique<SVORN2DBaseCircle>();
  c->qlnLayerId = 1;
  c->layer = 1;
  c->radius = r;
  c->penWidth = penWidth;
  c->filled = filled;
  double xy[2] = {50, 50};
  c->SetXYCoords(2, xy);
  return c;
}

// Refuses the approximation so that the renderer has to take the path it keeps for that failure.
// Everything else behaves as in an ordinary ellipse.
class CFailingEllipse : public SVORN2DBaseEllipse {
 public:
  bool GetPolylineApproximation(int, double*, T*) override { return false; }
};

// The same refusal for an elliptic arc, for which the renderer has no device call to fall back on.
class CFailingEllipticArc : public SVORN2DBaseEllipticArc {
 public:
  bool GetPolylineApproximation(int, double*, T*) override { return false; }
};

// Gives 0 unless exactly one such call was recorded, so a missing or repeated drawing fails the
// comparison of counts instead of reading a wrong element.
size_t PointsOf(SRenderFixture const& f, char const* call) {
  auto calls = f.surface.CallsNamed(call);
  return calls.size() == 1 ? calls[0].points.size() : 0;
}

}  // namespace

// The number of vertices follows the larger half axis in pixels: the ellipse with 2 and 1000 gets
// 33 like the arc with 1000 and 1. Closed shapes arrive as polygons and elliptic arcs as open
// lines. Ovals have counts of their own, 7 at 3 px and 129 at 200 px.
TEST(ShapeRenderers, CurvesBecomeTemporaryShapesSizedByTheDevice) {
  struct Case {
    char const* name;
    int32_t type;
    double a, b;
    char const* call;
    size_t points;
  } cases[] = {
      {"ellipse 3 px", BaseEntityEllipse, 3, 2, "DrawPolygon", 5},
      {"ellipse 20 px", BaseEntityEllipse, 20, 8, "DrawPolygon", 20},
      {"ellipse 1000 px", BaseEntityEllipse, 2, 1000, "DrawPolygon", 33},
      {"elliptic arc 3 px", BaseEntityEllipticArc, 3, 1, "DrawLines", 5},
      {"elliptic arc 1000 px", BaseEntityEllipticArc, 1000, 1, "DrawLines", 33},
      {"oval 3 px", BaseEntityOval, 3, 2, "DrawPolygon", 7},
      {"oval 200 px", BaseEntityOval, 200, 100, "DrawPolygon", 129},
      {"obround 200 px", BaseEntityObround, 200, 100, "DrawPolygon", 33},
      {"obround 20 px", BaseEntityObround, 20, 10, "DrawPolygon", 20},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    SRenderFixture f;
    std::unique_ptr<SVORN2DBaseEntity> e;
    if (c.type == BaseEntityEllipse) {
      auto ellipse = MakeAxisShape<SVORN2DBaseEllipse>(c.a, c.b);
      ellipse->filled = false;  // not read
      e = std::move(ellipse);
    } else if (c.type == BaseEntityEllipticArc) {
      auto arc = MakeAxisShape<SVORN2DBaseEllipticArc>(c.a, c.b);
      // Half a turn, so the arc is open and has to come out through DrawLines.
      arc->startParameter = 0;
      arc->endParameter = std::numbers::pi;
      e = std::move(arc);
    } else if (c.type == BaseEntityOval) {
      e = MakeAxisShape<SVORN2DBaseOval>(c.a, c.b);
    } else {
      e = MakeAxisShape<SVORN2DBaseObround>(c.a, c.b);
    }
    EXPECT_TRUE(f.Draw(e.get()));
    EXPECT_EQ(PointsOf(f, c.call), c.points);
    // Drawn in the shape's layer: the pen of layer 1.
    auto calls = f.surface.CallsNamed(c.call);
    // The call is indexed below, so the test must stop here if there is not exactly one.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].pen.colour, kBlue);
  }
}

// An elliptic arc whose end parameter lies below its start runs counter-clockwise across
// parameter 0, as DXF sweeps it: from 5.5 to 0.5 the 1.28 rad through the +x end of the axis,
// not the rest of the turn.
TEST(ShapeRenderers, EllipticArcAcrossParameterZeroIsTheShortArc) {
  SRenderFixture f;
  auto arc = MakeAxisShape<SVORN2DBaseEllipticArc>(20, 20);
  arc->startParameter = 5.5;
  arc->endParameter = 0.5;
  EXPECT_TRUE(f.Draw(arc.get()));
  auto calls = f.surface.CallsNamed("DrawLines");
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_GE(calls[0].points.size(), 2u);
  // Every point lies right of x = 50 + 20 cos 0.78 (the ends): none reaches the -x half.
  int32_t right = 0;
  // The ends lie at x = 64.2 and 67.6, and the limit 63 leaves a pixel for rounding. The long way
  // round would pass x = 30 and fail at once.
  for (SVORNPoint const& p : calls[0].points) {
    EXPECT_GE(p.x, 63);
    right = std::max(right, p.x);
  }
  // The extreme is (70, 50), but a vertex need not fall exactly on parameter 0, so one pixel less
  // is accepted.
  EXPECT_GE(right, 69);  // through (70, 50)
}

TEST(ShapeRenderers, ScaledPlacementChangesTheVertexCount) {
  SRenderFixture f;
  auto ellipse = MakeAxisShape<SVORN2DBaseEllipse>(10, 4);
  SVORN2DBaseTransformation T = VORNRotationTransformation(0.3);
  // Doubling all four linear coefficients scales by 2 and keeps the rotation. The half axis of 10
  // becomes 20 pixels and gets the 20 vertices of an unscaled ellipse of that size.
  T.m00 *= 2;
  T.m01 *= 2;
  T.m10 *= 2;
  T.m11 *= 2;
  EXPECT_TRUE(f.Draw(ellipse.get(), &T));
  EXPECT_EQ(PointsOf(f, "DrawPolygon"), 20u);
}

// When no polygon can be made, the renderer draws the device ellipse in the box around the centre:
// 50 - 10 and 50 - 4 for the corner, 20 by 8 for the size. The direction of the axis has no effect
// on this path.
TEST(ShapeRenderers, FailedEllipseApproximationDrawsADeviceEllipse) {
  SRenderFixture f;
  CFailingEllipse ellipse;
  ellipse.qlnLayerId = 1;
  ellipse.halfMajorAxis = 10;
  ellipse.halfMinorAxis = 4;
  double xy[4] = {50, 50, 51, 51};  // turned by 45 degrees: still axis-parallel
  ellipse.SetXYCoords(4, xy);
  EXPECT_TRUE(f.Draw(&ellipse));
  auto ellipses = f.surface.CallsNamed("DrawEllipse");
  ASSERT_EQ(ellipses.size(), 1u);
  EXPECT_EQ(ellipses[0].args, (std::vector<int64_t>{40, 46, 20, 8}));
  // The sizes are truncated after doubling: 2 x 10.7 is 21.
  f.surface.ClearCalls();
  // The corner is cut as well: 50 - 10.7 = 39.3 becomes 39. Cutting the half axis before doubling
  // would give a width of 20 instead of 21.
  ellipse.halfMajorAxis = 10.7;
  EXPECT_TRUE(f.Draw(&ellipse));
  EXPECT_EQ(f.surface.CallsNamed("DrawEllipse").at(0).args,
            (std::vector<int64_t>{39, 46, 21, 8}));
  // Of no device size: a point.
  f.surface.ClearCalls();
  // An X factor of 0 collapses the width while the height stays 8, so one vanished side is enough
  // for the point. The centre then maps to X = 0.
  f.fit = {0, 0, -1, 100};
  EXPECT_TRUE(f.Draw(&ellipse));
  auto points = f.surface.CallsNamed("DrawPoint");
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].args, (std::vector<int64_t>{0, 50}));

  CFailingEllipticArc arc;
  arc.halfMajorAxis = 10;
  arc.halfMinorAxis = 4;
  arc.SetXYCoords(4, xy);
  // Without an approximation the arc is refused, unlike the ellipse above.
  EXPECT_FALSE(f.Draw(&arc));
}

// One half axis at a time is bad while the other stays at 5, so each check has to work by itself.
// All four shapes must report failure and leave no drawing call behind.
TEST(ShapeRenderers, NonPositiveHalfAxesAreRefused) {
  for (double bad : {0.0, -1.0, kNaN}) {
    for (bool major : {true, false}) {
      SCOPED_TRACE(testing::Message() << bad << (major ? " major" : " minor"));
      SRenderFixture f;
      const double a = major ? bad : 5, b = major ? 5 : bad;
      auto ellipse = MakeAxisShape<SVORN2DBaseEllipse>(a, b);
      auto arc = MakeAxisShape<SVORN2DBaseEllipticArc>(a, b);
      auto oval = MakeAxisShape<SVORN2DBaseOval>(a, b);
      auto obround = MakeAxisShape<SVORN2DBaseObround>(a, b);
      EXPECT_FALSE(f.Draw(ellipse.get()));
      EXPECT_FALSE(f.Draw(arc.get()));
      EXPECT_FALSE(f.Draw(oval.get()));
      EXPECT_FALSE(f.Draw(obround.get()));
      EXPECT_TRUE(f.Drawings().empty());
    }
  }
}

// The radius is rounded to whole pixels first, and the box is twice that. So 2.6 becomes 3 with a
// box of 6 from 47, 2.4 becomes 2 with a box of 4 from 48, and 0.4 becomes 0 and is drawn as a
// point.
TEST(ShapeRenderers, CircleOfDeviceRadius) {
  struct Case {
    double radius;
    char const* call;
    std::vector<int64_t> args;
  } cases[] = {
      {0.4, "DrawPoint", {50, 50}},
      {1.0, "DrawEllipse", {49, 49, 2, 2}},
      {2.6, "DrawEllipse", {47, 47, 6, 6}},
      {2.4, "DrawEllipse", {48, 48, 4, 4}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.radius);
    SRenderFixture f;
    auto circle = MakeCircle(c.radius);
    EXPECT_TRUE(f.Draw(circle.get()));
    auto drawings = f.Drawings();
    ASSERT_EQ(drawings.size(), 1u);
    EXPECT_EQ(drawings[0].name, c.call);
    EXPECT_EQ(drawings[0].args, c.args);
  }
  // A radius that is not positive is refused, whereas the small positive 0.4 above still leaves a
  // dot.
  for (double bad : {0.0, -2.0, kNaN}) {
    SRenderFixture f;
    auto circle = MakeCircle(bad);
    EXPECT_FALSE(f.Draw(circle.get()));
  }
}

// Checks the pixels themselves rather than the recorded call, for the same radius that gave the
// box 47, 47, 6, 6 before.
TEST(ShapeRenderers, CircleOfRadius2Point6IsTheGoldenDisc) {
  CVORNRasterSurface raster;
  ASSERT_TRUE(raster.Create(100, 100));
  raster.Fill(0xFFFFFF);
  CVORN2DDrawer drawer;
  drawer.SetDisplayMode(3);
  SVORNFitTransform fit{1, 0, -1, 100};
  auto circle = MakeCircle(2.6);
  EXPECT_TRUE(drawer.DrawEntity(raster, circle.get(), &fit, nullptr));
  int painted = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      if (raster.Pixel(x, y) != 0xFFFFFF) {
        ++painted;
        EXPECT_EQ(raster.Pixel(x, y), kBlue.Pixel());
        // The box is half open: 47 to 52 are inside and 53 is not, in both directions.
        EXPECT_TRUE(x >= 47 && x < 53 && y >= 47 && y < 53) << x << "," << y;
      }
  // Four fewer than the 36 pixels of the box, so a filled square would fail.
  EXPECT_EQ(painted, 32);
}

namespace {

// Stands in the arc slot and copies what each temporary arc carries.
class CArcRecorder : public CVORN2DDrawerEntity {
 public:
  struct Seen {
    std::vector<double> xy;
    double radius, penWidth;
    uint16_t attribute;
    int32_t subType, layer;
    unsigned char red;
  };
  using CVORN2DDrawerEntity::CVORN2DDrawerEntity;
  bool Draw(CVORNDrawSurface&, SVORNBaseEntity* entity, SVORNFitTransform const*,
            SVORN2DBaseTransformation*) override {
    auto* a = dynamic_cast<SVORN2DBaseArc*>(entity);
    // An entity that is not an arc is reported as a failure and not stored, so both the result and
    // the count would show it.
    if (!a) return false;
    Seen s{{}, a->GetRadius(), a->penWidth, a->attribute, a->subType, a->qlnLayerId, a->red};
    for (int i = 0; i < a->numXYCoords; ++i) s.xy.push_back(a->GetXYCoord(i));
    seen.push_back(s);
    return true;
  }
  std::vector<Seen> seen;
};

}  // namespace

// Runs over display modes, the 0x200 attribute and two subtypes, because none of them may change
// the split into two arcs. The recorder replaces the arc renderer, so what is compared is the
// temporary arcs and not their drawing.
TEST(ShapeRenderers, WideUnfilledCircleIsTwoHalfArcs) {
  for (int32_t mode : {1, 2, 3}) {
    for (unsigned short attribute : {0x0, 0x200}) {
      for (int32_t subType : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode << ", attribute " << attribute
                                        << ", subtype " << subType);
        SRenderFixture f;
        f.drawer.SetDisplayMode(mode);
        auto recorder = std::make_unique<CArcRecorder>(&f.drawer);
        CArcRecorder* arcs = recorder.get();
        f.drawer.SetRenderer(CVORN2DDrawer::SlotArc, std::move(recorder));
        auto circle = MakeCircle(10, 2, false);
        // Bit 0x4 is added as one that must not be passed on: the arcs carry 0x1, and 0x200 only
        // where the circle had it.
        circle->attribute = uint16_t(attribute | 0x4);
        circle->subType = subType;
        // An arbitrary value, set to see that the circle's own colour travels with the arcs.
        circle->red = 7;
        EXPECT_TRUE(f.Draw(circle.get()));
        ASSERT_EQ(arcs->seen.size(), 2u);
        // Centre, start and end. The second arc starts where the first one ends and closes the
        // circle at (60, 50).
        const std::vector<double> expected[2] = {{50, 50, 60, 50, 40, 50},
                                                 {50, 50, 40, 50, 60, 50}};
        for (int i = 0; i < 2; ++i) {
          auto const& a = arcs->seen[size_t(i)];
          EXPECT_EQ(a.xy, expected[i]);
          EXPECT_DOUBLE_EQ(a.radius, 10);
          EXPECT_DOUBLE_EQ(a.penWidth, 2);
          EXPECT_EQ(a.attribute, uint16_t(0x1 | attribute));
          EXPECT_EQ(a.subType, subType);
          EXPECT_EQ(a.layer, 1);
          EXPECT_EQ(a.red, 7);
        }
      }
    }
  }
  // Filled, or without a pen width: a device circle.
  SRenderFixture f;
  auto filled = MakeCircle(10, 2, true);
  EXPECT_TRUE(f.Draw(filled.get()));
  EXPECT_EQ(f.surface.CountOf("DrawEllipse"), 1u);
  EXPECT_EQ(f.surface.CountOf("DrawArc"), 0u);
}

TEST(ShapeRenderers, PointDotsAndDiscs) {
  SRenderFixture f;
  // A width in device pixels gives the point no model extent, which would make it a tiny dot.
  f.drawer.SetTinyEntitiesAsDots(false);
  auto dot = MakePoint(30, 40);
  EXPECT_TRUE(f.Draw(dot.get()));
  auto drawings = f.Drawings();
  ASSERT_EQ(drawings.size(), 1u);
  EXPECT_EQ(drawings[0].name, "DrawPoint");
  EXPECT_EQ(drawings[0].args, (std::vector<int64_t>{30, 60}));

  // Five device pixels wide: a disc of radius 2 in a solid brush of the layer colour, then the
  // brush in force before.
  f.surface.ClearCalls();
  auto disc = MakePoint(30, 40);
  disc->width = 5;
  disc->attribute = 0x200;
  // Taken after the dot has been drawn, so this is already the brush of layer 1. The disc must
  // leave exactly this one behind.
  SVORNBrush before = f.surface.GetBrush();
  EXPECT_TRUE(f.Draw(disc.get()));
  std::vector<SVORNRecordedCall> tail;
  // Only brush changes and the ellipse are kept. The layer was set up for the dot, so three calls
  // remain: solid brush, disc, old brush.
  for (auto const& c : f.surface.Calls())
    if (c.name == "SetBrush" || c.name == "DrawEllipse") tail.push_back(c);
  ASSERT_EQ(tail.size(), 3u);
  EXPECT_EQ(tail[0].args, (std::vector<int64_t>{VORN_BRUSH_SOLID, kBlue.Pixel()}));
  EXPECT_EQ(tail[1].name, "DrawEllipse");
  // Half of 5 is cut to a radius of 2, so the box starts at 30 - 2 and 60 - 2 and is 4 wide.
  EXPECT_EQ(tail[1].args, (std::vector<int64_t>{28, 58, 4, 4}));
  EXPECT_EQ(tail[1].brush.style, VORN_BRUSH_SOLID);
  EXPECT_EQ(tail[2].brush, before);
  EXPECT_EQ(f.surface.GetBrush(), before);

  // Scaled by the placement and the fit without 0x200.
  f.surface.ClearCalls();
  disc->attribute = 0;
  disc->width = 2;
  SVORN2DBaseTransformation T = VORNRotationTransformation(0);
  T.m00 = T.m11 = 3;
  EXPECT_TRUE(f.Draw(disc.get(), &T));
  auto ellipses = f.surface.CallsNamed("DrawEllipse");
  ASSERT_EQ(ellipses.size(), 1u);
  // The placement takes the centre to (90, 120), which is device (90, -20), and the width 2 to 6.
  // With a radius of 3 the box starts at 87 and -23.
  EXPECT_EQ(ellipses[0].args, (std::vector<int64_t>{87, -23, 6, 6}));
}

TEST(ShapeRenderers, PointFilters) {
  for (int32_t subType : {0, 1}) {
    SCOPED_TRACE(subType);
    SRenderFixture f;
    auto p = MakePoint(30, 40);
    p->subType = subType;
    // Outside the clip rectangle and below the threshold: only subtype 1 is still drawn.
    f.drawer.SetClipRectangle(500, 500, 600, 600, true);
    f.drawer.SetPixelThreshold(50);
    // An entity dropped by the clip rectangle or the threshold still reports true, so the return
    // value does not say whether it was drawn; only the count of DrawPoint does.
    EXPECT_TRUE(f.Draw(p.get()));
    EXPECT_EQ(f.surface.CountOf("DrawPoint"), subType == 1 ? 1u : 0u);
    // On a hidden layer: not drawn and not counted, whatever the subtype.
    f.drawer.SetLayerFilter({{1, false}}, true);
    const uint64_t counted = f.drawer.drawnCount;
    // A hidden layer is different: the result is false, and subtype 1 gives no exemption.
    EXPECT_FALSE(f.Draw(p.get()));
    EXPECT_EQ(f.drawer.drawnCount, counted);
  }
}

namespace {

// A point on layer 1 flashing an aperture whose square has no layer of its own.
struct SFlash {
  // Square and aperture both have layer -1, so the layer in force can only come from the point
  // that places them.
  SFlash() {
    auto* square = NewSquare(-2, -2, 9, 4);
    square->layer = -1;
    aperture.reset(NewAperture({square}));
    aperture->layer = -1;
    point = MakePoint(30, 40);
    point->flashAperture = aperture.get();
  }
  // The point keeps a plain pointer to this aperture. Members are destroyed in reverse order, so
  // the point goes first and never outlives what it refers to.
  std::unique_ptr<SVORN2DBaseAperture> aperture;
  std::unique_ptr<SVORN2DBasePoint> point;
};

}  // namespace

TEST(ShapeRenderers, DarkFlashDrawsTheApertureInThePointsLayer) {
  SFlash flash;
  {
    SRenderFixture f;
    auto* polygons = InstallCounter(f.drawer, CVORN2DDrawer::SlotPolygon);
    EXPECT_TRUE(f.Draw(flash.point.get()));
    ASSERT_EQ(polygons->calls.size(), 1u);
    // While the square is drawn the stack holds just the point's layer, and the placement carries
    // the point's position. Afterwards the stack must be empty again, or later entities would
    // inherit that layer.
    EXPECT_EQ(polygons->calls[0].stack, (std::vector<int32_t>{1}));
    EXPECT_DOUBLE_EQ(polygons->calls[0].placement->tx, 30);
    EXPECT_DOUBLE_EQ(polygons->calls[0].placement->ty, 40);
    EXPECT_TRUE(f.drawer.layerStack.empty());
  }
  SRenderFixture f;
  EXPECT_TRUE(f.Draw(flash.point.get()));
  auto polygons = f.surface.CallsNamed("DrawPolygon");
  ASSERT_EQ(polygons.size(), 1u);
  EXPECT_EQ(polygons[0].pen.colour, kBlue);
  EXPECT_EQ(polygons[0].brush.colour, kBlue);
  // The square reaches from -2 to 2 around (30, 40), so x runs from 28 to 32 and y from 38 to 42,
  // which the fit turns into 62 and 58.
  EXPECT_EQ(polygons[0].points, Pts({{28, 62}, {32, 62}, {32, 58}, {28, 58}}));
  EXPECT_EQ(f.surface.CountOf("SetLogicalFunction"), 0u);
  EXPECT_EQ(f.surface.CountOf("DrawPoint"), 0u);
}

TEST(ShapeRenderers, ClearFlashPaintsNeutralUnderCopy) {
  SFlash flash;
  flash.point->aperturePolarity = false;
  SRenderFixture f;
  EXPECT_TRUE(f.Draw(flash.point.get()));
  std::vector<std::string> names;
  // Calls before the first change of the logical function belong to the ordinary setup of the
  // layer and are skipped, so the list covers the clear flash alone.
  bool started = false;
  for (auto const& c : f.surface.Calls()) {
    if (c.name == "SetLogicalFunction") started = true;
    if (started) names.push_back(c.name);
  }
  // The order matters: copy must be in force before the neutral brush paints, since combining with
  // AND could not lighten what lies beneath. The function is then restored, followed by the
  // layer's pen, text colour and brush.
  EXPECT_EQ(names, (std::vector<std::string>{"SetLogicalFunction", "SetBrush", "DrawPolygon",
                                             "SetLogicalFunction", "SetPen", "SetTextForeground",
                                             "SetBrush"}));
  auto functions = f.surface.CallsNamed("SetLogicalFunction");
  ASSERT_EQ(functions.size(), 2u);
  EXPECT_EQ(functions[0].args[0], VORN_COPY);
  EXPECT_EQ(functions[1].args[0], VORN_AND);
  auto polygon = f.surface.CallsNamed("DrawPolygon").at(0);
  EXPECT_EQ(polygon.function, VORN_COPY);
  EXPECT_EQ(polygon.brush, f.drawer.params.neutralBrush);
  // The point's pen and brush are in place again.
  EXPECT_EQ(f.surface.GetPen().colour, kBlue);
  EXPECT_EQ(f.surface.GetBrush().colour, kBlue);
  // The remembered layer has to agree with the pen and brush now on the surface, because the next
  // entity of layer 1 may rely on them.
  EXPECT_EQ(f.drawer.lastLayer, 1);

  // Outlined, a clear flash is drawn like a dark one.
  SRenderFixture g;
  g.drawer.SetDisplayMode(1);
  EXPECT_TRUE(g.Draw(flash.point.get()));
  EXPECT_EQ(g.surface.CountOf("SetLogicalFunction"), 0u);
  auto lines = g.surface.CallsNamed("DrawLines");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].pen.colour, kBlue);
}

TEST(ShapeRenderers, ToolApertureAloneDrawsTheDot) {
  SRenderFixture f;
  SVORN2DBaseAperture toolAperture;
  // The current tool aperture is not a flash aperture: the point has none of its own, so it
  // remains a plain dot.
  f.drawer.currentToolAperture = &toolAperture;
  auto p = MakePoint(30, 40);
  EXPECT_TRUE(f.Draw(p.get()));
  auto drawings = f.Drawings();
  ASSERT_EQ(drawings.size(), 1u);
  EXPECT_EQ(drawings[0].name, "DrawPoint");
}
