#include "bool_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

// Results are compared by area and by inside tests, never by vertex lists: start vertex,
// orientation and collinear vertices are the engine's own business.

namespace {

struct Pt {
  double x;
  double y;
};
using Ring = std::vector<Pt>;
using Rings = std::vector<Ring>;

Ring Box(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

Ring Reversed(Ring r) {
  std::reverse(r.begin(), r.end());
  return r;
}

const Ring kS1 = Box(0, 0, 10, 10);
const Ring kS2 = Box(5, 5, 15, 15);

// The settings the document arms every engine with.
void Arm(Bool_Engine& e) {
  e.SetMarge(0.001);
  e.SetGrid(10000);
  e.SetDGrid(1000);
  e.SetCorrectionFactor(500);
  e.SetCorrectionAber(1);
  e.SetSmoothAber(10);
  e.SetMaxlinemerge(1000);
  e.SetRoundfactor(1.5);
}

void AddRing(Bool_Engine& e, int group, Ring const& ring) {
  if (e.StartPolygonAdd(group)) {
    for (Pt const& p : ring) e.AddPoint(p.x, p.y);
  }
  e.EndPolygonAdd();
}

// Reads every result ring the way the document does.
Rings ReadRings(Bool_Engine& e) {
  Rings rings;
  while (e.StartPolygonGet()) {
    const int n = e.GetPolygonNumPoints();
    Ring ring;
    while (e.PolygonHasMorePoints() && static_cast<int>(ring.size()) < n) {
      const double x = e.GetPolygonXPoint();
      ring.push_back({x, e.GetPolygonYPoint()});
    }
    e.EndPolygonGet();
    EXPECT_EQ(static_cast<int>(ring.size()), n);
    rings.push_back(ring);
  }
  return rings;
}

struct Outcome {
  bool ok = false;
  Rings rings;
};

Outcome RunOperation(int operation, Rings const& a, Rings const& b) {
  Bool_Engine e;
  Arm(e);
  for (Ring const& r : a) AddRing(e, GROUP_A, r);
  for (Ring const& r : b) AddRing(e, GROUP_B, r);
  Outcome out;
  out.ok = e.Do_Operation(operation);
  out.rings = ReadRings(e);
  return out;
}

double SignedArea(Ring const& r) {
  double twice = 0;
  for (size_t i = 0; i < r.size(); ++i) {
    Pt const& p = r[i];
    Pt const& q = r[(i + 1) % r.size()];
    twice += p.x * q.y - q.x * p.y;
  }
  return twice / 2;
}

double TotalArea(Rings const& rings) {
  double a = 0;
  for (Ring const& r : rings) a += SignedArea(r);
  return a;
}

// Winding number of the closed ring around p (p not on the ring).
int Winding(Ring const& r, Pt p) {
  int w = 0;
  for (size_t i = 0; i < r.size(); ++i) {
    Pt const& a = r[i];
    Pt const& b = r[(i + 1) % r.size()];
    const double cross = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
    if (a.y <= p.y && b.y > p.y && cross > 0) ++w;
    if (a.y > p.y && b.y <= p.y && cross < 0) --w;
  }
  return w;
}

bool Inside(Rings const& rings, Pt p) {
  int w = 0;
  for (Ring const& r : rings) w += Winding(r, p);
  return w != 0;
}

double Cross(Pt o, Pt a, Pt b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool Same(Pt a, Pt b) {
  return a.x == b.x && a.y == b.y;
}

// Whether two edges of the ring cross at a point inside both, or run along each other without
// being the two sides of one zero-width bridge (the same segment, once each way). Touching at
// a point is allowed.
bool CrossesItself(Ring const& r) {
  const size_t n = r.size();
  for (size_t i = 0; i < n; ++i) {
    const Pt a = r[i], b = r[(i + 1) % n];
    for (size_t j = i + 1; j < n; ++j) {
      const Pt c = r[j], d = r[(j + 1) % n];
      const double d1 = Cross(a, b, c), d2 = Cross(a, b, d);
      const double d3 = Cross(c, d, a), d4 = Cross(c, d, b);
      if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) &&
          ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) {
        return true;
      }
      if (d1 == 0 && d2 == 0 && !(Same(a, d) && Same(b, c))) {
        // Collinear: the overlap of the two parameter ranges along a-b.
        const double ux = b.x - a.x, uy = b.y - a.y, len = ux * ux + uy * uy;
        if (len == 0) continue;
        const double tc = ((c.x - a.x) * ux + (c.y - a.y) * uy) / len;
        const double td = ((d.x - a.x) * ux + (d.y - a.y) * uy) / len;
        if (std::min(1.0, std::max(tc, td)) - std::max(0.0, std::min(tc, td)) > 1e-12) return true;
      }
    }
  }
  return false;
}

// Checks that hold for every result: no closing point, no self-crossing, every ring a filled
// area (positive), and the inside and outside points.
void ExpectShape(Rings const& rings, double area, std::vector<Pt> const& inside,
                 std::vector<Pt> const& outside) {
  EXPECT_NEAR(TotalArea(rings), area, 1e-9 * std::max(1.0, area));
  for (size_t i = 0; i < rings.size(); ++i) {
    SCOPED_TRACE("ring " + std::to_string(i));
    Ring const& r = rings[i];
    ASSERT_GE(r.size(), 3u);
    EXPECT_FALSE(r.front().x == r.back().x && r.front().y == r.back().y);
    EXPECT_GT(SignedArea(r), 0);
    EXPECT_FALSE(CrossesItself(r));
  }
  for (Pt p : inside) EXPECT_TRUE(Inside(rings, p)) << "(" << p.x << ", " << p.y << ")";
  for (Pt p : outside) EXPECT_FALSE(Inside(rings, p)) << "(" << p.x << ", " << p.y << ")";
}

TEST(BoolEngine, TwoSquaresByOperationInEitherWinding) {
  struct Case {
    char const* id;
    int operation;
    double area;
    std::vector<Pt> inside;
    std::vector<Pt> outside;
  };
  const Case cases[] = {
      {"OR", BOOL_OR, 175, {{12, 12}, {2, 2}}, {{12, 2}}},
      {"AND", BOOL_AND, 25, {{7, 7}}, {{2, 2}, {12, 12}}},
      {"XOR", BOOL_EXOR, 150, {{2, 2}, {12, 12}}, {{7, 7}}},
      {"A-B", BOOL_A_SUB_B, 75, {{2, 2}}, {{7, 7}, {12, 12}}},
      {"B-A", BOOL_B_SUB_A, 75, {{12, 12}}, {{7, 7}, {2, 2}}},
  };
  for (Case const& c : cases) {
    for (int winding = 0; winding < 4; ++winding) {
      SCOPED_TRACE(std::string(c.id) + ", winding " + std::to_string(winding));
      const Ring a = (winding & 1) ? Reversed(kS1) : kS1;
      const Ring b = (winding & 2) ? Reversed(kS2) : kS2;
      const Outcome out = RunOperation(c.operation, {a}, {b});
      ASSERT_TRUE(out.ok);
      EXPECT_EQ(out.rings.size(), c.operation == BOOL_EXOR ? 2u : 1u);
      ExpectShape(out.rings, c.area, c.inside, c.outside);
    }
  }
}

// A 10 x 10 square with a 4 x 4 hole, as one keyhole ring (an annulus given as input).
Ring Annulus(double x0, double y0) {
  return {{x0 + 10, y0 + 5}, {x0 + 10, y0 + 10}, {x0, y0 + 10},    {x0, y0},
          {x0 + 10, y0},     {x0 + 10, y0 + 5},  {x0 + 7, y0 + 5}, {x0 + 7, y0 + 3},
          {x0 + 3, y0 + 3},  {x0 + 3, y0 + 7},   {x0 + 7, y0 + 7}, {x0 + 7, y0 + 5}};
}

Rings GridOfHoles() {
  Rings holes;
  for (int i = 0; i < 10; ++i) {
    for (int j = 0; j < 10; ++j)
      holes.push_back(Box(10 + 20 * i, 10 + 20 * j, 20 + 20 * i, 20 + 20 * j));
  }
  return holes;
}

TEST(BoolEngine, HolesAreJoinedIntoTheirOuterRing) {
  struct Case {
    char const* id;
    Rings a;
    Rings b;
    std::vector<double> ringAreas;  // in increasing order
    std::vector<Pt> inside;
    std::vector<Pt> outside;
  };
  const Case cases[] = {
      {"one hole", {kS1}, {Box(3, 3, 7, 7)}, {84}, {{1, 1}, {9, 5}}, {{5, 5}, {11, 5}}},
      {"four holes, an island in one",
       {Box(0, 0, 100, 100)},
       {Annulus(10, 10), Box(30, 10, 40, 20), Box(10, 30, 20, 40), Box(60, 60, 80, 80)},
       {16, 9300},
       {{15, 15}, {50, 50}, {99, 99}, {25, 15}},
       {{11, 11}, {35, 15}, {15, 35}, {70, 70}, {101, 50}}},
      {"hole touching the outer contour with its leftmost vertex",
       {kS1},
       {{{0, 5}, {3, 2}, {6, 5}, {3, 8}}},
       {82},
       {{8, 5}, {1, 1}, {0.5, 6}},
       {{3, 5}, {1, 5}}},
      {"hole touching the outer contour with its rightmost vertex",
       {kS1},
       {{{4, 5}, {7, 2}, {10, 5}, {7, 8}}},
       {82},
       {{2, 5}, {9.5, 6}},
       {{7, 5}, {9, 5}}},
      {"ten by ten holes in rows",
       {Box(0, 0, 210, 210)},
       GridOfHoles(),
       {34100},
       {{5, 5}, {25, 25}, {205, 15}, {15, 205}},
       {{15, 15}, {195, 195}, {115, 75}}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    const Outcome out = RunOperation(BOOL_A_SUB_B, c.a, c.b);
    ASSERT_TRUE(out.ok);
    ExpectShape(out.rings, std::accumulate(c.ringAreas.begin(), c.ringAreas.end(), 0.0), c.inside,
                c.outside);
    std::vector<double> areas;
    for (Ring const& r : out.rings) areas.push_back(SignedArea(r));
    std::sort(areas.begin(), areas.end());
    ASSERT_EQ(areas.size(), c.ringAreas.size());
    for (size_t i = 0; i < areas.size(); ++i) EXPECT_NEAR(areas[i], c.ringAreas[i], 1e-9);
  }
}

// Holes at random places and sizes, one per cell of a grid, in a square: the bridges end on
// edges of other holes anywhere along them.
TEST(BoolEngine, ManyRandomHolesGiveOneRingWithoutCrossings) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> size(1, 15), offset(1, 18);
    Rings holes;
    double holeArea = 0;
    std::vector<Pt> inside{{0.5, 0.5}}, outside;
    for (int i = 0; i < 15; ++i) {
      for (int j = 0; j < 15; ++j) {
        const int w = size(random), h = size(random);
        const double x = 20 * i + std::min(offset(random), 19 - w);
        const double y = 20 * j + std::min(offset(random), 19 - h);
        holes.push_back((i + j) % 2 ? Box(x, y, x + w, y + h) : Reversed(Box(x, y, x + w, y + h)));
        holeArea += w * h;
        outside.push_back({x + w / 2.0, y + h / 2.0});
        inside.push_back({20.0 * i + 0.5, 20.0 * j + 0.5});
      }
    }
    const Outcome out = RunOperation(BOOL_A_SUB_B, {Box(0, 0, 300, 300)}, holes);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.rings.size(), 1u);
    ExpectShape(out.rings, 90000 - holeArea, inside, outside);
  }
}

TEST(BoolEngine, RefusedInput) {
  struct Case {
    char const* id;
    std::function<void(Bool_Engine&)> feed;
    int operation;
    bool ok;
    double area;  // when ok
  };
  auto s1Then = [](std::function<void(Bool_Engine&)> more) {
    return [more](Bool_Engine& e) {
      AddRing(e, GROUP_A, kS1);
      more(e);
    };
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"NaN x", s1Then([&](Bool_Engine& e) {
         AddRing(e, GROUP_B, {{nan, 0}, {1, 0}, {1, 1}});
       }),
       BOOL_OR, false, 0},
      {"y of 1e17", s1Then([](Bool_Engine& e) {
         AddRing(e, GROUP_A, {{0, 0}, {1, 1e17}, {1, 0}});
       }),
       BOOL_OR, false, 0},
      {"infinite x", s1Then([&](Bool_Engine& e) {
         AddRing(e, GROUP_A, {{0, 0}, {-inf, 1}, {1, 0}});
       }),
       BOOL_AND, false, 0},
      {"largest coordinates taken",
       s1Then([](Bool_Engine& e) { AddRing(e, GROUP_B, Box(-4.6e15, -4.6e15, 4.6e15, 4.6e15)); }),
       BOOL_AND, true, 100},
      {"grid 0",
       [](Bool_Engine& e) {
         e.SetDGrid(0);
         AddRing(e, GROUP_A, kS1);
       },
       BOOL_OR, false, 0},
      {"grid NaN",
       [&](Bool_Engine& e) {
         e.SetDGrid(nan);
         AddRing(e, GROUP_A, kS1);
       },
       BOOL_OR, false, 0},
      {"grid changed after points", s1Then([](Bool_Engine& e) { e.SetDGrid(10); }), BOOL_OR, false,
       0},
      {"operation 0", s1Then([](Bool_Engine&) {}), 0, false, 0},
      {"operation 6", s1Then([](Bool_Engine&) {}), 6, false, 0},
      {"group 2 is refused and its points ignored", s1Then([](Bool_Engine& e) {
         EXPECT_FALSE(e.StartPolygonAdd(2));
         EXPECT_FALSE(e.AddPoint(20, 20));
         EXPECT_FALSE(e.AddPoint(30, 20));
         EXPECT_FALSE(e.AddPoint(30, 30));
         e.EndPolygonAdd();
         EXPECT_FALSE(e.StartPolygonAdd(-1));
       }),
       BOOL_OR, true, 100},
      {"degenerate rings are dropped", s1Then([](Bool_Engine& e) {
         AddRing(e, GROUP_A, {{20, 20}, {30, 30}});
         AddRing(e, GROUP_A, {{20, 20}, {20, 20}, {20, 20}, {20, 20}});
         AddRing(e, GROUP_A, {{20, 20}, {30, 30}, {30, 30}, {20, 20}});
         Ring closed = kS2;
         closed.push_back(closed.front());
         AddRing(e, GROUP_A, closed);
       }),
       BOOL_OR, true, 175},
      {"an unfinished ring is finished by the operation",
       [](Bool_Engine& e) {
         ASSERT_TRUE(e.StartPolygonAdd(GROUP_A));
         for (Pt p : kS1) e.AddPoint(p.x, p.y);
       },
       BOOL_OR, true, 100},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    Bool_Engine e;
    Arm(e);
    c.feed(e);
    EXPECT_EQ(e.Do_Operation(c.operation), c.ok);
    const Rings rings = ReadRings(e);
    if (c.ok) {
      EXPECT_NEAR(TotalArea(rings), c.area, 1e-9 * c.area);
    } else {
      EXPECT_TRUE(rings.empty());
    }
  }
}

TEST(BoolEngine, EmptyGroupB) {
  struct Case {
    char const* id;
    int operation;
    size_t rings;
    double area;
  };
  const Case cases[] = {
      {"OR", BOOL_OR, 1, 100},       {"AND", BOOL_AND, 0, 0},     {"XOR", BOOL_EXOR, 1, 100},
      {"A-B", BOOL_A_SUB_B, 1, 100}, {"B-A", BOOL_B_SUB_A, 0, 0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    const Outcome out = RunOperation(c.operation, {Reversed(kS1)}, {});
    ASSERT_TRUE(out.ok);
    ASSERT_EQ(out.rings.size(), c.rings);
    if (c.rings) ExpectShape(out.rings, c.area, {{5, 5}}, {{11, 5}});
  }
}

// Clipper itself refuses to run without edges; the engine answers an empty result.
TEST(BoolEngine, NothingToCombineIsAnEmptyResult) {
  struct Case {
    char const* id;
    Rings a;
    int64_t tiledUnionThreshold;
  };
  const Ring flat{{0, 0}, {1, 0}, {2, 0}};
  const Case cases[] = {
      {"no rings", {}, 2000},
      {"a ring of zero area", {flat}, 2000},
      {"rings of zero area, tiled", {flat, Reversed(flat), flat}, 0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    Bool_Engine e;
    Arm(e);
    e.SetTiledUnionThreshold(c.tiledUnionThreshold);
    for (Ring const& r : c.a) AddRing(e, GROUP_A, r);
    EXPECT_TRUE(e.Do_Operation(BOOL_OR));
    EXPECT_FALSE(e.StartPolygonGet());
  }
}

TEST(BoolEngine, GetLoopMovesOnWhateverIsRead) {
  Bool_Engine e;
  Arm(e);
  AddRing(e, GROUP_A, Box(0, 0, 1, 1));
  AddRing(e, GROUP_A, Box(5, 0, 6, 1));
  AddRing(e, GROUP_A, Box(10, 0, 11, 1));
  ASSERT_TRUE(e.Do_Operation(BOOL_OR));

  // Passing over every ring unread still ends the loop after the last one.
  int rings = 0;
  while (e.StartPolygonGet()) ++rings;
  EXPECT_EQ(rings, 3);
  EXPECT_EQ(e.GetPolygonNumPoints(), 0);
  EXPECT_FALSE(e.PolygonHasMorePoints());
  EXPECT_FALSE(e.StartPolygonGet());

  // A new operation starts the results again: one point of the first ring, then the second
  // ring in full, without a closing point.
  ASSERT_TRUE(e.Do_Operation(BOOL_OR));
  ASSERT_TRUE(e.StartPolygonGet());
  ASSERT_EQ(e.GetPolygonNumPoints(), 4);
  ASSERT_TRUE(e.PolygonHasMorePoints());
  const double firstX = e.GetPolygonXPoint();
  EXPECT_EQ(e.GetPolygonXPoint(), firstX);  // reading does not move on
  ASSERT_TRUE(e.StartPolygonGet());
  ASSERT_EQ(e.GetPolygonNumPoints(), 4);
  Ring second;
  while (e.PolygonHasMorePoints()) second.push_back({e.GetPolygonXPoint(), e.GetPolygonYPoint()});
  EXPECT_EQ(second.size(), 4u);
  EXPECT_FALSE(e.PolygonHasMorePoints());
  EXPECT_EQ(e.GetPolygonXPoint(), 0);
  EXPECT_NEAR(SignedArea(second), 1, 1e-12);
  EXPECT_TRUE(e.StartPolygonGet());
  EXPECT_FALSE(e.StartPolygonGet());

  // A failed operation leaves nothing to read.
  EXPECT_FALSE(e.Do_Operation(7));
  EXPECT_FALSE(e.StartPolygonGet());
}

// The union of group A alone, tiled above the given number of rings.
Outcome UniteGroupA(Rings const& rings, int64_t tiledUnionThreshold) {
  Bool_Engine e;
  Arm(e);
  e.SetTiledUnionThreshold(tiledUnionThreshold);
  for (Ring const& r : rings) AddRing(e, GROUP_A, r);
  Outcome out;
  out.ok = e.Do_Operation(BOOL_OR);
  out.rings = ReadRings(e);
  return out;
}

TEST(BoolEngine, TiledUnionEqualsOneCall) {
  std::mt19937 random(20240607);
  std::uniform_int_distribution<int> position(0, 200000), side(200, 2000);
  Rings rects;
  for (int i = 0; i < 20000; ++i) {
    const double x = position(random), y = position(random);
    const Ring r = Box(x, y, x + side(random), y + side(random));
    rects.push_back(i % 2 ? Reversed(r) : r);
  }
  const Outcome tiled = UniteGroupA(rects, 2000);
  const Outcome single = UniteGroupA(rects, std::numeric_limits<int64_t>::max());
  ASSERT_TRUE(tiled.ok);
  ASSERT_TRUE(single.ok);
  EXPECT_NEAR(TotalArea(tiled.rings), TotalArea(single.rings), 1e-9 * TotalArea(single.rings));

  // Points off the integer grid of the corners never lie on an edge.
  std::uniform_int_distribution<int> probe(0, 202000);
  for (int k = 0; k < 300; ++k) {
    const Pt p{probe(random) + 0.5, probe(random) + 0.5};
    bool covered = false;
    for (Ring const& r : rects) {
      covered = covered || (p.x > std::min(r[0].x, r[2].x) && p.x < std::max(r[0].x, r[2].x) &&
                            p.y > std::min(r[0].y, r[2].y) && p.y < std::max(r[0].y, r[2].y));
    }
    SCOPED_TRACE("probe (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")");
    EXPECT_EQ(Inside(tiled.rings, p), covered);
    EXPECT_EQ(Inside(single.rings, p), covered);
  }
}

// Shapes that cross tile borders, holes with islands in them, chains of abutting rectangles
// across the whole plane, a frame around everything whose reach covers every tile, and one
// contour over every tile with thousands of holes, made of pieces and of long rings: the
// tiled union gives the rings of one call (one per outer contour, each with its holes), with
// the same areas, and covers the same points.
TEST(BoolEngine, TiledUnionJoinsWhatTouchesAcrossTiles) {
  std::mt19937 random(20261218);
  std::uniform_int_distribution<int> size(8, 60), offset(0, 12);
  constexpr int kPitch = 80, kCells = 40;
  Rings base;
  auto frame = [](Rings& out, double x0, double y0, double x1, double y1, double w) {
    out.push_back(Box(x0, y0, x1, y0 + w));  // bottom
    out.push_back(Box(x0, y1 - w, x1, y1));  // top
    out.push_back(Reversed(Box(x0, y0 + w, x0 + w, y1 - w)));  // left, abutting both
    out.push_back(Box(x1 - w, y0 + w, x1, y1 - w));  // right
  };
  for (int row = 0; row < kCells; ++row) {
    for (int col = 0; col < kCells; ++col) {
      const double x = col * kPitch + offset(random), y = row * kPitch + offset(random);
      const double s = size(random);
      frame(base, x, y, x + s, y + s, 3);
      if (s > 20) base.push_back(Box(x + 8, y + 8, x + s - 8, y + s - 8));  // an island
      // Every fifth row carries a strip of rectangles end to end over the whole plane.
      if (row % 5 == 0) base.push_back(Box(col * kPitch, y + 74, (col + 1) * kPitch, y + 77));
      // Lone rings beside the frames: a simple L, a bow tie, one that folds back on itself
      // and one with a spike, which only the union makes simple.
      const double u = col * kPitch + 66, v = row * kPitch + 10;
      switch ((row + col) % 4) {
        case 0: base.push_back({{u, v}, {u + 9, v}, {u + 9, v + 3}, {u + 3, v + 3}, {u + 3, v + 9}, {u, v + 9}}); break;
        case 1: base.push_back({{u, v}, {u + 9, v + 9}, {u + 9, v}, {u, v + 9}}); break;
        case 2: base.push_back({{u, v}, {u + 9, v}, {u + 9, v + 9}, {u + 4, v + 9}, {u + 4, v + 2}, {u + 6, v + 2}, {u + 6, v + 9}, {u, v + 9}}); break;
        default: base.push_back({{u, v}, {u + 9, v}, {u + 9, v + 5}, {u + 12, v + 5}, {u + 9, v + 5}, {u + 9, v + 9}, {u, v + 9}}); break;
      }
    }
  }
  Rings framed = base;
  frame(framed, -200, -200, kCells * kPitch + 200, kCells * kPitch + 200, 50);
  // A mesh of bars over the whole plane, each bar pieces end to end: one contour with a hole
  // in every cell, an island in every third hole, and a bar piece that overlaps its neighbour.
  Rings mesh;
  constexpr int kMeshCells = 40, kCell = 50, kBar = 4;
  for (int line = 0; line <= kMeshCells; ++line) {
    for (int k = 0; k < kMeshCells; ++k) {
      const double a = line * kCell, b = k * kCell, c = (k + 1) * kCell + (k % 7 == 0 ? 9 : 0);
      mesh.push_back(Box(b, a, c, a + kBar));
      mesh.push_back(Reversed(Box(a, b, a + kBar, c)));
      if (line < kMeshCells && (line + k) % 3 == 0)
        mesh.push_back(Box(a + 15, b + 15, a + 15 + (k % 4) * 5 + 5, b + 30));
    }
  }
  mesh.push_back(Box(kMeshCells * kCell, kMeshCells * kCell, kMeshCells * kCell + kBar,
                     kMeshCells * kCell + kBar));

  // The same mesh of long straps, one ring each, with a long slanted strip over it and a long
  // keyhole ring (a frame drawn as one ring, its hole inside) among islands.
  Rings straps;
  const double side = kMeshCells * kCell + kBar;
  for (int line = 0; line <= kMeshCells; ++line) {
    const double a = line * kCell;
    straps.push_back(Box(0, a, side, a + kBar));
    straps.push_back(Reversed(Box(a, 0, a + kBar, side)));
  }
  for (int row = 0; row < kMeshCells; ++row) {
    for (int col = 0; col < kMeshCells; ++col) {
      const double x = col * kCell + kBar, y = row * kCell + kBar;
      straps.push_back(Box(x + 10, y + 10 + (col % 3), x + 20 + (row % 5), y + 30));
      straps.push_back(Box(x, y + 35, x + 8, y + 40));  // touching the strap on the left
    }
  }
  straps.push_back({{-20, 0}, {side - 20, side - 12}, {side, side - 12}, {0, 0}});
  straps.push_back({{-100, -100}, {side + 100, -100}, {side + 100, -60}, {60, -60},
                    {60, -80}, {40, -80}, {40, -60}, {60, -60}, {side + 100, -60},
                    {side + 100, -40}, {-100, -40}});

  struct Case {
    char const* id;
    Rings const& rings;
  };
  for (Case const& c : {Case{"local reaches", base}, Case{"one reach over every tile", framed},
                        Case{"a mesh over every tile, with islands in its holes", mesh},
                        Case{"a mesh of long straps, a slanted strip and a keyhole ring", straps}}) {
    SCOPED_TRACE(c.id);
    ASSERT_GT(c.rings.size(), 2000u);
    const Outcome tiled = UniteGroupA(c.rings, 2000);
    const Outcome single = UniteGroupA(c.rings, std::numeric_limits<int64_t>::max());
    ASSERT_TRUE(tiled.ok);
    ASSERT_TRUE(single.ok);
    ASSERT_EQ(tiled.rings.size(), single.rings.size());
    std::vector<double> tiledAreas, singleAreas;
    for (Ring const& r : tiled.rings) tiledAreas.push_back(SignedArea(r));
    for (Ring const& r : single.rings) singleAreas.push_back(SignedArea(r));
    std::sort(tiledAreas.begin(), tiledAreas.end());
    std::sort(singleAreas.begin(), singleAreas.end());
    // Crossings of slanted edges are put on the grid of 1/S, by a tiled union at other steps
    // than by one call: a millionth of the area, where the smallest shape here covers 20.
    for (size_t i = 0; i < tiledAreas.size(); ++i)
      EXPECT_NEAR(tiledAreas[i], singleAreas[i], 1e-6 * std::fabs(singleAreas[i]) + 1e-9);
    std::uniform_int_distribution<int> probe(-250, kCells * kPitch + 250);
    for (int k = 0; k < 2000; ++k) {
      const Pt p{probe(random) + 0.5, probe(random) + 0.5};
      EXPECT_EQ(Inside(tiled.rings, p), Inside(single.rings, p))
          << "probe (" << p.x << ", " << p.y << ")";
    }
  }
}

}  // namespace
