/*
 * Runs a two-point distance measurement in the order it needs: set points 0 and 1, compute, then
 * read the differences and the length. Setting the points does not make the result valid; a
 * successful Compute does, and Reset takes points, results and validity back to zero and false.
 * The base class is also run alone, to pin what it does without a formula.
 */
#include <gtest/gtest.h>

#include "measurement.h"

namespace {

using CDistance = CVORNMeasurementDistanceBetweenPoints<double>;

struct SDistanceCase {
  double p0[3];
  double p1[3];
  double dx, dy, dz, distance;
};

// Differences are point 1 minus point 0, so swapping the picks turns 3, 4 into -3, -4 while the
// distance stays 5. Two equal points still compute successfully, with length 0.
TEST(Measurement, DistanceBetweenPointsFollowsThePickOrder) {
  const SDistanceCase cases[] = {
      {{1, 2, 3}, {1, 2, 3}, 0, 0, 0, 0},
      {{0, 0, 0}, {3, 4, 0}, 3, 4, 0, 5},
      {{3, 4, 0}, {0, 0, 0}, -3, -4, 0, 5},
      {{0, 0, 0}, {1, 2, 2}, 1, 2, 2, 3},  // z counts
  };
  for (SDistanceCase const& c : cases) {
    CDistance m;
    ASSERT_TRUE(m.SetPoint(0, c.p0[0], c.p0[1], c.p0[2]));
    ASSERT_TRUE(m.SetPoint(1, c.p1[0], c.p1[1], c.p1[2]));
    EXPECT_FALSE(m.IsResultValid());
    EXPECT_TRUE(m.Compute());
    EXPECT_TRUE(m.IsResultValid());
    EXPECT_EQ(m.dx, c.dx);
    EXPECT_EQ(m.dy, c.dy);
    EXPECT_EQ(m.dz, c.dz);
    EXPECT_EQ(m.distance, c.distance);
  }
}

TEST(Measurement, BadIndicesChangeNothingAndResetClearsAll) {
  CDistance m;
  m.SetPoint(0, 1, 2, 3);
  m.SetPoint(1, 4, 6, 3);
  EXPECT_FALSE(m.SetPoint(2, 9, 9, 9));
  EXPECT_FALSE(m.SetPoint(-1, 9, 9, 9));
  // The -7 is a marker: a refused GetPoint must leave its outputs as they were.
  double x = -7, y = -7, z = -7;
  EXPECT_FALSE(m.GetPoint(-1, x, y, z));
  EXPECT_FALSE(m.GetPoint(2, x, y, z));
  EXPECT_EQ(x, -7);
  EXPECT_EQ(y, -7);
  EXPECT_EQ(z, -7);
  ASSERT_TRUE(m.GetPoint(1, x, y, z));
  EXPECT_EQ(x, 4);
  EXPECT_EQ(y, 6);
  EXPECT_EQ(z, 3);
  m.Compute();
  EXPECT_EQ(m.distance, 5);

  m.Reset();
  EXPECT_FALSE(m.IsResultValid());
  ASSERT_TRUE(m.GetPoint(0, x, y, z));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(z, 0);
  EXPECT_EQ(m.dx, 0);
  EXPECT_EQ(m.dy, 0);
  EXPECT_EQ(m.dz, 0);
  EXPECT_EQ(m.distance, 0);
}

TEST(Measurement, BareMeasurementComputesNothing) {
  CVORNMeasurement bare;
  // The flag is set first because a failing Compute must keep it, whether true or false.
  bare.SetResultValid(true);
  EXPECT_FALSE(bare.Compute());
  EXPECT_TRUE(bare.IsResultValid());
  bare.SetResultValid(false);
  EXPECT_FALSE(bare.Compute());
  EXPECT_FALSE(bare.IsResultValid());
  bare.SetResultValid(true);
  bare.Reset();
  EXPECT_FALSE(bare.IsResultValid());
}

}  // namespace
