#pragma once

// A document view drawn on drawer threads, headless: a settable host, a real document of
// rectangles, an engine and the recording view, which owns the view's drawer thread in a
// registry as the canvas does. Shared by the drawer thread tests and the headless view bench.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "document.h"
#include "drawer_thread.h"
#include "engine_fakes.h"
#include "entity_classes.h"
#include "raster_surface.h"

namespace thread_test {

using engine_test::CHostScope;
using engine_test::CRecordingView;
using engine_test::CSettingsHost;
using engine_test::SHandOver;

// count unit squares in rows of side squares, one unit apart, on layer number layer (none when
// layer < -1), as one file read into the document.
inline void AddSquares(CVORN2DApplicationInterface& doc, int count, int side, int16_t layer,
                       double x = 0, double y = 0) {
  doc.StartReadingFile("squares");
  for (int i = 0; i < count; ++i) {
    auto* p = dynamic_cast<SVORN2DBasePolygon*>(doc.Create2DEntity(BaseEntityPolygon));
    const double x0 = x + 2.0 * (i % side), y0 = y + 2.0 * (i / side);
    double xy[10] = {x0, y0, x0 + 1, y0, x0 + 1, y0 + 1, x0, y0 + 1, x0, y0};
    p->SetXYCoords(10, xy);
    if (layer >= -1) doc.InsertEntityIntoLayer(layer, p, 0, 0);
    doc.AddEntity(p, VORNEntityCategoryMain);
  }
  doc.EndReadingFile(false);
}

// The view's drawing thread by thread: the engine starts it at each Redraw.
struct SViewHarness {
  CSettingsHost host;
  CHostScope scope{&host};
  CVORN2DApplicationInterface doc;
  std::unique_ptr<CVORNDrawingEngine> engine;
  // Last: its registry joins the threads before the engine and the document go.
  CRecordingView view;

  explicit SViewHarness(int32_t w = 200, int32_t h = 160) {
    engine = std::make_unique<CVORNDrawingEngine>(&doc, &view);
    view.engine = engine.get();
    view.threadedDrawing = true;
    view.clientWidth = w;
    view.clientHeight = h;
    engine->SetCanvasSize(w, h);
    surface.Create(w, h);
  }
  ~SViewHarness() { view.registry.Stop(); }

  // One paint of the view: the engine starts a drawer thread.
  bool Paint() { return engine->Redraw(surface, nullptr, 1); }

  // Waits (at most 20 s) until no thread is registered, then joins the reaped ones.
  bool WaitForEnd() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (view.registry.IsDrawing()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    view.registry.JoinReaped();
    return true;
  }

  // The parameters the engine fills for the view now, by a synchronous drawing.
  CVORN2DDrawerParams ViewParams() {
    view.threadedDrawing = false;
    engine->Redraw(surface, nullptr, 1);
    view.threadedDrawing = true;
    return engine->GetParams();
  }
  SVORNDrawingArea WholeArea() const {
    SVORNDrawingArea a;
    a.width = surface.Width();
    a.height = surface.Height();
    a.x1 = a.width;
    a.y1 = a.height;
    return a;
  }

  CVORNRasterSurface surface;
};

// The notes a drawer thread makes through the view, in order: images, repaint requests, tool
// notifications, exit hooks and posts.
inline std::vector<std::string> ThreadNotes(std::vector<std::string> const& calls) {
  std::vector<std::string> out;
  for (auto const& c : calls) {
    const bool image = c.rfind("image:", 0) == 0;
    const bool exit = c.find("ThreadExit") != std::string::npos;
    const bool post = c.size() == 4 && c[0] == '1';
    if (image || exit || post || c == "Redraw(0)" || c == "NotifyToolDrawn") out.push_back(c);
  }
  return out;
}

}  // namespace thread_test
