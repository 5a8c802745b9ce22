// Regions: contours and their polygons, arcs joined in the direction the contour reaches them,
// what a region does not take, and the place of region polygons among the draws.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "arc.h"
#include "gerber_test_support.h"
#include "point.h"
#include "polygon.h"

namespace {

using namespace gerber_test;

const std::string kHead = "%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%%ADD11C,0.02*%\n";
const std::string kSquare = "X0Y0D02*X100Y0D01*X100Y100D01*X0Y100D01*X0Y0D01*";

std::unique_ptr<Loaded> Load(std::string const& blocks) { return LoadText(kHead + blocks + "M02*\n"); }

std::vector<SVORN2DBasePolygon*> Polygons(std::vector<SVORN2DBaseEntity*> const& entities) {
  std::vector<SVORN2DBasePolygon*> out;
  for (SVORN2DBaseEntity* e : entities) {
    if (e->GetBaseEntityType() == BaseEntityPolygon) out.push_back(static_cast<SVORN2DBasePolygon*>(e));
  }
  return out;
}

// The types of the document's top entities, in order.
std::vector<int> TopTypes(Loaded& loaded) {
  const int n = loaded.doc->GetNumEntities(VORNEntityCategoryMain);
  std::vector<SVORNBaseEntity*> top(static_cast<size_t>(n));
  if (n > 0) loaded.doc->GetEntities(n, top.data(), VORNEntityCategoryMain);
  std::vector<int> out;
  for (SVORNBaseEntity* e : top) out.push_back(e->GetBaseEntityType());
  return out;
}

TEST(GerberRegions, ContoursBecomePolygons) {
  struct SCase {
    std::string blocks;
    std::vector<std::vector<long long>> polygons;
  };
  const std::vector<long long> square = {0, 0, 100, 0, 100, 100, 0, 100, 0, 0};
  const SCase cases[] = {
      {"G36*" + kSquare + "G37*", {square}},
      // A move after a drawn contour starts the next polygon at the point moved to.
      {"G36*" + kSquare + "X200Y0D02*X300Y0D01*X300Y100D01*X200Y0D01*G37*",
       {square, {200, 0, 300, 0, 300, 100, 200, 0}}},
      // So does a 'D02*' without coordinates: the next contour starts at the current point.
      {"G36*" + kSquare + "D02*X50Y10D01*X90Y50D01*X0Y0D01*G37*",
       {square, {0, 0, 50, 10, 90, 50, 0, 0}}},
      // Moves before anything was drawn start nothing.
      {"G36*X50Y50D02*" + kSquare + "G37*", {square}},
      // Fewer than three records: no polygon.
      {"G36*X0Y0D02*X100Y0D01*G37*", {}},
      // M02 and the end of the file close a region too.
      {"G36*" + kSquare, {square}},
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.blocks);
    auto loaded = Load(c.blocks);
    auto polygons = Polygons(Drawn(*loaded));
    ASSERT_EQ(polygons.size(), c.polygons.size());
    for (size_t i = 0; i < polygons.size(); ++i) {
      EXPECT_EQ(Points(polygons[i]), c.polygons[i]) << i;
      EXPECT_TRUE(polygons[i]->polarity);
    }
  }
}

TEST(GerberRegions, ArcsAreWalkedTheWayTheContourReachesThem) {
  // Forwards: the contour arrives at the arc's first point.
  auto forwards = Load("G75*G36*X100Y-100D02*X100Y0D01*G03X0Y100I-100J0D01*G37*");
  auto polygons = Polygons(Drawn(*forwards));
  ASSERT_EQ(polygons.size(), 1u);
  auto points = Points(polygons[0]);
  ASSERT_EQ(points.size(), 68u);
  EXPECT_EQ(std::vector<long long>(points.begin(), points.begin() + 4),
            (std::vector<long long>{100, -100, 100, 0}));
  EXPECT_EQ(std::vector<long long>(points.end() - 2, points.end()), (std::vector<long long>{0, 100}));
  // The first arc is reversed when the segment after it leaves from its first point: the
  // polygon starts at the arc's second point and walks back. 'G01*' makes the next block a
  // straight segment (without it the block would be a degenerate clockwise arc).
  auto backwards = Load("G75*G36*X0Y100D02*G02X100Y0I0J-100D01*G01*X100Y-100D01*G37*");
  polygons = Polygons(Drawn(*backwards));
  ASSERT_EQ(polygons.size(), 1u);
  points = Points(polygons[0]);
  ASSERT_EQ(points.size(), 68u);
  EXPECT_EQ(points[0], 0);
  EXPECT_EQ(points[1], 100);
  EXPECT_EQ(points[64], 100);
  EXPECT_EQ(points[65], 0);
  EXPECT_EQ(points[66], 100);
  EXPECT_EQ(points[67], -100);
  // Every approximated point lies on the circle of radius 100 (truncated toward zero).
  for (size_t i = 2; i + 2 < points.size(); i += 2) {
    const double r = std::hypot(double(points[i]), double(points[i + 1]));
    EXPECT_NEAR(r, 100.0, 1.5) << i;
  }
  // A region of two arcs, each a contour of its own.
  auto circles = Load("G75*G36*X100Y0D02*G03X100Y0I-100J0D01*X300Y0D02*G03X300Y0I-50J0D01*G37*");
  polygons = Polygons(Drawn(*circles));
  ASSERT_EQ(polygons.size(), 2u);
  EXPECT_EQ(Points(polygons[0]).size(), 66u);
  EXPECT_EQ(Points(polygons[1])[0], 300);
}

TEST(GerberRegions, FlashesAndSelectsAreNotPartOfARegion) {
  // A flash inside a region is not part of it (nor drawn: the region is the open parent).
  auto flash = Load("D10*G36*" + kSquare + "X50Y50D02*D03*G37*");
  auto drawn = Drawn(*flash);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(Points(drawn[0]).size(), 10u);
  // A select inside a region opens a parent of its own, which takes the draws after it: G37
  // no longer closes the region. The select's tool goes to the document by itself.
  auto select = Load("G36*" + kSquare + "D11*X5Y5D03*G37*X0Y200D01*D10*");
  auto polygons = Polygons(Drawn(*select));
  ASSERT_EQ(polygons.size(), 1u);
  EXPECT_EQ(Points(polygons[0]).size(), 10u);
  auto top = TopTypes(*select);
  EXPECT_EQ(top, (std::vector<int>{BaseEntityTool, BaseEntityTool, BaseEntityLibrary}));
  // A region opened inside another is kept by no parent: its polygon goes to the document by
  // itself, and its G37 closes both.
  auto nested = Load("G36*" + kSquare + "G36*X0Y0D02*X50Y0D01*X50Y50D01*G37*X7Y7D03*");
  EXPECT_EQ(TopTypes(*nested), (std::vector<int>{BaseEntityPolygon, BaseEntityLibrary}));
  EXPECT_EQ(Polygons(Drawn(*nested)).size(), 1u);
}

TEST(GerberRegions, PolarityAtG36) {
  auto loaded = Load("%LPC*%G36*" + kSquare + "%LPD*%G37*");
  auto polygons = Polygons(Drawn(*loaded));
  ASSERT_EQ(polygons.size(), 1u);
  EXPECT_FALSE(polygons[0]->polarity);
}

TEST(GerberRegions, PolygonsKeepTheirPlaceAmongTheDraws) {
  // Two regions at the top, then a flash: one polygon set (a tool without aperture) before it.
  auto top = Load("G36*" + kSquare + "G37*G36*" + kSquare + "G37*D10*X5Y5D03*");
  auto tools = Tools(*top);
  ASSERT_GE(tools.size(), 2u);
  EXPECT_EQ(tools[0]->aperture, nullptr);
  ASSERT_EQ(tools[0]->numChildren, 2);
  EXPECT_EQ(tools[0]->children[1]->GetBaseEntityType(), BaseEntityPolygon);
  EXPECT_EQ(tools[1]->children[0]->GetBaseEntityType(), BaseEntityPoint);
  // Under a select: a clear flash between two dark pours stays between them.
  auto select = Load("D10*G36*" + kSquare + "G37*%LPC*%X50Y50D03*%LPD*%G36*" + kSquare + "G37*");
  tools = Tools(*select);
  ASSERT_EQ(tools.size(), 1u);
  ASSERT_EQ(tools[0]->numChildren, 3);
  EXPECT_EQ(tools[0]->children[0]->GetBaseEntityType(), BaseEntityPolygon);
  EXPECT_EQ(tools[0]->children[1]->GetBaseEntityType(), BaseEntityPoint);
  EXPECT_FALSE(static_cast<SVORN2DBasePoint*>(tools[0]->children[1])->aperturePolarity);
  EXPECT_EQ(tools[0]->children[2]->GetBaseEntityType(), BaseEntityPolygon);
  // A file of nothing but a region still gives its polygon.
  auto alone = LoadText("G36*" + kSquare + "G37*");
  EXPECT_EQ(Polygons(Drawn(*alone)).size(), 1u);
}

TEST(GerberRegions, ASelectClosedInsideARegionKeepsItsApertureWhenTheCodeIsRedefined) {
  // D11's tool goes to the document when D12 closes it; the later definition of D11 retires
  // the entity the tool points at (AddressSanitizer checks it is still alive).
  auto loaded = Load("%ADD12C,0.03*%G36*" + kSquare + "D11*X5Y5D03*D12*G37*%ADD11C,0.2*%D11*" +
                     "X6Y6D03*");
  const int n = loaded->doc->GetNumEntities(VORNEntityCategoryMain);
  std::vector<SVORNBaseEntity*> top(static_cast<size_t>(n));
  loaded->doc->GetEntities(n, top.data(), VORNEntityCategoryMain);
  // The first top entity is D11's tool.
  ASSERT_EQ(TopTypes(*loaded)[0], BaseEntityTool);
  auto* early = static_cast<SVORN2DBaseTool*>(top[0]);
  ASSERT_NE(early, nullptr);
  ASSERT_NE(early->aperture, nullptr);
  ASSERT_EQ(early->aperture->numShapes, 1);
  EXPECT_DOUBLE_EQ(static_cast<SVORN2DBaseCircle*>(early->aperture->shapes[0])->radius, 100.0);
  auto libraries = Libraries(*loaded->doc);
  ASSERT_EQ(libraries.size(), 1u);
  bool kept = false;
  for (SVORN2DBaseStructure* s : Children(libraries[0], BaseEntityStructure))
    kept = kept || (s->numChildren == 1 && s->children[0] == early->aperture);
  EXPECT_TRUE(kept);
}

}  // namespace
