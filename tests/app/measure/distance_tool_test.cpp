// The distance tool, its definition dialog and the entry dialog in the running program, over
// a corpus GDSII file opened through File > Open.

#include <wx/combobox.h>
#include <wx/radiobox.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "application_interface.h"
#include "child_canvas.h"
#include "convert_dialog.h"
#include "coordinate_system_dialog.h"
#include "dialog_keys.h"
#include "enter_coords_dialog.h"
#include "format_text.h"
#include "measure_distance_dialog.h"
#include "measure_gui_support.h"
#include "open_fixture.h"
#include "prompter.h"
#include "structure_view_calls.h"

namespace {

// Answers every message box with OK and keeps its text and caption.
class CRecordingPrompter : public CVORNPrompter {
 public:
  CRecordingPrompter() { VORNServiceRegistry().SetPrompter(this); }
  ~CRecordingPrompter() override { VORNServiceRegistry().SetPrompter(nullptr); }
  int Ask(wxString const& message, wxString const& caption, long, wxWindow*) override {
    messages.push_back(message);
    captions.push_back(caption);
    return wxOK;
  }
  std::vector<wxString> messages;
  std::vector<wxString> captions;
};

// The colours of an image, row by row.
std::vector<uint32_t> Pixels(CVORNRasterSurface const& image) {
  std::vector<uint32_t> pixels;
  pixels.reserve(size_t(image.Width()) * size_t(image.Height()));
  for (int32_t y = 0; y < image.Height(); ++y)
    for (int32_t x = 0; x < image.Width(); ++x) pixels.push_back(image.Pixel(x, y) & 0xFFFFFF);
  return pixels;
}

// How many pixels of two images of one size differ in colour.
size_t Differing(CVORNRasterSurface const& a, CVORNRasterSurface const& b) {
  size_t n = 0;
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      if ((a.Pixel(x, y) & 0xFFFFFF) != (b.Pixel(x, y) & 0xFFFFFF)) ++n;
  return n;
}

// The pixel rectangle of the pure blue pixels the view shows over its buffer: the axes' lines.
struct SBlueBox {
  int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  size_t count = 0;
};

class CDistanceToolTest : public COpenTest {
 protected:
  // The program with features.gds open in one document window; false when the corpus or the
  // document library is missing.
  bool OpenFeatures() {
    if (!HaveCorpus() || StartWithChooser() == nullptr) return false;
    // The whole file is shown: no question which of its TOP structures.
    VORNServiceRegistry().SetTopStructureChooser(nullptr);
    if (!OpenByCommand({CorpusFile("synthetic/features.gds")}, 1)) return false;
    window = Windows()[0];
    view = window->GetCanvas();
    return view != nullptr && view->GetApplicationInterface() != nullptr && WaitShown();
  }
  bool WaitShown() {
    return quillon_test::PumpUntil(
        [&] {
          return !view->GetRedrawRequest() && view->GetImageState() == 0 && !view->IsDrawing() &&
                 !view->GetRefreshTimer().IsRunning();
        },
        std::chrono::milliseconds(10000));
  }
  CVORNMeasureDistanceDialogBas* OpenTool() {
    PostCommandTo(frame, 1210);
    // Another tool of the view goes first.
    Pump([&] { return dynamic_cast<CVORNMeasureDistanceDialogBas*>(view->GetTool()) != nullptr; });
    return dynamic_cast<CVORNMeasureDistanceDialogBas*>(view->GetTool());
  }
  // The first vertex the tool's snapping finds on a coarse grid over the visible area.
  bool FindVertex(CVORNMeasureDistanceDialogBas* tool, double& vx, double& vy) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    view->GetVisibleWorldRect(x0, y0, x1, y1);
    for (int i = 1; i < 40; ++i)
      for (int j = 1; j < 40; ++j) {
        double x = 0, y = 0;
        if (tool->SnapToVertex(x, y, x0 + (x1 - x0) * i / 40, y0 + (y1 - y0) * j / 40)) {
          vx = x;
          vy = y;
          return true;
        }
      }
    return false;
  }
  wxString Text(double value) { return FormatCoordinate(value, view->GetApplicationInterface()); }
  // The view once its last repaint is on the screen.
  bool Settled() {
    if (!WaitShown()) return false;
    quillon_test::PumpFor(std::chrono::milliseconds(100));
    return true;
  }
  // A measurement across the visible area, from 30 % of it to 60 % across and 50 % up.
  bool MeasureAcross(CVORNMeasureDistanceDialogBas* tool) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    view->GetVisibleWorldRect(x0, y0, x1, y1);
    tool->OnPointDown(x0 + (x1 - x0) * 0.3, y0 + (y1 - y0) * 0.3, 0);
    tool->OnPointUp(x0 + (x1 - x0) * 0.6, y0 + (y1 - y0) * 0.5, 0);
    return tool->GetPick().IsComplete();
  }
  // The blue lines of the axes once the view has shown its last repaint.
  SBlueBox BlueOverTheBuffer() {
    SBlueBox box;
    if (!Settled()) return box;
    CVORNRasterSurface buffer;
    if (!view->CopyBufferBitmap(buffer)) return box;
    CVORNRasterSurface const& shown = view->GetPresentationImage();
    box.x0 = shown.Width(), box.y0 = shown.Height();
    for (int32_t y = 0; y < shown.Height(); ++y)
      for (int32_t x = 0; x < shown.Width(); ++x) {
        const uint32_t a = shown.Pixel(x, y) & 0xFFFFFF;
        if (a != 0x0000FF || a == (buffer.Pixel(x, y) & 0xFFFFFF)) continue;
        ++box.count;
        box.x0 = std::min(box.x0, x), box.y0 = std::min(box.y0, y);
        box.x1 = std::max(box.x1, x), box.y1 = std::max(box.y1, y);
      }
    return box;
  }

  CVORNChildFrame* window = nullptr;
  CVORNChildCanvas* view = nullptr;
};

TEST_F(CDistanceToolTest, OpensOnceInToolModeAndAnswersTheKeys) {
  if (!OpenFeatures()) GTEST_SKIP() << "corpus or document library missing";
  CVORNMeasureDistanceDialogBas* tool = OpenTool();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->GetTitle(), "Distance - [features.gds]");
  EXPECT_EQ(tool->GetName(), "dialogBox");
  EXPECT_EQ(frame->mouseMode, 3);
  EXPECT_TRUE(tool->IsShown());
  PostCommandTo(frame, 1210);
  quillon_test::PumpFor(std::chrono::milliseconds(50));
  EXPECT_EQ(view->GetTool(), tool);
  // The toolbar's "Distance" raises the same window too.
  wxComboBox* combo = frame->measureToolCombo;
  ASSERT_NE(combo, nullptr);
  combo->SetSelection(0);
  wxCommandEvent choice(wxEVT_COMBOBOX, 1127);
  choice.SetInt(0);
  frame->ProcessWindowEvent(choice);
  quillon_test::PumpFor(std::chrono::milliseconds(50));
  EXPECT_EQ(view->GetTool(), tool);
  EXPECT_EQ(frame->mouseMode, 3);
  EXPECT_TRUE(quillon_test::AnswersEnterAndEscape(tool, 1201));

  CVORNCoordinateSystemDefinitionDialog* definition = tool->GetDefinitionDialog();
  ASSERT_NE(definition, nullptr);
  EXPECT_EQ(definition->GetTitle(), "Define the coordinate system");
  auto* ok = dynamic_cast<wxButton*>(definition->GetDefaultItem());
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->GetId(), 1288);
  EXPECT_EQ(definition->GetEscapeId(), 1289);

  {
    // Children of the definition dialog, gone before it.
    const wxString labels[] = {"X", "Y"};
    CVORNEnterCoordsVectorDialog entry(definition, wxDefaultPosition, 2, labels, "Enter Coords",
                                       2);
    EXPECT_TRUE(quillon_test::AnswersEnterAndEscape(&entry, wxID_OK));
    EXPECT_FALSE(entry.SetFieldText(2, "1"));
    EXPECT_TRUE(entry.SetFieldText(1, "1"));
    // Zero columns do not divide the rows, and a count that is no multiple of the columns
    // leaves a short last row.
    const wxString three[] = {"A", "B", "C"};
    CVORNEnterCoordsVectorDialog none(definition, wxDefaultPosition, 3, three, "None", 0);
    EXPECT_EQ(none.GetFieldCount(), 3);
    CVORNEnterCoordsVectorDialog odd(definition, wxDefaultPosition, 3, three, "Odd", 2);
    EXPECT_EQ(odd.FindInvalidField(), 0);
  }
  Finish();
}

TEST_F(CDistanceToolTest, MeasuresBetweenSnappedVertices) {
  if (!OpenFeatures()) GTEST_SKIP() << "corpus or document library missing";
  CVORNMeasureDistanceDialogBas* tool = OpenTool();
  ASSERT_NE(tool, nullptr);
  double vx = 0, vy = 0;
  ASSERT_TRUE(FindVertex(tool, vx, vy));
  if (HasKLayout()) {
    // KLayout finds the point in the file where the snap looks: a polygon's box centre or a
    // vertex of a shape.
    const std::vector<std::string> kinds =
        KLayoutKinds(CorpusFile("synthetic/features.gds"), {{vx, vy}});
    ASSERT_EQ(kinds.size(), 1u);
    EXPECT_TRUE(kinds[0] == "vertex" || kinds[0] == "centre") << vx << ", " << vy;
  }
  int32_t w = 0, h = 0;
  view->GetCanvasSize(w, h);
  const double pixel = view->GetWorldPerPixel(w, h, true);

  // "Any point": the world points as picked.
  tool->OnPointDown(vx + 2 * pixel, vy, 0);
  tool->OnPointDrag(vx + 10 * pixel, vy, 0);
  tool->OnPointUp(vx + 20 * pixel, vy, 0);
  EXPECT_EQ(tool->GetFieldText(0), "(" + Text(vx + 2 * pixel) + ", " + Text(vy) + ")");
  EXPECT_EQ(tool->GetFieldText(1), "(" + Text(vx + 20 * pixel) + ", " + Text(vy) + ")");
  EXPECT_EQ(tool->GetFieldText(5), Text(18 * pixel));

  // "Vertex only": a pointer two pixels off the vertex reads the vertex.
  Choose(tool, 1211, 1);
  ASSERT_TRUE(tool->IsSnapToVertex());
  tool->OnPointDown(vx + 2 * pixel, vy + pixel, 0);
  EXPECT_EQ(tool->GetFieldText(0), "(" + Text(vx) + ", " + Text(vy) + ")");
  // Released on the same vertex: the second point stays loose.
  tool->OnPointUp(vx - pixel, vy, 0);
  EXPECT_FALSE(tool->GetPick().secondFixed);
  EXPECT_TRUE(tool->GetFieldText(1).empty());
  Finish();
}

TEST_F(CDistanceToolTest, FigureIsTheInverseOfTheBufferAndClearRemovesIt) {
  if (!OpenFeatures()) GTEST_SKIP() << "corpus or document library missing";
  CVORNMeasureDistanceDialogBas* tool = OpenTool();
  ASSERT_NE(tool, nullptr);
  ASSERT_TRUE(MeasureAcross(tool));
  ASSERT_TRUE(Settled());
  CVORNRasterSurface buffer;
  ASSERT_TRUE(view->CopyBufferBitmap(buffer));
  CVORNRasterSurface const& shown = view->GetPresentationImage();
  ASSERT_EQ(shown.Width(), buffer.Width());
  ASSERT_EQ(shown.Height(), buffer.Height());
  size_t changed = 0, inverted = 0;
  for (int32_t y = 0; y < shown.Height(); ++y)
    for (int32_t x = 0; x < shown.Width(); ++x) {
      const uint32_t a = shown.Pixel(x, y) & 0xFFFFFF, b = buffer.Pixel(x, y) & 0xFFFFFF;
      if (a == b) continue;
      ++changed;
      if (a == (~b & 0xFFFFFF)) ++inverted;
    }
  EXPECT_GT(changed, 50u);
  EXPECT_EQ(inverted, changed);

  // Drawn once more over itself the figure is gone; once more again it is back, pixel for pixel.
  const std::vector<uint32_t> withFigure = Pixels(shown);
  tool->DrawFigure();
  EXPECT_EQ(Differing(shown, buffer), 0u);
  tool->DrawFigure();
  EXPECT_TRUE(Pixels(shown) == withFigure);

  Click(tool, 1202);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(tool->GetFieldText(i).empty()) << i;
  ASSERT_TRUE(Settled());
  ASSERT_TRUE(view->CopyBufferBitmap(buffer));
  size_t left = 0;
  for (int32_t y = 0; y < shown.Height(); ++y)
    for (int32_t x = 0; x < shown.Width(); ++x)
      if ((shown.Pixel(x, y) & 0xFFFFFF) != (buffer.Pixel(x, y) & 0xFFFFFF)) ++left;
  EXPECT_EQ(left, 0u);
  Finish();
}

TEST_F(CDistanceToolTest, SystemByTypingAndSettingsSurviveTheTool) {
  if (!OpenFeatures()) GTEST_SKIP() << "corpus or document library missing";
  CRecordingPrompter prompter;
  CVORNMeasureDistanceDialogBas* tool = OpenTool();
  ASSERT_NE(tool, nullptr);
  tool->OnPointDown(0, 0, 0);
  tool->OnPointUp(3000, 4000, 0);
  const double unit = view->GetApplicationInterface()->GetUnit(VORNUnitUser);
  ASSERT_GT(unit, 0);

  Click(tool, 1212);
  CVORNCoordinateSystemDefinitionDialog* definition = tool->GetDefinitionDialog();
  ASSERT_TRUE(definition->IsShown());
  EXPECT_EQ(tool->GetInputMode(), 1);
  Choose(definition, 1281, 1);  // "Enter manually"
  EXPECT_TRUE(definition->GetSystem().centreValid);
  {
    // Letters in Y: the warning names Y and the entry comes back with both texts; Cancel then.
    int runs = 0;
    wxTEST_DIALOG(Click(definition, 1283),
                  CAnswer<CVORNEnterCoordsVectorDialog>([&](CVORNEnterCoordsVectorDialog* d) {
                    ++runs;
                    d->SetFieldText(0, "1");
                    d->SetFieldText(1, "abc");
                    return wxID_OK;
                  }),
                  CAnswer<CVORNEnterCoordsVectorDialog>([&](CVORNEnterCoordsVectorDialog* d) {
                    double x = 0;
                    EXPECT_TRUE(d->GetDouble(x, 0));
                    EXPECT_EQ(d->FindInvalidField(), 1);
                    return wxID_CANCEL;
                  }));
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0], "Please enter a correct coordinate value for Y.");
    EXPECT_EQ(prompter.captions[0], "Invalid parameter");
    EXPECT_EQ(definition->GetSystem().centreX, 0);
  }
  wxTEST_DIALOG(Click(definition, 1283),
                CAnswer<CVORNEnterCoordsVectorDialog>([&](CVORNEnterCoordsVectorDialog* d) {
                  d->SetFieldText(0, "1");
                  d->SetFieldText(1, "2");
                  return wxID_OK;
                }));
  EXPECT_NEAR(definition->GetSystem().centreX, 1 / unit, 1e-9);
  EXPECT_NEAR(definition->GetSystem().centreY, 2 / unit, 1e-9);

  // The angle typed in degrees; a unit switch shows it again without re-reading it.
  Choose(definition, 1282, 1);
  auto* angle = dynamic_cast<wxTextCtrl*>(definition->FindWindow(1290));
  ASSERT_NE(angle, nullptr);
  EXPECT_TRUE(angle->IsEditable());
  angle->SetValue("");
  ASSERT_EQ(prompter.messages.size(), 2u);
  EXPECT_EQ(prompter.messages[1], "Please enter a valid number for the angle.");
  angle->SetValue("45");
  EXPECT_EQ(definition->GetSystem().angle, 0.7853981633974483);
  Choose(definition, 1285, 1);
  EXPECT_EQ(angle->GetValue(), "0.785398");
  EXPECT_EQ(definition->GetSystem().angle, 0.7853981633974483);
  Choose(definition, 1285, 0);
  angle->SetValue("0");

  Click(definition, 1288);  // OK
  EXPECT_FALSE(definition->IsShown());
  EXPECT_EQ(tool->GetInputMode(), 0);
  EXPECT_TRUE(definition->IsDefined());
  EXPECT_TRUE(tool->FindWindow(1213)->IsEnabled());
  // The points again, now from the user centre.
  EXPECT_EQ(tool->GetFieldText(0), "(" + Text(-1 / unit) + ", " + Text(-2 / unit) + ")");

  // Disable: document coordinates, the button off.
  Click(tool, 1213);
  EXPECT_FALSE(definition->IsDefined());
  EXPECT_FALSE(tool->FindWindow(1213)->IsEnabled());
  EXPECT_EQ(tool->GetFieldText(0), "(" + Text(0) + ", " + Text(0) + ")");

  // Defined again, "Vertex only", then closed: both stored.
  Click(tool, 1212);
  Click(definition, 1288);
  EXPECT_TRUE(definition->IsDefined());
  Choose(tool, 1211, 1);
  Click(tool, 1201);
  ASSERT_TRUE(Pump([&] { return view->GetTool() == nullptr; }));
  EXPECT_EQ(frame->measureToolSnapToVertex, 1);
  EXPECT_TRUE(frame->measureToolUserCoordSystem.defined);
  EXPECT_NEAR(frame->measureToolUserCoordSystem.centerX, 1, 1e-9);
  EXPECT_NEAR(frame->measureToolUserCoordSystem.centerY, 2, 1e-9);

  // The next tool opens with both.
  tool = OpenTool();
  ASSERT_NE(tool, nullptr);
  EXPECT_TRUE(tool->IsSnapToVertex());
  EXPECT_TRUE(tool->GetDefinitionDialog()->IsDefined());
  EXPECT_TRUE(tool->FindWindow(1213)->IsEnabled());
  Click(tool, 1201);
  ASSERT_TRUE(Pump([&] { return view->GetTool() == nullptr; }));

  // A stored value other than 0 or 1 opens with "Any point".
  frame->measureToolSnapToVertex = 7;
  tool = OpenTool();
  ASSERT_NE(tool, nullptr);
  EXPECT_FALSE(tool->IsSnapToVertex());
  Choose(tool, 1211, 1);
  Click(tool, 1201);
  ASSERT_TRUE(Pump([&] { return view->GetTool() == nullptr; }));

  Finish();
  const std::string ini = ReadIni();
  EXPECT_NE(ini.find("MEASURE_TOOL_SNAP_TO_VERTEX=1"), std::string::npos);
  EXPECT_NE(ini.find("MEASURE_TOOL_USER_COORD_SYSTEM=1,1.000000,2.000000,0.000000"),
            std::string::npos)
      << ini;
}

TEST_F(CDistanceToolTest, CancelLeavesTheSystemUndefined) {
  if (!OpenFeatures()) GTEST_SKIP() << "corpus or document library missing";
  CVORNMeasureDistanceDialogBas* tool = OpenTool();
  ASSERT_NE(tool, nullptr);
  CVORNCoordinateSystemDefinitionDialog* definition = tool->GetDefinitionDialog();
  // The loaded system has a valid centre; after Clear, OK finds none: undefined.
  Click(tool, 1212);
  EXPECT_TRUE(definition->GetSystem().centreValid);
  Click(definition, 1287);
  EXPECT_FALSE(definition->GetSystem().centreValid);
  Click(definition, 1288);
  EXPECT_FALSE(definition->IsDefined());
  // By pointing: a click places the centre, OK defines it.
  Click(tool, 1212);
  tool->OnPointDown(500, 600, 0);
  tool->OnPointUp(500, 600, 0);
  EXPECT_FALSE(tool->GetPick().firstSet);
  EXPECT_EQ(definition->GetSystem().centreX, 500);
  Click(definition, 1288);
  ASSERT_TRUE(definition->IsDefined());
  // Cancel on a defined system: undefined, the disable button still on.
  Click(tool, 1212);
  Click(definition, 1289);
  EXPECT_FALSE(definition->IsDefined());
  EXPECT_TRUE(tool->FindWindow(1213)->IsEnabled());
  Finish();
}

TEST_F(CDistanceToolTest, AxesAreBlueHundredPixelLinesFromTheCentre) {
  if (!OpenFeatures()) GTEST_SKIP() << "corpus or document library missing";
  CVORNMeasureDistanceDialogBas* tool = OpenTool();
  ASSERT_NE(tool, nullptr);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  view->GetVisibleWorldRect(x0, y0, x1, y1);
  CVORNCoordinateSystemDefinitionDialog* definition = tool->GetDefinitionDialog();
  CVORNUserCoordSystem& system = definition->GetSystem();
  system.centreX = (x0 + x1) / 2;
  system.centreY = (y0 + y1) / 2;
  system.centreValid = true;
  system.angle = 0;
  definition->SetDefined(true);
  view->Redraw(false);
  ASSERT_TRUE(Settled());
  CVORNRasterSurface buffer;
  ASSERT_TRUE(view->CopyBufferBitmap(buffer));
  CVORNRasterSurface const& shown = view->GetPresentationImage();
  int32_t bx0 = shown.Width(), by0 = shown.Height(), bx1 = -1, by1 = -1;
  size_t blue = 0, other = 0;
  for (int32_t y = 0; y < shown.Height(); ++y)
    for (int32_t x = 0; x < shown.Width(); ++x) {
      const uint32_t a = shown.Pixel(x, y) & 0xFFFFFF, b = buffer.Pixel(x, y) & 0xFFFFFF;
      if (a == b) continue;
      // The letters are drawn with antialiasing; the lines are pure blue.
      if (a != 0x0000FF) {
        ++other;
        continue;
      }
      ++blue;
      bx0 = std::min(bx0, x), by0 = std::min(by0, y), bx1 = std::max(bx1, x), by1 = std::max(by1, y);
    }
  EXPECT_GE(blue, 200u);
  // From the centre 100 pixels right and 100 up (the labels may reach a little further).
  EXPECT_NEAR(bx1 - bx0, 100, 12);
  EXPECT_NEAR(by1 - by0, 100, 16);
  Finish();
}

TEST_F(CDistanceToolTest, AxesFollowTheDragWhileDefining) {
  if (!OpenFeatures()) GTEST_SKIP() << "corpus or document library missing";
  CVORNMeasureDistanceDialogBas* tool = OpenTool();
  ASSERT_NE(tool, nullptr);
  ASSERT_FALSE(tool->IsSnapToVertex());
  int32_t w = 0, h = 0;
  view->GetCanvasSize(w, h);
  const double pixel = view->GetWorldPerPixel(w, h, true);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  view->GetVisibleWorldRect(x0, y0, x1, y1);
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;

  Click(tool, 1212);
  CVORNCoordinateSystemDefinitionDialog* definition = tool->GetDefinitionDialog();
  ASSERT_EQ(tool->GetInputMode(), 1);
  Click(definition, 1287);  // Clear: no centre, no axes
  EXPECT_EQ(BlueOverTheBuffer().count, 0u);
  // A click places the centre with the axis at 0: x to the right, y upwards.
  tool->OnPointDown(cx, cy, 0);
  tool->OnPointUp(cx, cy, 0);
  const SBlueBox first = BlueOverTheBuffer();
  ASSERT_GE(first.count, 200u);
  EXPECT_NEAR(first.x1 - first.x0, 100, 12);
  EXPECT_NEAR(first.y1 - first.y0, 100, 16);
  // The centre pixel: the left end of x, the lower end of y.
  const int32_t px = first.x0, py = first.y1;

  // The next press and its drag turn the axes about that centre, at every step of the drag.
  const struct {
    double dx, dy;          // the pointer from the centre, in pixels (world y upwards)
    int32_t x0, y0, x1, y1;  // the blue rectangle from the centre pixel, in pixels
  } steps[] = {
      {0, 60, -100, -100, 0, 0},  // x up, y to the left
      {-60, 0, -100, 0, 0, 100},  // x to the left, y down
      {0, -60, 0, 0, 100, 100},   // x down, y to the right
  };
  tool->OnPointDown(cx + 60 * pixel, cy + 5 * pixel, 0);
  for (auto const& step : steps) {
    tool->OnPointDrag(cx + step.dx * pixel, cy + step.dy * pixel, 0);
    const SBlueBox box = BlueOverTheBuffer();
    SCOPED_TRACE(testing::Message() << "drag to (" << step.dx << ", " << step.dy << ")");
    EXPECT_EQ(definition->GetSystem().centreX, cx);
    EXPECT_EQ(definition->GetSystem().centreY, cy);
    ASSERT_GE(box.count, 200u);
    // The labels may reach a little beyond the lines' ends, and the heads a little aside.
    EXPECT_NEAR(box.x0, px + step.x0, 16);
    EXPECT_NEAR(box.y0, py + step.y0, 16);
    EXPECT_NEAR(box.x1, px + step.x1, 16);
    EXPECT_NEAR(box.y1, py + step.y1, 16);
  }
  tool->OnPointUp(cx, cy - 60 * pixel, 0);
  EXPECT_NEAR(definition->GetSystem().angle, 1.5 * std::numbers::pi, 1e-12);
  Click(definition, 1289);
  Finish();
}

// The convert window (1330) takes the view from the distance tool in definition mode: the tool
// and its dialog go, and the tool's figure and axes leave the view's picture.
TEST_F(CDistanceToolTest, TheConvertWindowReplacesTheToolWhileDefining) {
  if (!OpenFeatures()) GTEST_SKIP() << "corpus or document library missing";
  CVORNMeasureDistanceDialogBas* tool = OpenTool();
  ASSERT_NE(tool, nullptr);
  ASSERT_TRUE(MeasureAcross(tool));
  Click(tool, 1212);
  ASSERT_EQ(tool->GetInputMode(), 1);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  view->GetVisibleWorldRect(x0, y0, x1, y1);
  tool->OnPointDown((x0 + x1) / 2, (y0 + y1) / 2, 0);
  ASSERT_TRUE(Settled());
  CVORNRasterSurface buffer;
  ASSERT_TRUE(view->CopyBufferBitmap(buffer));
  ASSERT_GT(Differing(view->GetPresentationImage(), buffer), 50u);

  PostCommandTo(frame, 1330);
  CVORNConvertDialog* convert = nullptr;
  ASSERT_TRUE(Pump([&] {
    convert = dynamic_cast<CVORNConvertDialog*>(view->GetTool());
    return convert != nullptr && convert->IsShown();
  }));
  EXPECT_TRUE(convert->GetTitle().StartsWith("Convert the file - [")) << convert->GetTitle();
  for (wxWindow* top : wxTopLevelWindows) {
    EXPECT_EQ(dynamic_cast<CVORNMeasureDistanceDialogBas*>(top), nullptr);
    EXPECT_EQ(dynamic_cast<CVORNCoordinateSystemDefinitionDialog*>(top), nullptr);
  }
  // Pointer events of the drag still arriving go to the convert window, which ignores them.
  EXPECT_FALSE(view->GetTool()->OnPointDrag(x0, y0, 0));
  ASSERT_TRUE(Settled());
  ASSERT_TRUE(view->CopyBufferBitmap(buffer));
  EXPECT_EQ(Differing(view->GetPresentationImage(), buffer), 0u);

  // And the other way: the distance tool closes the convert window first.
  tool = OpenTool();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->GetTitle(), "Distance - [features.gds]");
  for (wxWindow* top : wxTopLevelWindows) EXPECT_EQ(dynamic_cast<CVORNConvertDialog*>(top), nullptr);
  EXPECT_FALSE(tool->GetPick().firstSet);
  Finish();
}

TEST_F(CDistanceToolTest, ANewTopStructureClearsTheMeasurement) {
  if (!OpenFeatures()) GTEST_SKIP() << "corpus or document library missing";
  CVORNMeasureDistanceDialogBas* tool = OpenTool();
  ASSERT_NE(tool, nullptr);
  ASSERT_TRUE(MeasureAcross(tool));
  ASSERT_TRUE(Settled());
  CVORNRasterSurface buffer;
  ASSERT_TRUE(view->CopyBufferBitmap(buffer));
  ASSERT_GT(Differing(view->GetPresentationImage(), buffer), 50u);
  CVORNStructureViewCalls* calls = VORNServiceRegistry().GetStructureViewCalls();
  ASSERT_NE(calls, nullptr);
  // What the Structures dialog's Apply ends in.
  calls->ShowChangedTopStructures(view);
  EXPECT_FALSE(tool->GetPick().firstSet);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(tool->GetFieldText(i).empty()) << i;
  // The figure leaves the picture with the new drawing.
  ASSERT_TRUE(Settled());
  ASSERT_TRUE(view->CopyBufferBitmap(buffer));
  EXPECT_EQ(Differing(view->GetPresentationImage(), buffer), 0u);
  Finish();
}

TEST_F(CDistanceToolTest, ClosingTheDocumentWindowWhileDefining) {
  if (!OpenFeatures()) GTEST_SKIP() << "corpus or document library missing";
  CVORNMeasureDistanceDialogBas* tool = OpenTool();
  ASSERT_NE(tool, nullptr);
  Click(tool, 1212);
  ASSERT_TRUE(tool->GetDefinitionDialog()->IsShown());
  tool->OnPointDown(10, 10, 0);
  window->Close(true);
  ASSERT_TRUE(Pump([&] { return Windows().empty(); }));
  quillon_test::PumpFor(std::chrono::milliseconds(50));
  Finish();
}

TEST_F(CDistanceToolTest, ClosedDuringADragTheFrameReturnsToZoomMode) {
  if (!OpenFeatures()) GTEST_SKIP() << "corpus or document library missing";
  CVORNMeasureDistanceDialogBas* tool = OpenTool();
  ASSERT_NE(tool, nullptr);
  ASSERT_EQ(frame->mouseMode, 3);
  tool->OnPointDown(100, 100, 0);
  tool->OnPointDrag(200, 300, 0);
  wxCloseEvent close(wxEVT_CLOSE_WINDOW, tool->GetId());
  close.SetEventObject(tool);
  tool->ProcessWindowEvent(close);
  EXPECT_TRUE(tool->IsClosing());
  // The drag goes on until the deferred destruction: the closing tool draws nothing.
  tool->OnPointDrag(250, 350, 0);
  EXPECT_FALSE(tool->UpdateOverlay(false));
  ASSERT_TRUE(Pump([&] { return view->GetTool() == nullptr && frame->mouseMode == 1; }));
  // A new tool after the close starts empty.
  tool = OpenTool();
  ASSERT_NE(tool, nullptr);
  EXPECT_FALSE(tool->GetPick().firstSet);
  Finish();
}

// Real pointer events through the toolkit: a press, a move and a release on the view in tool
// mode reach the tool as the world points of those pixels.
TEST_F(CDistanceToolTest, PointerEventsOfTheToolkitMakeAMeasurement) {
  if (!OpenFeatures()) GTEST_SKIP() << "corpus or document library missing";
  CVORNMeasureDistanceDialogBas* tool = OpenTool();
  ASSERT_NE(tool, nullptr);
  ASSERT_EQ(frame->mouseMode, 3);
  ASSERT_FALSE(tool->IsSnapToVertex());
  const wxSize client = view->GetClientSize();
  // Right of and below the tool window, which stands at the screen's corner.
  const wxPoint c1(client.x * 3 / 4 - 100, client.y * 3 / 4);
  const wxPoint c2(client.x * 3 / 4 + 120, client.y * 3 / 4 + 80);
  const wxPoint s1 = view->ClientToScreen(c1), s2 = view->ClientToScreen(c2);
  if (wxFindWindowAtPoint(s1) != view || wxFindWindowAtPoint(s2) != view)
    GTEST_SKIP() << "another window covers the view";
  // The world point of a client pixel, as the view maps it.
  auto world = [&](wxPoint const& c, double& wx, double& wy) {
    int32_t w = 0, h = 0, ux = 0, uy = 0;
    view->GetCanvasSize(w, h);
    view->CalcUnscrolledPosition(c.x, c.y, &ux, &uy);
    const SVORNFitTransform t = view->GetDeviceToWorld(w, h, true);
    wx = t.scaleX * ux + t.offsetX;
    wy = t.scaleY * uy + t.offsetY;
  };
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  world(c1, x1, y1);
  world(c2, x2, y2);

  wxUIActionSimulator user;
  user.MouseMove(s1);
  quillon_test::PumpFor(std::chrono::milliseconds(50));
  user.MouseDown();
  quillon_test::PumpFor(std::chrono::milliseconds(50));
  user.MouseMove((s1 + s2) / 2);
  quillon_test::PumpFor(std::chrono::milliseconds(50));
  user.MouseMove(s2);
  quillon_test::PumpFor(std::chrono::milliseconds(50));
  user.MouseUp();
  if (!Pump([&] { return tool->GetPick().IsComplete(); }))
    GTEST_SKIP() << "the pointer events did not reach the view";
  EXPECT_EQ(tool->GetFieldText(0), "(" + Text(x1) + ", " + Text(y1) + ")");
  EXPECT_EQ(tool->GetFieldText(1), "(" + Text(x2) + ", " + Text(y2) + ")");
  EXPECT_EQ(frame->mouseMode, 3);
  ASSERT_TRUE(WaitShown());
  Finish();
}

// Pictures for a person to look at, in build/screenshots: the tool over the drawing with a
// measurement and the axes of a defined system, the definition dialog and the entry dialog.
void ShootScreen(char const* name) {
  quillon_test::PumpFor(std::chrono::milliseconds(300));
  const std::string dir = QUILLON_SCREENSHOT_DIR;
  const std::string command = "mkdir -p '" + dir + "' && import -window root '" + dir + "/" +
                              name + ".png' 2>/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << name;
}

TEST_F(CDistanceToolTest, ScreenTheToolAndItsDialogs) {
  if (!OpenFeatures()) GTEST_SKIP() << "corpus or document library missing";
  frame->SetSize(0, 0, 900, 700);
  ASSERT_TRUE(WaitShown());
  CVORNMeasureDistanceDialogBas* tool = OpenTool();
  ASSERT_NE(tool, nullptr);
  tool->Move(920, 0);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  view->GetVisibleWorldRect(x0, y0, x1, y1);
  Choose(tool, 1211, 1);
  double vx = 0, vy = 0;
  if (!FindVertex(tool, vx, vy)) vx = x0 + (x1 - x0) * 0.3, vy = y0 + (y1 - y0) * 0.3;
  tool->OnPointDown(vx, vy, 0);
  Choose(tool, 1211, 0);
  tool->OnPointUp(x0 + (x1 - x0) * 0.7, y0 + (y1 - y0) * 0.6, 0);
  CVORNCoordinateSystemDefinitionDialog* definition = tool->GetDefinitionDialog();
  definition->GetSystem().centreX = (x0 + x1) / 2;
  definition->GetSystem().centreY = (y0 + y1) / 2;
  definition->GetSystem().centreValid = true;
  definition->GetSystem().angle = 0.5;
  definition->SetDefined(true);
  view->Redraw(false);
  ASSERT_TRUE(WaitShown());
  ShootScreen("distance-tool");

  Click(tool, 1212);
  definition->Move(1220, 0);
  ShootScreen("define-coordinate-system");
  Choose(definition, 1281, 1);
  wxTEST_DIALOG(Click(definition, 1283),
                CAnswer<CVORNEnterCoordsVectorDialog>([&](CVORNEnterCoordsVectorDialog* d) {
                  d->SetFieldText(0, "12.5");
                  d->SetFieldText(1, "-3");
                  d->Show();
                  d->Raise();
                  ShootScreen("enter-coords");
                  d->Hide();
                  return wxID_CANCEL;
                }));
  Click(definition, 1289);
  Finish();
}

}  // namespace
