// Joining polylines (Attach): the four joints, refusals, Z values, stores, bulges and end
// normals, and chains built piece by piece.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "polyline.h"

namespace {

// Used for arc lengths, centres and radii, which are computed. Coordinates, Z values and bulges
// are compared with EXPECT_EQ instead, because a join must carry them over without any drift.
constexpr double kTol = 1e-9;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Names the array type handed to SetXYCoords, not the storage kind that results: the same kInt
// input can end up in 8-bit, wider or double storage, depending on its values.
enum Family { kInt, kDouble, kFloat };

// Stores xy in the given family (integers truncated).
void SetStore(SVORN2DBasePolyline& p, std::vector<double> const& xy, Family family) {
  // Counts values, not vertices, so a case can pass an odd number. The ASSERTs below leave this
  // helper alone; the calling test runs on with the failure recorded.
  const int n = static_cast<int>(xy.size());
  if (family == kInt) {
    // Conversion to int is defined just for values within int range, so cases with larger,
    // infinite or NaN values must use kDouble.
    std::vector<int> v(xy.begin(), xy.end());
    ASSERT_TRUE(p.SetXYCoords(n, v.data()));
  } else if (family == kDouble) {
    std::vector<double> v = xy;
    ASSERT_TRUE(p.SetXYCoords(n, v.data()));
  } else {
    std::vector<float> v(xy.begin(), xy.end());
    ASSERT_TRUE(p.SetXYCoords(n, v.data()));
  }
}

// Reads through GetXYCoord, so the result holds absolute coordinates as doubles and can be
// compared across storage kinds.
std::vector<double> Values(SVORN2DBasePolyline const& p) {
  std::vector<double> v;
  for (int i = 0; i < p.numXYCoords; ++i) v.push_back(p.GetXYCoord(i));
  return v;
}

std::vector<double> Bulges(SVORN2DBasePolyline& p) {
  std::vector<double> b;
  for (int i = 0; i < p.numBulges; ++i) b.push_back(p.GetBulge(i));
  return b;
}

// The store that SetXYCoords makes of the same values in the same family.
void ExpectStoreAsSet(SVORN2DBasePolyline const& joined, std::vector<double> const& xy,
                      Family family) {
  // The reference is built in one call, so matching kind and first point shows that the join chose
  // the same layout and not merely the same values in a wider store.
  SVORN2DBasePolyline reference;
  SetStore(reference, xy, family);
  EXPECT_EQ(joined.xyStorage, reference.xyStorage);
  EXPECT_EQ(joined.firstX, reference.firstX);
  EXPECT_EQ(joined.firstY, reference.firstY);
  // Must stop here on a mismatch, since the loop below reads both polylines up to the reference's
  // count.
  ASSERT_EQ(joined.numXYCoords, reference.numXYCoords);
  for (int i = 0; i < reference.numXYCoords; ++i)
    ASSERT_EQ(joined.GetXYCoord(i), reference.GetXYCoord(i)) << "value " << i;
}

}  // namespace

TEST(PolylineJoin, Joints) {
  struct Case {
    std::string id;
    std::vector<double> own, other;
    bool joined;
    std::vector<double> expected;  // empty: this polyline unchanged
  };
  // The shared vertex is stored once, so 4 + 4 values become 6, and 6 + 6 become 10 in "longer
  // pieces". In joints 3 and 4 the other polyline is walked backwards: {20, 0, 10, 0} contributes
  // 20, 0 after 10, 0. Turning straight back means the new segment would run over the old one, as
  // 10 to 5 does after 0 to 10.
  const Case cases[] = {
      {"1: last of this, first of other", {0, 0, 10, 0}, {10, 0, 20, 0}, true, {0, 0, 10, 0, 20, 0}},
      {"2: last of other, first of this", {0, 0, 10, 0}, {-10, 0, 0, 0}, true,
       {-10, 0, 0, 0, 10, 0}},
      {"3: both last", {0, 0, 10, 0}, {20, 0, 10, 0}, true, {0, 0, 10, 0, 20, 0}},
      {"4: both first", {0, 0, 10, 0}, {0, 0, -10, 0}, true, {-10, 0, 0, 0, 10, 0}},
      {"longer pieces", {0, 0, 10, 0, 10, 10}, {0, 20, 0, 10, 10, 10}, true,
       {0, 0, 10, 0, 10, 10, 0, 10, 0, 20}},
      {"1 turning straight back", {0, 0, 10, 0}, {10, 0, 0, 0}, false, {}},
      {"3 turning straight back", {0, 0, 10, 0}, {5, 0, 10, 0}, false, {}},
      {"no shared vertex", {0, 0, 10, 0}, {11, 0, 20, 0}, false, {}},
      {"other of length 0 adds nothing", {0, 0, 10, 0}, {10, 0, 10, 0}, true, {}},
      {"this of length 0", {10, 0, 10, 0}, {10, 0, 20, 0}, false, {}},
      {"other with one vertex", {0, 0, 10, 0}, {10, 0}, false, {}},
      {"odd count", {0, 0, 10, 0}, {10, 0, 20, 0, 30}, false, {}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBasePolyline own, other;
    SetStore(own, c.own, kDouble);
    SetStore(other, c.other, kDouble);
    EXPECT_EQ(own.Attach(other), c.joined);
    // An empty expectation covers two outcomes: a refusal, and the accepted join with a polyline
    // of length 0. Both must leave the coordinates as they were.
    EXPECT_EQ(Values(own), c.expected.empty() ? c.own : c.expected);
    // Joints 3 and 4 read the other polyline in reverse, but must not reorder its own store.
    EXPECT_EQ(Values(other), c.other);
  }
}

TEST(PolylineJoin, AttributesMustAgree) {
  struct Case {
    std::string id;
    // A plain function pointer suffices because the lambdas below capture nothing.
    void (*change)(SVORN2DBasePolyline&);
    bool joined;
  };
  // The geometry is the same valid joint 1 throughout, so a refusal can come just from the changed
  // attribute. A width difference of 1e-7 already blocks the join, while qlnLayerId, fileId and
  // the extension may differ.
  const Case cases[] = {
      {"same", [](SVORN2DBasePolyline&) {}, true},
      {"width 1.0000001", [](SVORN2DBasePolyline& p) { p.SetWidth(1.0000001); }, false},
      {"dataType", [](SVORN2DBasePolyline& p) { p.dataType = 3; }, false},
      {"layer", [](SVORN2DBasePolyline& p) { p.SetLayer(2); }, false},
      {"colour", [](SVORN2DBasePolyline& p) { p.SetRGBColor(0, 0, 1); }, false},
      {"subType", [](SVORN2DBasePolyline& p) { p.SetSubType(static_cast<enum2DBasePolylineType>(1)); }, false},
      {"lineStyle", [](SVORN2DBasePolyline& p) { p.SetLineStyle(static_cast<enumLineStyle>(1)); }, false},
      {"attribute", [](SVORN2DBasePolyline& p) { p.SetAttribute(0x2); }, false},
      {"qlnLayerId", [](SVORN2DBasePolyline& p) { p.SetQLNLayerId(5); }, true},
      {"fileId", [](SVORN2DBasePolyline& p) { p.SetFileId(5); }, true},
      {"extensions", [](SVORN2DBasePolyline& p) { p.beginExtension = 7; }, true},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBasePolyline own, other;
    SetStore(own, {0, 0, 10, 0}, kDouble);
    SetStore(other, {10, 0, 20, 0}, kDouble);
    // Both widths are set before the change is applied, so the two polylines differ in one
    // property at most.
    own.SetWidth(1);
    other.SetWidth(1);
    c.change(other);
    EXPECT_EQ(own.Attach(other), c.joined);
    EXPECT_EQ(own.numXYCoords, c.joined ? 6 : 4);
  }
  SVORN2DBasePolyline own, other;
  SetStore(own, {0, 0, 10, 0}, kDouble);
  SetStore(other, {10, 0, 20, 0}, kDouble);
  // NaN compares unequal to itself, so two polylines given the very same width are still refused.
  own.SetWidth(kNaN);
  other.SetWidth(kNaN);
  EXPECT_FALSE(own.Attach(other));  // a width that is not a number never matches
}

TEST(PolylineJoin, InnerCornerOfTheWideOutline) {
  struct Case {
    std::string id;
    std::vector<double> other;
    double width;
    unsigned short attribute;
    bool joined;
  };
  // With half width 2, the offset lines of a left turn at (1, 0) meet at (1 - 2, 0 + 2), which is
  // behind the start at x = 0. With width 1 they meet at (0.5, 0.5), within both segments. A right
  // turn mirrors this to (-1, -2), and going straight on has no inner corner, so the width does
  // not matter.
  const Case cases[] = {
      // Left turn: the inner corner lies at (-1, 2), before the incoming segment.
      {"left turn, width 4", {1, 0, 1, 1}, 4, 0, false},
      {"left turn, width 1", {1, 0, 1, 1}, 1, 0, true},
      {"left turn, width 4 by the width factor", {1, 0, 1, 1}, 4, 0x200, true},
      {"right turn, width 4", {1, 0, 1, -1}, 4, 0, false},
      {"right turn, width 1", {1, 0, 1, -1}, 1, 0, true},
      {"straight on, width 100", {1, 0, 2, 0}, 100, 0, true},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBasePolyline own, other;
    SetStore(own, {0, 0, 1, 0}, kDouble);
    SetStore(other, c.other, kDouble);
    // Both polylines get the same width and attribute; otherwise the attribute check would refuse
    // the join and hide the result of the corner check.
    for (SVORN2DBasePolyline* p : {&own, &other}) {
      p->SetWidth(c.width);
      p->SetAttribute(c.attribute);
    }
    EXPECT_EQ(own.Attach(other), c.joined);
  }
}

TEST(PolylineJoin, ZValues) {
  struct Case {
    std::string id;
    std::vector<double> ownZ, otherZ;
    bool otherAsFloat;
    bool joined;
    std::vector<double> expectedZ;
  };
  // There is one Z per vertex, and the joint's Z is stored once: {1, 2} and {2, 3} give {1, 2, 3}.
  // When this polyline alone has Z values they stay at two, although it now has three vertices.
  // The float case refuses even though its values are equal.
  const Case cases[] = {
      {"both, equal at the joint", {1, 2}, {2, 3}, false, true, {1, 2, 3}},
      {"both, differing at the joint", {1, 2}, {5, 3}, false, false, {1, 2}},
      {"this only: unchanged", {1, 2}, {}, false, true, {1, 2}},
      {"other only: this keeps none", {}, {2, 3}, false, true, {}},
      {"different storage kinds", {1, 2}, {2, 3}, true, false, {1, 2}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBasePolyline own, other;
    SetStore(own, {0, 0, 10, 0}, kDouble);
    SetStore(other, {10, 0, 20, 0}, kDouble);
    // An empty list means that SetZCoords is not called, which leaves the polyline without Z
    // values.
    if (!c.ownZ.empty()) {
      std::vector<double> z = c.ownZ;
      ASSERT_TRUE(own.SetZCoords(static_cast<int>(z.size()), z.data()));
    }
    if (!c.otherZ.empty()) {
      if (c.otherAsFloat) {
        std::vector<float> z(c.otherZ.begin(), c.otherZ.end());
        ASSERT_TRUE(other.SetZCoords(static_cast<int>(z.size()), z.data()));
      } else {
        std::vector<double> z = c.otherZ;
        ASSERT_TRUE(other.SetZCoords(static_cast<int>(z.size()), z.data()));
      }
    }
    EXPECT_EQ(own.Attach(other), c.joined);
    std::vector<double> z;
    for (int i = 0; i < own.numZCoords; ++i) z.push_back(own.GetZCoord(i));
    // Checked after refusals too, where the Z values from before the call must still be there.
    EXPECT_EQ(z, c.expectedZ);
  }
}

TEST(PolylineJoin, StoreFamilyFollowsThisPolyline) {
  struct Case {
    std::string id;
    Family own, other;
    std::vector<double> ownXY, otherXY;
    int32_t kind;
    std::vector<double> expected;
  };
  // The receiving polyline decides the family, and the values decide the width within the integer
  // family. An offset of 200 exceeds the 8-bit maximum of 127. From -2000000000 to 2000000000 the
  // offset is 4000000000, above 2147483647, though both ends fit in int32. The float values are
  // exact in binary, so they compare equal as doubles.
  const Case cases[] = {
      {"int8 takes a double, truncated", kInt, kDouble, {0, 0, 10, 0}, {10, 0, 20.7, 0},
       CoordStorageInt8, {0, 0, 10, 0, 20, 0}},
      {"int8 widens to int16", kInt, kInt, {0, 0, 10, 0}, {10, 0, 200, 5}, CoordStorageInt16,
       {0, 0, 10, 0, 200, 5}},
      {"offsets beyond int32 become doubles", kInt, kInt, {-2000000000, 0, 0, 0},
       {0, 0, 2000000000, 10}, CoordStorageDouble, {-2000000000, 0, 0, 0, 2000000000, 10}},
      {"double takes an integer", kDouble, kInt, {0.5, 0, 2, 0}, {2, 0, 7, 7},
       CoordStorageDouble, {0.5, 0, 2, 0, 7, 7}},
      {"float takes a double", kFloat, kDouble, {0, 0, 0.5, 0}, {0.5, 0, 0.25, 3},
       CoordStorageFloat, {0, 0, 0.5, 0, 0.25, 3}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBasePolyline own, other;
    SetStore(own, c.ownXY, c.own);
    SetStore(other, c.otherXY, c.other);
    ASSERT_TRUE(own.Attach(other));
    EXPECT_EQ(own.xyStorage, c.kind);
    EXPECT_EQ(Values(own), c.expected);
  }
}

TEST(PolylineJoin, EndNormalsComeFromTheEndsThatLandThere) {
  struct Case {
    std::string id;
    std::vector<double> other;
    std::vector<double> ownNormals, otherNormals;
    std::vector<double> expected;
  };
  // The four values are x and y at the start, then x and y at the end. In joint 3 the other
  // polyline's start (20, 0) becomes the new end, so its start normal {1, 0} moves there. It is
  // not negated, because it points out of the end whichever way the path is walked. A side without
  // normals contributes 0, 0.
  const Case cases[] = {
      {"3: start of this, start of other", {20, 0, 10, 0}, {-1, 0, 1, 0}, {1, 0, -1, 0},
       {-1, 0, 1, 0}},
      {"1: start of this, end of other", {10, 0, 20, 0}, {-1, 0, 1, 0}, {-1, 0, 0.6, 0.8},
       {-1, 0, 0.6, 0.8}},
      {"2: start of other, end of this", {-10, 0, 0, 0}, {-1, 0, 1, 0}, {-0.6, 0.8, 1, 0},
       {-0.6, 0.8, 1, 0}},
      {"4: end of other, end of this", {0, 0, -10, 0}, {-1, 0, 0.6, 0.8}, {1, 0, -1, 0},
       {-1, 0, 0.6, 0.8}},
      {"other without normals gives zeros", {10, 0, 20, 0}, {-1, 0, 1, 0}, {}, {-1, 0, 0, 0}},
      {"only other has normals", {10, 0, 20, 0}, {}, {-1, 0, 1, 0}, {0, 0, 1, 0}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBasePolyline own, other;
    SetStore(own, {0, 0, 10, 0}, kDouble);
    SetStore(other, c.other, kDouble);
    std::vector<double> a = c.ownNormals, b = c.otherNormals;
    if (!a.empty()) {
      ASSERT_TRUE(own.SetEndXYNormals(a.data()));
    }
    if (!b.empty()) {
      ASSERT_TRUE(other.SetEndXYNormals(b.data()));
    }
    ASSERT_TRUE(own.Attach(other));
    // Guards the read of four doubles through the pointer on the next line.
    ASSERT_NE(own.endXYNormals, nullptr);
    EXPECT_EQ(std::vector<double>(own.endXYNormals, own.endXYNormals + 4), c.expected);
  }
}

// A segment walked backwards keeps its arc by negating its bulge; a polyline without a usable
// array (one bulge per vertex) counts as straight.
TEST(PolylineJoin, BulgesFollowTheirSegments) {
  struct Case {
    std::string id;
    std::vector<double> other;
    std::vector<double> ownBulges, otherBulges;
    std::vector<double> expectedXY, expectedBulges;
  };
  // Entry i belongs to the segment from vertex i to i + 1, so the last entry has no segment. In
  // joint 3 the other's segment 4 to 2 with 0.5 becomes 2 to 4 with -0.5, placed after this
  // polyline's 1. The single-entry array does not cover two vertices and yields zeros.
  const Case cases[] = {
      {"3: other backwards", {4, 0, 2, 0}, {1, 0}, {0.5, 0}, {0, 0, 2, 0, 4, 0}, {1, -0.5, 0}},
      {"1: other forwards", {2, 0, 4, 0}, {1, 0}, {0.5, 0}, {0, 0, 2, 0, 4, 0}, {1, 0.5, 0}},
      {"2: other first", {-2, 0, 0, 0}, {1, 0}, {0.5, 0}, {-2, 0, 0, 0, 2, 0}, {0.5, 1, 0}},
      {"4: other backwards first", {0, 0, -2, 0}, {1, 0}, {0.5, 0}, {-2, 0, 0, 0, 2, 0},
       {-0.5, 1, 0}},
      {"other's array too short counts as zeros", {2, 0, 4, 0}, {1, 0}, {0.5}, {0, 0, 2, 0, 4, 0},
       {1, 0, 0}},
      {"only other bulged", {2, 0, 4, 0}, {}, {-2, 0}, {0, 0, 2, 0, 4, 0}, {0, -2, 0}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBasePolyline own, other;
    SetStore(own, {0, 0, 2, 0}, kDouble);
    SetStore(other, c.other, kDouble);
    std::vector<double> a = c.ownBulges, b = c.otherBulges;
    if (!a.empty()) {
      ASSERT_TRUE(own.SetBulges(static_cast<int>(a.size()), a.data()));
    }
    ASSERT_TRUE(other.SetBulges(static_cast<int>(b.size()), b.data()));
    // Taken before the join, because Attach changes this polyline's length.
    const double length = own.GetXYLengthWithBulge() + other.GetXYLengthWithBulge();
    ASSERT_TRUE(own.Attach(other));
    EXPECT_EQ(Values(own), c.expectedXY);
    EXPECT_EQ(Bulges(own), c.expectedBulges);
    // The length is compared just where the other polyline has an entry for both of its vertices.
    if (b.size() == 2) {
      EXPECT_NEAR(own.GetXYLengthWithBulge(), length, kTol);
    }
  }

  // The joined second segment of the first case is the other's own arc.
  SVORN2DBasePolyline own, other;
  SetStore(own, {0, 0, 2, 0}, kDouble);
  SetStore(other, {4, 0, 2, 0}, kDouble);
  // ob belongs to the other polyline and tb to this one, which is the reverse of the order in
  // which they are set.
  double ob[2] = {0.5, 0}, tb[2] = {1, 0};
  ASSERT_TRUE(own.SetBulges(2, tb));
  ASSERT_TRUE(other.SetBulges(2, ob));
  ASSERT_TRUE(own.Attach(other));
  double seg[4] = {2, 0, 4, 0};
  SVORN2DBaseArc* arc = own.CreateBulgeArc(seg, own.GetBulge(1));
  ASSERT_NE(arc, nullptr);
  // For chord 2 and bulge 0.5 the arc rises 0.5 * 2 / 2 = 0.5 above the chord, and the radius is
  // (1 + 0.25) / (2 * 0.5) = 1.25. The centre lies 1.25 - 0.5 = 0.75 from the chord's middle (3,
  // 0), below it because the bulge is negative.
  EXPECT_NEAR(arc->GetXYCoord(0), 3.0, kTol);
  EXPECT_NEAR(arc->GetXYCoord(1), -0.75, kTol);
  EXPECT_NEAR(arc->GetRadius(), 1.25, kTol);
  // The arc goes back to the polyline that created it. The checks above are EXPECTs so that a
  // mismatch still reaches this call.
  own.DeleteBulgeArc(arc);
}

TEST(PolylineJoin, NeverWithItself) {
  SVORN2DBasePolyline ring;
  // The ring's last vertex equals its first, so by coordinates joint 1 would fit; the refusal has
  // to come from both operands being the same object.
  SetStore(ring, {0, 0, 10, 0, 10, 10, 0, 0}, kDouble);
  EXPECT_FALSE(ring.Attach(ring));
  EXPECT_EQ(Values(ring), (std::vector<double>{0, 0, 10, 0, 10, 10, 0, 0}));
}

// An integer store would have to move a value that truncation cannot represent.
TEST(PolylineJoin, IntegerStoreRefusesUnrepresentableValues) {
  struct Case {
    std::string id;
    std::vector<double> other;
  };
  // The shared vertex (10, 0) matches in each case, so the far vertex causes the refusal. This
  // differs from offsets beyond int32, where the coordinates themselves still fit and the store
  // turns to doubles.
  const Case cases[] = {
      {"beyond int32", {10, 0, 3e9, 0}},
      {"below int32", {10, 0, 10, -3e9}},
      {"NaN", {10, 0, kNaN, 0}},
      {"infinite", {10, 0, kInf, 5}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBasePolyline own, other;
    SetStore(own, {0, 0, 10, 0}, kInt);
    SetStore(other, c.other, kDouble);
    // Saved before the call to show that a refused join has not already converted the store.
    const int32_t kind = own.xyStorage;
    EXPECT_FALSE(own.Attach(other));
    EXPECT_EQ(own.xyStorage, kind);
    EXPECT_EQ(Values(own), (std::vector<double>{0, 0, 10, 0}));
  }
}

// Chains joined piece by piece hold exactly the store SetXYCoords makes of the whole list,
// whatever the joint, the family and the kinds they pass through.
TEST(PolylineJoin, ChainsHoldTheStoreOfTheWholeList) {
  // 601 vertices with x up to 1800, so a chain outgrows 8-bit offsets on the way.
  std::vector<double> zigzag;
  for (int k = 0; k <= 600; ++k) {
    zigzag.push_back(3.0 * k);
    zigzag.push_back(k % 2 ? 2.0 : 0.0);
  }
  // Spans that pass from 8-bit to 16-bit and 32-bit offsets, and then beyond.
  const std::vector<double> growing = {-2000000000, 0, -1999999900, 50, -1999990000, 0, 0, 50,
                                       2000000000, 0, 2000000100, 7};
  enum Order {
    kForwards,
    kForwardsPiecesReversed,
    kBackwards,
    kBackwardsPiecesReversed,
    kOutwards,  // from the middle piece, appending and prepending in turn
  };
  struct Case {
    std::string id;
    // Points at the two local vectors above, which outlive the cases.
    std::vector<double> const* path;
    Family family;
    Order order;
  };
  const Case cases[] = {
      {"zigzag, int, joint 1", &zigzag, kInt, kForwards},
      {"zigzag, int, joint 3", &zigzag, kInt, kForwardsPiecesReversed},
      {"zigzag, int, joint 2", &zigzag, kInt, kBackwards},
      {"zigzag, int, joint 4", &zigzag, kInt, kBackwardsPiecesReversed},
      {"zigzag, double, joint 1", &zigzag, kDouble, kForwards},
      {"zigzag, float, joint 3", &zigzag, kFloat, kForwardsPiecesReversed},
      {"growing spans, int, joint 1", &growing, kInt, kForwards},
      {"growing spans, int, joint 3", &growing, kInt, kForwardsPiecesReversed},
      {"growing spans, int, joint 2", &growing, kInt, kBackwards},
      {"zigzag, int, joints 1 and 2 in turn", &zigzag, kInt, kOutwards},
      {"growing spans, int, joints 1 and 2 in turn", &growing, kInt, kOutwards},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    std::vector<double> const& path = *c.path;
    // One piece per segment: 600 for the zigzag and 5 for the growing path.
    const int pieces = static_cast<int>(path.size()) / 2 - 1;
    // Piece k runs from vertex k to k + 1. Reversing swaps whole vertices, so x and y stay in
    // order.
    auto piece = [&](int k, bool reversed) {
      std::vector<double> v = {path[2 * k], path[2 * k + 1], path[2 * k + 2], path[2 * k + 3]};
      if (reversed) v = {v[2], v[3], v[0], v[1]};
      return v;
    };
    const bool forwards = c.order == kForwards || c.order == kForwardsPiecesReversed;
    const bool reversed = c.order == kForwardsPiecesReversed || c.order == kBackwardsPiecesReversed;
    // The chain holds vertices first .. last of the path.
    int first = c.order == kOutwards ? pieces / 2 : forwards ? 0 : pieces - 1;
    // A chain starts as one piece. For the growing path, kOutwards begins with 2 .. 3, the forward
    // orders with 0 .. 1 and the backward ones with 4 .. 5.
    int last = first + 1;
    SVORN2DBasePolyline chain;
    SetStore(chain, piece(first, false), c.family);
    for (int j = 1; j < pieces; ++j) {
      // Odd steps append until the path's end is reached, even steps prepend until its start is.
      // For the growing path the pieces come in the order 2, 3, 1, 4, 0.
      const bool append = c.order == kOutwards ? (j % 2 == 1 && last < pieces) || first == 0
                                               : forwards;
      // Appending takes the piece that starts at the old last vertex; prepending takes the one
      // that ends at the old first. Either way first and last already describe the chain as it
      // will be after the join, which the slice below relies on.
      const int k = append ? last++ : --first;
      SVORN2DBasePolyline other;
      // Pieces are integers even for double and float chains, so those chains also have to keep
      // their own family.
      SetStore(other, piece(k, reversed), kInt);
      ASSERT_TRUE(chain.Attach(other)) << "piece " << k;
      std::vector<double> expected(path.begin() + 2 * first, path.begin() + 2 * last + 2);
      ExpectStoreAsSet(chain, expected, c.family);
      // A fatal failure inside the helper does not end this test by itself; without this return,
      // one bad join could repeat through hundreds of later pieces.
      if (::testing::Test::HasFatalFailure()) return;
    }
    // A copy, a replaced store and a fresh join all behave as for any other store.
    SVORN2DBasePolyline copy;
    copy.CopyDynamicData(chain);
    ExpectStoreAsSet(copy, Values(chain), c.family);
    // Replaces a long store with two vertices, so anything left over from the longer chain would
    // show up in the join that follows.
    SetStore(chain, {path[0], path[1], path[2], path[3]}, c.family);
    SVORN2DBasePolyline next;
    SetStore(next, piece(1, false), kInt);
    ASSERT_TRUE(chain.Attach(next));
    ExpectStoreAsSet(chain, std::vector<double>(path.begin(), path.begin() + 6), c.family);
  }
}
