// Draws made under clear layer polarity: each becomes the clear polygons of the outline its
// aperture strokes, which clear the dark area below them in the drawing engine's picture and in
// gerbv's picture of our Gerber save, as a clear region and a clear flash do.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gerber_test_support.h"
#include "gerbv_pictures.h"
#include "polygon.h"
#include "polyline.h"

namespace {

using namespace gerber_test;
using namespace gerbv_pictures;

// A dark pour with a clear region (left), a clear flash (middle) and a clear stroke (right).
constexpr char kPour[] =
    "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0500*%\n%ADD11C,0.3000*%\n%LPD*%\nG36*\nG01X0Y0D02*\n"
    "X20000Y0D01*\nX20000Y10000D01*\nX0Y10000D01*\nX0Y0D01*\nG37*\n%LPC*%\nG36*\nX2000Y2000D02*\n"
    "X6000Y2000D01*\nX6000Y8000D01*\nX2000Y8000D01*\nX2000Y2000D01*\nG37*\nG54D11*\n"
    "X10000Y5000D03*\nG54D10*\nX13000Y2000D02*\nX18000Y8000D01*\nM02*\n";

// The centres of the three holes and a point of the pour between them, in coordinate steps.
struct SSpot {
  double x, y;
  bool dark;
};
constexpr SSpot kSpots[] = {
    {4000, 5000, false}, {10000, 5000, false}, {15500, 5000, false}, {8000, 2000, true},
    {17000, 3000, true},
};

double Area(SVORN2DBaseEntity* e) {
  const auto p = Points(e);
  double twice = 0.0;
  for (size_t i = 0; i + 3 < p.size(); i += 2)
    twice += double(p[i]) * double(p[i + 3]) - double(p[i + 2]) * double(p[i + 1]);
  return std::fabs(twice) / 2;
}

// The light regions of a picture that do not reach its border.
int EnclosedLightRegions(SPicture const& picture) {
  std::vector<int> label(picture.dark.size(), 0);
  int enclosed = 0, next = 0;
  for (size_t start = 0; start < label.size(); ++start) {
    if (picture.dark[start] != 0 || label[start] != 0) continue;
    label[start] = ++next;
    std::vector<size_t> stack = {start};
    bool border = false;
    while (!stack.empty()) {
      const size_t k = stack.back();
      stack.pop_back();
      const int c = static_cast<int>(k % picture.width), r = static_cast<int>(k / picture.width);
      border = border || c == 0 || r == 0 || c == picture.width - 1 || r == picture.height - 1;
      const int around[4][2] = {{c - 1, r}, {c + 1, r}, {c, r - 1}, {c, r + 1}};
      for (auto const& [cc, rr] : around) {
        if (cc < 0 || rr < 0 || cc >= picture.width || rr >= picture.height) continue;
        const size_t n = static_cast<size_t>(rr) * picture.width + cc;
        if (picture.dark[n] == 0 && label[n] == 0) {
          label[n] = next;
          stack.push_back(n);
        }
      }
    }
    if (!border) ++enclosed;
  }
  return enclosed;
}

// The three holes inside the pour: three enclosed light regions, and the spots, with the pour's
// corners (0, 0) and (20000, 10000) at the given pixel columns and rows.
void ExpectThreeHoles(SPicture const& picture, double left, double bottom, double right,
                      double top) {
  ASSERT_FALSE(picture.dark.empty());
  EXPECT_EQ(EnclosedLightRegions(picture), 3);
  for (SSpot const& s : kSpots) {
    const int c = static_cast<int>(left + s.x / 20000 * (right - left));
    const int r = static_cast<int>(bottom - s.y / 10000 * (bottom - top));
    EXPECT_EQ(picture.At(c, r), s.dark) << s.x << ", " << s.y;
  }
}

TEST(GerberClearDraws, DrawsUnderClearPolarityBecomeClearOutlines) {
  // D10 strokes 100 steps wide with round ends.
  constexpr char kHead[] = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.01*%\n%ADD12O,0.01X0.02*%\nD10*\n";
  constexpr double kRound = 3.14159 * 50 * 50;
  struct SCase {
    char const* name;
    char const* body;
    int clearPolygons;
    double area;  // of the clear polygons together; 0 when none is made
    enumBaseEntityType kept;  // the draw left as it was, or a polygon when none is
  } const cases[] = {
      {"a segment", "%LPC*%\nX1000Y0D01*\n", 1, 1000 * 100 + kRound, BaseEntityPolygon},
      {"a quarter arc", "%LPC*%\nG75*\nX1000Y0D02*\nG03X0Y1000I-1000J0D01*\n", 1,
       3.14159 / 2 * 1000 * 100 + kRound, BaseEntityPolygon},
      // A full circle is a closed loop: two halves, whose round ends overlap at the joints.
      {"a full circle", "%LPC*%\nG75*\nX1000Y0D02*\nG03X1000Y0I-1000J0D01*\n", 2,
       2 * 3.14159 * 1000 * 100 + 2 * kRound, BaseEntityPolygon},
      {"a dark segment stays a draw", "X1000Y0D01*\n", 0, 0, BaseEntityPolyline},
      {"an aperture that gives no width leaves the draw", "%LPC*%\nD12*\nX1000Y0D01*\n", 0, 0,
       BaseEntityPolyline},
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.name);
    auto loaded = LoadText(std::string(kHead) + c.body + "M02*\n");
    ASSERT_EQ(loaded->load, 1);
    const std::vector<SVORN2DBaseEntity*> drawn = Drawn(*loaded);
    int clear = 0, kept = 0;
    double area = 0.0;
    for (SVORN2DBaseEntity* e : drawn) {
      if (e->GetBaseEntityType() == BaseEntityPolygon) {
        EXPECT_FALSE(static_cast<SVORN2DBasePolygon*>(e)->polarity);
        ++clear;
        area += Area(e);
      } else {
        EXPECT_EQ(e->GetBaseEntityType(), c.kept);
        ++kept;
      }
    }
    EXPECT_EQ(clear, c.clearPolygons);
    EXPECT_EQ(kept, c.kept == BaseEntityPolygon ? 0 : 1);
    // The outline's round ends and arcs are polygons of a few points each.
    if (c.area > 0) EXPECT_NEAR(area, c.area, 0.02 * c.area);
  }
}

// The drawing engine's picture (layout-render) of the pour: three holes.
TEST(GerberClearDraws, TheDrawingShowsThreeHoles) {
  const std::string render = gdsii_test::ExecutableDirectory() + "/layout-render";
  if (::access(render.c_str(), X_OK) != 0) GTEST_SKIP() << "layout-render is not built";
  TextFile pour(kPour);
  TempPath png("pour.png");
  int status = 0;
  RunCapture(gdsii_test::Quoted(render) + " " + gdsii_test::Quoted(pour.str()) + " " +
                 gdsii_test::Quoted(png.str()) +
                 " --size 400x200 --display solid --black --background ffffff 2>&1",
             status);
  ASSERT_EQ(status, 0);
  const SPicture picture = ReadPicture(png.str());
  ASSERT_FALSE(picture.dark.empty());
  // The pour is the box of the dark pixels.
  int left = picture.width, right = -1, top = picture.height, bottom = -1;
  for (int r = 0; r < picture.height; ++r) {
    for (int c = 0; c < picture.width; ++c) {
      if (!picture.At(c, r)) continue;
      left = std::min(left, c), right = std::max(right, c);
      top = std::min(top, r), bottom = std::max(bottom, r);
    }
  }
  ASSERT_GT(right - left, 100);
  ExpectThreeHoles(picture, left, bottom, right, top);
}

// Our Gerber save of the pour, in gerbv's picture: three holes too.
TEST(GerberClearDraws, GerbvSeesThreeHolesInOurSave) {
#ifdef QUILLON_SANITIZED_BUILD
  GTEST_SKIP() << "not in the sanitizer build";
#endif
  if (::access(kGerbv, X_OK) != 0) GTEST_SKIP() << kGerbv << " is not installed";
  TextFile pour(kPour);
  TempPath saved("pour_saved.gbr"), png("pour_gerbv.png");
  int status = 0;
  RunCapture(gdsii_test::Quoted(gdsii_test::ProbePath()) + " " + gdsii_test::Quoted(pour.str()) +
                 " --save " + gdsii_test::Quoted(saved.str()) +
                 " --as gerber --native-shapes >/dev/null 2>&1",
             status);
  ASSERT_EQ(status, 0);
  // The pour's 2 x 1 inch with 0.1 inch around it at 200 dpi.
  SWindow window;
  window.dpi = "200";
  window.x = window.y = "-0.1";
  window.width = 440;
  window.height = 240;
  EXPECT_EQ(GerbvPicture(saved.str(), window, png.str()), "");
  ExpectThreeHoles(ReadPicture(png.str()), 20, 219.5, 420, 19.5);
}

}  // namespace
