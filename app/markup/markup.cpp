// The markup controller: the tool switch, the commit on release, the list that mirrors the
// document's markup set, and the drawing of the markup after every repaint.

#include "markup.h"

#include <algorithm>

#include "application_interface.h"
#include "entity.h"
#include "markup_arc.h"
#include "markup_circle.h"
#include "markup_ellipse.h"
#include "markup_freestyle.h"
#include "markup_line.h"
#include "markup_polygon.h"
#include "markup_polyline.h"
#include "markup_rectangle.h"
#include "markup_select.h"
#include "markup_text.h"
#include "transformation.h"

// The host and the document are used during construction already: LoadDefaults asks the host for
// the settings and fills the list from the document, so both must be ready, or null, by now.
CVORNMarkup::CVORNMarkup(CVORNMarkupView* view, CVORNBaseApplicationInterface* document,
                         CVORNMarkupHost* host, FVORNMarkupPanelFactory panels)
    : view(view), document(document), host(host), panels(std::move(panels)) {
  LoadDefaults();
}

CVORNMarkup::~CVORNMarkup() {
  // The tool may refer to markup entities (the select tool's pick): it goes first.
  tool.reset();
  // This calls into the document, which must therefore outlive the controller.
  DeleteAllEntities();
}

bool CVORNMarkup::StoreDefaults() {
  if (host != nullptr && host->HasMainWindow()) host->SetMarkupDefaults(settings);
  return true;
}

bool CVORNMarkup::LoadDefaults() {
  toolType = 0;
  if (host != nullptr && host->HasMainWindow()) host->GetMarkupDefaults(settings);
  // The answer speaks of the markup only: it is false for a document without any, even though the
  // defaults were taken.
  return ReadEntitiesFromDocument();
}

// The caller owns the tool returned; SetTool hands it to the unique_ptr at once. Types such as 0
// and 10 have no case and give null.
CVORNMarkupBaseEntity* CVORNMarkup::CreateTool(int type, bool withPanel) {
  // The other tool types come with their own tools; until then they give none.
  switch (type) {
    case 1:
      return new CVORNMarkupSelect(this, view, document, withPanel);
    case 2:
      return new CVORNMarkupFreeStyle(this, view, document, withPanel);
    case 3:
      return new CVORNMarkupLine(this, view, document, withPanel);
    case 4:
      return new CVORNMarkupPolyline(this, view, document, withPanel);
    case 5:
      return new CVORNMarkupPolygon(this, view, document, withPanel);
    case 6:
      return new CVORNMarkupRectangle(this, view, document, withPanel);
    case 7:
      return new CVORNMarkupCircle(this, view, document, withPanel);
    case 8:
      return new CVORNMarkupArc(this, view, document, withPanel);
    case 9:
      return new CVORNMarkupEllipse(this, view, document, withPanel);
    case 11:
      return new CVORNMarkupText(this, view, document, withPanel);
    default:
      return nullptr;
  }
}

void CVORNMarkup::SetTool(int type, bool withPanel) {
  if (type > 12) return;
  // Choosing the active type again keeps the tool and its unfinished input. Type 0 passes each
  // time, so it can be used to finish and drop whatever tool is there.
  if (static_cast<uint32_t>(type) != toolType || type == 0) {
    FinalizeTool();
    // The old tool is destroyed before the new one is made; a single reset with the new tool would
    // have both alive for a moment. The type is set in between, so a tool that asks for it while
    // being built gets the new one.
    tool.reset();
    toolType = static_cast<uint32_t>(type);
    tool.reset(CreateTool(type, withPanel));
    return;
  }
  if (!tool) tool.reset(CreateTool(type, withPanel));
}

bool CVORNMarkup::OnLeftDown(double x, double y, double z) {
  return tool && tool->OnLeftDown(x, y, z);
}

bool CVORNMarkup::OnLeftUp(double x, double y, double z) {
  if (!tool || !tool->OnLeftUp(x, y, z)) return false;
  // No entity means that the tool needs more input. The release still counts as handled, so the
  // answer is true either way.
  if (SVORN2DBaseEntity* e = tool->CreateEntity()) {
    CommitEntity(e);
    tool->Clear();
  }
  return true;
}

bool CVORNMarkup::OnMotion(double x, double y, double z) { return tool && tool->OnMotion(x, y, z); }

bool CVORNMarkup::OnRightDown(double x, double y, double z) {
  return tool && tool->OnRightDown(x, y, z);
}

void CVORNMarkup::Apply() {
  if (tool) tool->Apply();
}
void CVORNMarkup::Undo() {
  if (tool) tool->Undo();
}
void CVORNMarkup::Reset() {
  if (tool) tool->Reset();
}
void CVORNMarkup::Move() {
  if (tool) tool->Move();
}
void CVORNMarkup::Edit() {
  if (tool) tool->Edit();
}
void CVORNMarkup::Delete() {
  if (tool) tool->Delete();
}

bool CVORNMarkup::FinalizeTool() {
  if (!tool) return false;
  // The answer is kept but does not decide the commit: an entity the tool gives is committed even
  // when Finalize answered false.
  const bool answer = tool->Finalize();
  if (SVORN2DBaseEntity* e = tool->CreateEntity()) {
    CommitEntity(e);
    tool->Reset();
  }
  return answer;
}

bool CVORNMarkup::Draw(bool afterRender) {
  if (view != nullptr) {
    std::vector<SVORNMarkupDrawItem> items;
    items.reserve(entities.size());
    for (SVORNBaseEntity* e : entities)
      if (e != nullptr) items.push_back({e, {e->red, e->green, e->blue}});
    if (!items.empty()) {
      // Pixel sizes (bit 0x200) are drawn as pixels: the identity carries the view's world
      // per pixel as its width factor.
      SVORN2DBaseTransformation identity;
      int32_t w = 0, h = 0;
      view->GetCanvasSize(w, h);
      identity.widthScale = view->GetWorldPerPixel(w, h);
      view->DrawEntities(items, &identity);
    }
  }
  // The preview is drawn after the committed markup and so lies over it. The answer is the
  // preview's alone: without a tool it is false even if entities were drawn.
  return tool && tool->DrawPreview(afterRender);
}

bool CVORNMarkup::CommitEntity(SVORN2DBaseEntity* e) {
  if (e == nullptr || document == nullptr) return false;
  // The list and the document hold the same pointer; the list does not own the entity, and
  // deleting goes through the document.
  entities.push_back(e);
  document->AddEntity(e, VORNEntityCategoryMarkup);
  return true;
}

bool CVORNMarkup::RemoveEntity(SVORNBaseEntity* e) {
  if (e == nullptr || document == nullptr) return false;
  // The pointer leaves the list before the document deletes the entity, so the list does not keep
  // a pointer to a deleted one.
  entities.erase(std::remove(entities.begin(), entities.end(), e), entities.end());
  document->DeleteAndRemoveBaseEntity(e, VORNEntityCategoryMarkup);
  return true;
}

void CVORNMarkup::DeleteLastEntity() {
  // Unfinished input goes first. With two entities and a half-drawn line, the first call drops the
  // line, and the next one removes the second entity.
  if (tool && !tool->IsEmpty()) {
    tool->Reset();
    return;
  }
  if (entities.empty()) {
    if (host != nullptr) host->Message(markup_texts::kEmpty, "No Entities", VORN_MARKUP_EXCLAMATION);
    return;
  }
  if (entities.back() != nullptr && document != nullptr) {
    RemoveEntity(entities.back());
    if (view != nullptr) view->Redraw(false);
  }
}

bool CVORNMarkup::DeleteAllEntities() {
  if (document != nullptr) document->DeleteAndRemoveAllBaseEntities(VORNEntityCategoryMarkup);
  // Only the pointers are dropped here; deleting the entities is the document's part.
  entities.clear();
  return true;
}

bool CVORNMarkup::ReadEntitiesFromDocument() {
  if (document == nullptr) return false;
  const int n = document->GetNumEntities(VORNEntityCategoryMarkup);
  if (n <= 0) return false;
  // The entities are read into a separate vector and replace the list only when the read succeeds;
  // a failed read leaves the list empty, not half filled.
  std::vector<SVORNBaseEntity*> found(static_cast<size_t>(n));
  if (!document->GetEntities(n, found.data(), VORNEntityCategoryMarkup)) {
    entities.clear();
    return false;
  }
  entities = std::move(found);
  return true;
}
