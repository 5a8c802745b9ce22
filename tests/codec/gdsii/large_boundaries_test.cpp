// Boundaries of more points than one XY record holds (8191): read from elements whose points run
// over several XY records, and written as several boundaries that fit, whose union is the
// polygon. Where KLayout is installed it reads what we write with the merged area we hold.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gdsii_element_records.h"
#include "gdsii_test_support.h"
#include "polygon.h"
#include "probe_runner.h"

namespace {

using namespace gdsii_test;

// A closed comb of n points, its closing point included: teeth 10 wide and 10 or 15 high on a
// bottom edge, all edges axis-parallel, so that every cut of it is exact. When n - 1 is odd one
// vertex lies on the bottom edge.
std::vector<int64_t> Comb(int n) {
  const int distinct = n - 1;
  const int teeth = (distinct - 2) / 2;
  const int64_t w = 10;
  std::vector<int64_t> xy = {0, 0};
  if ((distinct - 2) % 2 != 0) xy.insert(xy.end(), {teeth * w / 2, 0});
  xy.insert(xy.end(), {teeth * w, 0});
  for (int i = teeth - 1; i >= 0; --i) {
    const int64_t h = 10 + 5 * (i % 2);
    xy.insert(xy.end(), {(i + 1) * w, h, i * w, h});
  }
  xy.insert(xy.end(), {0, 0});
  return xy;
}

// The comb's area: 10 x 10 or 10 x 15 per tooth.
int64_t CombArea(int n) {
  const int teeth = (n - 3) / 2;
  int64_t area = 0;
  for (int i = 0; i < teeth; ++i) area += 10 * (10 + 5 * (i % 2));
  return area;
}

// Twice the signed area of the values (the shoelace sum, exact in 64 bits here).
int64_t TwiceArea(std::vector<int64_t> const& xy) {
  int64_t sum = 0;
  for (size_t i = 0; i + 3 < xy.size(); i += 2) sum += xy[i] * xy[i + 3] - xy[i + 2] * xy[i + 1];
  if (xy.size() >= 4) sum += xy[xy.size() - 2] * xy[1] - xy[0] * xy[xy.size() - 1];
  return sum;
}

std::vector<int64_t> Values(SVORN2DBaseEntity const& e) {
  std::vector<int64_t> out;
  for (int i = 0; i < e.numXYCoords; ++i) out.push_back(static_cast<int64_t>(e.GetXYCoord(i)));
  return out;
}

// A BOUNDARY on 3/7 whose points run over XY records of at most perRecord points.
Gds& BoundaryInRecords(Gds& g, std::vector<int64_t> const& xy, size_t perRecord) {
  g.Record(GDSII_BOUNDARY, 0).Layer(3).Datatype(7);
  for (size_t first = 0; first < xy.size(); first += 2 * perRecord) {
    const size_t end = std::min(xy.size(), first + 2 * perRecord);
    g.XY(std::vector<int64_t>(xy.begin() + static_cast<long>(first),
                              xy.begin() + static_cast<long>(end)));
  }
  return g.EndEl();
}

Bytes OneStructure(Gds const& elements) {
  Gds g;
  g.OpenLibrary().BgnStr("S").Raw(elements.bytes).EndStr().EndLib();
  return g.bytes;
}

std::vector<SVORN2DBaseEntity*> Children(Loaded& l) {
  std::vector<SVORN2DBaseEntity*> out;
  if (SVORN2DBaseStructure* s = l.Structure("S"))
    out.assign(s->children, s->children + s->numChildren);
  return out;
}

TEST(GdsiiLargeBoundaries, PointsOverSeveralXYRecordsMakeOnePolygon) {
  struct Case {
    int points;
    size_t perRecord;
  } const cases[] = {
      {8190, 8191}, {8191, 8191},  {8190, 1000}, {8191, 4096},
      {8192, 8191}, {20000, 8191}, {20000, 7},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(std::to_string(c.points) + " points, " + std::to_string(c.perRecord) +
                 " a record");
    const std::vector<int64_t> xy = Comb(c.points);
    ASSERT_EQ(xy.size(), 2u * c.points);
    Gds e;
    BoundaryInRecords(e, xy, c.perRecord);
    auto l = LoadBytes(OneStructure(e));
    const auto children = Children(*l);
    ASSERT_EQ(children.size(), 1u);
    auto* polygon = dynamic_cast<SVORN2DBasePolygon*>(children[0]);
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(Values(*polygon), xy);
    EXPECT_EQ(LayerOf(*l, polygon).datatype, 7);
  }
}

TEST(GdsiiLargeBoundaries, OnlyXYRecordsThatFollowEachOtherJoin) {
  // A record between two XY records ends the first list: the second replaces it, as a later
  // record of a kind does. An empty XY record in a run adds nothing.
  const std::vector<int64_t> first = {0, 0, 10, 0};
  const std::vector<int64_t> rest = {10, 10, 0, 10, 0, 0};
  const std::vector<int64_t> replacement = Square(5, 5, 2);
  Gds joined;
  joined.Record(GDSII_BOUNDARY, 0).Layer(1).XY(first).XY({}).XY(rest).EndEl();
  Gds interrupted;
  interrupted.Record(GDSII_BOUNDARY, 0).XY(first).Layer(1).XY(replacement).EndEl();
  auto a = LoadBytes(OneStructure(joined));
  auto b = LoadBytes(OneStructure(interrupted));
  ASSERT_EQ(Children(*a).size(), 1u);
  ASSERT_EQ(Children(*b).size(), 1u);
  EXPECT_EQ(Values(*Children(*a)[0]), (std::vector<int64_t>{0, 0, 10, 0, 10, 10, 0, 10, 0, 0}));
  EXPECT_EQ(Values(*Children(*b)[0]), replacement);
}

TEST(GdsiiLargeBoundaries, AnElementOverTheJoinLimitIsLostWhole) {
  // The limit lowered to 3000 values: the 2000-point element (five records, the limit passed
  // at the third) goes, whole, and the ones before and after it load; so does one just within
  // the limit.
  CGDSII_Record_XY::SetJoinLimitForTests(3000);
  Gds e;
  e.Boundary(1, 0, Square(0, 0, 10));
  BoundaryInRecords(e, Comb(2000), 400);
  BoundaryInRecords(e, Comb(1500), 700);
  e.Boundary(2, 0, Square(0, 0, 10));
  auto l = LoadBytes(OneStructure(e));
  CGDSII_Record_XY::SetJoinLimitForTests(0);
  const auto children = Children(*l);
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(Values(*children[0]), Square(0, 0, 10));
  EXPECT_EQ(Values(*children[1]), Comb(1500));
  EXPECT_EQ(Values(*children[2]), Square(0, 0, 10));
}

// One saved case: the bytes and the polygons they read back as.
struct SSaved {
  int points = 0;
  Saved saved;
  size_t reports = 0;
  std::unique_ptr<Loaded> back;
};

SSaved LoadAndSave(int points, size_t perRecord) {
  SSaved s;
  s.points = points;
  Gds e;
  BoundaryInRecords(e, Comb(points), perRecord);
  auto source = LoadBytes(OneStructure(e));
  SDllSaveOptions o = Options();
  CVORNRecordingCallback callback;
  o.callback = &callback;
  s.saved = SaveDocument(source->doc.get(), o);
  for (auto const& r : callback.reports) s.reports += r.code == 8 ? 1 : 0;
  s.back = LoadBytes(s.saved.bytes);
  return s;
}

TEST(GdsiiLargeBoundaries, AreWrittenAsBoundariesThatFitWithTheirArea) {
  const std::pair<int, size_t> cases[] = {{8190, 8191}, {8191, 8191}, {8192, 8191}, {20000, 3000}};
  for (auto const& [points, perRecord] : cases) {
    SCOPED_TRACE(std::to_string(points) + " points");
    const SSaved s = LoadAndSave(points, perRecord);
    ASSERT_EQ(s.saved.result, 1);
    const auto children = Children(*s.back);
    int64_t twice = 0;
    for (SVORN2DBaseEntity* e : children) {
      auto* polygon = dynamic_cast<SVORN2DBasePolygon*>(e);
      ASSERT_NE(polygon, nullptr);
      EXPECT_EQ(LayerOf(*s.back, polygon).layer, 3);
      EXPECT_EQ(LayerOf(*s.back, polygon).datatype, 7);
      twice += std::llabs(TwiceArea(Values(*polygon)));
    }
    // The pieces are disjoint (KLayout's merged area below says so): their areas add up.
    EXPECT_EQ(twice, 2 * CombArea(points));
    if (points <= 8191) {
      EXPECT_EQ(children.size(), 1u);
      EXPECT_EQ(s.reports, points > 4096 ? 1u : 0u);
      continue;
    }
    EXPECT_EQ(s.reports, 1u);
    EXPECT_GE(children.size(), static_cast<size_t>((points + 4093) / 4094));
    for (auto const& r : SplitRecords(s.saved.bytes)) {
      if (r.type != GDSII_XY) continue;
      const size_t n = r.payload.size() / 8;
      EXPECT_LE(n, 4095u);
      // Closed: the last point repeats the first.
      EXPECT_EQ(IntAt(r.payload, 0), IntAt(r.payload, r.payload.size() - 8));
      EXPECT_EQ(IntAt(r.payload, 4), IntAt(r.payload, r.payload.size() - 4));
    }
  }
}

// The boundary on 3/7 of the points, saved and read back: the children read back and the
// code-8 reports of the save.
std::unique_ptr<Loaded> SavedAndBack(std::vector<int64_t> const& xy, size_t& reports) {
  Gds e;
  BoundaryInRecords(e, xy, 8191);
  e.Boundary(4, 0, Square(0, 0, 10));
  auto source = LoadBytes(OneStructure(e));
  SDllSaveOptions o = Options();
  CVORNRecordingCallback callback;
  o.callback = &callback;
  const Saved saved = SaveDocument(source->doc.get(), o);
  reports = 0;
  for (auto const& r : callback.reports) reports += r.code == 8 ? 1 : 0;
  EXPECT_EQ(saved.result, 1);
  return LoadBytes(saved.bytes);
}

TEST(GdsiiLargeBoundaries, PolygonsThatCrossThemselvesAllOverAreReportedAndLeftOut) {
  // 20000 scattered points, and a star whose 20000 edges all pass near its centre: nearly
  // every edge crosses many others, too much work for the polygon engine, and no cut along x
  // or y leaves pieces of fewer points. Each is reported and left out at once, and the save
  // goes on with the next element.
  std::vector<int64_t> scattered;
  uint32_t seed = 12345;
  for (int i = 0; i < 40000; ++i) {
    seed = seed * 1664525u + 1013904223u;
    scattered.push_back(seed >> 12);
  }
  scattered.insert(scattered.end(), {scattered[0], scattered[1]});
  std::vector<int64_t> star;
  for (int i = 0; i <= 20000; ++i) {
    const double a =
        2 * 3.141592653589793 * static_cast<double>((int64_t{i} * 9999) % 20000) / 20000;
    star.push_back(std::llround(1e6 * std::cos(a)));
    star.push_back(std::llround(1e6 * std::sin(a)));
  }
  for (auto const* xy : {&scattered, &star}) {
    SCOPED_TRACE(xy == &star ? "star" : "scattered");
    size_t reports = 0;
    auto back = SavedAndBack(*xy, reports);
    EXPECT_EQ(reports, 1u);
    ASSERT_EQ(Children(*back).size(), 1u);
    EXPECT_EQ(LayerOf(*back, Children(*back)[0]).layer, 4);
  }
}

// A band 4 wide wound as a square spiral around its centre, n points (n even, closing point
// left out): the centre line's legs 10, 10, 20, 20, 30, ... long, turning left, offset by 2 to
// either side, out along the left edge and back along the right. Every line across it near the
// middle crosses about n / 2 of its edges.
std::vector<int64_t> Spiral(int n) {
  const int legs = n / 2 - 1;
  const int64_t dx[4] = {1, 0, -1, 0}, dy[4] = {0, 1, 0, -1};
  std::vector<int64_t> centre = {0, 0};
  for (int i = 0; i < legs; ++i) {
    const int64_t length = 10 * (i / 2 + 1);
    centre.push_back(centre[centre.size() - 2] + length * dx[i % 4]);
    centre.push_back(centre[centre.size() - 2] + length * dy[i % 4]);
  }
  // The offset of point i to the left of the line: the sum of the left normals of the legs
  // before and after it, 2 long each (one leg at either end).
  std::vector<int64_t> xy;
  auto offset = [&](int i, int side) {
    int64_t nx = 0, ny = 0;
    for (int leg : {i - 1, i}) {
      const int k = std::clamp(leg, 0, legs - 1);
      nx -= dy[k % 4];
      ny += dx[k % 4];
    }
    const int64_t scale = i == 0 || i == legs ? 1 : 2;
    xy.push_back(centre[2 * i] + side * scale * nx);
    xy.push_back(centre[2 * i + 1] + side * scale * ny);
  };
  for (int i = 0; i <= legs; ++i) offset(i, 1);
  for (int i = legs; i >= 0; --i) offset(i, -1);
  return xy;
}

TEST(GdsiiLargeBoundaries, TightlyWoundSpiralsAreWrittenWhole) {
  // Every line across the middle crosses thousands of edges, too much work for the polygon
  // engine on the whole: the spiral is cut by following it and joining its runs along the cut
  // line. The pieces read back with the spiral's area, each of the same turn (so the areas of
  // pieces that overlapped would add up to more) and of at most 4095 points. (KLayout's merge of
  // these takes minutes, too long for a test; it reads the same merged area.)
  for (int points : {12000, 20000}) {
    SCOPED_TRACE(std::to_string(points) + " points");
    std::vector<int64_t> xy = Spiral(points);
    ASSERT_EQ(xy.size(), 2u * points);
    const int64_t twiceSource = TwiceArea(xy);
    xy.insert(xy.end(), {xy[0], xy[1]});
    size_t reports = 0;
    auto back = SavedAndBack(xy, reports);
    EXPECT_EQ(reports, 1u);
    int64_t twice = 0;
    size_t pieces = 0;
    for (SVORN2DBaseEntity* child : Children(*back)) {
      ASSERT_NE(dynamic_cast<SVORN2DBasePolygon*>(child), nullptr);
      if (LayerOf(*back, child).layer != 3) continue;
      ++pieces;
      // At most 4095 points, its closing point among them.
      EXPECT_LE(child->numXYCoords, 2 * 4095);
      const int64_t piece = TwiceArea(Values(*child));
      EXPECT_GT(piece * twiceSource, 0);
      twice += piece;
    }
    EXPECT_GE(pieces, 3u);
    EXPECT_EQ(twice, twiceSource);
    EXPECT_EQ(Children(*back).size(), pieces + 1);
  }
}

// A closed LWPOLYLINE of the comb's distinct points (its closing point left to the flag).
std::string CombDxf(int points) {
  const std::vector<int64_t> xy = Comb(points);
  std::ostringstream out;
  out << "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\nL1\n90\n" << points - 1 << "\n70\n1\n";
  for (size_t i = 0; i + 2 < xy.size(); i += 2)
    out << "10\n" << xy[i] << "\n20\n" << xy[i + 1] << "\n";
  out << "0\nENDSEC\n0\nEOF\n";
  return out.str();
}

// Saves a DXF drawing as GDSII through layout-probe; the GDSII bytes, empty on failure.
Bytes SaveDxfAsGdsii(std::string const& dxf, TempPath const& output) {
  TempPath input("comb.dxf");
  std::ofstream(input.path(), std::ios::binary) << dxf;
  const ProbeRun run = RunProbe({input.path(), "--save", output.path(), "--as", "gdsii"});
  return run.status == 0 ? ReadBytes(output.path()) : Bytes();
}

TEST(GdsiiLargeBoundaries, AClosedDxfPolylineOf8191PointsKeepsItsArea) {
  // 8191 vertices and the closing point: 8192 pairs, one more than an XY record holds. A DXF
  // unit is a micrometre of 1000 database units.
  TempPath output("comb.gds");
  const Bytes bytes = SaveDxfAsGdsii(CombDxf(8192), output);
  ASSERT_FALSE(bytes.empty());
  auto back = LoadBytes(bytes);
  int64_t twice = 0;
  size_t polygons = 0;
  for (SVORNBaseEntity* top : back->Main()) {
    auto* library = dynamic_cast<SVORN2DBaseLibrary*>(top);
    for (int i = 0; library != nullptr && i < library->numChildren; ++i) {
      auto* s = dynamic_cast<SVORN2DBaseStructure*>(library->children[i]);
      for (int k = 0; s != nullptr && k < s->numChildren; ++k) {
        if (auto* p = dynamic_cast<SVORN2DBasePolygon*>(s->children[k])) {
          ++polygons;
          twice += std::llabs(TwiceArea(Values(*p)));
        }
      }
    }
  }
  EXPECT_GE(polygons, 3u);
  EXPECT_EQ(twice, 2 * CombArea(8192) * 1000 * 1000);
}

// KLayout's merged area per layer number of each file, in square micrometres.
std::map<std::string, std::map<std::string, double>> KLayoutAreas(
    std::vector<std::string> const& files) {
  TempPath listing("klayout.list");
  {
    std::ofstream out(listing.path());
    for (std::string const& f : files) out << f << " 1 0.001 area\n";
  }
  const std::string script = std::string(QUILLON_SOURCE_DIR) + "/tests/codec/dxf/klayout_check.py";
  const ProbeRun run = RunCommand(
      "QT_QPA_PLATFORM=offscreen /usr/bin/klayout -b -rd list=" + Quoted(listing.path()) + " -r " +
      Quoted(script) + " 2>/dev/null");
  std::map<std::string, std::map<std::string, double>> areas;
  std::istringstream in(run.out);
  std::string line, current;
  while (std::getline(in, line)) {
    if (line.rfind("file ", 0) == 0) current = line.substr(5);
    if (line.rfind("area ", 0) != 0) continue;
    std::istringstream fields(line.substr(5));
    std::string layer;
    double area = 0;
    fields >> layer >> area;
    areas[current][layer] = area;
  }
  return areas;
}

TEST(GdsiiLargeBoundaries, KLayoutReadsTheMergedAreaWeHold) {
  if (!FileExists("/usr/bin/klayout")) GTEST_SKIP() << "KLayout is not installed";
  // One KLayout run reads every file: the GDSII sources saved, and the DXF polyline saved.
  std::vector<std::unique_ptr<TempPath>> files;
  std::vector<std::string> paths;
  std::map<std::string, std::pair<std::string, double>> expected;
  for (auto const& [points, perRecord] :
       {std::pair<int, size_t>{8191, 8191}, {8192, 8191}, {20000, 3000}}) {
    files.push_back(std::make_unique<TempPath>("saved.gds"));
    WriteBytes(files.back()->path(), LoadAndSave(points, perRecord).saved.bytes);
    // Database units of a nanometre.
    expected[files.back()->path()] = {"3", CombArea(points) * 1e-6};
  }
  files.push_back(std::make_unique<TempPath>("dxf.gds"));
  ASSERT_FALSE(SaveDxfAsGdsii(CombDxf(8192), *files.back()).empty());
  expected[files.back()->path()] = {"0", static_cast<double>(CombArea(8192))};
  for (auto const& f : files) paths.push_back(f->path());
  const auto areas = KLayoutAreas(paths);
  for (auto const& [path, want] : expected) {
    SCOPED_TRACE(path);
    const auto it = areas.find(path);
    ASSERT_NE(it, areas.end());
    EXPECT_EQ(it->second.size(), 1u);
    const auto layer = it->second.find(want.first);
    ASSERT_NE(layer, it->second.end());
    EXPECT_NEAR(layer->second, want.second, want.second * 1e-12);
  }
}

}  // namespace
