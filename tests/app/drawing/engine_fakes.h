#pragma once

// Test doubles of the engine tests: a host with settable settings that keeps the documents it
// is given, and a view that records what the engine asks and does.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base_drawing_view.h"
#include "document.h"
#include "drawing_engine.h"
#include "drawing_host.h"
#include "raster_surface.h"

namespace engine_test {

// Hands out real documents and deletes only those; a document the test owns is left alone.
class CSettingsHost : public CVORNDrawingHost {
 public:
  ~CSettingsHost() override {
    for (auto* d : made) delete d;
  }
  void SetStatusMessage(std::string const& text) override { messages.push_back(text); }
  CVORNBaseApplicationInterface* CreateApplicationInterface() override {
    auto* d = new CVORN2DApplicationInterface();
    made.insert(d);
    return d;
  }
  bool DeleteApplicationInterface(CVORNBaseApplicationInterface*& doc) override {
    if (doc == nullptr) return false;
    ++deleteCalls;
    if (made.erase(doc)) delete doc;
    doc = nullptr;
    return true;
  }
  SVORNDrawingSettings GetDrawingSettings() override {
    ++settingsReads;
    return settings;
  }

  SVORNDrawingSettings settings;
  std::vector<std::string> messages;
  int deleteCalls = 0;
  int settingsReads = 0;

 private:
  std::set<CVORNBaseApplicationInterface*> made;
};

// Installs a host for the length of a scope.
class CHostScope {
 public:
  explicit CHostScope(CVORNDrawingHost* host) { SetDrawingHost(host); }
  ~CHostScope() { SetDrawingHost(nullptr); }
};

// Notes every action by name (with its argument where it has one) and answers the queries from
// its fields. The layer entries go to the engine, as the canvas's do.
class CRecordingView : public CVORNBaseDrawingView {
 public:
  SVORNColour GetBackgroundColour() const override { return background; }
  void GetClientSize(int32_t& w, int32_t& h) const override {
    w = clientWidth;
    h = clientHeight;
  }
  void CalcUnscrolledPosition(int32_t x, int32_t y, int32_t& fx, int32_t& fy) const override {
    fx = x + scrollX;
    fy = y + scrollY;
  }
  bool IsRedrawNeeded() override { return redrawNeeded; }
  void GetSavedClientSize(int32_t& w, int32_t& h) const override {
    w = savedClientWidth;
    h = savedClientHeight;
  }
  void GetSavedCanvasSize(int32_t& w, int32_t& h) const override {
    w = savedCanvasWidth;
    h = savedCanvasHeight;
  }
  void GetAnchor(int32_t& x, int32_t& y) const override {
    x = anchorX;
    y = anchorY;
  }
  double GetMagnifyWindowZoom() const override { return magnifyWindowZoom; }
  bool IsThreadedDrawing() const override { return threadedDrawing; }
  int32_t GetFileType() const override { return fileType; }
  bool HasSavedViews() const override { return !savedViews.empty(); }

  void SetBackgroundColour(SVORNColour const& colour) override {
    background = colour;
    Note("SetBackgroundColour");
  }
  void RepaintBuffer() override { Note("RepaintBuffer"); }
  void ReplaceBuffer(std::unique_ptr<CVORNRasterSurface> image) override {
    buffer = std::move(image);
    Note("ReplaceBuffer");
  }
  void UpdateToolOverlay(bool after) override { Note(after ? "UpdateOverlay(1)" : "UpdateOverlay(0)"); }
  void DrawMarkup(bool after) override { Note(after ? "DrawMarkup(1)" : "DrawMarkup(0)"); }
  bool SaveViewState() override {
    Note("SaveViewState");
    return true;
  }
  void SetRedrawRequest(bool again) override {
    Note(again ? "SetRedrawRequest(1)" : "SetRedrawRequest(0)");
  }
  void SeedSavedViews(SVORNSavedViewSeed const& seed) override {
    savedViews.push_back(seed);
    Note("SeedSavedViews");
  }
  void NotifyBirdsEyeMoved() override { Note("NotifyBirdsEyeMoved"); }
  void StopDrawing() override { Note("StopDrawing"); }
  void BeginBusy() override { Note("BeginBusy"); }
  void EndBusy() override { Note("EndBusy"); }
  SVORNColour GetLayerColour(int32_t layer) override {
    colourAsked.push_back(layer);
    return engine->GetLayerColour(layer);
  }
  SVORNBrush GetLayerBrush(int32_t layer) override {
    brushAsked.push_back(layer);
    return engine->GetLayerBrush(layer);
  }
  void SetLayerColour(int32_t layer, SVORNColour const& colour) override {
    engine->SetLayerColour(layer, colour);
  }
  void SetLayerBrush(int32_t layer, SVORNBrush const& brush) override {
    engine->SetLayerBrush(layer, brush);
  }

  // The actions noted, in order, leaving out the layer entries.
  std::vector<std::string> calls;
  CVORNDrawingEngine* engine = nullptr;
  SVORNColour background{255, 255, 255, true};
  int32_t clientWidth = 100;
  int32_t clientHeight = 80;
  int32_t scrollX = 0;
  int32_t scrollY = 0;
  bool redrawNeeded = true;
  int32_t savedClientWidth = 0;
  int32_t savedClientHeight = 0;
  int32_t savedCanvasWidth = 0;
  int32_t savedCanvasHeight = 0;
  int32_t anchorX = -1;
  int32_t anchorY = -1;
  double magnifyWindowZoom = 5.0;
  bool threadedDrawing = true;
  int32_t fileType = 1;
  std::vector<SVORNSavedViewSeed> savedViews;
  std::unique_ptr<CVORNRasterSurface> buffer;
  std::vector<int32_t> colourAsked;
  std::vector<int32_t> brushAsked;

 private:
  void Note(char const* name) { calls.emplace_back(name); }
};

}  // namespace engine_test
