// Small figures drawn on white and compared as text: '.' untouched, '#' brush, 'o' pen.

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "raster_test_util.h"

using namespace raster_test;

namespace {

// Each row, the last one too, ends in a newline, so a picture compares equal only if it closes its
// final row the same way.
std::string Rows(std::initializer_list<char const*> rows) {
  std::string s;
  for (char const* r : rows) (s += r) += '\n';
  return s;
}

// Steps over y newlines to reach the zero-based row y and returns it without its newline. The
// picture must have more than y rows: a failed find gives npos, and npos + 1 wraps to 0, which
// would restart the walk at the top.
std::string Row(std::string const& picture, int y) {
  size_t start = 0;
  for (int i = 0; i < y; ++i) start = picture.find('\n', start) + 1;
  return picture.substr(start, picture.find('\n', start) - start);
}

}  // namespace

TEST(RasterGolden, RectanglePolygonFillAndOutline) {
  const SVORNPoint pts[4] = {{1, 1}, {6, 1}, {6, 5}, {1, 5}};
  CVORNRasterSurface s;
  Prepare(s, 8, 6);
  s.DrawPolygon(4, pts, 0, 0, VORN_WINDING_RULE);
  Save(s, "a_polygon_fill");
  EXPECT_EQ(Picture(s), Rows({"........", ".#####..", ".#####..", ".#####..", ".#####..",
                              "........"}));
  // The fill is half-open: x from 1 to 6 and y from 1 to 5 paint columns 1 to 5 and rows 1 to 4,
  // so 5 x 4 = 20.
  EXPECT_EQ(Count(s, kBrush), 20);
  Prepare(s, 8, 6);
  WithPen(s);
  s.DrawPolygon(4, pts, 0, 0, VORN_WINDING_RULE);
  Save(s, "a_polygon_pen");
  EXPECT_EQ(Picture(s), Rows({"........", ".oooooo.", ".o####o.", ".o####o.", ".o####o.",
                              ".oooooo."}));
  // The outline runs on the vertices themselves and so reaches column 6 and row 5, which the fill
  // leaves out. Its border is 6 x 5 pixels around, 2 * 6 + 2 * 3 = 18, over a 4 x 3 inside that
  // stays brush.
  EXPECT_EQ(Count(s, kPen), 18);
  // The same figure through the general scan converter (a fifth, collinear vertex).
  const SVORNPoint five[5] = {{1, 1}, {4, 1}, {6, 1}, {6, 5}, {1, 5}};
  Prepare(s, 8, 6);
  s.DrawPolygon(5, five, 0, 0, VORN_ODDEVEN_RULE);
  EXPECT_EQ(Count(s, kBrush), 20);
}

// The star's centre is wound twice, so the winding rule fills it and the odd-even rule leaves it
// open; the two counts differ by those 26 pixels. On row 5 the slanted edges cross at x = 0, 6.33,
// 9.67 and 16. Rounded up, these are 0, 7, 10 and 16, so odd-even paints columns 0 to 6 and 10 to
// 15, while winding paints 0 to 15.
TEST(RasterGolden, PentagramWindingAndOddEven) {
  const SVORNPoint star[5] = {{8, 0}, {13, 15}, {0, 5}, {16, 5}, {3, 15}};
  struct Case {
    int32_t rule;
    int count;
    char const* rows[3];
  } const cases[] = {
      {VORN_WINDING_RULE, 87, {"################.", "..#############..", "...###########..."}},
      {VORN_ODDEVEN_RULE, 61, {"#######...######.", "..####....#####..", "...###.....###..."}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.rule);
    CVORNRasterSurface s;
    Prepare(s, 17, 16);
    s.DrawPolygon(5, star, 0, 0, c.rule);
    Save(s, c.rule == VORN_WINDING_RULE ? "b_star_winding" : "b_star_oddeven");
    const std::string pic = Picture(s);
    EXPECT_EQ(Count(s, kBrush), c.count) << pic;
    // The expected rows begin at y = 5, where the star's horizontal edge lies and its arms are
    // widest.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Row(pic, 5 + i), c.rows[i]) << pic;
  }
}

// The fill and the one-pixel outline of a polygon meet: integer coordinates name pixel centres
// for both, so no pixel between an edge's line and the fill stays untouched. A convex figure
// drawn with a pen is painted without a hole in any row or column, whichever way its slanted
// edges face.
TEST(RasterGolden, SlantedEdgesLeaveNoGapBetweenFillAndOutline) {
  struct Case {
    char const* name;
    std::vector<SVORNPoint> points;
  } const cases[] = {
      {"diamond", {{10, 1}, {19, 10}, {10, 19}, {1, 10}}},
      {"diamond reversed", {{1, 10}, {10, 19}, {19, 10}, {10, 1}}},
      {"chamfered box", {{3, 1}, {15, 1}, {18, 4}, {18, 16}, {15, 19}, {3, 19}, {1, 17}, {1, 3}}},
      {"steep triangle", {{2, 1}, {8, 19}, {18, 6}}},
      {"flat triangle", {{1, 2}, {19, 8}, {4, 18}}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    CVORNRasterSurface s;
    Prepare(s, 21, 21);
    WithPen(s);
    s.DrawPolygon(int(c.points.size()), c.points.data(), 0, 0, VORN_WINDING_RULE);
    const std::string pic = Picture(s);
    // The surface is square, so one index serves as a row and as a column. A convex figure meets
    // each of them in a single run, which is why any white pixel between the first and last
    // painted ones is a gap.
    for (int line = 0; line < 21; ++line)
      for (int across = 0; across < 2; ++across) {
        int first = -1, last = -1;
        for (int i = 0; i < 21; ++i) {
          const bool painted = across ? s.Pixel(line, i) != kWhite : s.Pixel(i, line) != kWhite;
          if (painted && first < 0) first = i;
          if (painted) last = i;
        }
        // With nothing painted both bounds stay -1, and with one pixel they are equal; either way
        // the loop has nothing to check.
        for (int i = first + 1; i < last; ++i)
          EXPECT_NE(across ? s.Pixel(line, i) : s.Pixel(i, line), kWhite)
              << (across ? "column " : "row ") << line << " at " << i << "\n"
              << pic;
      }
  }
}

// At each step along the longer axis the other coordinate is rounded to the nearest pixel. For (0,
// 0) to (7, 3), x = 4 gives y = 1.71 and so row 2, and the last pixel is (6, 3). The second line,
// shown as '+', stops at (4, 1) for the same reason.
TEST(RasterGolden, ThinLinesExcludeTheLastPixel) {
  CVORNRasterSurface s;
  Prepare(s, 9, 8);
  s.SetPen({SVORNColour::FromPixel(kBrush), 1, VORN_PEN_SOLID});
  s.DrawLine(0, 0, 7, 3);
  s.SetPen({SVORNColour::FromPixel(kThird), 1, VORN_PEN_SOLID});
  s.DrawLine(2, 6, 4, 0);
  Save(s, "c_lines");
  EXPECT_EQ(Picture(s), Rows({"##.......", "..##+....", "...+##...", "...+..#..", "...+.....",
                              "..+......", "..+......", "........."}));
  // Reversed, the same line keeps its pixels but for the ends.
  Prepare(s, 9, 8);
  WithPen(s);
  // Now (7, 3) is the start and is painted, while (0, 0) is the end and is left out. The six
  // pixels between them are those of the forward line.
  s.DrawLine(7, 3, 0, 0);
  EXPECT_EQ(Picture(s), Rows({".o.......", "..oo.....", "....oo...", "......oo.", ".........",
                              ".........", ".........", "........."}));
}

// A wide pen is its width across, centred on the pixels its points name, as thin lines are:
// width 3 on x = 4 covers columns 3 to 5, and a zero-length stroke of width 5 is a disc of
// five pixels across on its point.
TEST(RasterGolden, WidePensAreTheirWidthAcrossOnThePixelsTheyName) {
  CVORNRasterSurface s;
  struct SCase {
    int width;
    int first, last;  // the columns of a vertical stroke on x = 4, the rows of one on y = 4
  } const cases[] = {{2, 3, 4}, {3, 3, 5}, {4, 2, 5}, {5, 2, 6}};
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.width);
    Prepare(s, 9, 9);
    WithPen(s, c.width);
    const SVORNPoint vertical[2] = {{4, 2}, {4, 6}};
    s.DrawLines(2, vertical);
    // Row 4 is halfway along the stroke, so the shape of its ends does not affect the columns read
    // here.
    for (int x = 0; x < 9; ++x)
      EXPECT_EQ(s.Pixel(x, 4) == kPen, x >= c.first && x <= c.last) << x << "\n" << Picture(s);
    Prepare(s, 9, 9);
    WithPen(s, c.width);
    const SVORNPoint horizontal[2] = {{2, 4}, {6, 4}};
    s.DrawLines(2, horizontal);
    for (int y = 0; y < 9; ++y)
      EXPECT_EQ(s.Pixel(4, y) == kPen, y >= c.first && y <= c.last) << y << "\n" << Picture(s);
  }
  Prepare(s, 9, 9);
  WithPen(s, 5);
  const SVORNPoint dot[2] = {{4, 4}, {4, 4}};
  s.DrawLines(2, dot);
  EXPECT_EQ(Picture(s), Rows({".........", ".........", "...ooo...", "..ooooo..", "..ooooo..",
                              "..ooooo..", "...ooo...", ".........", "........."}));
}

TEST(RasterGolden, EllipsesAndRectangles) {
  CVORNRasterSurface s;
  Prepare(s, 8, 7);
  s.DrawEllipse(1, 1, 6, 6);
  Save(s, "d_ellipse_fill");
  EXPECT_EQ(Picture(s), Rows({"........", "..####..", ".######.", ".######.", ".######.",
                              ".######.", "..####.."}));
  EXPECT_EQ(Count(s, kBrush), 32);
  Prepare(s, 8, 7);
  WithPen(s);
  s.DrawEllipse(1, 1, 6, 6);
  Save(s, "d_ellipse_pen");
  // Unlike a polygon's outline, the pen stays inside the box given by position and size. Its 20
  // pixels and the 12 of brush left inside make up the same 32 that the fill alone covers.
  EXPECT_EQ(Picture(s), Rows({"........", "..oooo..", ".oo##oo.", ".o####o.", ".o####o.",
                              ".oo##oo.", "..oooo.."}));

  // Where both are drawn, ring and fill add up to the figure without a pen: the 6 x 5 rectangle is
  // 18 + 12 = 30. A zero width or a negative height draws nothing, even with a pen set.
  struct Case {
    bool ellipse;
    int x, y, w, h;
    bool pen;
    int ring, fill;
  } const cases[] = {
      {true, 1, 1, 6, 6, true, 20, 12},  {true, 1, 1, 4, 4, true, 8, 4},
      {true, 0, 0, 9, 5, false, 0, 37},  {false, 1, 1, 6, 5, true, 18, 12},
      {false, 1, 1, 6, 5, false, 0, 30}, {true, 1, 1, 0, 5, true, 0, 0},
      {false, 1, 1, 6, -1, true, 0, 0},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ellipse << " " << c.w << "x" << c.h << " pen " << c.pen);
    // The surface is reused, and cases without a pen follow cases with one, so Prepare has to drop
    // the earlier pen for their ring count of 0 to hold.
    Prepare(s, 10, 8);
    if (c.pen) WithPen(s);
    if (c.ellipse)
      s.DrawEllipse(c.x, c.y, c.w, c.h);
    else
      s.DrawRectangle(c.x, c.y, c.w, c.h);
    EXPECT_EQ(Count(s, kPen), c.ring) << Picture(s);
    EXPECT_EQ(Count(s, kBrush), c.fill) << Picture(s);
  }
  Prepare(s, 9, 5);
  s.DrawEllipse(0, 0, 9, 5);
  EXPECT_EQ(Picture(s), Rows({"..#####..", "#########", "#########", "#########", "..#####.."}));
  // A wide pen insets the fill by its width.
  Prepare(s, 10, 10);
  WithPen(s, 3);
  s.DrawRectangle(0, 0, 10, 10);
  // Three pixels go on each side, leaving (10 - 6) squared = 16 for the brush and 100 - 16 = 84
  // for the pen.
  EXPECT_EQ(Count(s, kBrush), 16);
  EXPECT_EQ(Count(s, kPen), 84);
}

// A pattern row is chosen by logical y & 7 and its bit by logical x & 7, with the high bit
// leftmost; clear bits leave the surface untouched. Under this origin, device (0, 0) is logical
// (3, 5), so the top picture row comes from 0x24, whose set bits 2 and 5 fall on logical x = 5 and
// 10, device columns 2 and 7.
TEST(RasterGolden, StippleAnchoredAtLogicalOrigin) {
  const uint8_t pattern[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
  CVORNRasterSurface s;
  Prepare(s, 10, 10);
  s.SetBrush(SVORNBrush::Stipple(SVORNColour::FromPixel(kBrush), pattern));
  s.SetDeviceOrigin(-3, -5);
  s.DrawRectangle(3, 5, 10, 10);
  Save(s, "e_stipple");
  EXPECT_EQ(Picture(s), Rows({"..#....#..", "...#..#...", "....##....", "....##....",
                              "...#..#...", "..#....#..", "##......##", "##......##",
                              "..#....#..", "...#..#..."}));
  EXPECT_EQ(Count(s, kBrush), 24);
  // At origin (0, 0) the device 10 x 10 fill shows the pattern's own rows: 26 pixels.
  Prepare(s, 10, 10);
  s.SetBrush(SVORNBrush::Stipple(SVORNColour::FromPixel(kBrush), pattern));
  s.DrawRectangle(0, 0, 10, 10);
  EXPECT_EQ(Count(s, kBrush), 26);
  // The same logical fill as above paints the same logical pixels, whatever the origin: 24.
  Prepare(s, 16, 16);
  s.SetBrush(SVORNBrush::Stipple(SVORNColour::FromPixel(kBrush), pattern));
  s.DrawRectangle(3, 5, 10, 10);
  EXPECT_EQ(Count(s, kBrush), 24);
  // The origin is back at (0, 0) here, so device coordinates are logical ones and can index the
  // pattern directly.
  for (int y = 5; y < 15; ++y)
    for (int x = 3; x < 13; ++x)
      EXPECT_EQ(s.Pixel(x, y) == kBrush, ((pattern[y & 7] >> (7 - (x & 7))) & 1) != 0)
          << x << "," << y;
}

namespace {

// Collects (x, y) pairs in a set, so a figure can be compared with an expected one whatever order
// its pixels are listed in.
std::set<std::pair<int, int>> PenPixels(CVORNRasterSurface const& s) {
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x)
      if (s.Pixel(x, y) == kPen) out.insert({x, y});
  return out;
}

// Flood fills from one pixel through all eight neighbours. Only members of the set are ever added
// to seen, so equal sizes mean that every pixel was reached. An empty set counts as not connected,
// which makes a ring that drew nothing fail.
bool EightConnected(std::set<std::pair<int, int>> const& pixels) {
  if (pixels.empty()) return false;
  std::set<std::pair<int, int>> seen{*pixels.begin()};
  std::vector<std::pair<int, int>> todo{*pixels.begin()};
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        std::pair<int, int> n{x + dx, y + dy};
        // The insert succeeds only on the first visit, so each pixel is queued once and the loop
        // ends.
        if (pixels.count(n) && seen.insert(n).second) todo.push_back(n);
      }
  }
  return seen.size() == pixels.size();
}

}  // namespace

TEST(RasterGolden, Arcs) {
  CVORNRasterSurface s;
  Prepare(s, 12, 12);
  WithPen(s);
  // The arguments are start, end and centre. The arc runs anticlockwise on screen, here from the
  // right of a radius 4 circle up to its top, and both end pixels are painted.
  s.DrawArc(9, 5, 5, 1, 5, 5);
  Save(s, "f_arc_quarter");
  const std::set<std::pair<int, int>> quarter{{5, 1}, {6, 1}, {7, 2}, {8, 2},
                                              {8, 3}, {9, 4}, {9, 5}};
  EXPECT_EQ(PenPixels(s), quarter) << Picture(s);
  Prepare(s, 12, 12);
  WithPen(s);
  s.DrawArc(5, 1, 9, 5, 5, 5);
  // Swapping the ends gives the other three quarters. The two arcs share their end pixels, so 7 +
  // 19 is two more than the 24 of the full radius 4 ring.
  EXPECT_EQ(Count(s, kPen), 19) << Picture(s);

  const int rings[8] = {1, 4, 12, 16, 24, 28, 32, 40};
  // Equal start and end points mean a full circle, and radius 0 is a single pixel. The count fixes
  // the thickness and the connection check rules out breaks; at radius 1 the four pixels touch
  // only at their corners.
  for (int R = 0; R < 8; ++R) {
    SCOPED_TRACE(R);
    Prepare(s, 20, 20);
    WithPen(s);
    s.DrawArc(10 + R, 10, 10 + R, 10, 10, 10);
    EXPECT_EQ(Count(s, kPen), rings[R]) << Picture(s);
    EXPECT_TRUE(EightConnected(PenPixels(s))) << Picture(s);
  }
  Prepare(s, 20, 20);
  WithPen(s);
  s.DrawArc(17, 10, 17, 10, 10, 10);
  Save(s, "f_ring7");

  // A wide pen with a solid brush strokes the arc and leaves its sector's inside alone.
  Prepare(s, 24, 24);
  WithPen(s, 3);
  s.DrawArc(20, 12, 12, 4, 12, 12);
  Save(s, "f_arc_wide");
  EXPECT_EQ(Count(s, kBrush), 0);
  // The stroke's inner edge is at 8 - 1.5 = 6.5, so everything within 5 of the centre in this
  // quarter must stay white.
  for (int y = 7; y <= 12; ++y)
    for (int x = 12; x <= 17; ++x)
      if ((x - 12) * (x - 12) + (y - 12) * (y - 12) <= 25) {
        EXPECT_EQ(s.Pixel(x, y), kWhite);
      }
  // Without this, the loop below would pass on an arc that painted nothing.
  EXPECT_GT(Count(s, kPen), 20);
  for (auto [x, y] : PenPixels(s)) {
    const int d2 = (x - 12) * (x - 12) + (y - 12) * (y - 12);
    // The band from 6.5 to 9.5 is tested on doubled distances, 13 to 19, to stay in whole numbers.
    EXPECT_TRUE(4 * d2 >= 13 * 13 && 4 * d2 <= 19 * 19) << x << "," << y;
    // The wide ends must not reach past the quarter's two straight sides.
    EXPECT_TRUE(x >= 12 && y <= 12) << x << "," << y;
  }
}
