// The Select tool: pick, highlight, delete and edit markup entities.

#include "markup_select.h"

#include "application_interface.h"
#include "entity.h"
#include "markup.h"

namespace {
// Every simple shape kind.
constexpr unsigned long kPickMask = 0x6c07fff;
}  // namespace

// The highlight colour comes from the controller's defaults; without a controller the base's red
// stays.
CVORNMarkupSelect::CVORNMarkupSelect(CVORNMarkup* owner, CVORNMarkupView* view,
                                     CVORNBaseApplicationInterface* document, bool withPanel)
    : CVORNMarkupBaseEntity(owner, view, document) {
  if (owner != nullptr) SetColour(owner->GetSettings().selectColour);
  if (withPanel)
    OpenPanel(VORN_PANEL_COLOUR | VORN_PANEL_MOVE | VORN_PANEL_EDIT | VORN_PANEL_DELETE |
              VORN_PANEL_LIST);
}

CVORNMarkupSelect::~CVORNMarkupSelect() { editTool.reset(); }

// Without an edit tool this does nothing, so the motion events that miss every entity do not keep
// showing the panel again. The tool goes first because its destructor closes its own panel, which
// frees the place for the Select panel.
void CVORNMarkupSelect::DropEditTool() {
  if (!editTool) return;
  editTool.reset();
  if (panel != nullptr) panel->ShowPanel(true);
}

void CVORNMarkupSelect::EnablePickButtons(bool enable) {
  if (panel == nullptr) return;
  if (enable) {
    panel->EnableMoveButton();
    panel->EnableEditButton();
    panel->EnableDeleteButton();
  } else {
    panel->DisableMoveButton();
    panel->DisableEditButton();
    panel->DisableDeleteButton();
  }
}

void CVORNMarkupSelect::Clear() {
  pressPoint = pickPoint = {};
  hasPressPoint = pickFixed = false;
  pickedEntity = nullptr;
  pickedTransformation = {};
  DropEditTool();
  editApplied = false;
}

bool CVORNMarkupSelect::StoreDefaults() {
  if (owner == nullptr) return false;
  GetColour(owner->GetSettings().selectColour);
  return owner->StoreDefaults();
}

// The search is limited to the world rectangle now visible, and perPixel gives the hit test the
// current zoom. A negative distance or a null entity counts as a miss, and then the caller must
// not use the two outputs.
bool CVORNMarkupSelect::PickEntity(double x, double y, SVORN2DBaseEntity*& entity,
                                   SVORN2DBaseTransformation& transformation) {
  if (view == nullptr || document == nullptr) return false;
  int32_t w = 0, h = 0;
  view->GetCanvasSize(w, h);
  const double perPixel = view->GetWorldPerPixel(w, h);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  view->GetVisibleWorldRect(x0, y0, x1, y1);
  const double d = document->SnapToEntity2D(0.0, entity, transformation, x, y, x0, y0, x1, y1,
                                            perPixel, kPickMask, false, VORNEntityCategoryMarkup);
  return d >= 0.0 && entity != nullptr;
}

// Follows the pointer until a release fixes the pick, and repeats the hit test on each call. Once
// fixed, pickPoint stays put: after a release at (12, 5), a motion to (40, 40) still tests (12,
// 5), asks for no repaint and returns false.
bool CVORNMarkupSelect::OnMotion(double x, double y, double z) {
  const SVORNMarkupPoint p{x, y, z};
  if (!hasPressPoint) {
    pressPoint = p;
    hasPressPoint = true;
  }
  bool changed = false;
  if (!pickFixed) {
    pickPoint = p;
    changed = true;
  }
  // After an Apply the highlight shows the entity's own colour; the next pointer event returns it
  // to the tool's colour.
  editApplied = false;
  SVORN2DBaseEntity* hit = nullptr;
  SVORN2DBaseTransformation placing;
  if (PickEntity(pickPoint.x, pickPoint.y, hit, placing)) {
    // Only a change of entity ends an edit, so moving about near the same one keeps its edit tool
    // open. The pending edit must be written while pickedEntity still names the old entity and
    // before DropEditTool deletes the tool that holds it.
    if (hit != pickedEntity) {
      if (pickedEntity != nullptr && editTool) editTool->ApplyToEntity(pickedEntity);
      pickedEntity = hit;
      pickedTransformation = placing;
      DropEditTool();
    }
    EnablePickButtons(true);
  } else {
    pickedEntity = nullptr;
    pickedTransformation = {};
    DropEditTool();
    EnablePickButtons(false);
  }
  if (changed && view != nullptr) view->Redraw(false);
  return changed;
}

bool CVORNMarkupSelect::OnLeftDown(double x, double y, double z) {
  // A press after a fixed pick starts over. Clear also deletes the edit tool, so changes not yet
  // applied are lost here.
  if (hasPressPoint && pickFixed) Clear();
  return OnMotion(x, y, z);
}

bool CVORNMarkupSelect::OnLeftUp(double x, double y, double z) {
  const bool changed = OnMotion(x, y, z);
  // OnMotion returns true only while the pick is open, so a further release changes nothing. A
  // release that hit no entity fixes the point as well, and the next press clears it.
  if (changed) pickFixed = true;
  return changed;
}

bool CVORNMarkupSelect::OnRightDown(double x, double y, double) {
  if (view == nullptr) return false;
  // The same three entries are listed with or without a pick; the flag in each tells whether there
  // is one to act on.
  const bool picked = pickedEntity != nullptr;
  ShowMenu({{1787, "Move Entity", picked}, {1788, "Edit Entity", picked},
            {1789, "Delete Entity", picked}},
           x, y);
  return true;
}

bool CVORNMarkupSelect::Apply() {
  // An edit tool exists only while there is a pick: Edit needs one to make it, and each place that
  // nulls pickedEntity also drops the tool. That is why the pointer is passed on here without a
  // test.
  if (!editTool) return true;
  editTool->ApplyToEntity(pickedEntity);
  editApplied = true;
  if (view != nullptr) view->Redraw(false);
  return true;
}

bool CVORNMarkupSelect::Finalize() {
  if (pickedEntity != nullptr && editTool) editTool->ApplyToEntity(pickedEntity);
  return true;
}

bool CVORNMarkupSelect::Move() {
  if (pickedEntity != nullptr && owner != nullptr && owner->GetHost() != nullptr)
    owner->GetHost()->Message("The feature is not done yet.", "Move Entity", VORN_MARKUP_EXCLAMATION);
  return false;
}

CVORNMarkupBaseEntity* CVORNMarkupSelect::CreateEditTool() {
  if (owner == nullptr || pickedEntity == nullptr) return nullptr;
  switch (pickedEntity->GetBaseEntityType()) {
    case BaseEntityArc:
      return owner->CreateTool(8, false);
    case BaseEntityPolyline:
      // The Polyline tool's edit support takes the polyline's colour and width.
      return owner->CreateTool(4, false);
    default:
      return nullptr;
  }
}

// Takes ownership of the tool that CreateEditTool returns. For a kind without an edit tool, such
// as a text, editTool ends up empty and the Select panel stays as it is. Plain reset is used, not
// DropEditTool, so that the Select panel is not brought back between two edit tools.
bool CVORNMarkupSelect::Edit() {
  if (pickedEntity == nullptr) return false;
  // One edit tool per pick: an earlier one goes with its unapplied changes.
  editTool.reset();
  editTool.reset(CreateEditTool());
  if (editTool) editTool->LoadFromEntity(pickedEntity);
  return false;
}

bool CVORNMarkupSelect::Delete() {
  if (pickedEntity == nullptr) return false;
  bool removed = false;
  if (owner != nullptr) {
    // The edit tool refers to the entity: it goes before the entity does.
    SVORN2DBaseEntity* gone = pickedEntity;
    DropEditTool();
    removed = owner->RemoveEntity(gone);
    EnablePickButtons(false);
  }
  // Runs whether or not the removal succeeded, so that no pointer to a deleted entity remains in
  // the tool.
  Reset();
  return removed;
}

CVORNMarkupBaseEntity* CVORNMarkupSelect::DetachPanel() {
  // The panel is going: it is forgotten before the reset, which would show it again.
  panel = nullptr;
  Reset();
  return this;
}

bool CVORNMarkupSelect::DrawPreview(bool) {
  if (view == nullptr || document == nullptr) return false;
  if (!hasPressPoint) return true;
  if (pressPoint == SVORNMarkupPoint{} && pickPoint == SVORNMarkupPoint{}) return true;
  if (pickedEntity != nullptr) {
    // After Apply the entity is drawn in its own new colour, so the user sees the result and not
    // the highlight.
    const SVORNMarkupColour c = editApplied ? SVORNMarkupColour{pickedEntity->red,
                                                                pickedEntity->green,
                                                                pickedEntity->blue}
                                            : GetColourValue();
    // Pixel widths stay pixels, as the markup is drawn.
    SVORN2DBaseTransformation placing = pickedTransformation;
    // The scale depends on the zoom, so it is worked out at each draw and set on a copy;
    // pickedTransformation keeps what the hit test gave.
    int32_t w = 0, h = 0;
    view->GetCanvasSize(w, h);
    placing.widthScale = view->GetWorldPerPixel(w, h);
    SVORNBaseEntity* e = pickedEntity;
    view->DrawEntities({{e, c}}, &placing);
    return true;
  }
  // Nothing was hit: the marker stands at the point that was tested.
  const SVORNMarkupColour c = GetColourValue();
  view->DrawText(pickPoint.x, pickPoint.y, "No Selection yet", c);
  view->DrawMarker(pickPoint.x, pickPoint.y, 5, c);
  return true;
}
