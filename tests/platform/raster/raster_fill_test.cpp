// The polygon fill against a plain scan converter written from the fill's rule (pixel centres,
// the first covered pixel of a row at the ceiling of the edge's crossing, half-open rows, every
// edge kept), on rings that make the fill's shortcuts work: many crossing edges that come out
// of order on every row, and vertices on a line with their neighbours (continuing edges and
// spikes running back over themselves). Also the stop probe of a fill.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "raster_math.h"
#include "raster_surface.h"
#include "raster_test_util.h"

namespace {

using raster_test::kBrush;
using vorn_raster::i128;

// The ring filled by the rule itself, one row at a time, into a w x h picture (true = filled).
std::vector<bool> ReferenceFill(std::vector<SVORNPoint> const& ring, int w, int h, bool winding) {
  std::vector<bool> filled(size_t(w) * size_t(h), false);
  const size_t n = ring.size();
  for (int y = 0; y < h; ++y) {
    std::vector<std::pair<int64_t, int>> crossings;
    for (size_t i = 0; i < n; ++i) {
      SVORNPoint p = ring[i], q = ring[(i + 1) % n];
      if (p.y == q.y) continue;
      const int dir = p.y < q.y ? 1 : -1;
      if (dir < 0) std::swap(p, q);
      if (y < p.y || y >= q.y) continue;
      const int64_t DX = q.x - p.x, DY = q.y - p.y;
      const i128 K = i128(2) * p.x * DY + i128(2) * (y - p.y) * DX;
      crossings.push_back({int64_t(vorn_raster::CeilDiv(K, 2 * DY)), dir});
    }
    std::sort(crossings.begin(), crossings.end());
    int wn = 0;
    int64_t start = 0;
    for (auto const& [x, dir] : crossings) {
      const bool was = winding ? wn != 0 : (wn & 1) != 0;
      wn += winding ? dir : 1;
      const bool now = winding ? wn != 0 : (wn & 1) != 0;
      if (!was && now) start = x;
      if (was && !now) {
        for (int64_t k = std::max<int64_t>(start, 0); k < std::min<int64_t>(x, w); ++k)
          filled[size_t(y) * size_t(w) + size_t(k)] = true;
      }
    }
  }
  return filled;
}

// Where the surface's fill and the reference differ, as a count of pixels.
int Differences(std::vector<SVORNPoint> const& ring, int w, int h, int32_t rule) {
  CVORNRasterSurface s;
  raster_test::Prepare(s, w, h);
  s.DrawPolygon(int(ring.size()), ring.data(), 0, 0, rule);
  const std::vector<bool> reference = ReferenceFill(ring, w, h, rule == VORN_WINDING_RULE);
  int differences = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      differences += (s.Pixel(x, y) == kBrush) != reference[size_t(y) * size_t(w) + size_t(x)];
  return differences;
}

// Random rings whose edges cross on every row, the same rings with a vertex on a line with its
// neighbours after every vertex (continuing the edge, or running back over it as a spike), and
// a zigzag of many vertices per pixel column: the fill paints exactly the reference's pixels.
TEST(RasterFill, DisorderedAndCollinearRingsFillAsTheRuleSays) {
  constexpr int kW = 97, kH = 61;
  std::mt19937 rng(7);
  std::vector<std::pair<char const*, std::vector<SVORNPoint>>> rings;
  for (int round = 0; round < 6; ++round) {
    std::vector<SVORNPoint> ring;
    for (int i = 0; i < 400; ++i)
      ring.push_back({int32_t(rng() % (kW + 20)) - 10, int32_t(rng() % (kH + 20)) - 10});
    std::vector<SVORNPoint> spiky;
    for (size_t i = 0; i < ring.size(); ++i) {
      SVORNPoint const a = ring[i], b = ring[(i + 1) % ring.size()];
      spiky.push_back(a);
      const int32_t k = int32_t(rng() % 3);
      // Beyond b on the line through a and b, back at a, or on a itself: all on the line.
      if (k == 0) spiky.push_back({b.x + (b.x - a.x), b.y + (b.y - a.y)});
      if (k == 1) spiky.push_back({a.x - (b.x - a.x), a.y - (b.y - a.y)});
      if (k == 2) spiky.push_back(a);
    }
    rings.push_back({"random", ring});
    rings.push_back({"random with collinear vertices", spiky});
  }
  std::vector<SVORNPoint> zigzag;
  for (int k = 0; k < 5000; ++k) zigzag.push_back({int32_t(k * (kW - 1) / 4999), k % 2 ? 55 : 4});
  rings.push_back({"zigzag", zigzag});
  for (auto const& [name, ring] : rings) {
    for (int32_t rule : {VORN_ODDEVEN_RULE, VORN_WINDING_RULE}) {
      SCOPED_TRACE(testing::Message() << name << " rule " << rule);
      EXPECT_EQ(Differences(ring, kW, kH, rule), 0);
    }
  }
}

// A fill asks its stop probe as its rows add up, and stops painting once the probe says so;
// without a stop request it paints the whole shape, and a surface without a probe never asks.
TEST(RasterFill, StopProbeEndsALongFill) {
  // 5,000 edges, each crossing nearly all of 500 rows (about 2.4e6 crossings), scattered over
  // the width so that no three vertices lie on one line.
  std::vector<SVORNPoint> ring;
  for (int k = 0; k < 5000; ++k)
    ring.push_back({int32_t((k * 137) % 300), k % 2 ? 499 - k % 7 : k % 5});
  struct Case {
    char const* name;
    bool probe;
    bool stop;
  };
  const Case cases[] = {{"no probe", false, false}, {"probe, no stop", true, false},
                        {"probe asking to stop", true, true}};
  int full = -1;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    CVORNRasterSurface s;
    raster_test::Prepare(s, 300, 500);
    int asked = 0;
    if (c.probe) s.SetStopProbe([&asked, &c] { return ++asked >= 2 && c.stop; });
    s.DrawPolygon(int(ring.size()), ring.data(), 0, 0, VORN_ODDEVEN_RULE);
    const int painted = raster_test::Count(s, kBrush);
    EXPECT_EQ(s.GetStopProbeCount(), asked);
    if (!c.probe) {
      EXPECT_EQ(asked, 0);
      full = painted;
    } else if (!c.stop) {
      // One question per 65,536 crossings at least.
      EXPECT_GE(asked, 4000 * 400 / CVORNRasterSurface::kStopCheckWork);
      EXPECT_EQ(painted, full);
    } else {
      EXPECT_EQ(asked, 2);
      EXPECT_GT(painted, 0);
      EXPECT_LT(painted, full / 2);
    }
  }
  EXPECT_GT(full, 0);
}

}  // namespace
