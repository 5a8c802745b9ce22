#pragma once

// Test doubles of the engine tests: a host with settable settings that keeps the documents it
// is given, and a view that records what the engine asks and does.

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base_drawing_view.h"
#include "document.h"
#include "drawer.h"
#include "drawer_thread.h"
#include "drawer_thread_registry.h"
#include "drawing_engine.h"
#include "drawing_host.h"
#include "raster_surface.h"

namespace engine_test {

// Hands out real documents and deletes only those; a document the test owns is left alone.
// Drawer threads tell it their status texts and make their scratch documents through it,
// several at once: the texts and the documents are kept under a lock.
class CSettingsHost : public CVORNDrawingHost {
 public:
  ~CSettingsHost() override {
    for (auto* d : made) delete d;
  }
  void SetStatusMessage(std::string const& text) override {
    std::lock_guard<std::mutex> guard(lock);
    messages.push_back(text);
  }
  CVORNBaseApplicationInterface* CreateApplicationInterface() override {
    auto* d = new CVORN2DApplicationInterface();
    std::lock_guard<std::mutex> guard(lock);
    made.insert(d);
    return d;
  }
  bool DeleteApplicationInterface(CVORNBaseApplicationInterface*& doc) override {
    if (doc == nullptr) return false;
    ++deleteCalls;
    bool ours = false;
    {
      std::lock_guard<std::mutex> guard(lock);
      ours = made.erase(doc) > 0;
    }
    if (ours) delete doc;
    doc = nullptr;
    return true;
  }
  SVORNDrawingSettings GetDrawingSettings() override {
    ++settingsReads;
    return settings;
  }

  SVORNDrawingSettings settings;
  std::atomic<int> deleteCalls{0};
  int settingsReads = 0;

 private:
  std::mutex lock;
  std::vector<std::string> messages;
  std::set<CVORNBaseApplicationInterface*> made;
};

// Installs a host for the length of a scope.
class CHostScope {
 public:
  explicit CHostScope(CVORNDrawingHost* host) { SetDrawingHost(host); }
  ~CHostScope() { SetDrawingHost(nullptr); }
};

// One image a drawer thread handed over: which hook, from which thread, and a copy of it.
struct SHandOver {
  std::string hook;  // "view", "birdsEye", "glass", "window"
  CVORN2DDrawerThread* caller = nullptr;
  std::thread::id threadId;
  SVORNColour background;
  int32_t function = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t sourceX = 0;
  int32_t sourceY = 0;
  bool forced = false;
  std::vector<uint32_t> pixels;  // width x height from (sourceX, sourceY), as the source holds it
  uint64_t drawnCount = 0;       // the caller's drawn entities at the hand-over
};

// Notes every action by name (with its argument where it has one) and answers the queries from
// its fields. The layer entries go to the engine, as the canvas's do. Its drawer thread lives
// in a registry, as the canvas's does; the notes are taken under a lock, since drawer threads
// call the hooks.
class CRecordingView : public CVORNBaseDrawingView {
 public:
  ~CRecordingView() override { registry.Stop(); }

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
    {
      std::lock_guard<std::mutex> lock(noteLock);
      background = colour;
    }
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
  void StopDrawing() override {
    Note("StopDrawing");
    const bool drawing = registry.IsDrawing();
    registry.Stop();
    // As the canvas does: the stopped drawing's tools are cleared here, not by its exit.
    if (drawing) {
      PostPauseToolDisable();
      PostPauseToolUncheck();
      PostStopToolDisable();
    }
  }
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

  std::map<int32_t, SVORNColour> GetLayerColours() override { return engine->GetLayerColours(); }
  std::map<int32_t, SVORNBrush> GetLayerBrushes() override { return engine->GetLayerBrushes(); }
  int GetTopStructureCount() override { return engine->GetTopStructureCount(); }
  bool GetTopStructures(int count, SVORNBaseEntity** out) override {
    return engine->GetTopStructures(count, out);
  }
  CVORNBaseApplicationInterface* GetApplicationInterface() override {
    return engine->GetApplicationInterface();
  }

  void SetViewThread(std::unique_ptr<CVORN2DDrawerThread> thread) override {
    Note("SetViewThread");
    registry.Register(std::move(thread));
  }
  CVORN2DDrawerThread* GetViewThread() override { return registry.Get(); }
  void StartRefreshTimer() override { Note("StartRefreshTimer"); }
  SVORNColour GetCurrentBackgroundColour() override {
    std::lock_guard<std::mutex> lock(noteLock);
    return background;
  }
  void OnViewImageReady(CVORN2DDrawerThread* caller, CVORNRasterSurface* source,
                        SVORNColour const& bg, int32_t function, int32_t w, int32_t h,
                        int32_t sx, int32_t sy, bool forced) override {
    Image("view", caller, source, bg, function, w, h, sx, sy, forced);
  }
  void OnBirdsEyeImageReady(CVORN2DDrawerThread* caller, CVORNRasterSurface* source,
                            SVORNColour const& bg, int32_t function, int32_t w, int32_t h,
                            int32_t sx, int32_t sy) override {
    Image("birdsEye", caller, source, bg, function, w, h, sx, sy, false);
  }
  void OnMagnifyGlassImageReady(CVORN2DDrawerThread* caller, CVORNRasterSurface* source,
                                SVORNColour const& bg, int32_t function, int32_t w, int32_t h,
                                int32_t sx, int32_t sy) override {
    Image("glass", caller, source, bg, function, w, h, sx, sy, false);
  }
  void OnMagnifyWindowImageReady(CVORN2DDrawerThread* caller, CVORNRasterSurface* source,
                                 SVORNColour const& bg, int32_t function, int32_t w, int32_t h,
                                 int32_t sx, int32_t sy) override {
    Image("window", caller, source, bg, function, w, h, sx, sy, false);
  }
  bool OnViewThreadExit(CVORN2DDrawerThread* thread) override {
    Note("OnViewThreadExit");
    return registry.OnThreadExit(thread);
  }
  void OnBirdsEyeThreadExit(CVORN2DDrawerThread*) override { Note("OnBirdsEyeThreadExit"); }
  void OnMagnifyGlassThreadExit(CVORN2DDrawerThread*) override {
    Note("OnMagnifyGlassThreadExit");
  }
  void OnMagnifyWindowThreadExit(CVORN2DDrawerThread*) override {
    Note("OnMagnifyWindowThreadExit");
  }
  void Redraw(bool again) override { Note(again ? "Redraw(1)" : "Redraw(0)"); }
  void NotifyToolDrawn() override { Note("NotifyToolDrawn"); }
  void PostPauseToolEnable() override { Note("1660"); }
  void PostPauseToolDisable() override { Note("1661"); }
  void PostPauseToolCheck() override { Note("1662"); }
  void PostPauseToolUncheck() override { Note("1663"); }
  void PostStopToolEnable() override { Note("1664"); }
  void PostStopToolDisable() override { Note("1665"); }
  void PostStopToolCheck() override { Note("1666"); }
  void PostStopToolUncheck() override { Note("1667"); }

  // Copies of what was noted so far; safe while drawer threads run.
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> lock(noteLock);
    return calls;
  }
  std::vector<SHandOver> Images() {
    std::lock_guard<std::mutex> lock(noteLock);
    return images;
  }
  size_t ImageCount() {
    std::lock_guard<std::mutex> lock(noteLock);
    return images.size();
  }
  // Whether the hooks keep a copy of every image's pixels.
  std::atomic<bool> copyPixels{true};

  CVORNDrawerThreadRegistry registry;
  // The actions noted, in order, leaving out the layer entries. Read directly only when no
  // drawer thread runs.
  std::vector<std::string> calls;
  std::vector<SHandOver> images;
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
  // The engine tests draw synchronously; the thread tests set it.
  bool threadedDrawing = false;
  int32_t fileType = 1;
  std::vector<SVORNSavedViewSeed> savedViews;
  std::unique_ptr<CVORNRasterSurface> buffer;
  std::vector<int32_t> colourAsked;
  std::vector<int32_t> brushAsked;

 private:
  void Note(char const* name) {
    std::lock_guard<std::mutex> lock(noteLock);
    calls.emplace_back(name);
  }
  void Image(char const* hook, CVORN2DDrawerThread* caller, CVORNRasterSurface* source,
             SVORNColour const& bg, int32_t function, int32_t w, int32_t h, int32_t sx,
             int32_t sy, bool forced) {
    SHandOver h0{hook, caller, std::this_thread::get_id(), bg, function, w, h, sx, sy, forced,
                 {}, caller && caller->GetDrawer() ? caller->GetDrawer()->drawnCount : 0};
    if (copyPixels && source && w > 0 && h > 0) {
      CVORNRasterSurface copy;
      if (copy.Create(w, h)) {
        copy.Blit(0, 0, w, h, source, sx, sy, VORN_COPY);
        h0.pixels.assign(copy.Pixels(), copy.Pixels() + size_t(w) * h);
      }
    }
    std::lock_guard<std::mutex> lock(noteLock);
    calls.emplace_back(std::string("image:") + hook + (forced ? "(forced)" : ""));
    images.push_back(std::move(h0));
  }
  std::mutex noteLock;
};

}  // namespace engine_test
