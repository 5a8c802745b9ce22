// Circular interpolation: the centre rules of both quadrant modes, the stored direction, bare
// G02/G03 blocks and what they leave to the blocks after them, and the aperture of an arc.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arc.h"
#include "gerber_arc_records.h"
#include "gerber_test_support.h"
#include "point.h"
#include "polyline.h"

namespace {

using namespace gerber_test;

const std::string kHead = "%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%%ADD11C,0.02*%D10*\n";

// The drawn entities of head + blocks + M02.
std::unique_ptr<Loaded> Load(std::string const& blocks) { return LoadText(kHead + blocks + "M02*\n"); }

struct SArcCase {
  char const* blocks;
  std::vector<long long> points;  // centre, first point, second point
};

TEST(GerberArcs, CentresAndStoredDirection) {
  const std::vector<long long> quarter = {0, 0, 100, 0, 0, 100};
  const SArcCase cases[] = {
      {"G75*X100Y0D02*G03X0Y100I-100J0D01*", quarter},
      {"G75*X0Y100D02*G02X100Y0I0J-100D01*", quarter},
      {"G74*X100Y0D02*G03X0Y100I100J0D01*", quarter},
      // Single-quadrant offsets are distances: the sign of I is dropped.
      {"G74*X100Y0D02*G03X0Y100I-100J0D01*", quarter},
      {"G74*X0Y100D02*G02X100Y0I0J-100D01*", quarter},
      // A multi-quadrant arc of three quarters, clockwise: stored from its end.
      {"G75*X100Y0D02*G02X0Y100I-100J0D01*", {0, 0, 0, 100, 100, 0}},
      // G75 keeps the circular mode of an earlier block; coordinates alone draw an arc.
      {"G03X100Y0I0J0D02*G75*X0Y100I-100J0D01*", quarter},
      // A bare code takes the next block when it holds coordinates.
      {"G75*X0Y100D02*G02*\nX100Y0I0J-100D01*", quarter},
  };
  for (SArcCase const& c : cases) {
    SCOPED_TRACE(c.blocks);
    auto loaded = Load(c.blocks);
    auto drawn = Drawn(*loaded);
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0]->GetBaseEntityType(), BaseEntityArc);
    EXPECT_EQ(Points(drawn[0]), c.points);
  }
}

TEST(GerberArcs, BlocksThatDrawNoArc) {
  // A flash or a move in a circular block draws nothing and leaves the exposure off.
  auto flash = Load("X100Y0D02*G03X0Y100I-100J0D03*X5Y5*");
  EXPECT_TRUE(Drawn(*flash).empty());
  // G74 also sets the linear mode.
  auto linear = Load("G03X100Y0I0J0D02*G74*X200Y0I50J50D01*");
  auto drawn = Drawn(*linear);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0]->GetBaseEntityType(), BaseEntityPolyline);
  EXPECT_EQ(Points(drawn[0]), (std::vector<long long>{100, 0, 200, 0}));
  // A centre outside the 32-bit range makes no entity; the reading goes on.
  auto far = Load("G75*X2000000000Y0D02*G03X10Y0I2000000000J2000000000D01*"
                  "X2000000000Y0D02*X0Y0I2000000000J0D01*G01X30Y0D01*");
  drawn = Drawn(*far);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0]->GetBaseEntityType(), BaseEntityPolyline);
}

TEST(GerberArcs, ABareCodeLeavesOtherBlocksTheirEffect) {
  // G75 after 'G03*' switches to multi-quadrant: the signed I puts the centre left of the start.
  auto quadrant = Load("G74*G03*G75*X0Y0D02*X200Y0I-100J0D01*");
  auto drawn = Drawn(*quadrant);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(Points(drawn[0]), (std::vector<long long>{-100, 0, 0, 0, 200, 0}));
  // An aperture select after it selects.
  auto select = Load("G03*D11*X5Y5D03*");
  auto tools = Tools(*select);
  ASSERT_EQ(tools.size(), 2u);
  EXPECT_EQ(tools[0]->numChildren, 0);
  ASSERT_EQ(tools[1]->numChildren, 1);
  EXPECT_STREQ(tools[1]->aperture->name, "ADD11");
  // A polarity after it clears later flashes.
  auto clear = Load("G03*%LPC*%X5Y5D03*");
  drawn = Drawn(*clear);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_FALSE(static_cast<SVORN2DBasePoint*>(drawn[0])->aperturePolarity);
}

TEST(GerberArcs, ABareCodeReadsTheNextBlockAsItsOwn) {
  Session session("%FSLAX24Y24*%\nG02*\nX100Y0I0J100D01*\nG03*\nG75*\nG02*");
  session.NextRecord();
  bool ok = false;
  auto arc = session.NextRecord(&ok);
  ASSERT_NE(arc, nullptr);
  EXPECT_TRUE(ok);
  EXPECT_EQ(arc->GetRecordType(), GerberRecordG02);
  auto* circular = static_cast<CGERBER_Record_CircularInterpolation*>(arc.get());
  EXPECT_EQ(circular->exposure, GerberExposureOn);
  int sx, sy, ex, ey;
  circular->GetEnds(sx, sy, ex, ey);
  EXPECT_EQ(ex, 0);  // stored counterclockwise: the second point is the start
  EXPECT_EQ(sx, 100);
  // The block after 'G03*' is handed back and read as a record of its own.
  auto bare = session.NextRecord(&ok);
  ASSERT_NE(bare, nullptr);
  EXPECT_TRUE(ok);
  EXPECT_EQ(static_cast<CGERBER_Record_CircularInterpolation*>(bare.get())->exposure,
            GerberExposureNone);
  EXPECT_EQ(bare->CreateBaseEntity(), nullptr);
  EXPECT_EQ(session.file.GetInterpolationType(), GerberInterpolationCounterclockwise);
  auto g75 = session.NextRecord();
  ASSERT_NE(g75, nullptr);
  EXPECT_EQ(g75->GetRecordType(), GerberRecordG75);
  EXPECT_FALSE(session.file.GetDisable360CircularInterpolation());
  // 'G02*' as the last block: nothing follows, no arc.
  auto last = session.NextRecord(&ok);
  ASSERT_NE(last, nullptr);
  EXPECT_FALSE(ok);
  EXPECT_EQ(last->CreateBaseEntity(), nullptr);
  EXPECT_EQ(session.NextRecord()->GetRecordType(), GerberRecordEOF);
}

TEST(GerberArcs, AnArcTakesTheWidthOfItsAperture) {
  auto loaded = Load("G75*X100Y0D02*G03X0Y100I-100J0D01*");
  auto tools = Tools(*loaded);
  ASSERT_EQ(tools.size(), 1u);
  ASSERT_EQ(tools[0]->numChildren, 1);
  EXPECT_STREQ(tools[0]->aperture->name, "ADD10");
  auto* arc = static_cast<SVORN2DBaseArc*>(tools[0]->children[0]);
  // D10 is a circle of 0.01 inch: 100 steps across.
  EXPECT_DOUBLE_EQ(arc->penWidth, 100.0);
  EXPECT_EQ(arc->attribute, 2);
}

}  // namespace
