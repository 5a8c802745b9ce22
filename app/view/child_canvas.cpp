// The document view: construction and teardown, the paint path, the redraw decision, the
// buffer and its refresh timer, the accessors and the posted commands.

#include "child_canvas.h"

#include <wx/graphics.h>

#include <cairo.h>

#include "application_interface.h"
#include "attached_canvas.h"
#include "base_tool.h"
#include "drawing_host.h"
#include "grid.h"
#include "markup_controller.h"
#include "program_services.h"
#include "printout_link.h"

wxBEGIN_EVENT_TABLE(CVORNChildCanvas, wxScrolledWindow)
  EVT_TIMER(1980, CVORNChildCanvas::OnRefreshTimer)
  EVT_LEFT_DOWN(CVORNChildCanvas::OnMouseEvent)
  EVT_LEFT_UP(CVORNChildCanvas::OnMouseEvent)
  EVT_RIGHT_DOWN(CVORNChildCanvas::OnMouseEvent)
  EVT_RIGHT_UP(CVORNChildCanvas::OnMouseEvent)
  EVT_RIGHT_DCLICK(CVORNChildCanvas::OnMouseEvent)
  EVT_MOTION(CVORNChildCanvas::OnMouseEvent)
  EVT_MOUSE_CAPTURE_LOST(CVORNChildCanvas::OnMouseCaptureLost)
  EVT_SIZE(CVORNChildCanvas::OnSize)
wxEND_EVENT_TABLE()

namespace {

constexpr int kRefreshTimerId = 1980;
constexpr int kReapTimerId = 1984;
constexpr SVORNColour kWhite{255, 255, 255, true};

wxColour ToWx(SVORNColour const& c) { return wxColour(c.r, c.g, c.b); }

SVORNDrawingSettings HostSettings(bool& hasHost) {
  CVORNDrawingHost* host = GetDrawingHost();
  hasHost = host != nullptr;
  return hasHost ? host->GetDrawingSettings() : SVORNDrawingSettings{};
}

}  // namespace

// ---- construction and teardown

CVORNChildCanvas::CVORNChildCanvas(wxWindow* parent, wxPoint const& pos, wxSize const& size)
    : wxScrolledWindow(parent, wxID_ANY, pos, size,
                       wxVSCROLL | wxHSCROLL | wxSUNKEN_BORDER | wxCLIP_CHILDREN, "panel"),
      drawingEngine(nullptr, this),
      refreshTimer(this, kRefreshTimerId),
      reapTimer(this, kReapTimerId) {
  Bind(wxEVT_TIMER, &CVORNChildCanvas::OnReapTimer, this, kReapTimerId);
  attachedReaper.SetReapLater([this] { ReapAttachedThreadsLater(); });
  bool hasHost = false;
  const SVORNDrawingSettings settings = HostSettings(hasHost);
  SetBackgroundColour(settings.backgroundColor);
  saved.background = settings.backgroundColor;
  saved.displayMode = settings.displayMode;
  saved.closedPolylinesFilled = settings.closedPolylinesFilled;
  saved.forceToBlack = settings.displayForceToBlack;
  SVORNViewGeometry geometry = drawingEngine.GetViewGeometry();
  geometry.colourMode = saved.forceToBlack ? 2 : 1;
  drawingEngine.SetViewGeometry(geometry);
  ClearZoomHistory();
  int cw = 0, ch = 0;
  wxScrolledWindow::GetClientSize(&cw, &ch);
  drawingEngine.SetCanvasSize(cw, ch);
}

CVORNChildCanvas::~CVORNChildCanvas() {
  // The toolkit asserts when a window dies holding the mouse.
  ReleaseCaptureIfHeld();
  // The order matters: every thread that draws for this view is joined before any member it
  // reaches goes.
  DeleteAllPrintouts();
  StopDrawing();
  refreshTimer.Stop();
  ClearZoomHistory();
  CloseAttachedWindows();
  {
    // The tool forgets the view first, so that its closing and its destructor leave the view
    // alone; it is deleted with the lock released.
    std::unique_lock<std::recursive_mutex> lock(toolLock);
    if (tool != nullptr) {
      tool->DetachCanvas();
      if (tool->RequestClose()) {
        CVORNBaseTool* closed = tool;
        tool = nullptr;
        lock.unlock();
        delete closed;
        lock.lock();
      }
      tool = nullptr;
    }
  }
  // Every given-up thread of the attached windows, waiting, with no lock held: their hooks
  // find no window any more.
  reapTimer.Stop();
  attachedReaper.JoinAll();
  SetGridEntity(nullptr);
  // The document window offered to save the markup before it went: no dialog from here.
  CloseMarkup(false);
  ReleaseBuffer();
  // The engine, a member, deletes the document through the host as it goes.
}

// ---- painting

bool CVORNChildCanvas::IsHiddenBehindMaximizedWindow() {
  CVORNProgramServices* services = GetProgramServices();
  return services != nullptr && services->IsHiddenBehindMaximizedWindow(GetParent());
}

void CVORNChildCanvas::OnDraw(wxDC& dc) {
  wxASSERT(wxIsMainThread());
  int cw = 0, ch = 0;
  wxScrolledWindow::GetClientSize(&cw, &ch);
  int px = 0, py = 0;
  wxScrolledWindow::CalcUnscrolledPosition(0, 0, &px, &py);
  const bool onlyPresent = presentOnly && !fullPaintRequested && presentation.Width() == cw &&
                           presentation.Height() == ch && px == presentOnlyScrollX &&
                           py == presentOnlyScrollY;
  presentOnly = false;
  fullPaintRequested = false;
  if (onlyPresent) {
    VORNPaintSurface(dc, presentation);
    return;
  }
  RunPaintPath();
  VORNPaintSurface(dc, presentation);
}

void CVORNChildCanvas::RunPaintPath() {
  FitPresentationToClient();
  // What was asked of the next paint is done here.
  fullPaintRequested = false;
  if (IsHiddenBehindMaximizedWindow()) return;
  const bool nested = painting;
  painting = true;
  int sx = 0, sy = 0;
  wxScrolledWindow::CalcUnscrolledPosition(0, 0, &sx, &sy);
  presentation.SetDeviceOrigin(-sx, -sy);
  drawingEngine.Redraw(presentation, nullptr, 1);
  presentation.DestroyClippingRegion();
  presentation.SetDeviceOrigin(0, 0);
  painting = nested;
}

void CVORNChildCanvas::FitPresentationToClient() {
  int cw = 0, ch = 0;
  wxScrolledWindow::GetClientSize(&cw, &ch);
  if (cw == presentation.Width() && ch == presentation.Height()) return;
  CVORNRasterSurface resized;
  if (!resized.Create(cw, ch)) {
    presentation.Create(0, 0);
    return;
  }
  resized.Fill(GetBackgroundColour().Pixel());
  if (presentation.Width() > 0)
    resized.Blit(0, 0, presentation.Width(), presentation.Height(), &presentation, 0, 0,
                 VORN_COPY);
  presentation.Create(cw, ch);
  presentation.Blit(0, 0, cw, ch, &resized, 0, 0, VORN_COPY);
}

void CVORNChildCanvas::PresentOnlyRefresh() {
  wxASSERT(wxIsMainThread());
  if (painting) return;
  if (!fullPaintRequested) {
    presentOnly = true;
    wxScrolledWindow::CalcUnscrolledPosition(0, 0, &presentOnlyScrollX, &presentOnlyScrollY);
  }
  Refresh(false);
}

void CVORNChildCanvas::RequestFullPaint() {
  wxASSERT(wxIsMainThread());
  presentOnly = false;
  fullPaintRequested = true;
  Refresh(true);
}

void CVORNChildCanvas::PresentImage(CVORNRasterSurface* image, int32_t x, int32_t y,
                                    int32_t function) {
  wxASSERT(wxIsMainThread());
  if (image == nullptr || image->Width() <= 0 || image->Height() <= 0) return;
  FitPresentationToClient();
  int32_t ox = 0, oy = 0;
  presentation.GetDeviceOrigin(ox, oy);
  presentation.SetDeviceOrigin(0, 0);
  presentation.DestroyClippingRegion();
  presentation.Blit(x, y, image->Width(), image->Height(), image, 0, 0, function);
  presentation.SetDeviceOrigin(ox, oy);
  PresentOnlyRefresh();
}

void CVORNDrawBitmapOnWindow(CVORNChildCanvas* canvas, CVORNRasterSurface* image, int32_t x,
                             int32_t y, int32_t function) {
  if (canvas != nullptr) canvas->PresentImage(image, x, y, function);
}

// ---- render-again request and the redraw decision

void CVORNChildCanvas::SetRedrawRequest(bool again) {
  std::lock_guard<std::recursive_mutex> lock(viewStateLock);
  renderAgain = again;
}

bool CVORNChildCanvas::GetRedrawRequest() {
  std::lock_guard<std::recursive_mutex> lock(viewStateLock);
  return renderAgain;
}

void CVORNChildCanvas::Redraw(bool again) {
  if (again) ++viewFitGeneration;
  SetRedrawRequest(again);
  std::lock_guard<std::recursive_mutex> lock(refreshLock);
  if (wxIsMainThread()) {
    RequestFullPaint();
  } else {
    // A drawer thread may not touch the window: the GUI thread invalidates it. The view joins
    // its threads before it goes, and a queued call dies with its handler.
    CallAfter([this] { RequestFullPaint(); });
  }
}

SVORNViewStateRecord CVORNChildCanvas::CurrentViewState(bool withHostBackground,
                                                        bool& hasSettings) {
  SVORNViewStateRecord now;
  wxScrolledWindow::GetClientSize(&now.clientWidth, &now.clientHeight);
  drawingEngine.GetCanvasSize(now.canvasWidth, now.canvasHeight);
  GetViewStart(&now.scrollX, &now.scrollY);
  const SVORNDrawingSettings settings = HostSettings(hasSettings);
  now.background = withHostBackground && hasSettings ? settings.backgroundColor
                                                     : GetBackgroundColour();
  if (hasSettings) {
    now.displayMode = settings.displayMode;
    now.closedPolylinesFilled = settings.closedPolylinesFilled;
    now.forceToBlack = settings.displayForceToBlack;
  } else {
    now.displayMode = saved.displayMode;
    now.closedPolylinesFilled = saved.closedPolylinesFilled;
    now.forceToBlack = saved.forceToBlack;
  }
  return now;
}

bool CVORNChildCanvas::IsRedrawNeeded() {
  wxASSERT(wxIsMainThread());
  SVORNRedrawInputs in;
  in.renderAgain = GetRedrawRequest();
  in.now = CurrentViewState(true, in.hasSettings);
  const SVORNRedrawDecision decision = VORNDecideRedraw(in, saved);
  if (decision.applyBackground) SetBackgroundColour(in.now.background);
  return decision.redraw;
}

std::vector<SVORNBaseEntity*> CVORNChildCanvas::TopStructureList() {
  std::vector<SVORNBaseEntity*> out;
  const int n = drawingEngine.GetTopStructureCount();
  if (n > 0) {
    std::vector<SVORNBaseEntity*> list(size_t(n), nullptr);
    if (drawingEngine.GetTopStructures(n, list.data()))
      for (SVORNBaseEntity* e : list)
        if (e != nullptr) out.push_back(e);
  }
  return out;
}

SVORNSavedView CVORNChildCanvas::CurrentSavedView() {
  SVORNSavedView view;
  drawingEngine.GetCanvasSize(view.canvasWidth, view.canvasHeight);
  CalcUnscrolledPosition(0, 0, view.scrollX, view.scrollY);
  view.topStructures = TopStructureList();
  return view;
}

bool CVORNChildCanvas::SaveViewState() {
  wxASSERT(wxIsMainThread());
  bool hasSettings = false;
  saved = CurrentViewState(false, hasSettings);
  ++renderCount;
  if (!savedViews.empty() && currentView != savedViews.end()) {
    *currentView = CurrentSavedView();
  }
  return true;
}

void CVORNChildCanvas::ClearZoomHistory() {
  savedViews.clear();
  currentView = savedViews.end();
}

void CVORNChildCanvas::SeedSavedViews(SVORNSavedViewSeed const& seed) {
  savedViews.push_back(seed);
  currentView = std::prev(savedViews.end());
}

// ---- buffer and refresh timer

void CVORNChildCanvas::OnViewImageReady(CVORN2DDrawerThread* caller, CVORNRasterSurface* source,
                                        SVORNColour const& background, int32_t function,
                                        int32_t w, int32_t h, int32_t sx, int32_t sy,
                                        bool forced) {
  std::lock_guard<std::recursive_mutex> lock(bufferLock);
  if (!bufferAlive || source == nullptr) return;
  {
    // A left drawing may still hand over the picture of the view it was started for; the
    // buffer holds the registered drawing's. Under the buffer lock, so that a newer drawing's
    // hand-over cannot come between the question and the copy.
    std::lock_guard<std::recursive_mutex> threadLock(viewThreads.GetLock());
    if (caller != nullptr && caller != viewThreads.Get()) return;
  }
  if (imageState == 1 && !forced) return;
  // The memory is kept while the size stays.
  if ((buffer.Width() != w || buffer.Height() != h) && !buffer.Create(w, h)) return;
  buffer.SetDeviceOrigin(0, 0);
  buffer.DestroyClippingRegion();
  buffer.Fill(background.Pixel());
  buffer.Blit(0, 0, w, h, source, sx, sy, function);
  imageState = 1;
}

void CVORNChildCanvas::ReleaseBuffer() {
  std::lock_guard<std::recursive_mutex> lock(bufferLock);
  bufferAlive = false;
  buffer.Create(0, 0);
}

bool CVORNChildCanvas::CopyBufferBitmap(CVORNRasterSurface& out) {
  std::lock_guard<std::recursive_mutex> lock(bufferLock);
  if (!bufferAlive || buffer.Width() <= 0 || !out.Create(buffer.Width(), buffer.Height())) {
    out.Create(0, 0);
    return false;
  }
  out.Blit(0, 0, buffer.Width(), buffer.Height(), &buffer, 0, 0, VORN_COPY);
  return true;
}

int CVORNChildCanvas::GetImageState() {
  std::lock_guard<std::recursive_mutex> lock(bufferLock);
  return imageState;
}

void CVORNChildCanvas::RepaintBuffer() {
  wxASSERT(wxIsMainThread());
  std::lock_guard<std::recursive_mutex> lock(bufferLock);
  if (bufferAlive && buffer.Width() > 0) CVORNDrawBitmapOnWindow(this, &buffer, 0, 0, VORN_COPY);
  DrawGridOverlay();
}

void CVORNChildCanvas::ReplaceBuffer(std::unique_ptr<CVORNRasterSurface> image) {
  wxASSERT(wxIsMainThread());
  std::lock_guard<std::recursive_mutex> lock(bufferLock);
  if (!bufferAlive || image == nullptr) return;
  if (buffer.Width() != image->Width() || buffer.Height() != image->Height())
    buffer.Create(image->Width(), image->Height());
  buffer.Blit(0, 0, image->Width(), image->Height(), image.get(), 0, 0, VORN_COPY);
  // The synchronous drawing put the image on the window already.
  imageState = 0;
}

void CVORNChildCanvas::OnRefreshTimer(wxTimerEvent&) {
  wxASSERT(wxIsMainThread());
  {
    std::lock_guard<std::recursive_mutex> lock(bufferLock);
    if (bufferAlive && buffer.Width() > 0 && imageState == 1) {
      CVORNDrawBitmapOnWindow(this, &buffer, 0, 0, VORN_COPY);
      DrawGridOverlay();
      // The new image covered the markup drawn after the rendering started: again over it.
      DrawMarkup(false);
      imageState = 0;
    }
    // Also a tick with nothing new to show stops the timer once no thread draws: a final
    // image shown while its thread was still registered would leave it ticking for ever.
    // An ended or left thread not yet joined keeps it ticking too, so that it is joined once
    // it has finished.
    std::lock_guard<std::recursive_mutex> threadLock(viewThreads.GetLock());
    if (!viewThreads.IsDrawing() && !viewThreads.HasReaped() && viewThreads.GetLeftCount() == 0) {
      refreshTimer.Stop();
      NotifyToolRepainted();
    }
  }
  JoinEndedThreads();
  attachedReaper.ReapFinished();
}

// ---- accessors

void CVORNChildCanvas::SetApplicationInterface(CVORNBaseApplicationInterface* document) {
  drawingEngine.SetApplicationInterface(document);
  ++viewFitGeneration;
}

CVORNBaseApplicationInterface* CVORNChildCanvas::GetApplicationInterface() {
  return drawingEngine.GetApplicationInterface();
}

bool CVORNChildCanvas::SetTopStructures(bool replace, int count, SVORNBaseEntity** entities) {
  ++viewFitGeneration;
  return drawingEngine.SetTopStructures(replace, count, entities);
}

int CVORNChildCanvas::GetTopStructureCount() { return drawingEngine.GetTopStructureCount(); }

bool CVORNChildCanvas::GetTopStructures(int count, SVORNBaseEntity** out) {
  return drawingEngine.GetTopStructures(count, out);
}

void CVORNChildCanvas::SetFileType(int type) {
  fileType = type;
  drawingEngine.SetFileType(type);
}

void CVORNChildCanvas::GetCanvasSize(int32_t& w, int32_t& h) const {
  drawingEngine.GetCanvasSize(w, h);
}

// ---- the engine's view

SVORNColour CVORNChildCanvas::GetBackgroundColour() const {
  return SVORNColour::FromPixel(backgroundPixel.load(std::memory_order_relaxed));
}

void CVORNChildCanvas::SetBackgroundColour(SVORNColour const& colour) {
  SetBackgroundColour(ToWx(colour.ok ? colour : kWhite));
}

bool CVORNChildCanvas::SetBackgroundColour(wxColour const& colour) {
  wxASSERT(wxIsMainThread());
  const bool changed = wxScrolledWindow::SetBackgroundColour(colour);
  const wxColour now = wxScrolledWindow::GetBackgroundColour();
  const SVORNColour c = now.IsOk() ? SVORNColour{now.Red(), now.Green(), now.Blue(), true} : kWhite;
  backgroundPixel.store(c.Pixel(), std::memory_order_relaxed);
  return changed;
}

void CVORNChildCanvas::GetClientSize(int32_t& w, int32_t& h) const {
  wxScrolledWindow::GetClientSize(&w, &h);
}

void CVORNChildCanvas::CalcUnscrolledPosition(int32_t x, int32_t y, int32_t& fx,
                                              int32_t& fy) const {
  wxScrolledWindow::CalcUnscrolledPosition(x, y, &fx, &fy);
}

void CVORNChildCanvas::GetSavedClientSize(int32_t& w, int32_t& h) const {
  w = saved.clientWidth;
  h = saved.clientHeight;
}

void CVORNChildCanvas::GetSavedCanvasSize(int32_t& w, int32_t& h) const {
  w = saved.canvasWidth;
  h = saved.canvasHeight;
}

void CVORNChildCanvas::GetAnchor(int32_t& x, int32_t& y) const {
  x = anchorX;
  y = anchorY;
}

void CVORNChildCanvas::UpdateToolOverlay(bool afterRendering) {
  wxASSERT(wxIsMainThread());
  std::lock_guard<std::recursive_mutex> lock(toolLock);
  if (tool != nullptr) tool->UpdateOverlay(afterRendering);
}

void CVORNChildCanvas::DrawMarkup(bool afterRendering) {
  wxASSERT(wxIsMainThread());
  if (markup) markup->Draw(afterRendering);
}


void CVORNChildCanvas::BeginBusy() { CVORNBeginBusy(); }
void CVORNChildCanvas::EndBusy() { CVORNEndBusy(); }

void CVORNBeginBusy() { wxBeginBusyCursor(wxHOURGLASS_CURSOR); }
void CVORNEndBusy() {
  if (wxIsBusy()) wxEndBusyCursor();
}

// ---- posted commands

void CVORNChildCanvas::PostTo(std::recursive_mutex& lock, wxWindow* const& receiver, int id) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  if (receiver != nullptr) wxQueueEvent(receiver, new wxCommandEvent(wxEVT_MENU, id));
}

void CVORNChildCanvas::PostToMainFrame(int id) {
  std::lock_guard<std::recursive_mutex> guard(postLock);
  if (CVORNProgramServices* services = GetProgramServices()) services->PostCommand(id);
}

void CVORNChildCanvas::PostToTool(int id) {
  std::lock_guard<std::recursive_mutex> guard(toolLock);
  if (tool != nullptr) wxQueueEvent(tool, new wxCommandEvent(wxEVT_MENU, id));
}

void CVORNChildCanvas::NotifyToolDrawn() { PostToTool(1990); }
void CVORNChildCanvas::NotifyToolRepainted() { PostToTool(1991); }

// ---- the tool window

void CVORNChildCanvas::SetTool(CVORNBaseTool* window) {
  std::lock_guard<std::recursive_mutex> lock(toolLock);
  tool = window;
}

CVORNBaseTool* CVORNChildCanvas::GetTool() {
  std::lock_guard<std::recursive_mutex> lock(toolLock);
  return tool;
}

void CVORNChildCanvas::ForgetTool(CVORNBaseTool* window) {
  std::lock_guard<std::recursive_mutex> lock(toolLock);
  if (tool == window) tool = nullptr;
}

void CVORNChildCanvas::ClearTool() {
  std::lock_guard<std::recursive_mutex> lock(toolLock);
  if (tool != nullptr) tool->Clear();
}

void CVORNChildCanvas::ShowDistanceTool() { ShowToolOfKind(VORN_TOOL_DISTANCE, "Distance - [", true); }

void CVORNChildCanvas::ShowConvertWindow() {
  ShowToolOfKind(VORN_TOOL_CONVERT, "Convert the file - [", false);
}

void CVORNChildCanvas::ShowToolOfKind(int kind, wxString const& titlePrefix, bool focusAfter) {
  wxASSERT(wxIsMainThread());
  SVORNToolFactory const& factory = VORNServiceRegistry().GetToolFactory(eVORNToolKind(kind));
  if (GetProgramServices() == nullptr || !factory.make) return;
  std::unique_lock<std::recursive_mutex> lock(toolLock);
  if (tool != nullptr && factory.classInfo != nullptr && tool->IsKindOf(factory.classInfo)) {
    tool->RaiseTool();
  } else {
    if (tool != nullptr) {
      // A tool that refuses to close stays the view's tool: a second one would be left
      // pointing at this view after it has gone.
      if (!tool->RequestClose()) return;
      CVORNBaseTool* old = tool;
      tool = nullptr;
      lock.unlock();
      delete old;
      lock.lock();
    }
    // The new window registers itself; the result is kept as well.
    CVORNBaseTool* made = factory.make(this, GetApplicationInterface(), 2);
    if (made != nullptr) tool = made;
    if (tool != nullptr) tool->SetTitle(GetOpenedWindowTitle(titlePrefix, tool->GetTitle()));
  }
  if (tool == nullptr) return;
  tool->ShowTool();
  if (focusAfter) SetFocus();
}

// ---- printouts

bool CVORNChildCanvas::RegisterPrintout(CVORNPrintoutLink* printout) {
  std::lock_guard<std::recursive_mutex> lock(printoutLock);
  if (printout == nullptr) return false;
  printouts.insert(printout);
  return true;
}

bool CVORNChildCanvas::UnregisterPrintout(CVORNPrintoutLink* printout) {
  std::lock_guard<std::recursive_mutex> lock(printoutLock);
  return printout != nullptr && printouts.erase(printout) == 1;
}

bool CVORNChildCanvas::DeleteAllPrintouts() {
  // Each round takes the first element under the lock and unregisters it with the lock
  // released: a position kept across the release could be stale.
  for (;;) {
    CVORNPrintoutLink* printout = nullptr;
    {
      std::lock_guard<std::recursive_mutex> lock(printoutLock);
      if (printouts.empty()) break;
      printout = *printouts.begin();
    }
    if (UnregisterPrintout(printout)) {
      // It must not use the canvas again; the default deletes it, joining its band thread.
      printout->EndWithCanvas();
    } else {
      std::lock_guard<std::recursive_mutex> lock(printoutLock);
      printouts.erase(printout);
    }
  }
  return true;
}
