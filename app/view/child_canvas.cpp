// The document view: construction and teardown, the paint path, the redraw decision, the
// buffer and its refresh timer, the accessors and the posted commands.

#include "child_canvas.h"

#include <wx/graphics.h>

#include <cairo.h>

#include "application_interface.h"
#include "child_frame.h"
#include "drawing_host.h"
#include "grid.h"
#include "markup_controller.h"
#include "parent_frame.h"
#include "printout_link.h"
#include "quillon_app.h"

wxBEGIN_EVENT_TABLE(CVORNChildCanvas, wxScrolledWindow)
  EVT_TIMER(1980, CVORNChildCanvas::OnRefreshTimer)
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

// Puts a raster surface on a paint DC through its cairo context, with its top-left pixel at
// the DC's device (0, 0): the scrolled window has already translated the DC by the scroll
// position, so the image goes to the logical position of the client origin.
void PaintSurface(wxDC& dc, CVORNRasterSurface const& image) {
  const int w = image.Width(), h = image.Height();
  if (w <= 0 || h <= 0) return;
  wxGraphicsContext* gc = dc.GetGraphicsContext();
  if (gc == nullptr) return;
  auto* cr = static_cast<cairo_t*>(gc->GetNativeContext());
  if (cr == nullptr) return;
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, w);
  if (stride != w * 4) return;
  // The pixels are 0x00RRGGBB words, cairo's RGB24 layout; cairo only reads them here.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.Pixels())), CAIRO_FORMAT_RGB24,
      w, h, stride);
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    const double x = dc.DeviceToLogicalX(0), y = dc.DeviceToLogicalY(0);
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, surface, x, y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  cairo_surface_destroy(surface);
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
  // The order matters: every thread that draws for this view is joined before any member it
  // reaches goes.
  DeleteAllPrintouts();
  StopDrawing();
  refreshTimer.Stop();
  ClearZoomHistory();
  CloseAttachedWindows();
  {
    std::lock_guard<std::recursive_mutex> lock(toolLock);
    tool = nullptr;
  }
  // Every given-up thread of the attached windows, waiting, with no lock held: their hooks
  // find no window any more.
  reapTimer.Stop();
  attachedReaper.JoinAll();
  SetGridEntity(nullptr);
  CloseMarkup(true);
  ReleaseBuffer();
  // The engine, a member, deletes the document through the host as it goes.
}

// ---- painting

bool CVORNChildCanvas::IsHiddenBehindMaximizedWindow() {
  CVORNParentFrame* frame = GetMainFrame();
  if (frame == nullptr) return false;
  wxMDIChildFrame* active = frame->GetActiveChild();
  return active != nullptr && active != GetParent() && active->IsMaximized();
}

void CVORNChildCanvas::OnDraw(wxDC& dc) {
  wxASSERT(wxIsMainThread());
  FitPresentationToClient();
  if (!IsHiddenBehindMaximizedWindow()) {
    painting = true;
    int sx = 0, sy = 0;
    wxScrolledWindow::CalcUnscrolledPosition(0, 0, &sx, &sy);
    presentation.SetDeviceOrigin(-sx, -sy);
    drawingEngine.Redraw(presentation, nullptr, 1);
    presentation.DestroyClippingRegion();
    presentation.SetDeviceOrigin(0, 0);
    painting = false;
  }
  PaintSurface(dc, presentation);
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

void CVORNChildCanvas::InvalidatePresentation() {
  if (!painting) Refresh(false);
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
  InvalidatePresentation();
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
  SetRedrawRequest(again);
  std::lock_guard<std::recursive_mutex> lock(refreshLock);
  if (wxIsMainThread()) {
    Refresh(true);
  } else {
    // A drawer thread may not touch the window: the GUI thread invalidates it. The view joins
    // its threads before it goes, and a queued call dies with its handler.
    CallAfter([this] { Refresh(true); });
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

SVORNSavedView CVORNChildCanvas::CurrentSavedView() {
  SVORNSavedView view;
  drawingEngine.GetCanvasSize(view.canvasWidth, view.canvasHeight);
  CalcUnscrolledPosition(0, 0, view.scrollX, view.scrollY);
  const int n = drawingEngine.GetTopStructureCount();
  if (n > 0) {
    std::vector<SVORNBaseEntity*> list(size_t(n), nullptr);
    if (drawingEngine.GetTopStructures(n, list.data()))
      for (SVORNBaseEntity* e : list)
        if (e != nullptr) view.topStructures.push_back(e);
  }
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

void CVORNChildCanvas::OnViewImageReady(CVORN2DDrawerThread*, CVORNRasterSurface* source,
                                        SVORNColour const& background, int32_t function,
                                        int32_t w, int32_t h, int32_t sx, int32_t sy,
                                        bool forced) {
  std::lock_guard<std::recursive_mutex> lock(bufferLock);
  if (!bufferAlive || source == nullptr) return;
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
      imageState = 0;
    }
    // Also a tick with nothing new to show stops the timer once no thread draws: a final
    // image shown while its thread was still registered would leave it ticking for ever.
    std::lock_guard<std::recursive_mutex> threadLock(viewThreads.GetLock());
    if (!viewThreads.IsDrawing()) {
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
}

CVORNBaseApplicationInterface* CVORNChildCanvas::GetApplicationInterface() {
  return drawingEngine.GetApplicationInterface();
}

bool CVORNChildCanvas::SetTopStructures(bool replace, int count, SVORNBaseEntity** entities) {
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

// The tool window and the markup draw their overlays once their classes exist.
void CVORNChildCanvas::UpdateToolOverlay(bool) {}
void CVORNChildCanvas::DrawMarkup(bool) {}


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
  if (CVORNParentFrame* frame = GetMainFrame())
    wxQueueEvent(frame, new wxCommandEvent(wxEVT_MENU, id));
}

void CVORNChildCanvas::NotifyToolDrawn() { PostTo(toolLock, tool, 1990); }
void CVORNChildCanvas::NotifyToolRepainted() { PostTo(toolLock, tool, 1991); }

// ---- attached windows

void CVORNChildCanvas::SetTool(wxWindow* window) {
  std::lock_guard<std::recursive_mutex> lock(toolLock);
  tool = window;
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
  std::unique_lock<std::recursive_mutex> lock(printoutLock);
  auto next = printouts.begin();
  while (next != printouts.end()) {
    CVORNPrintoutLink* printout = *next;
    // With the lock released: a printout's destructor unregisters it and joins its thread.
    lock.unlock();
    const bool taken = UnregisterPrintout(printout);
    if (taken) delete printout;
    lock.lock();
    // A deletion may have changed the set: start again from its first element.
    next = taken ? printouts.begin() : printouts.upper_bound(printout);
  }
  printouts.clear();
  return true;
}
