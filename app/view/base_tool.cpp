// The tool-window base: registration with the view, the closing protocol, the overlay kept in
// step with the view's drawings and repaints, and the snap queries.

#include "base_tool.h"

#include "application_interface.h"
#include "attached_canvas.h"
#include "entity.h"
#include "child_canvas.h"
#include "program_services.h"
#include "transformation.h"
#include "view_arithmetic.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

namespace {
// The most vertices the markers are drawn for: the document's own snapping bound.
constexpr int kMaxMarkerVertices = 1 << 24;
}  // namespace

// Dynamic creation goes through the default constructor, which leaves canvas and document null.
wxIMPLEMENT_DYNAMIC_CLASS(CVORNBaseTool, wxDialog);

// Each row calls the virtual slot, so a derived override runs.
wxBEGIN_EVENT_TABLE(CVORNBaseTool, wxDialog)
  EVT_CLOSE(CVORNBaseTool::OnCloseWindow)
  EVT_BUTTON(1201, CVORNBaseTool::OnCloseButton)
  EVT_BUTTON(1202, CVORNBaseTool::OnClearButton)
  EVT_MENU(1990, CVORNBaseTool::OnViewDrawn)
  EVT_MENU(1991, CVORNBaseTool::OnViewRepainted)
wxEND_EVENT_TABLE()

CVORNBaseTool::CVORNBaseTool()
    : wxDialog(nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, "dialog") {
  InitOverlay();
}

CVORNBaseTool::CVORNBaseTool(CVORNChildCanvas* canvas_, CVORNBaseApplicationInterface* document_,
                             int dimension_, wxWindowID id, wxString const& title,
                             wxPoint const& pos, wxSize const& size, long style,
                             wxString const& name)
    : wxDialog(VORNAttachedFrameParent(), id, title, pos, size, style, name),
      canvas(canvas_),
      document(document_),
      dimension(dimension_) {
  InitOverlay();
  // Registration comes last, when the overlay and the marker flags are already set. The derived
  // part is not constructed yet, so a virtual call made on the tool from here would run the base
  // version.
  if (canvas != nullptr) canvas->SetTool(this);
}

CVORNBaseTool::~CVORNBaseTool() {
  // After DetachCanvas the pointer is null, so a view that has let go of the tool is not called
  // again.
  if (canvas != nullptr) canvas->ForgetTool(this);
  // Back to the zoom mode once the tool window is gone, unless the program is closing.
  CVORNProgramServices* services = GetProgramServices();
  // Any mouse mode other than 3 is left alone, so a mode chosen in the meantime survives the end
  // of the tool.
  if (services != nullptr && !services->IsClosing() && services->GetMouseMode() == 3)
    services->PostCommand(1120);
}

// ---- the virtual operations

void CVORNBaseTool::DetachCanvas() { canvas = nullptr; }

// Close only schedules the deletion, so the object still exists when this returns.
bool CVORNBaseTool::RequestClose() {
  Close();
  return true;
}

void CVORNBaseTool::RaiseTool() { Raise(); }

bool CVORNBaseTool::ShowTool() { return Show(true); }

// This is the class's own Close, without arguments. The toolkit's wxWindow::Close(bool) would send
// another close event and lead back here.
void CVORNBaseTool::OnCloseWindow(wxCloseEvent&) { Close(); }

void CVORNBaseTool::OnCloseButton(wxCommandEvent&) { Close(); }

void CVORNBaseTool::OnClearButton(wxCommandEvent&) { Clear(); }

void CVORNBaseTool::Clear() {}

void CVORNBaseTool::OnViewDrawn(wxCommandEvent&) { UpdateOverlay(true); }

void CVORNBaseTool::OnViewRepainted(wxCommandEvent&) { UpdateOverlay(false); }

bool CVORNBaseTool::OnPointDown(double, double, double) { return false; }
bool CVORNBaseTool::OnPointUp(double, double, double) { return false; }
bool CVORNBaseTool::OnPointDrag(double, double, double) { return false; }

// The result says whether there is a view, not whether anything was drawn.
bool CVORNBaseTool::UpdateOverlay(bool viewDrawn) {
  if (canvas == nullptr) return false;
  switch (VORNOverlayAction(closing, viewDrawn, markersWanted, markersShown)) {
    case VORN_OVERLAY_NOTHING:
      break;
    case VORN_OVERLAY_RESTORE:
      RestoreOverlay();
      break;
    case VORN_OVERLAY_MARKERS:
      // No capture is needed here, because DrawVertexMarkers takes a fresh copy of the view
      // itself.
      DrawVertexMarkers();
      break;
    case VORN_OVERLAY_RECAPTURE:
      // The capture must precede the restore, otherwise the overlay's older picture would cover
      // the new one.
      CaptureView();
      RestoreOverlay();
      break;
  }
  // Closing leaves the marker state as it was: the window is about to go.
  if (!closing) RememberMarkerState();
  return true;
}

bool CVORNBaseTool::SnapToVertex(double& x, double& y, double px, double py) {
  double size = 0.0, box[4] = {0, 0, 0, 0};
  std::vector<SVORN2DBaseEntity*> entities;
  if (!GatherSearchSet(size, box, entities)) return false;
  // The search works on copies, so a failed one leaves x and y as the caller had them. The
  // document needs no null test here, since GatherSearchSet fails without one.
  double rx = x, ry = y;
  if (!document->SnapToVertex2D(size, rx, ry, int(entities.size()), entities.data(), nullptr, px,
                                py, box[0], box[1], box[2], box[3], 9, true))
    return false;
  x = rx;
  y = ry;
  return true;
}

bool CVORNBaseTool::SnapToEntity(SVORN2DBaseEntity*& entity,
                                 SVORN2DBaseTransformation& transformation, double px, double py,
                                 unsigned long flags) {
  double size = 0.0, box[4] = {0, 0, 0, 0};
  std::vector<SVORN2DBaseEntity*> entities;
  if (!GatherSearchSet(size, box, entities)) return false;
  // Each top-level entity is placed as it is, with widths scaled to the view's pixels.
  SVORN2DBaseTransformation placed;
  placed.widthScale = WorldPerPixel();
  // One placement per entity, matched by index. The vector has its final size before the addresses
  // are taken, so the pointers stay valid through the document's call.
  std::vector<SVORN2DBaseTransformation> placements(entities.size(), placed);
  std::vector<SVORN2DBaseTransformation*> transforms;
  transforms.reserve(placements.size());
  for (SVORN2DBaseTransformation& t : placements) transforms.push_back(&t);
  SVORN2DBaseEntity* found = nullptr;
  SVORN2DBaseTransformation foundTransform;
  const double d = document->SnapToEntity2D(size, found, foundTransform, int(entities.size()),
                                            entities.data(), transforms.data(), px, py, box[0],
                                            box[1], box[2], box[3], flags, true);
  // Written as a negation so that a NaN distance is refused along with the negative ones. The
  // caller's outputs are assigned only after this test.
  if (!(d >= 0)) return false;
  entity = found;
  transformation = foundTransform;
  return true;
}

bool CVORNBaseTool::IsSnapToVertex() { return false; }
void CVORNBaseTool::SetInputMode(int, bool) {}
int CVORNBaseTool::GetInputMode() { return 0; }

void CVORNBaseTool::Close() {
  // Set before the redraw, so that the overlay update following the repaint already sees a closing
  // tool. The settings are stored while the window and its view pointer still exist, and Destroy
  // comes last.
  closing = true;
  StoreSettings();
  // The repaint's overlay update (closing) puts the view's clean picture back.
  if (canvas != nullptr) canvas->Redraw(false);
  Destroy();
}

// Works in two passes: the document first counts the vertices in the visible rectangle, then fills
// a buffer of that size. The squares are drawn on a fresh copy of the view, so markers from an
// earlier call do not pile up. An early return after the capture leaves the overlay without
// markers and does not put it on the view.
void CVORNBaseTool::DrawVertexMarkers() {
  if (canvas == nullptr || document == nullptr) return;
  CaptureView();
  double size = 0.0, box[4] = {0, 0, 0, 0};
  std::vector<SVORN2DBaseEntity*> entities;
  if (!GatherSearchSet(size, box, entities)) return;
  const int n = int(entities.size());
  const int count = document->GetNumVerticesInsideRect(size, n, entities.data(), nullptr, box[0],
                                                       box[1], box[2], box[3], 9, true);
  // The count comes from the document: as large a buffer as its own snapping takes, at most.
  if (count <= 0 || count > kMaxMarkerVertices) return;
  // Each vertex takes two doubles, x then y. At the upper bound of 1 << 24 vertices this is 1 <<
  // 25 values, or 256 MiB, and the number still fits the int passed below.
  const size_t values = size_t(count) * 2;
  // When memory is short, the nothrow form gives null and the markers are skipped instead of an
  // exception leaving an event handler.
  std::unique_ptr<double[]> points(new (std::nothrow) double[values]());
  if (points == nullptr) return;
  double* buffer = points.get();
  int received = 0;
  // Drawing goes on only if the call succeeds and the buffer pointer is still the one handed in,
  // because the loop below reads from points.
  if (!document->GetVerticesInsideRect(size, n, entities.data(), nullptr, received, int(values),
                                       buffer, box[0], box[1], box[2], box[3], 9, true) ||
      buffer != points.get())
    return;
  const SVORNFitTransform t = WorldToDevice();
  int32_t ux = 0, uy = 0;
  canvas->CalcUnscrolledPosition(0, 0, ux, uy);
  overlay.SetPen({SVORNColour{255, 0, 0, true}, 0, VORN_PEN_SOLID});
  // With a transparent brush, the view's picture stays visible inside each square.
  overlay.SetBrush(SVORNBrush::Transparent());
  overlay.SetBackground(SVORNBrush::Transparent());
  overlay.SetBackgroundMode(VORN_BG_TRANSPARENT);
  overlay.SetLogicalFunction(VORN_COPY);
  overlay.DestroyClippingRegion();
  // Markers are computed in full-canvas pixels, while the overlay holds what the window shows. The
  // origin takes the scroll position off: with ux 300, a vertex at canvas x 350 lands at 50.
  overlay.SetDeviceOrigin(-ux, -uy);
  for (int i = 0; i < count; ++i) {
    int32_t X = 0, Y = 0;
    VORNWorldToFullCanvas(t, points[size_t(2 * i)], points[size_t(2 * i + 1)], false, X, Y);
    const SVORNMarkerRect r = VORNMarkerSquare(X, Y, 5);
    overlay.DrawRectangle(r.x, r.y, r.w, r.h);
  }
  // The shift is undone so that later drawing on the overlay starts from its own top-left corner
  // again.
  overlay.SetDeviceOrigin(0, 0);
  RestoreOverlay();
}

bool CVORNBaseTool::StoreSettings() { return true; }

// ---- overlay helpers

void CVORNBaseTool::CaptureView() {
  if (canvas != nullptr) canvas->CopyBufferBitmap(overlay);
}

void CVORNBaseTool::RestoreOverlay() {
  if (canvas == nullptr || overlay.Width() <= 0 || overlay.Height() <= 0) return;
  CVORNDrawBitmapOnWindow(canvas, &overlay, 0, 0, VORN_COPY);
  // The grid follows the bitmap, which would otherwise cover it.
  canvas->DrawGridOverlay();
}

void CVORNBaseTool::RememberMarkerState() { markersShown = markersWanted; }

// Both constructors run this. Without a view the capture does nothing and the overlay stays empty,
// which RestoreOverlay later takes as nothing to draw. The wanted flag is cleared before it is
// remembered, so both marker flags start false.
void CVORNBaseTool::InitOverlay() {
  closing = false;
  CaptureView();
  markersWanted = false;
  RememberMarkerState();
}

// ---- the view's geometry

SVORNFitTransform CVORNBaseTool::WorldToDevice() {
  // The view pointer is used without a test here, in WorldPerPixel and in SnapSizeWorld. Callers
  // must have ruled out null first, as GatherSearchSet and DrawVertexMarkers do.
  int32_t w = 0, h = 0;
  canvas->GetCanvasSize(w, h);
  return canvas->GetWorldToDevice(w, h, true);
}

double CVORNBaseTool::WorldPerPixel() {
  int32_t w = 0, h = 0;
  canvas->GetCanvasSize(w, h);
  return canvas->GetWorldPerPixel(w, h, true);
}

double CVORNBaseTool::SnapSizeWorld() {
  CVORNProgramServices* services = GetProgramServices();
  const double r = services != nullptr
                       ? VORNSnapSizePixels(true, services->GetEntityPixelThresholdSnap(),
                                            services->GetEntityPixelThreshold())
                       : VORNSnapSizePixels(false, 0, 0);
  // The pixel size is fixed on screen, so its world size follows the zoom: 8 pixels at 0.5 world
  // units per pixel give 4, and at 0.25 they give 2.
  return r * WorldPerPixel();
}

// The size and the box are written before the entity list is known, so on a false result they may
// have changed and must not be used.
bool CVORNBaseTool::GatherSearchSet(double& size, double box[4],
                                    std::vector<SVORN2DBaseEntity*>& entities) {
  if (canvas == nullptr || document == nullptr) return false;
  size = SnapSizeWorld();
  canvas->GetVisibleWorldRect(box[0], box[1], box[2], box[3]);
  const int n = canvas->GetTopStructureCount();
  if (n <= 0) return false;
  std::vector<SVORNBaseEntity*> top(size_t(n), nullptr);
  if (!canvas->GetTopStructures(n, top.data())) return false;
  // An entry that fails the cast stays in the list as null, so the list keeps n entries and the
  // document's calls receive that full count.
  entities.clear();
  entities.reserve(top.size());
  // The document's lists hold planar entities; anything else is left out (the document skips
  // null entries).
  for (SVORNBaseEntity* e : top) entities.push_back(dynamic_cast<SVORN2DBaseEntity*>(e));
  return true;
}
