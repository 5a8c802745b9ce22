// The distance tool from end to end in the running program over real files: the gf180mcu SRAM
// (GDSII) and the arduino-uno copper layer (Gerber), each opened through File > Open. A
// measurement between two snapped vertices, a user coordinate system defined by two clicks and
// the texts read in it, the settings in quillon.ini after the exit.

#include <wx/radiobox.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>

#include "application_interface.h"
#include "child_canvas.h"
#include "coordinate_system_dialog.h"
#include "format_text.h"
#include "measure_distance_dialog.h"
#include "measure_gui_support.h"
#include "open_fixture.h"

namespace {

constexpr char kSram[] = "gf180mcu/gf180mcu_fd_ip_sram__sram512x8m8wm1.gds";
constexpr char kBoard[] = "tracespace/boards/arduino-uno/arduino-uno.cmp";

// The two numbers of a point text "(x, y)"; false when it is not one.
bool ReadPoint(wxString const& text, double& x, double& y) {
  return std::sscanf(text.utf8_str().data(), "(%lf, %lf)", &x, &y) == 2;
}

// A step of the last digit a text shows, and a little more: the text may cut the number there.
double Resolution(wxString const& text) {
  const int dot = text.Find('.');
  if (dot == wxNOT_FOUND) return 1.01;
  size_t digits = 0;
  for (size_t i = size_t(dot) + 1; i < text.size() && wxIsdigit(text[i]); ++i) ++digits;
  return 1.01 * std::pow(10.0, -double(digits));
}

class CDistanceToolCorpusTest : public COpenTest,
                                public ::testing::WithParamInterface<char const*> {
 protected:
  wxString Text(double value) { return FormatCoordinate(value, view->GetApplicationInterface()); }

  CVORNChildCanvas* view = nullptr;
};

TEST_P(CDistanceToolCorpusTest, MeasuresAndDefinesASystemOnARealFile) {
  const std::string relative = GetParam();
  const wxString path = CorpusFile(relative);
  if (!std::filesystem::exists(path.utf8_string())) GTEST_SKIP() << "the shared corpus is absent";
  ASSERT_NE(StartOnWholeFiles(), nullptr);
  // The Gerber board's name says nothing of its format: the program asks, and the first
  // choice (Gerber) is taken.
  bool opened = false;
  wxTEST_DIALOG(opened = OpenByCommand({path}, 1),
                CAnswer<CVORNFileFormatDialog>([](CVORNFileFormatDialog*) { return wxID_OK; })
                    .Optional());
  ASSERT_TRUE(opened);
  view = Windows()[0]->GetCanvas();
  ASSERT_NE(view, nullptr);
  CVORNBaseApplicationInterface* document = view->GetApplicationInterface();
  ASSERT_NE(document, nullptr);
  ASSERT_TRUE(WaitUntilShown(view));
  const double unit = document->GetUnit(VORNUnitUser);
  ASSERT_GT(unit, 0);

  PostCommandTo(frame, 1210);
  ASSERT_TRUE(Pump([&] { return view->GetTool() != nullptr; }));
  auto* tool = dynamic_cast<CVORNMeasureDistanceDialogBas*>(view->GetTool());
  ASSERT_NE(tool, nullptr);
  Choose(tool, 1211, 1);  // "Vertex only"
  ASSERT_TRUE(tool->IsSnapToVertex());

  // Two pointer positions over the drawing and the vertices they snap to.
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  view->GetVisibleWorldRect(x0, y0, x1, y1);
  const double p1[2] = {x0 + 0.3 * (x1 - x0), y0 + 0.35 * (y1 - y0)};
  const double p2[2] = {x0 + 0.7 * (x1 - x0), y0 + 0.6 * (y1 - y0)};
  double a[2] = {0, 0}, b[2] = {0, 0};
  ASSERT_TRUE(tool->SnapToVertex(a[0], a[1], p1[0], p1[1]));
  ASSERT_TRUE(tool->SnapToVertex(b[0], b[1], p2[0], p2[1]));
  ASSERT_TRUE(a[0] != b[0] || a[1] != b[1]);

  // In the GDSII file KLayout finds each snapped point where the snap looks: the centre of a
  // polygon's bounding box first, then a vertex of a shape.
  if (relative.ends_with(".gds") && HasKLayout()) {
    const std::vector<std::array<double, 2>> snapped = {{a[0], a[1]}, {b[0], b[1]}};
    const std::vector<std::string> kinds = KLayoutKinds(path, snapped);
    ASSERT_EQ(kinds.size(), snapped.size()) << "KLayout did not read " << relative;
    for (size_t i = 0; i < kinds.size(); ++i)
      EXPECT_TRUE(kinds[i] == "vertex" || kinds[i] == "centre")
          << "(" << snapped[i][0] << ", " << snapped[i][1] << "): " << kinds[i];
  }

  // Press near one vertex, drag, release near the other: the vertices are read.
  tool->OnPointDown(p1[0], p1[1], 0);
  tool->OnPointDrag((p1[0] + p2[0]) / 2, (p1[1] + p2[1]) / 2, 0);
  tool->OnPointUp(p2[0], p2[1], 0);
  ASSERT_TRUE(tool->GetPick().IsComplete());
  EXPECT_EQ(tool->GetFieldText(0), "(" + Text(a[0]) + ", " + Text(a[1]) + ")");
  EXPECT_EQ(tool->GetFieldText(1), "(" + Text(b[0]) + ", " + Text(b[1]) + ")");
  const double length = std::hypot(b[0] - a[0], b[1] - a[1]);
  const struct {
    int field;
    double value;
  } results[] = {{2, b[0] - a[0]}, {3, b[1] - a[1]}, {5, length}};
  for (auto const& r : results) {
    double shown = 0;
    ASSERT_TRUE(tool->GetFieldText(r.field).ToCDouble(&shown)) << tool->GetFieldText(r.field);
    EXPECT_NEAR(shown, r.value * unit, Resolution(tool->GetFieldText(r.field))) << r.field;
  }

  // A system by two clicks: one on the first vertex for the centre, one near the second for
  // the axis, which the snapping turns towards that vertex.
  Click(tool, 1212);
  CVORNCoordinateSystemDefinitionDialog* definition = tool->GetDefinitionDialog();
  ASSERT_NE(definition, nullptr);
  ASSERT_EQ(tool->GetInputMode(), 1);
  tool->OnPointDown(a[0], a[1], 0);
  tool->OnPointUp(a[0], a[1], 0);
  tool->OnPointDown(p2[0], p2[1], 0);
  tool->OnPointUp(p2[0], p2[1], 0);
  CVORNUserCoordSystem const& system = definition->GetSystem();
  EXPECT_EQ(system.centreX, a[0]);
  EXPECT_EQ(system.centreY, a[1]);
  const double angle = std::atan2(b[1] - a[1], b[0] - a[0]);
  EXPECT_NEAR(system.angle, angle < 0 ? angle + 2 * std::numbers::pi : angle, 1e-12);
  Click(definition, 1288);  // OK
  ASSERT_TRUE(definition->IsDefined());
  EXPECT_EQ(tool->GetInputMode(), 0);

  // The texts in user coordinates: the document points turned by -angle about the centre.
  const double c = std::cos(system.angle), s = std::sin(system.angle);
  auto user = [&](double const* p, double* u) {
    u[0] = (p[0] - a[0]) * c + (p[1] - a[1]) * s;
    u[1] = -(p[0] - a[0]) * s + (p[1] - a[1]) * c;
  };
  double ua[2], ub[2];
  user(a, ua);
  user(b, ub);
  EXPECT_NEAR(ub[0], length, 1e-9 * length);
  const struct {
    int field;
    double const* expected;
  } points[] = {{0, ua}, {1, ub}};
  for (auto const& p : points) {
    double x = 0, y = 0;
    const wxString text = tool->GetFieldText(p.field);
    ASSERT_TRUE(ReadPoint(text, x, y)) << text;
    EXPECT_NEAR(x, p.expected[0] * unit, Resolution(text)) << text;
    EXPECT_NEAR(y, p.expected[1] * unit, Resolution(text)) << text;
  }
  double distance = 0;
  ASSERT_TRUE(tool->GetFieldText(5).ToCDouble(&distance));
  EXPECT_NEAR(distance, length * unit, Resolution(tool->GetFieldText(5)));

  const double definedAngle = system.angle;
  Click(tool, 1201);  // Close: the definition dialog goes with the tool
  ASSERT_TRUE(Pump([&] { return view->GetTool() == nullptr; }));
  Finish();
  const std::string ini = ReadIni();
  EXPECT_NE(ini.find("MEASURE_TOOL_SNAP_TO_VERTEX=1"), std::string::npos) << ini;
  // The centre in the units the document shows.
  char stored[160];
  std::snprintf(stored, sizeof stored, "MEASURE_TOOL_USER_COORD_SYSTEM=1,%f,%f,%f", a[0] * unit,
                a[1] * unit, definedAngle);
  EXPECT_NE(ini.find(stored), std::string::npos) << stored;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CDistanceToolCorpusTest, ::testing::Values(kSram, kBoard),
                         [](auto const& info) { return info.index == 0 ? "Sram" : "GerberBoard"; });

}  // namespace
