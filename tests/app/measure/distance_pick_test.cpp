/*
 * Feeds scripted pointer events straight into a distance pick, with no window, and checks the
 * state and texts it leaves. A fixture connects the pick to a small document, which sets how
 * numbers are shown, and to a recorder standing in for the tool's fields. Each test sets the
 * pick's options first, then sends presses, drags and releases, and finally reads the recorded
 * texts and the pick's own members. The pick keeps its state between events, so the order of the
 * steps decides the outcome.
 */
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_test_support.h"
#include "distance_pick.h"
#include "document.h"
#include "format_text.h"

namespace {

// The texts of the tool's fields as the pick writes them.
class CFieldTexts : public CVORNDistanceTexts {
 public:
  void SetPointText(bool first, wxString const& text) override { (first ? pt1 : pt2) = text; }
  void SetResultText(eResult which, wxString const& text) override { results[which] = text; }
  void EmptyTexts() override {
    pt1.clear();
    pt2.clear();
    results.clear();
  }
  void RepaintView() override { ++repaints; }
  // A result never written and one written as empty text both read as an empty string here. A test
  // that must tell them apart looks in the map itself.
  wxString Result(eResult which) const {
    auto found = results.find(which);
    return found != results.end() ? found->second : wxString();
  }
  wxString pt1, pt2;
  std::map<eResult, wxString> results;
  int repaints = 0;
};

// A model document showing three decimals of unit 0.001: the texts are FormatCoordinate's.
class CMilliDocument : public CVORN2DApplicationInterface {
 public:
  // With this setup a document coordinate of 1000 is shown as "1.000" and 10 as "0.010".
  CMilliDocument() {
    SetCoordFormat2D(6, 3, true);
    SetUnit(VORNUnitUser, 0.001, true);
  }
};

struct SStep {
  char kind;  // 'd' press, 'm' drag, 'u' release
  double x, y;
};

struct SPickCase {
  char const* name;
  bool snapToVertex;  // every point snaps to the vertex (100, 100)
  std::vector<SStep> steps;
  bool firstSet, secondFixed;
  char const* pt1;
  char const* pt2;
  // An empty string in dx or distance expects no result text, as after a first point alone.
  char const* dx;
  char const* distance;
};

struct SPickFixture {
  explicit SPickFixture(bool snapToVertex = false) {
    pick.document = &document;
    pick.withMainFrame = true;
    pick.texts = &texts;
    // The replacement ignores the pointer position and reports success, so different clicks land
    // on the same point.
    if (snapToVertex)
      pick.snap = [](double& x, double& y, double, double) {
        x = 100;
        y = 100;
        return true;
      };
  }
  // Steps continue from the pick's present state, so a second call extends the first. A step of
  // another kind is skipped.
  void Run(std::vector<SStep> const& steps) {
    for (SStep const& s : steps) {
      if (s.kind == 'd') pick.OnPointDown(s.x, s.y, 0);
      if (s.kind == 'm') pick.OnPointDrag(s.x, s.y, 0);
      if (s.kind == 'u') pick.OnPointUp(s.x, s.y, 0);
    }
  }
  // The pick is given the addresses of these two members, so they are declared before it and
  // outlive it. A copied fixture's pick would still point into the original.
  CMilliDocument document;
  CFieldTexts texts;
  CVORNDistancePick pick;
};

TEST(DistancePick, PointerScripts) {
  const SPickCase cases[] = {
      {"a click that does not move sets the first point only", false,
       {{'d', 1000, 2000}, {'u', 1000, 2000}}, true, false, "(1.000, 2.000)", "", "", ""},
      {"a second click elsewhere completes", false,
       {{'d', 1000, 2000}, {'u', 1000, 2000}, {'d', 4000, 6000}, {'u', 4000, 6000}}, true, true,
       "(1.000, 2.000)", "(4.000, 6.000)", "3.000", "5.000"},
      {"press, drag, release", false, {{'d', 10, 10}, {'m', 12, 12}, {'u', 13, 14}}, true, true,
       "(0.010, 0.010)", "(0.013, 0.014)", "0.003", "0.005"},
      {"two picks on one vertex never fix the second point", true,
       {{'d', 90, 90}, {'u', 91, 90}, {'d', 110, 105}, {'u', 110, 105}}, true, false,
       "(0.100, 0.100)", "", "", ""},
      {"the first press after a complete measurement clears it", false,
       {{'d', 0, 0}, {'u', 3000, 4000}, {'d', 7000, 7000}}, true, false, "(7.000, 7.000)", "", "",
       ""},
  };
  for (SPickCase const& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fixture for each case keeps points and texts from leaking into the next one.
    SPickFixture f(c.snapToVertex);
    f.Run(c.steps);
    EXPECT_EQ(f.pick.firstSet, c.firstSet);
    EXPECT_EQ(f.pick.secondFixed, c.secondFixed);
    EXPECT_EQ(f.texts.pt1, c.pt1);
    EXPECT_EQ(f.texts.pt2, c.pt2);
    EXPECT_EQ(f.texts.Result(CVORNDistanceTexts::eResultDX), c.dx);
    EXPECT_EQ(f.texts.Result(CVORNDistanceTexts::eResultDistance), c.distance);
    // Counting entries proves that a two-dimensional pick writes no DZ at all, which Result()
    // could not show.
    EXPECT_EQ(f.texts.results.count(CVORNDistanceTexts::eResultDZ), 0u);
  }
}

TEST(DistancePick, ResultsAreFormatCoordinatesTexts) {
  SPickFixture f;
  // The offsets are 3 and 4, so the distance is exactly 5 and needs no rounding tolerance.
  f.Run({{'d', 10, 10}, {'m', 13, 14}, {'u', 13, 14}});
  EXPECT_EQ(f.texts.Result(CVORNDistanceTexts::eResultDX), FormatCoordinate(3, &f.document));
  EXPECT_EQ(f.texts.Result(CVORNDistanceTexts::eResultDY), FormatCoordinate(4, &f.document));
  EXPECT_EQ(f.texts.Result(CVORNDistanceTexts::eResultDistance), FormatCoordinate(5, &f.document));
  EXPECT_EQ(f.texts.pt2, "(" + FormatCoordinate(13, &f.document) + ", " +
                             FormatCoordinate(14, &f.document) + ")");
  // A complete measurement ignores drags.
  EXPECT_FALSE(f.pick.OnPointDrag(50, 50, 0));
  EXPECT_EQ(f.pick.second[0], 13);
}

TEST(DistancePick, WithoutMainFrameAndInThreeDimensions) {
  SPickFixture f;
  // Without the main frame the document's unit and decimals are not applied: 1 appears as
  // "1.000000", not "0.001". The third coordinate stays zero, so the distance is still 5.
  f.pick.withMainFrame = false;
  f.pick.dimension = 3;
  f.Run({{'d', 1, 2}, {'u', 4, 6}});
  EXPECT_EQ(f.texts.pt1, "(1.000000, 2.000000, 0.000000)");
  EXPECT_EQ(f.texts.pt2, "(4.000000, 6.000000, 0.000000)");
  EXPECT_EQ(f.texts.Result(CVORNDistanceTexts::eResultDZ), "0.000000");
  EXPECT_EQ(f.texts.Result(CVORNDistanceTexts::eResultDistance), "5.000000");
}

TEST(DistancePick, OverlayFigureAndClear) {
  SPickFixture f;
  f.pick.OnPointDown(0, 0, 0);
  EXPECT_TRUE(f.pick.firstSet);
  EXPECT_FALSE(f.pick.DrawsFirstPoint());  // a first point at the origin draws nothing yet
  f.pick.OnPointDrag(5, 0, 0);
  EXPECT_TRUE(f.pick.DrawsFirstPoint());
  EXPECT_TRUE(f.pick.DrawsSecondPoint());
  f.pick.OnPointUp(5, 0, 0);
  // Taken after the release, so that only the repaint made by Clear() is counted below.
  const int repaints = f.texts.repaints;
  f.pick.Clear();
  EXPECT_FALSE(f.pick.firstSet);
  EXPECT_FALSE(f.pick.DrawsFirstPoint());
  EXPECT_TRUE(f.texts.pt1.empty());
  EXPECT_TRUE(f.texts.results.empty());
  EXPECT_EQ(f.texts.repaints, repaints + 1);
}

TEST(DistancePick, UserCoordinatesAndDefinitionMode) {
  SPickFixture f;
  CVORNUserCoordSystem system;
  f.pick.system = &system;
  f.Run({{'d', 2000, 3000}, {'u', 7000, 3000}});
  // A system that is attached but not yet defined leaves the texts in document coordinates.
  ASSERT_EQ(f.texts.pt2, "(7.000, 3.000)");

  // In definition mode every event goes to the system; the points stay.
  f.pick.defining = true;
  system.centreSnapped = true;
  system.axisSnapped = true;
  // The press gives the centre (2000, 3000), and the drag straight up gives an axis angle of a
  // quarter turn.
  f.Run({{'d', 2000, 3000}, {'m', 2000, 5000}, {'u', 2000, 5000}});
  EXPECT_EQ(f.pick.first[0], 2000);
  EXPECT_EQ(f.pick.second[0], 7000);
  EXPECT_TRUE(f.pick.secondFixed);
  EXPECT_EQ(system.centreX, 2000);
  EXPECT_NEAR(system.angle, std::numbers::pi / 2, 1e-12);

  // OK: texts again in user coordinates (x along world +y).
  f.pick.defining = false;
  system.defined = true;
  // The stored points are written again without a pointer event. The first lies on the centre. The
  // second is offset by (5000, 0), which a turn of -90 degrees makes (0, -5000), shown as -5.000.
  // Turning leaves the distance unchanged.
  f.pick.RefreshTexts();
  EXPECT_EQ(f.texts.pt1, "(0.000, 0.000)");
  EXPECT_EQ(f.texts.pt2, "(0.000, -5.000)");
  EXPECT_EQ(f.texts.Result(CVORNDistanceTexts::eResultDY), "-5.000");
  EXPECT_EQ(f.texts.Result(CVORNDistanceTexts::eResultDistance), "5.000");

  // Disable: document coordinates again.
  system.defined = false;
  // Resetting the flag is enough: the centre and angle remain in the system but no longer affect
  // the texts. DX is again 7000 - 2000, shown as 5.000.
  f.pick.RefreshTexts();
  EXPECT_EQ(f.texts.pt2, "(7.000, 3.000)");
  EXPECT_EQ(f.texts.Result(CVORNDistanceTexts::eResultDX), "5.000");
}

}  // namespace
