// The tool-window base on screen: its overlay kept in step with the view, the vertex markers,
// the snap queries on a document of the real document library, and its lifetimes with the
// view's openers inside the program's main frame.

#include <wx/weakref.h>

#include <array>
#include <map>
#include <string>

#include "app_fixture.h"
#include "application_interface.h"
#include "base_tool.h"
#include "canvas_fixture.h"
#include "rectangles_document.h"
#include "structure_view_calls.h"
#include "child_frame.h"
#include "entity.h"
#include "transformation.h"

namespace view_test {
namespace {

constexpr uint32_t kRed = 0xFF0000;

// A tool that opens its protected state to the test and counts the slots it overrides.
class CTestTool : public CVORNBaseTool {
 public:
  CTestTool(CVORNChildCanvas* view, CVORNBaseApplicationInterface* doc, wxString const& title)
      : CVORNBaseTool(view, doc, 2, wxID_ANY, title, wxDefaultPosition, wxSize(200, 100)) {}
  // Counted under the name of the kind (in a base destructor the class information is the
  // base's already).
  ~CTestTool() override { ++Deletions()[kind]; }

  void DrawVertexMarkers() override {
    ++markerCalls;
    CVORNBaseTool::DrawVertexMarkers();
  }
  bool StoreSettings() override {
    ++storeCalls;
    return true;
  }
  void Clear() override { ++clearCalls; }
  bool RequestClose() override { return !refuseClose && CVORNBaseTool::RequestClose(); }
  void SetFlags(bool isClosing, bool wanted, bool shown) {
    closing = isClosing;
    markersWanted = wanted;
    markersShown = shown;
  }
  double SnapSize() { return SnapSizeWorld(); }

  // Deletions by class name, over the whole test program.
  static std::map<wxString, int>& Deletions() {
    static std::map<wxString, int> counts;
    return counts;
  }

  int markerCalls = 0;
  int storeCalls = 0;
  int clearCalls = 0;
  bool refuseClose = false;
  wxString kind = "CTestTool";

 private:
  wxDECLARE_ABSTRACT_CLASS(CTestTool);
};
wxIMPLEMENT_ABSTRACT_CLASS(CTestTool, CVORNBaseTool);

// The two kinds the view opens, told apart by their class information.
#define VORN_TEST_TOOL_KIND(Name)                                                          \
  class Name : public CTestTool {                                                          \
   public:                                                                                 \
    Name(CVORNChildCanvas* view, CVORNBaseApplicationInterface* doc, wxString const& title) \
        : CTestTool(view, doc, title) {                                                    \
      kind = #Name;                                                                        \
    }                                                                                      \
                                                                                           \
   private:                                                                                \
    wxDECLARE_ABSTRACT_CLASS(Name);                                                        \
  };                                                                                       \
  wxIMPLEMENT_ABSTRACT_CLASS(Name, CTestTool)

VORN_TEST_TOOL_KIND(CTestDistanceTool);
VORN_TEST_TOOL_KIND(CTestConvertTool);

int Deleted(char const* name) { return CTestTool::Deletions()[name]; }

std::unique_ptr<CVORNRasterSurface> Plain(int32_t w, int32_t h, uint32_t value) {
  auto image = std::make_unique<CVORNRasterSurface>();
  image->Create(w, h);
  image->Fill(value);
  return image;
}

class CBaseToolTest : public CCanvasTest {
 protected:
  void ClientSize(int32_t& cw, int32_t& ch) { canvas->GetClientSize(cw, ch); }
  // The buffer becomes one colour, as a forced hand-over leaves it.
  void FillBuffer(uint32_t value) {
    int32_t cw = 0, ch = 0;
    ClientSize(cw, ch);
    auto image = Plain(cw, ch, value);
    canvas->OnViewImageReady(nullptr, image.get(), {255, 255, 255, true}, VORN_COPY, cw, ch, 0, 0,
                             true);
  }
  void FillPresentation(uint32_t value) {
    int32_t cw = 0, ch = 0;
    ClientSize(cw, ch);
    auto image = Plain(cw, ch, value);
    canvas->PresentImage(image.get(), 0, 0, VORN_COPY);
  }
  uint32_t Shown(int32_t x, int32_t y) { return canvas->GetPresentationImage().Pixel(x, y); }
  // The full-canvas pixel of a world point under the view's transform.
  void DevicePoint(double x, double y, int32_t& X, int32_t& Y) {
    int32_t w = 0, h = 0;
    canvas->GetCanvasSize(w, h);
    const SVORNFitTransform t = canvas->GetDrawingEngine().ComputeViewTransform(w, h, true);
    X = int32_t(t.scaleX * x + t.offsetX);
    Y = int32_t(t.scaleY * y + t.offsetY);
  }
  // The 6 x 6 red ring at (X - 2, Y - 2) with its inside equal to the buffer.
  void ExpectMarker(int32_t X, int32_t Y, CVORNRasterSurface const& buffer) {
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(Shown(X - 2 + i, Y - 2), kRed) << X << "," << Y << " top " << i;
      EXPECT_EQ(Shown(X - 2 + i, Y + 3), kRed) << X << "," << Y << " bottom " << i;
      EXPECT_EQ(Shown(X - 2, Y - 2 + i), kRed) << X << "," << Y << " left " << i;
      EXPECT_EQ(Shown(X + 3, Y - 2 + i), kRed) << X << "," << Y << " right " << i;
    }
    for (int y = Y - 1; y <= Y + 2; ++y)
      for (int x = X - 1; x <= X + 2; ++x)
        EXPECT_EQ(Shown(x, y), buffer.Pixel(x, y)) << "inside at " << x << "," << y;
  }
};

// ---- the overlay

TEST_F(CBaseToolTest, EachRowOfTheOverlayTableDoesItsSteps) {
  struct SCase {
    char const* name;
    bool closing, drawn, wanted, shown;
    // What the window shows afterwards: A the kept overlay, B the view's new picture, C what
    // the window showed before.
    char shows;
    int markerCalls;
    bool shownAfter;
  };
  const std::vector<SCase> cases = {
      {"repaint, kept markers", false, false, true, true, 'A', 0, true},
      {"repaint, markers switched on", false, false, true, false, 'C', 1, true},
      {"repaint, markers switched off", false, false, false, true, 'B', 0, false},
      {"repaint, no markers", false, false, false, false, 'C', 0, false},
      {"rendering, markers", false, true, true, true, 'C', 1, true},
      {"rendering, no markers", false, true, false, true, 'B', 0, false},
      {"closing", true, false, true, true, 'B', 0, true},
  };
  constexpr uint32_t A = 0x0000AA, B = 0x00BB00, C = 0xCC0000;
  auto* tool = new CTestTool(canvas, nullptr, "overlay");
  EXPECT_EQ(canvas->GetTool(), tool);
  for (SCase const& c : cases) {
    FillBuffer(A);
    tool->CaptureView();
    FillBuffer(B);
    FillPresentation(C);
    tool->SetFlags(c.closing, c.wanted, c.shown);
    tool->markerCalls = 0;
    EXPECT_TRUE(tool->UpdateOverlay(c.drawn)) << c.name;
    const uint32_t expected = c.shows == 'A' ? A : c.shows == 'B' ? B : C;
    EXPECT_EQ(Shown(10, 10), expected) << c.name;
    EXPECT_EQ(tool->markerCalls, c.markerCalls) << c.name;
    EXPECT_EQ(tool->AreMarkersShown(), c.shownAfter) << c.name;
  }
  // Without a picture the overlay is empty, and putting it back paints nothing.
  tool->SetFlags(false, false, false);
  canvas->ReleaseBuffer();
  tool->CaptureView();
  EXPECT_EQ(tool->GetOverlay().Width(), 0);
  FillPresentation(C);
  tool->RestoreOverlay();
  EXPECT_EQ(Shown(10, 10), C);
  delete tool;
  EXPECT_EQ(canvas->GetTool(), nullptr);
}

TEST_F(CBaseToolTest, MarkersRingEachVisibleVertexAndAreFoundAnewAfterADrawing) {
  Show(canvas, MakeRectangles(host, {{0, 0, 8, 8}, {10, 0, 18, 8}, {20, 0, 28, 8}}));
  ASSERT_TRUE(WaitUntilShown(canvas));
  auto* tool = new CTestTool(canvas, canvas->GetApplicationInterface(), "markers");
  tool->SetFlags(false, true, false);
  EXPECT_TRUE(tool->UpdateOverlay(false));
  EXPECT_EQ(tool->markerCalls, 1);
  CVORNRasterSurface buffer;
  ASSERT_TRUE(canvas->CopyBufferBitmap(buffer));
  for (auto const& [x, y] : std::vector<std::pair<double, double>>{{0, 8}, {18, 0}, {28, 8}}) {
    int32_t X = 0, Y = 0;
    DevicePoint(x, y, X, Y);
    ExpectMarker(X, Y, buffer);
  }
  // A repaint with the markers shown only puts the kept overlay back.
  EXPECT_TRUE(tool->UpdateOverlay(false));
  EXPECT_EQ(tool->markerCalls, 1);

  // A new rendering at another size: the drawing's 1990 finds the markers at their new place.
  int32_t cw = 0, ch = 0;
  ClientSize(cw, ch);
  canvas->GetDrawingEngine().SetCanvasSize(2 * cw, 2 * ch);
  ASSERT_TRUE(RenderAgain(canvas));
  ASSERT_TRUE(quillon_test::PumpUntil([&] { return tool->markerCalls >= 2; }));
  quillon_test::PumpFor(std::chrono::milliseconds(30));
  ASSERT_TRUE(canvas->CopyBufferBitmap(buffer));
  int32_t X = 0, Y = 0;
  DevicePoint(0, 8, X, Y);
  ASSERT_LT(X + 3, cw);
  ASSERT_LT(Y + 3, ch);
  ExpectMarker(X, Y, buffer);
  delete tool;
}

// ---- snapping

TEST_F(CBaseToolTest, SnapToVertexTakesTheNearestVisibleVertexOfAnEntityNotBelowTheSnapSize) {
  // A and B are large; T is far below five pixels and nearest to the point.
  std::vector<SVORN2DBaseEntity*> made;
  Show(canvas, MakeRectangles(host, {{0, 0, 10, 10}, {100, 0, 110, 10}, {50, 50, 50.01, 50.01}},
                              &made));
  ASSERT_TRUE(WaitUntilShown(canvas));
  auto* tool = new CTestTool(canvas, canvas->GetApplicationInterface(), "snap");
  int32_t w = 0, h = 0;
  canvas->GetCanvasSize(w, h);
  // Without a main frame the snap size is 5 pixels.
  EXPECT_DOUBLE_EQ(tool->SnapSize(), 5.0 * canvas->GetDrawingEngine().GetWorldPerPixel(w, h, true));

  double x = -1, y = -1;
  ASSERT_TRUE(tool->SnapToVertex(x, y, 50, 49));
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 10);

  // A full canvas twice the client width: B lies outside the window and is never taken.
  int32_t cw = 0, ch = 0;
  ClientSize(cw, ch);
  canvas->GetDrawingEngine().SetCanvasSize(2 * cw, ch);
  int32_t bx = 0, by = 0;
  DevicePoint(100, 10, bx, by);
  ASSERT_GT(bx, cw);
  x = y = -1;
  ASSERT_TRUE(tool->SnapToVertex(x, y, 104, 8));
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 10);
  canvas->GetDrawingEngine().SetCanvasSize(w, h);

  // The nearer of two polygons, placed as they are.
  SVORN2DBaseEntity* found = nullptr;
  SVORN2DBaseTransformation placed;
  ASSERT_TRUE(tool->SnapToEntity(found, placed, 12, 5, 0xFFFFFFFF));
  EXPECT_EQ(found, made[0]);
  ASSERT_TRUE(tool->SnapToEntity(found, placed, 98, 5, 0xFFFFFFFF));
  EXPECT_EQ(found, made[1]);
  EXPECT_TRUE(placed.translationOnly);

  // Detached, the tool answers false and leaves its outputs alone.
  tool->DetachCanvas();
  x = y = -1;
  EXPECT_FALSE(tool->SnapToVertex(x, y, 50, 49));
  EXPECT_EQ(x, -1);
  found = nullptr;
  EXPECT_FALSE(tool->SnapToEntity(found, placed, 12, 5, 0xFFFFFFFF));
  EXPECT_EQ(found, nullptr);
  EXPECT_FALSE(tool->UpdateOverlay(true));
  // The view still holds the pointer: it forgets it before it deletes the tool.
  canvas->SetTool(nullptr);
  delete tool;
}

TEST_F(CBaseToolTest, ClearReachesTheToolFromTheViewAndFromButton1202) {
  canvas->ClearTool();  // without a tool: nothing
  auto* tool = new CTestTool(canvas, nullptr, "clear");
  canvas->ClearTool();
  wxCommandEvent button(wxEVT_BUTTON, 1202);
  button.SetEventObject(tool);
  tool->ProcessWindowEvent(button);
  EXPECT_EQ(tool->clearCalls, 2);
  delete tool;
}

// A tool that notes, when it is cleared, how many saved views its view still had.
class CHistoryTool : public CTestTool {
 public:
  using CTestTool::CTestTool;
  void Clear() override {
    CTestTool::Clear();
    savedViewsAtClear.push_back(canvas != nullptr ? int(canvas->GetSavedViews().size()) : -1);
  }
  std::vector<int> savedViewsAtClear;
};

TEST_F(CBaseToolTest, AChangeOfTheShownStructuresClearsTheToolBeforeTheZoomHistory) {
  CVORNStructureViewCalls* previous = VORNServiceRegistry().GetStructureViewCalls();
  InstallCanvasStructureViewCalls();
  canvas->SeedSavedViews({640, 480, 0, 0, {}});
  auto* tool = new CHistoryTool(canvas, nullptr, "history");
  StructureViewCalls().ShowChangedTopStructures(canvas);
  EXPECT_EQ(tool->clearCalls, 1);
  // Cleared while the zoom history still held its view: before the history is emptied.
  EXPECT_EQ(tool->savedViewsAtClear, std::vector<int>{1});
  delete tool;
  VORNServiceRegistry().SetStructureViewCalls(previous);
}

TEST_F(CBaseToolTest, ClosingStoresTheSettingsRepaintsTheViewAndDestroysTheWindow) {
  auto* tool = new CTestTool(canvas, nullptr, "closing");
  wxWeakRef<wxWindow> alive(tool);
  canvas->SetRedrawRequest(true);
  tool->Close();
  EXPECT_TRUE(tool->IsClosing());
  EXPECT_EQ(tool->storeCalls, 1);
  EXPECT_FALSE(canvas->GetRedrawRequest());  // Redraw(false)
  ASSERT_TRUE(quillon_test::PumpUntil([&] { return !alive; }));
  EXPECT_EQ(canvas->GetTool(), nullptr);

  // A tool that registers while a closed one waits for its deferred destruction stays the
  // view's tool when the closed one goes.
  auto* closed = new CTestTool(canvas, nullptr, "closed");
  alive = closed;
  closed->Close();
  auto* next = new CTestTool(canvas, nullptr, "next");
  ASSERT_TRUE(quillon_test::PumpUntil([&] { return !alive; }));
  EXPECT_EQ(canvas->GetTool(), next);
  delete next;
}

// ---- lifetimes with the openers, in the program's main frame

class CToolInMainFrame : public CAppRunTest {
 protected:
  void SetUp() override {
    CAppRunTest::SetUp();
    VORNServiceRegistry().SetToolFactory(
        VORN_TOOL_DISTANCE, {wxCLASSINFO(CTestDistanceTool),
                             [this](CVORNChildCanvas* view, CVORNBaseApplicationInterface* doc,
                                    int dimension) -> CVORNBaseTool* {
                               ++made["distance"];
                               EXPECT_EQ(dimension, 2);
                               return new CTestDistanceTool(view, doc, "distance tool");
                             }});
    VORNServiceRegistry().SetToolFactory(
        VORN_TOOL_CONVERT,
        {wxCLASSINFO(CTestConvertTool),
         [this](CVORNChildCanvas* view, CVORNBaseApplicationInterface* doc, int) -> CVORNBaseTool* {
           ++made["convert"];
           return new CTestConvertTool(view, doc, "convert tool");
         }});
    CTestTool::Deletions().clear();
  }
  void TearDown() override {
    VORNServiceRegistry().SetToolFactory(VORN_TOOL_DISTANCE, {});
    VORNServiceRegistry().SetToolFactory(VORN_TOOL_CONVERT, {});
    CAppRunTest::TearDown();
  }

  CVORNChildCanvas* OpenView(wxString const& title, CVORNChildFrame** windowOut = nullptr) {
    CVORNChildFrame* window = MakeDocumentWindow(title);
    CVORNChildCanvas* view = CCanvasViewMaker::Make(window);
    window->SetCanvas(view);
    view->SetApplicationInterface(loader.MakeSquares(4));
    view->SetTopStructures(true, 0, nullptr);
    view->Redraw(true);
    if (windowOut != nullptr) *windowOut = window;
    return view;
  }

  struct CCanvasViewMaker : CCanvasTest {
    static CVORNChildCanvas* Make(wxWindow* parent) { return MakeCanvas(parent); }
  };
  CViewHost loader;
  std::map<std::string, int> made;
};

TEST_F(CToolInMainFrame, EveryRouteDeletesTheToolExactlyOnce) {
  ASSERT_NE(Start(), nullptr);
  CVORNChildFrame* window = nullptr;
  CVORNChildCanvas* view = OpenView("doc", &window);

  // The close box.
  view->ShowDistanceTool();
  CVORNBaseTool* tool = view->GetTool();
  ASSERT_NE(tool, nullptr);
  EXPECT_TRUE(tool->IsShown());
  EXPECT_EQ(tool->GetTitle(), "Distance - [doc]");
  EXPECT_EQ(tool->GetParent(), frame);
  wxCloseEvent close(wxEVT_CLOSE_WINDOW, tool->GetId());
  close.SetEventObject(tool);
  tool->ProcessWindowEvent(close);
  ASSERT_TRUE(Pump([&] { return Deleted("CTestDistanceTool") == 1; }));
  EXPECT_EQ(view->GetTool(), nullptr);

  // The button 1201.
  view->ShowDistanceTool();
  tool = view->GetTool();
  ASSERT_NE(tool, nullptr);
  wxCommandEvent button(wxEVT_BUTTON, 1201);
  button.SetEventObject(tool);
  tool->ProcessWindowEvent(button);
  ASSERT_TRUE(Pump([&] { return Deleted("CTestDistanceTool") == 2; }));
  EXPECT_EQ(view->GetTool(), nullptr);

  // Replaced by the other kind: the old one goes at once.
  view->ShowDistanceTool();
  view->ShowConvertWindow();
  EXPECT_EQ(Deleted("CTestDistanceTool"), 3);
  tool = view->GetTool();
  ASSERT_NE(tool, nullptr);
  EXPECT_TRUE(tool->IsKindOf(wxCLASSINFO(CTestConvertTool)));
  EXPECT_EQ(tool->GetTitle(), "Convert the file - [doc]");

  // The same kind again only raises and shows it.
  tool->Hide();
  view->ShowConvertWindow();
  EXPECT_EQ(made["convert"], 1);
  EXPECT_EQ(view->GetTool(), tool);
  EXPECT_TRUE(tool->IsShown());

  // The document window closed under the tool.
  wxWeakRef<wxWindow> windowAlive(window);
  window->Destroy();
  ASSERT_TRUE(Pump([&] { return !windowAlive; }));
  quillon_test::PumpFor(std::chrono::milliseconds(30));
  EXPECT_EQ(Deleted("CTestConvertTool"), 1);
  EXPECT_EQ(Deleted("CTestDistanceTool"), 3);
  EXPECT_EQ(made["distance"], 3);
  Finish();
}

TEST_F(CToolInMainFrame, ClosingInToolModeReturnsToTheZoomModeExceptDuringShutdown) {
  ASSERT_NE(Start(), nullptr);
  CVORNChildCanvas* view = OpenView("doc");
  CCommandRecorder recorder(frame, 1120, 1120, true);
  frame->mouseMode = 3;
  view->ShowDistanceTool();
  ASSERT_NE(view->GetTool(), nullptr);
  view->GetTool()->RequestClose();
  EXPECT_TRUE(recorder.ids.empty());  // queued
  ASSERT_TRUE(Pump([&] { return Deleted("CTestDistanceTool") == 1 && !recorder.ids.empty(); }));
  EXPECT_EQ(recorder.ids, std::vector<int>({1120}));

  frame->mouseMode = 3;
  frame->closing = true;
  view->ShowDistanceTool();
  delete view->GetTool();
  quillon_test::PumpFor(std::chrono::milliseconds(30));
  EXPECT_EQ(recorder.ids, std::vector<int>({1120}));
  frame->closing = false;
  frame->mouseMode = 0;
  Finish();
}

TEST_F(CToolInMainFrame, AToolThatRefusesToCloseIsKeptAndNoSecondOneOpens) {
  ASSERT_NE(Start(), nullptr);
  CVORNChildCanvas* view = OpenView("doc");
  view->ShowDistanceTool();
  auto* tool = dynamic_cast<CTestTool*>(view->GetTool());
  ASSERT_NE(tool, nullptr);
  tool->refuseClose = true;
  view->ShowConvertWindow();
  EXPECT_EQ(made["convert"], 0);
  EXPECT_EQ(view->GetTool(), tool);
  tool->refuseClose = false;
  Finish();
  EXPECT_EQ(Deleted("CTestDistanceTool"), 1);
}

TEST_F(CToolInMainFrame, TheDistanceToolGivesTheFocusBackToTheView) {
  ASSERT_NE(Start(), nullptr);
  CVORNChildCanvas* view = OpenView("doc");
  view->ShowDistanceTool();
  ASSERT_NE(view->GetTool(), nullptr);
  EXPECT_TRUE(Pump([&] { return wxWindow::FindFocus() == view; }));
  Finish();
}

TEST_F(CToolInMainFrame, AViewOutsideADocumentWindowKeepsTheToolsOwnTitle) {
  ASSERT_NE(Start(), nullptr);
  auto* plain = new wxFrame(frame, wxID_ANY, "plain", wxPoint(0, 0), wxSize(300, 200));
  plain->Show();
  CVORNChildCanvas* view = CCanvasViewMaker::Make(plain);
  view->ShowDistanceTool();
  ASSERT_NE(view->GetTool(), nullptr);
  EXPECT_EQ(view->GetTool()->GetTitle(), "distance tool");
  wxWeakRef<wxWindow> alive(plain);
  plain->Destroy();
  ASSERT_TRUE(Pump([&] { return !alive; }));
  EXPECT_EQ(Deleted("CTestDistanceTool"), 1);
  Finish();
}

}  // namespace
}  // namespace view_test
