// The grid entity and its renderer: density factors, thresholds, the lattice drawn on the
// raster surface, the vertex queries and the bounds on a drawing's work.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <set>

#include "drawer_entity.h"
#include "grid.h"
#include "raster_surface.h"
#include "render_fixture.h"

using namespace render_test;

namespace {

// The grid drawn on a recording surface of 100 x 100 with the fit; its points.
struct SGridDrawing {
  SGridDrawing(SVORN2DBaseGrid& grid, SVORNFitTransform fit, int32_t w = 100, int32_t h = 100) {
    surface.SetSize(w, h);
    answer = drawer.DrawEntity(surface, &grid, &fit, nullptr);
    for (auto const& c : surface.CallsNamed("DrawPoint")) points.insert({c.args[0], c.args[1]});
    calls = surface.CountOf("DrawPoint");
  }
  CVORN2DDrawer drawer;
  CVORNRecordingSurface surface;
  bool answer = false;
  std::set<std::pair<int64_t, int64_t>> points;
  size_t calls = 0;
};

// A fit whose cell diagonal for a 1 x 1 grid is d pixels.
SVORNFitTransform FitForDiagonal(double d) {
  const double s = d / std::sqrt(2.0);
  return {s, 0, -s, 100};
}

}  // namespace

TEST(GridEntity, Defaults) {
  SVORN2DBaseGrid grid;
  EXPECT_EQ(grid.GetBaseEntityType(), BaseEntityGrid);
  EXPECT_EQ(grid.GetBaseEntity2DFlag(), static_cast<unsigned long>(VORN_FLAG_GRID));
  EXPECT_EQ(grid.qlnLayerId, -1);
  EXPECT_EQ(grid.fileId, -1);
  EXPECT_EQ(grid.layer, -1);
  EXPECT_EQ(grid.red + grid.green + grid.blue, 0);
  EXPECT_FALSE(grid.childrenLayersSet);
  EXPECT_EQ(grid.numXYCoords, 2);
  EXPECT_EQ(grid.xyStorage, CoordStorageInt32);
  EXPECT_EQ(grid.firstX, 0);
  EXPECT_EQ(grid.firstY, 0);
  EXPECT_EQ(grid.numZCoords, 0);
  EXPECT_EQ(grid.gridSizeX, 1.0);
  EXPECT_EQ(grid.gridSizeY, 1.0);
  EXPECT_EQ(grid.displayedStepX, 0.0);
  EXPECT_EQ(grid.displayedStepY, 0.0);
  EXPECT_EQ(grid.attribute, 0);
  double a = 7, b = 7, c = 7, d = 7;
  EXPECT_TRUE(grid.GetBoundingBox(a, b, c, d, 0, nullptr));
  EXPECT_TRUE(grid.GetBoundingBoxApproximation(a, b, c, d, nullptr));
  EXPECT_EQ(a + b + c + d, 28);  // never written
  EXPECT_EQ(grid.GetDistanceToPoint(nullptr, 3, 4), 0.0);

  SVORN2DBaseGrid copy;
  grid.SetGridSize(2, 3);
  grid.SetDisplayedStep(4, 5);
  grid.SetAttribute(0x1000);
  grid.qlnLayerId = 6;
  double xy[2] = {7, 8};
  grid.SetXYCoords(2, xy);
  copy.CopyStaticData(grid);
  copy.CopyDynamicData(grid);
  EXPECT_EQ(copy.gridSizeX, 2);
  EXPECT_EQ(copy.gridSizeY, 3);
  EXPECT_EQ(copy.displayedStepX, 4);
  EXPECT_EQ(copy.displayedStepY, 5);
  EXPECT_EQ(copy.attribute, 0x1000);
  EXPECT_EQ(copy.qlnLayerId, 6);
  EXPECT_EQ(copy.GetXYCoord(0), 7);
  EXPECT_EQ(copy.GetXYCoord(1), 8);
}

TEST(GridRenderer, CoarsenedLatticeOnTheRaster) {
  // One unit is 4 pixels: d = 5.66 -> 11.3 -> 28.3, f = 5.
  SVORN2DBaseGrid grid;
  CVORNRasterSurface raster;
  ASSERT_TRUE(raster.Create(100, 100));
  raster.Fill(0xFFFFFF);
  CVORN2DDrawer drawer;
  raster.SetPen({{0, 0, 0, true}, 0, VORN_PEN_SOLID});
  SVORNFitTransform fit{4, 0, -4, 100};
  EXPECT_TRUE(drawer.DrawEntity(raster, &grid, &fit, nullptr));
  EXPECT_EQ(grid.displayedStepX, 5.0);
  EXPECT_EQ(grid.displayedStepY, 5.0);
  int painted = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      if (raster.Pixel(x, y) != 0xFFFFFF) {
        ++painted;
        EXPECT_TRUE(x % 20 == 0 && y % 20 == 0) << x << "," << y;
      }
  EXPECT_EQ(painted, 25);
}

TEST(GridRenderer, DensityAndThresholds) {
  struct Case {
    char const* name;
    double d;
    uint16_t flags;
    bool drawn;
    double factor;
  } cases[] = {
      {"refined once", 45, 0, true, 0.5},
      {"refined twice, then too small", 90, 0, false, 0},
      {"coarsened to 5", 4 * std::sqrt(2.0), 0, true, 5},
      {"within 20-40", 30, 0, true, 1},
      {"0x8000 keeps 15", 15, 0x8000, true, 1},
      {"0x8000 refuses 1500", 1500, 0x8000, false, 0},
      {"0x2000 keeps 15", 15, 0x2000, true, 1},
      {"0x2000 refuses 5", 5, 0x2000, false, 0},
      {"0x1000 coarsens only", 90, 0x1000, true, 1},
      {"0x4000 refines only", 5, 0x4000, false, 0},
      {"0x4000 refines 90", 90, 0x4000, false, 0},
      {"0x1000 | 0x4000 as 0", 45, 0x5000, true, 0.5},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    SVORN2DBaseGrid grid;
    grid.attribute = c.flags;
    SGridDrawing g(grid, FitForDiagonal(c.d), 400, 400);
    EXPECT_TRUE(g.answer);
    EXPECT_EQ(g.calls > 0, c.drawn);
    if (c.drawn) {
      EXPECT_DOUBLE_EQ(grid.displayedStepX, c.factor);
      EXPECT_DOUBLE_EQ(grid.displayedStepY, c.factor);
    } else {
      EXPECT_EQ(grid.displayedStepX, 0.0);
    }
  }
}

TEST(GridRenderer, LatticeThroughTheGridPointCellFromTheOrigin) {
  SVORN2DBaseGrid grid;
  double xy[2] = {3, 2};
  grid.SetXYCoords(2, xy);
  SGridDrawing g(grid, {4, 0, -4, 100});
  EXPECT_EQ(grid.displayedStepX, 5.0);  // the cell measured from (0, 0) as before
  // Points at x = 3 + 5i, y = 2 + 5j: device (12 + 20i, 92 - 20j).
  ASSERT_FALSE(g.points.empty());
  for (auto [x, y] : g.points) {
    EXPECT_EQ((x - 12) % 20, 0) << x;
    EXPECT_EQ((92 - y) % 20, 0) << y;
  }
  EXPECT_TRUE(g.points.count({12, 92}));
  EXPECT_TRUE(g.points.count({92, 12}));
  // The pen is the caller's: the grid sets none.
  EXPECT_EQ(g.surface.CountOf("SetPen"), 0u);
  EXPECT_EQ(g.surface.CountOf("SetBrush"), 0u);
}

TEST(GridRenderer, DeviceOriginShiftsTheVisibleArea) {
  SVORN2DBaseGrid grid;
  CVORN2DDrawer drawer;
  CVORNRecordingSurface surface;
  surface.SetSize(100, 100);
  surface.SetDeviceOrigin(-100, 0);  // logical x 100..200 is visible
  SVORNFitTransform fit{4, 0, -4, 100};
  EXPECT_TRUE(drawer.DrawEntity(surface, &grid, &fit, nullptr));
  int64_t minX = 1 << 30;
  for (auto const& c : surface.CallsNamed("DrawPoint")) minX = std::min(minX, c.args[0]);
  EXPECT_EQ(minX, 100);
}

TEST(GridRenderer, NotAGrid) {
  CVORN2DDrawer drawer;
  CVORNRecordingSurface surface;
  surface.SetSize(100, 100);
  SVORNFitTransform fit{4, 0, -4, 100};
  SVORN2DBaseGrid zero;
  zero.SetGridSize(0, 1);
  EXPECT_FALSE(drawer.DrawEntity(surface, &zero, &fit, nullptr));
  SVORN2DBaseGrid pointless;
  pointless.DeleteXYCoords();
  EXPECT_FALSE(drawer.DrawEntity(surface, &pointless, &fit, nullptr));
  // A zero scale measures no cell.
  SVORN2DBaseGrid grid;
  SVORNFitTransform flat{0, 0, 0, 0};
  EXPECT_FALSE(drawer.DrawEntity(surface, &grid, &flat, nullptr));
  // The grid slot given another entity type.
  auto* renderer = drawer.GetRenderer(CVORN2DDrawer::SlotGrid);
  auto polygon = MakePolygon({0, 0, 1, 0, 1, 1});
  EXPECT_FALSE(renderer->Draw(surface, polygon.get(), &fit, nullptr));
  EXPECT_EQ(surface.CountOf("DrawPoint"), 0u);
}

TEST(GridRenderer, BoundedWork) {
  // 1 x 1e-9 at 4 pixels per unit: the y step covers no pixel.
  // The lattice walk draws one point per lattice point it visits, so the points drawn on the
  // recording surface count the work.
  SVORN2DBaseGrid thin;
  thin.SetGridSize(1, 1e-9);
  SGridDrawing g(thin, {4, 0, -4, 100});
  EXPECT_TRUE(g.answer);
  EXPECT_EQ(g.calls, 0u);
  EXPECT_EQ(thin.displayedStepX, 0.0);
  // More than 4,194,304 lattice points inside the surface: nothing drawn.
  SVORN2DBaseGrid dense;
  dense.SetGridSize(1, 20);
  SGridDrawing big(dense, {1, 0, -1, 0}, 30000, 30000);
  EXPECT_TRUE(big.answer);
  EXPECT_EQ(big.calls, 0u);
  EXPECT_EQ(dense.displayedStepX, 0.0);
  // A size so small that the coarsening loop runs long still ends, in cells some tens of
  // pixels across, and walks only the lattice inside the surface.
  SVORN2DBaseGrid tiny;
  tiny.SetGridSize(1e-300, 1e-300);
  SGridDrawing t(tiny, {4, 0, -4, 100});
  EXPECT_TRUE(t.answer);
  const double cell = tiny.displayedStepX * 4;
  EXPECT_GE(cell, 10);
  EXPECT_LE(cell, 50);
  const double perSide = 100 / cell + 2;
  EXPECT_GT(t.calls, 0u);
  EXPECT_LE(double(t.calls), perSide * perSide);
  EXPECT_EQ(t.points.size(), t.calls);
}

TEST(GridQueries, BeforeAndAfterDrawing) {
  SVORN2DBaseGrid grid;
  int position = 0;
  double buffer[16];
  std::fill(std::begin(buffer), std::end(buffer), 99.0);
  double* out = buffer;
  EXPECT_EQ(grid.GetNumVerticesInsideRect(nullptr, 0, 0, 20, 20, 0), 0);
  EXPECT_FALSE(grid.GetVerticesInsideRect(nullptr, position, 16, out, 0, 0, 20, 20, 0));
  SGridDrawing g(grid, {4, 0, -4, 100});
  ASSERT_EQ(grid.displayedStepX, 5.0);
  // Indices 0..4 x 0..4.
  EXPECT_EQ(grid.GetNumVerticesInsideRect(nullptr, 0, 0, 20, 20, 0), 25);
  // Within one column of cells: 0.
  EXPECT_EQ(grid.GetNumVerticesInsideRect(nullptr, 1, 0, 4, 20, 0), 0);
  // Capacity 7 holds three points.
  EXPECT_TRUE(grid.GetVerticesInsideRect(nullptr, position, 7, out, 0, 0, 20, 20, 0));
  EXPECT_EQ(position, 6);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(buffer[1], 0);
  EXPECT_EQ(buffer[2], 0);
  EXPECT_EQ(buffer[3], 5);
  EXPECT_EQ(buffer[5], 10);
  EXPECT_EQ(buffer[6], 99.0);  // not written
  // An empty range writes nothing and is true.
  position = 0;
  EXPECT_TRUE(grid.GetVerticesInsideRect(nullptr, position, 16, out, 20, 0, 0, 20, 0));
  EXPECT_EQ(position, 0);
  // An empty row range ends at once however many columns it has.
  EXPECT_TRUE(grid.GetVerticesInsideRect(nullptr, position, 16, out, -1e15, 20, 1e15, 0, 0));
  EXPECT_EQ(position, 0);
}

TEST(GridQueries, Refusals) {
  SVORN2DBaseGrid pointless;
  pointless.DeleteXYCoords();
  pointless.SetDisplayedStep(1, 1);
  int position = 0;
  double buffer[4];
  double* out = buffer;
  EXPECT_EQ(pointless.GetDistanceToPoint(nullptr, 0, 0), -1.0);
  double a, b, c, d;
  EXPECT_FALSE(pointless.GetBoundingBox(a, b, c, d, 0, nullptr));
  EXPECT_FALSE(pointless.GetBoundingBoxApproximation(a, b, c, d, nullptr));
  EXPECT_EQ(pointless.GetNumVerticesInsideRect(nullptr, 0, 0, 10, 10, 0), 0);
  EXPECT_FALSE(pointless.GetVerticesInsideRect(nullptr, position, 4, out, 0, 0, 10, 10, 0));
  // A displayed y step of 0 (never drawn along y): both queries refuse.
  SVORN2DBaseGrid flat;
  flat.SetDisplayedStep(1, 0);
  EXPECT_EQ(flat.GetNumVerticesInsideRect(nullptr, 0, 0, 10, 10, 0), 0);
  EXPECT_FALSE(flat.GetVerticesInsideRect(nullptr, position, 4, out, 0, 0, 10, 10, 0));
  flat.SetDisplayedStep(-1, 1);
  EXPECT_EQ(flat.GetNumVerticesInsideRect(nullptr, -10, -10, 0, 0, 0), 0);
  // More points than an int32 holds: saturated.
  SVORN2DBaseGrid fine;
  fine.SetDisplayedStep(1e-3, 1e-3);
  EXPECT_EQ(fine.GetNumVerticesInsideRect(nullptr, 0, 0, 1000, 1000, 0), INT32_MAX);
  fine.SetDisplayedStep(1, 1);
  EXPECT_EQ(fine.GetNumVerticesInsideRect(nullptr, 0, 0, 46339, 46339, 0), 46340 * 46340);
  EXPECT_EQ(fine.GetNumVerticesInsideRect(nullptr, 0, 0, 46340, 46340, 0), INT32_MAX);
}
