// The markup tool base: colour, panel life, the finished-entity preview and the popup family.

#include "markup_tool.h"

#include <cmath>

#include "application_interface.h"
#include "entity.h"
#include "markup.h"
#include "polyline.h"
#include "transformation.h"

// Cuts and does not round: 2.9 gives 2 and 0.5 gives 0. The upper limit is tested before the cast,
// since converting a double too large for an int is undefined.
int VORNMarkupPixelPen(double penWidth) {
  if (!(penWidth > 0.0)) return 0;  // also not a number
  if (penWidth >= 1000.0) return 1000;
  return static_cast<int>(std::trunc(penWidth));
}

CVORNMarkupBaseEntity::CVORNMarkupBaseEntity(CVORNMarkup* owner, CVORNMarkupView* view,
                                             CVORNBaseApplicationInterface* document)
    : owner(owner), view(view), document(document) {}

CVORNMarkupBaseEntity::~CVORNMarkupBaseEntity() {
  // The order matters: the tool forgets the panel and the panel forgets the tool before Close, so
  // that closing cannot call back into a tool being destroyed.
  if (panel != nullptr) {
    CVORNMarkupPanel* closing = panel;
    panel = nullptr;
    closing->SetMarkupEntity(nullptr);
    closing->Close();
  }
}

void CVORNMarkupBaseEntity::SetColour(unsigned char r, unsigned char g, unsigned char b) {
  colour[0] = r;
  colour[1] = g;
  colour[2] = b;
}

// Goes through the virtual three-value form, so a tool that overrides that one, as the Text tool
// does, gets its extra work done for both.
void CVORNMarkupBaseEntity::SetColour(unsigned char const* rgb) { SetColour(rgb[0], rgb[1], rgb[2]); }

void CVORNMarkupBaseEntity::GetColour(unsigned char& r, unsigned char& g, unsigned char& b) {
  r = colour[0];
  g = colour[1];
  b = colour[2];
}

void CVORNMarkupBaseEntity::GetColour(unsigned char* rgb) { GetColour(rgb[0], rgb[1], rgb[2]); }

bool CVORNMarkupBaseEntity::Reset() {
  Clear();
  if (view != nullptr) view->Redraw(false);
  return true;
}

CVORNMarkupBaseEntity* CVORNMarkupBaseEntity::DetachPanel() {
  panel = nullptr;
  return this;
}

// Without a controller or a panel factory the tool simply runs with a null panel, so each use of
// panel has to test it.
void CVORNMarkupBaseEntity::OpenPanel(int flags) {
  if (panel != nullptr || owner == nullptr || !owner->GetPanelFactory()) return;
  panel = owner->GetPanelFactory()(owner, this, flags);
  if (panel != nullptr) panel->ShowPanel(true);
}

// Takes over the entity and deletes it after drawing, so the caller must not use it again. The
// view and document must not be null; the DrawPreview methods test both first.
bool CVORNMarkupBaseEntity::PreviewEntity(SVORN2DBaseEntity* entity) {
  if (entity == nullptr) return false;
  SVORNBaseEntity* e = entity;
  // Pixel sizes stay pixels at every zoom, as after the commit.
  SVORN2DBaseTransformation identity;
  int32_t w = 0, h = 0;
  view->GetCanvasSize(w, h);
  identity.widthScale = view->GetWorldPerPixel(w, h);
  view->DrawEntities({{e, {e->red, e->green, e->blue}}}, &identity);
  document->DeleteBaseEntity(e);
  return true;
}

void CVORNMarkupBaseEntity::ShowMenu(std::vector<SVORNMenuEntry> items, double x, double y) {
  // The separator is added only after items of the tool's own; an empty list gives the view's
  // items alone.
  if (!items.empty()) items.push_back({0, "", true});
  for (SVORNMenuEntry const& e : VORNViewPopupEntries(view->CanZoomPrevious(), view->CanZoomNext()))
    items.push_back(e);
  view->ShowPopupMenu(items, static_cast<int>(x), static_cast<int>(y));
}

// The pointers to members name the settings fields to fill, so tools of different kinds share this
// code and each writes only its own defaults.
bool CVORNMarkupPenTool::StorePenDefaults(unsigned char (SVORNMarkupSettings::*colourField)[3],
                                          int32_t SVORNMarkupSettings::*widthField,
                                          double SVORNMarkupSettings::*penField) {
  if (owner == nullptr) return false;
  SVORNMarkupSettings& s = owner->GetSettings();
  GetColour(s.*colourField);
  s.*widthField = widthIndex;
  s.*penField = penWidth;
  return owner->StoreDefaults();
}

bool CVORNMarkupPenTool::LoadPolylinePen(SVORN2DBaseEntity* entity) {
  // The cast gives null for a null entity as well as for another kind, and then nothing is
  // changed.
  auto* line = dynamic_cast<SVORN2DBasePolyline*>(entity);
  if (line == nullptr) return false;
  SetColour(line->red, line->green, line->blue);
  widthIndex = 0;
  penWidth = line->width;
  // Colour and width are set first, so that the panel opens on a tool that already holds the
  // entity's values.
  OpenPanel(VORN_PANEL_COLOUR | VORN_PANEL_WIDTH | VORN_PANEL_APPLY | 0x2);
  return true;
}

// Only the pen width and colour go back into the entity; the width entry belongs to the panel and
// is not stored there.
bool CVORNMarkupPenTool::ApplyPolylinePen(SVORN2DBaseEntity* entity) {
  auto* line = dynamic_cast<SVORN2DBasePolyline*>(entity);
  if (line == nullptr) return false;
  line->SetWidth(penWidth);
  line->SetRGBColor(colour);
  return true;
}
