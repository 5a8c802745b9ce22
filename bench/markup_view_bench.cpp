// One repaint of a document view from its kept picture (Redraw(false), the paint path on the GUI
// thread) with 10,000 markup lines, circles, arcs, ellipses and texts, then with 10,000 lines
// alone, over a document whose top list holds 100,000 squares, in a 1600 x 1200 canvas of a
// bare frame (run under Xvfb: make bench does). Target: at most 30 ms. Then one Select pick over
// those entities, the last motion of a 5,000-sample free-style stroke, and the same repaint
// without markup, for the markup's share.

#include <wx/wx.h>

#include <chrono>
#include <cmath>

#include "child_canvas.h"
#include "document.h"
#include "drawing_host.h"
#include "entity_classes.h"
#include "markup.h"
#include "markup_freestyle.h"
#include "markup_helper_window.h"
#include "view_bench_support.h"

namespace {

using namespace bench;

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;

class CHost : public CVORNDrawingHost {
 public:
  void SetStatusMessage(std::string const&) override {}
  CVORNBaseApplicationInterface* CreateApplicationInterface() override { return nullptr; }
  bool DeleteApplicationInterface(CVORNBaseApplicationInterface*&) override { return false; }
};

// 10,000 markup lines of the line tool, pen widths 1 to 8 in turn.
void AddLineMarkup(CVORN2DApplicationInterface& d) {
  for (int i = 0; i < 10000; ++i) {
    auto* p = dynamic_cast<SVORN2DBasePolyline*>(d.Create2DEntity(BaseEntityPolyline));
    const double x = 0.6 * (i % 10000), y = 1666.0 * (i % 7) / 7.0;
    double xy[4] = {x, y, x + 300, y + 150};
    p->SetXYCoords(4, xy);
    p->SetWidth(1 + i % 8);
    p->SetAttribute(0x200);
    p->SetSubType(static_cast<enum2DBasePolylineType>(6));
    p->SetRGBColor(255, 0, static_cast<unsigned char>(i % 256));
    d.AddEntity(p, VORNEntityCategoryMarkup);
  }
}

// 10,000 markup entities: lines, circles, arcs, ellipses and texts in turn, as the markup tools
// make them.
void AddMixedMarkup(CVORN2DApplicationInterface& d) {
  for (int i = 0; i < 10000; ++i) {
    const double x = 0.6 * (i % 10000), y = 1666.0 * (i % 7) / 7.0;
    SVORN2DBaseEntity* e = nullptr;
    switch (i % 5) {
      case 0: {
        auto* p = dynamic_cast<SVORN2DBasePolyline*>(d.Create2DEntity(BaseEntityPolyline));
        double xy[4] = {x, y, x + 300, y + 150};
        p->SetXYCoords(4, xy);
        p->SetWidth(1 + i % 8);
        p->SetAttribute(0x200);
        p->SetSubType(static_cast<enum2DBasePolylineType>(6));
        e = p;
        break;
      }
      case 1: {
        auto* c = dynamic_cast<SVORN2DBaseCircle*>(d.Create2DEntity(BaseEntityCircle));
        double xy[2] = {x, y};
        c->SetXYCoords(2, xy);
        c->SetRadius(60);
        c->SetPenWidth(2);
        c->SetFilled(false);
        c->SetAttribute(0x200);
        e = c;
        break;
      }
      case 2: {
        auto* a = dynamic_cast<SVORN2DBaseArc*>(d.Create2DEntity(BaseEntityArc));
        double xy[6] = {x, y, x + 80, y, x, y + 80};
        a->SetXYCoords(6, xy);
        a->SetPenWidth(3);
        a->SetAttribute(0x201);
        e = a;
        break;
      }
      case 3: {
        auto* el = dynamic_cast<SVORN2DBaseEllipse*>(d.Create2DEntity(BaseEntityEllipse));
        double xy[4] = {x, y, x + 90, y + 30};
        el->SetXYCoords(4, xy);
        el->SetHalfMajorAxis(95);
        el->SetHalfMinorAxis(40);
        e = el;
        break;
      }
      default: {
        auto* t = dynamic_cast<SVORN2DBaseText*>(d.Create2DEntity(BaseEntityText));
        double xy[2] = {x, y};
        t->SetXYCoords(2, xy);
        t->CopyString(t->text, "check\nthis");
        t->size = 10;
        t->attribute = 0x200;
        t->SetSubType(static_cast<enum2DBaseTextType>(1));
        e = t;
        break;
      }
    }
    e->SetRGBColor(255, 0, static_cast<unsigned char>(i % 256));
    d.AddEntity(e, VORNEntityCategoryMarkup);
  }
}

struct SView {
  CHost host;
  CVORN2DApplicationInterface document;
  wxFrame* frame = nullptr;
  CVORNChildCanvas* canvas = nullptr;

  SView() {
    document.StartReadingFile("squares");
    for (int i = 0; i < 100000; ++i) {
      SVORN2DBaseEntity* e = document.Create2DEntity(BaseEntityPolygon);
      const double x = 10.0 * (i % 600), y = 10.0 * (i / 600);
      double xy[10] = {x, y, x + 8, y, x + 8, y + 8, x, y + 8, x, y};
      e->SetXYCoords(10, xy);
      document.InsertEntityIntoLayer(1, e, 0, 0);
      document.AddEntity(e, VORNEntityCategoryMain);
    }
    document.EndReadingFile(false);
    AddMixedMarkup(document);
    SetDrawingHost(&host);
    frame = new wxFrame(nullptr, wxID_ANY, "view", wxPoint(0, 0), wxSize(kWidth, kHeight));
    frame->Show();
    PumpUntil([&] { return frame->IsShownOnScreen(); }, std::chrono::seconds(5));
    frame->SetClientSize(kWidth, kHeight);
    canvas = new CVORNChildCanvas(frame, wxPoint(0, 0), frame->GetClientSize());
    const wxSize client = canvas->GetClientSize();
    canvas->SetScrollbars(10, 10, client.x / 10, client.y / 10, 0, 0);
    canvas->GetDrawingEngine().SetCanvasSize(client.x, client.y);
    canvas->SetViewId(1);
    canvas->SetApplicationInterface(&document);
    canvas->SetTopStructures(true, 0, nullptr);
    VORNInstallMarkupControllerFactory();
    canvas->CreateMarkup();
    canvas->Redraw(true);
    PumpUntil([&] { return Shown(); }, std::chrono::seconds(60));
  }
  ~SView() {
    if (canvas != nullptr) canvas->CloseMarkup(false);
    if (frame != nullptr) frame->Destroy();
    for (int i = 0; i < 20; ++i) PumpOnce();
    SetDrawingHost(nullptr);
  }
  bool Shown() {
    return bench::ViewShown(canvas);
  }
};

SView*& TheView() {
  static SView* view = nullptr;
  return view;
}

void BM_RepaintWithMarkup(benchmark::State& state) {
  SView* view = TheView();
  if (view == nullptr || view->canvas == nullptr || !view->Shown()) {
    state.SkipWithError("the view could not be shown");
    return;
  }
  for (auto _ : state) {
    view->canvas->Redraw(false);
    view->canvas->Update();  // the paint, on this thread
  }
  state.counters["markup"] = view->document.GetNumEntities(VORNEntityCategoryMarkup);
}
BENCHMARK(BM_RepaintWithMarkup)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// The same repaint with 10,000 lines of the line tool instead (pen widths 1 to 8); the mixed
// markup is put back afterwards.
void BM_RepaintWith10000Lines(benchmark::State& state) {
  SView* view = TheView();
  if (view == nullptr || view->canvas == nullptr || !view->Shown()) {
    state.SkipWithError("the view could not be shown");
    return;
  }
  view->canvas->CloseMarkup(false);
  AddLineMarkup(view->document);
  view->canvas->CreateMarkup();
  for (auto _ : state) {
    view->canvas->Redraw(false);
    view->canvas->Update();
  }
  state.counters["markup"] = view->document.GetNumEntities(VORNEntityCategoryMarkup);
  view->canvas->CloseMarkup(false);
  AddMixedMarkup(view->document);
  view->canvas->CreateMarkup();
}
BENCHMARK(BM_RepaintWith10000Lines)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// One Select pick (press and release) over the 10,000 markup entities: the nearest in view.
void BM_SelectPick(benchmark::State& state) {
  SView* view = TheView();
  auto* markup = view ? dynamic_cast<CVORNMarkup*>(view->canvas->GetMarkupController()) : nullptr;
  if (markup == nullptr) {
    state.SkipWithError("no markup");
    return;
  }
  markup->SetTool(1, false);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  view->canvas->GetVisibleWorldRect(x0, y0, x1, y1);
  int i = 0;
  for (auto _ : state) {
    const double x = x0 + (x1 - x0) * ((i * 37) % 100) / 100.0, y = y0 + (y1 - y0) * ((i * 61) % 100) / 100.0;
    markup->OnLeftDown(x, y, 0);
    markup->OnLeftUp(x, y, 0);
    ++i;
  }
  markup->SetTool(0, false);
}
BENCHMARK(BM_SelectPick)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// The view as the free-style tool draws on it: the canvas's world lines and markers into the
// presentation image, each presented at once, as the program's markup adapter does.
class CCanvasStrokeView : public CVORNMarkupView {
 public:
  explicit CCanvasStrokeView(CVORNChildCanvas* canvas) : canvas(canvas) {}
  void Redraw(bool render) override { canvas->Redraw(render); }
  void DrawEntities(std::vector<SVORNMarkupDrawItem> const&, SVORN2DBaseTransformation*) override {}
  void DrawLine(double x1, double y1, double x2, double y2, SVORNMarkupColour c,
                int pen) override {
    canvas->DrawWorldLine(x1, y1, x2, y2, wxPen(wxColour(c.r, c.g, c.b), pen, wxPENSTYLE_SOLID),
                          VORN_COPY);
  }
  void DrawMarker(double x, double y, int size, SVORNMarkupColour c) override {
    canvas->DrawWorldMarker(x, y, size, wxColour(c.r, c.g, c.b), VORN_COPY);
  }
  void DrawText(double, double, char const*, SVORNMarkupColour) override {}
  void DrawCircle(double, double, double, SVORNMarkupColour, int) override {}
  void DrawArc(double, double, double, double, double, double, SVORNMarkupColour, int) override {}
  void DrawEllipse(double, double, double, double, double, SVORNMarkupColour) override {}
  void GetCanvasSize(int32_t& w, int32_t& h) override { canvas->GetCanvasSize(w, h); }
  double GetWorldPerPixel(int32_t w, int32_t h) override {
    return canvas->GetWorldPerPixel(w, h, true);
  }
  void GetVisibleWorldRect(double& a, double& b, double& c, double& d) override {
    canvas->GetVisibleWorldRect(a, b, c, d);
  }
  bool CanZoomPrevious() override { return false; }
  bool CanZoomNext() override { return false; }
  void ShowPopupMenu(std::vector<SVORNMenuEntry> const&, int, int) override {}
  bool EnterText(SVORNMarkupTextFont&, std::string&) override { return false; }

 private:
  CVORNChildCanvas* canvas;
};

// A free-style tool whose stroke is laid down without drawing, so that only the last motion
// draws.
class CSeededStroke : public CVORNMarkupFreeStyle {
 public:
  CSeededStroke(CVORNMarkupView* view, CVORNBaseApplicationInterface* document)
      : CVORNMarkupFreeStyle(nullptr, view, document, false) {
    SetPenWidth(3);
  }
  void Seed(std::vector<SVORNMarkupPoint> const& samples) {
    Clear();
    vertices.assign(samples.begin(), samples.end() - 1);
    anchorPoint = currentPoint = samples.back();
    hasAnchor = true;
  }
};

// The GUI-thread time of the last motion of a free-style stroke of 5,000 samples: the motion
// draws the whole stroke again into the presentation image and presents it, without a repaint.
void BM_FreeStyleLastMotionOf5000(benchmark::State& state) {
  SView* view = TheView();
  if (view == nullptr || view->canvas == nullptr || !view->Shown()) {
    state.SkipWithError("the view could not be shown");
    return;
  }
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  view->canvas->GetVisibleWorldRect(x0, y0, x1, y1);
  std::vector<SVORNMarkupPoint> samples;
  for (int i = 0; i < 5000; ++i) {
    const double t = i / 5000.0;
    samples.push_back({x0 + (x1 - x0) * (0.1 + 0.8 * t),
                       y0 + (y1 - y0) * (0.5 + 0.3 * std::sin(40 * t)), 0});
  }
  const SVORNMarkupPoint last = samples.back();
  samples.pop_back();  // 4,998 stored samples and the anchor; the motion adds the 5,000th
  CCanvasStrokeView strokeView(view->canvas);
  CSeededStroke tool(&strokeView, &view->document);
  for (auto _ : state) {
    state.PauseTiming();
    tool.Seed(samples);
    state.ResumeTiming();
    tool.OnMotion(last.x, last.y, last.z);
  }
  state.counters["samples"] = double(tool.GetVertices().size() + 1);
  view->canvas->Redraw(false);
  view->canvas->Update();
}
BENCHMARK(BM_FreeStyleLastMotionOf5000)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();

// The same repaint once the markup is closed (its entities gone): the share of the markup.
void BM_RepaintWithoutMarkup(benchmark::State& state) {
  SView* view = TheView();
  if (view == nullptr || view->canvas == nullptr || !view->Shown()) {
    state.SkipWithError("the view could not be shown");
    return;
  }
  view->canvas->CloseMarkup(false);
  for (auto _ : state) {
    view->canvas->Redraw(false);
    view->canvas->Update();
  }
}
BENCHMARK(BM_RepaintWithoutMarkup)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWindowBenchmarks(
      argc, argv, "markup_view_bench", [] { TheView() = new SView; },
      [] {
        delete TheView();
        TheView() = nullptr;
      });
}
