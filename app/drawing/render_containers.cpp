/*
 * Draws the entities that hold or place others: structures, tools, libraries, single and array
 * references, and apertures. References and libraries compose their own placement with the
 * incoming one; children and targets then go back to the drawer context, which makes nesting a
 * recursion. Container guards keep a cycle from recursing without end. The context carries the
 * state the renderers share, such as depth, cancellation, counts of what was drawn and placements
 * already seen. With much to draw, skipped repeats, ready images, boxes and thinned lattices stand
 * in for the full drawing.
 */
#include "render_containers.h"

#include <algorithm>
#include <cmath>

#include "aperture.h"
#include "container_guard.h"
#include "device_value.h"
#include "drawer.h"
#include "drawing_traverser.h"
#include "raster_surface.h"
#include "recording_surface.h"
#include "reference.h"
#include "render_common.h"
#include "structure.h"

namespace {

constexpr SVORNColour kBlack{0, 0, 0, true};
constexpr SVORNColour kWhite{255, 255, 255, true};

// The width factor a reference makes its placement with: the incoming one's, 0 without one.
double WidthFactorOf(SVORN2DBaseTransformation const* T) { return T ? T->widthScale : 0.0; }

// Draws every non-null child under the container's guard; false when the guard is refused.
bool DrawUnderGuard(CVORN2DDrawer& drawer, CVORNDrawSurface& surface, void const* container,
                    int count, SVORN2DBaseEntity** children, SVORNFitTransform const* fit,
                    SVORN2DBaseTransformation* transformation) {
  // The guard lasts until this function returns, so it covers the drawing of the children and
  // whatever they contain. A child that is refused does not stop the others unless the drawing was
  // cancelled, and the result stays true even then.
  CVORNContainerGuard guard(container);
  if (!guard.IsOpen()) return false;
  for (int i = 0; i < count; ++i) {
    // A cancelled drawing leaves at its first refused child: every later one would be refused
    // too, one call each.
    if (children[i] && !drawer.DrawEntity(surface, children[i], fit, transformation) &&
        drawer.IsCancelled())
      break;
  }
  return true;
}

bool AreChildrenLayersValid(CVORN2DDrawer const& drawer) {
  // Without a library renderer in the context's slot the answer is false, and structures or arrays
  // lacking a layer list are not refused for it.
  CVORN2DDrawerLibrary* library = VORNLibraryRenderer(drawer);
  return library && library->AreChildrenLayersValid();
}

}  // namespace

void VORNComposePlacement(SVORN2DBaseTransformation& N, SVORN2DBaseTransformation const* T) {
  // N is the inner placement and T the one around it, so the side of the multiplication matters.
  // The result replaces N, which is why the callers pass a placement of their own. A null T means
  // no outer placement and leaves N unchanged.
  if (T) N.MultiplyLeft(*T, true);
}

bool VORNHasChildrenLayerList(SVORNBaseEntity const* e) {
  return e && e->childrenLayersSet && e->childrenLayers && e->numChildrenLayers > 0;
}

bool VORNAreChildrenLayersVisible(CVORN2DDrawerParams const& p, SVORNBaseEntity* e) {
  if (!e) return false;
  // Doubt counts as visible: a switched-off filter, an absent list or a listed layer without an
  // entry gives true. With layers 3 and 5, where 3 is hidden and 5 has no entry, the answer is
  // true; it is false once both have entries that hide them.
  if (!p.layerFilterEnabled) return true;
  if (!VORNHasChildrenLayerList(e)) return true;
  for (int i = 0; i < e->numChildrenLayers; ++i) {
    auto it = p.layerVisibility.find(e->childrenLayers[i]);
    if (it == p.layerVisibility.end() || it->second) return true;
  }
  return false;
}

CVORN2DDrawerLibrary* VORNLibraryRenderer(CVORN2DDrawer const& drawer) {
  return dynamic_cast<CVORN2DDrawerLibrary*>(drawer.GetRenderer(CVORN2DDrawer::SlotLibrary));
}

// ---------------------------------------------------------------------------------------------
// Structures

bool CVORN2DDrawerStructure::IsLayerVisible(SVORNBaseEntity* entity) {
  // A structure is judged by the layers of its children, not by its own.
  return VORNAreChildrenLayersVisible(drawer->params, entity);
}

bool CVORN2DDrawerStructure::Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity,
                                  SVORNFitTransform const* fit,
                                  SVORN2DBaseTransformation* transformation) {
  // The result separates two outcomes: false means that the structure was refused, true that it is
  // dealt with, even if it was filtered out or skipped as a repeat and nothing was painted.
  CVORN2DDrawerParams const& p = drawer->params;
  // The context has counted this structure already: a top-level one sees depth 1.
  if (p.maxStructureDepth >= 1 && drawer->structureDepth > p.maxStructureDepth) return false;
  // Inside a top-level entity that lists its children's layers, a structure without a list
  // holds nothing that can be drawn.
  if (AreChildrenLayersValid(*drawer) && !VORNHasChildrenLayerList(entity)) return false;
  if (IsFilteredOut(surface, entity, fit, transformation)) return true;
  auto* structure = dynamic_cast<SVORN2DBaseStructure*>(entity);
  if (!structure || structure->numChildren <= 0 || !structure->children) return false;
  // Depth 1 is the top-level structure, so that one is neither skipped as a repeat nor reduced to
  // a box.
  const bool placed = drawer->structureDepth > 1;
  if (placed && IsRepeatedPlacement(surface, structure, transformation)) return true;
  if (CopyInstanceImage(surface, structure, fit, transformation)) return true;
  // The box is tried only past the budget and can itself be refused, in which case the children
  // are drawn in full.
  if (placed && drawer->placedEntitiesDrawn > drawer->placedEntityBudget &&
      DrawAsBox(surface, structure, fit, transformation))
    return true;
  // A structure adds no placement of its own.
  return DrawUnderGuard(*drawer, surface, structure, structure->numChildren,
                        structure->children, fit, transformation);
}

bool CVORN2DDrawerStructure::IsRepeatedPlacement(CVORNDrawSurface& surface,
                                                 SVORN2DBaseEntity* structure,
                                                 SVORN2DBaseTransformation const* transformation) {
  CVORN2DDrawerParams const& p = drawer->params;
  // Drawing the same again changes no pixel only where a pixel combines with itself to itself.
  if (p.rasterOperation != VORN_AND && p.rasterOperation != VORN_OR) return false;
  // A drawing of ordinary size draws every placement, repeats included.
  if (drawer->placedEntitiesDrawn < drawer->repeatsLeftOutAfter) return false;
  SVORNDrawnPlacements& drawn = drawer->drawnPlacements;
  // The record belongs to one surface; a placement drawn on another has left no pixels on this
  // one.
  if (drawn.surface != &surface) return false;
  const SVORN2DBaseTransformation t = transformation ? *transformation : SVORN2DBaseTransformation();
  // The key gathers what tells one drawing of a structure from another. The depth enters only
  // under a depth limit: with a limit of 3, a structure at depth 2 still shows its child
  // structures, but at depth 3 it does not, so the two must not count as repeats. Without a limit
  // 0 stands in, and placements at different depths match.
  const SVORNDrawnPlacements::Key key{structure,
                                      t.m00,
                                      t.m01,
                                      t.m10,
                                      t.m11,
                                      t.tx,
                                      t.ty,
                                      t.widthScale,
                                      t.translationOnly,
                                      p.maxStructureDepth >= 1 ? drawer->structureDepth : 0,
                                      AreChildrenLayersValid(*drawer),
                                      drawer->currentToolAperture};
  if (drawn.keys.count(key) != 0) return true;
  // The set stops growing at its limit, which bounds the memory. Placements already in it are
  // still recognised; a later one is merely drawn again when it repeats.
  if (drawn.keys.size() < SVORNDrawnPlacements::kMaxKept) drawn.keys.insert(key);
  return false;
}

bool CVORN2DDrawerStructure::DrawAsBox(CVORNDrawSurface& surface, SVORN2DBaseEntity* structure,
                                       SVORNFitTransform const* fit,
                                       SVORN2DBaseTransformation* transformation) {
  // With a polar view the box is refused, and the caller goes on to the children.
  if (drawer->params.polarView) return false;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  if (!structure->GetBoundingBox(minX, minY, maxX, maxY, 1, transformation)) return false;
  double x[4] = {minX, maxX, maxX, minX}, y[4] = {minY, minY, maxY, maxY};
  SVORNPoint corners[4];
  for (int i = 0; i < 4; ++i) {
    // The bounding box was asked for with the placement, so its corners are placed already.
    // Passing the placement again would apply it twice, hence the null.
    ModelToDevice(x[i], y[i], fit, nullptr);
    corners[i] = {VORNDeviceValue(x[i]), VORNDeviceValue(y[i])};
  }
  drawer->ApplyEntityPenAndBrush(surface, structure);
  // Read after the structure's pen was applied, because the box is filled in that pen's colour.
  const SVORNPen pen = surface.GetPen();
  const SVORNBrush saved = surface.GetBrush();
  surface.SetBrush(SVORNBrush::Solid(pen.colour));
  surface.DrawPolygon(4, corners, 0, 0, VORN_WINDING_RULE);
  // A box whose corners fall on one pixel may paint nothing as a polygon; the point keeps a trace
  // of it.
  surface.DrawPoint(corners[0].x, corners[0].y);
  surface.SetBrush(saved);
  // The brush was changed behind the context's back, so the remembered layer must not vouch for
  // the surface's state when the next entity comes.
  drawer->lastLayer = CVORN2DDrawer::kNoLayer;
  return true;
}

bool CVORN2DDrawerStructure::CopyInstanceImage(CVORNDrawSurface& surface,
                                               SVORN2DBaseEntity* structure,
                                               SVORNFitTransform const* fit,
                                               SVORN2DBaseTransformation* transformation) {
  // Only a drawer thread gives the context a scratch surface and the traverser its images.
  if (!drawer->scratchSurface) return false;
  SVORN2DTransformedEntityKey key;
  key.entity = structure;
  if (transformation) {
    key.transformation = *transformation;
  } else {
    key.transformation = SVORN2DBaseTransformation();
  }
  // Kept apart from the key: after the call this copy stands for the placement the image was drawn
  // with, while the key holds the wanted one.
  SVORN2DBaseTransformation placement = key.transformation;
  CVORNRasterSurface* image =
      drawer->GetTraverser().GetInstanceBitmap(placement, key, fit, 1.0);
  if (!image) return false;
  // The image was drawn with its own placement; it moves to where this placement puts the
  // structure's origin.
  double ax = 0, ay = 0, bx = 0, by = 0;
  // Both points start as the structure's origin (0, 0). If the image's placement takes it to
  // device (40, 30) and the wanted one to (100, 50), the image is copied with an offset of (60,
  // 20).
  ModelToDevice(ax, ay, fit, &placement);
  ModelToDevice(bx, by, fit, transformation);
  const int32_t w = image->Width();
  const int32_t h = image->Height();
  surface.Blit(VORNDeviceValue(bx - ax), VORNDeviceValue(by - ay), w, h, image, 0, 0,
               drawer->params.rasterOperation, false);
  // The copy counts by its pixels. Both factors are widened before the product, as 70000 x 70000
  // would not fit 32 bits, and a negative size counts as 0.
  drawer->drawnCount += uint64_t(w > 0 ? w : 0) * uint64_t(h > 0 ? h : 0);
  return true;
}

SVORNColour CVORN2DDrawerStructure::GetStructureColour(SVORNBaseEntity* e) {
  CVORN2DDrawerParams const& p = drawer->params;
  const bool orMode = p.rasterOperation == VORN_OR;
  if (!e) return orMode ? kWhite : kBlack;
  // Only colours mixed from a layer list are kept, and a kept one is returned without consulting
  // the layers again. The fallback to the structure's own layer is looked up on each call.
  auto known = structureColours.find(e);
  if (known != structureColours.end()) return known->second;
  if (VORNHasChildrenLayerList(e)) {
    // Mixing starts from the colour that changes nothing: black when bits are added by OR, white
    // when they are removed by AND. Visible layers in red (255, 0, 0) and blue (0, 0, 255) give
    // (255, 0, 255) under OR and black under AND.
    SVORNColour c = orMode ? kBlack : kWhite;
    for (int i = 0; i < e->numChildrenLayers; ++i) {
      const int32_t layer = e->childrenLayers[i];
      auto it = p.layerVisibility.find(layer);
      // A layer without an entry does not count here, nor the structure's own layer.
      if (it == p.layerVisibility.end() || !it->second || layer == e->qlnLayerId) continue;
      SVORNColour const* colour = drawer->GetLayerColour(layer);
      if (!colour || !colour->ok) continue;
      if (orMode) {
        c.r |= colour->r;
        c.g |= colour->g;
        c.b |= colour->b;
      } else {
        c.r &= colour->r;
        c.g &= colour->g;
        c.b &= colour->b;
      }
    }
    // The neutral colour is left when no layer contributed or the mix came to it. Painted with OR,
    // black would set no bit, and painted with AND, white would clear none, so the opposite colour
    // is taken to keep the structure visible.
    if (orMode && c == kBlack) c = kWhite;
    if (!orMode && c == kWhite) c = kBlack;
    structureColours.emplace(e, c);
    return c;
  }
  SVORNColour const* own = drawer->GetLayerColour(e->qlnLayerId);
  if (own && own->ok) return *own;
  return orMode ? kWhite : kBlack;
}

// ---------------------------------------------------------------------------------------------
// Tools

bool CVORN2DDrawerTool::Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity,
                             SVORNFitTransform const* fit,
                             SVORN2DBaseTransformation* transformation) {
  if (!entity) return false;
  // Neither the layer filter nor the pixel threshold applies to tools, and they do not count
  // toward the structure depth.
  bool known = false;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  if (IsOutsideClipRectangle(known, minX, minY, maxX, maxY, entity, fit, transformation))
    return false;
  auto* tool = VORNEntityAs<SVORN2DBaseTool>(entity, BaseEntityTool, VORN_FLAG_TOOL);
  if (!tool || tool->numChildren <= 0 || !tool->children) return false;
  // Must be set before the children are drawn: while a tool aperture is present, VORNIsWideWidth
  // calls any width other than 0 wide, even one below a pixel.
  drawer->currentToolAperture = tool->aperture;
  return DrawUnderGuard(*drawer, surface, tool, tool->numChildren, tool->children, fit,
                        transformation);
}

// ---------------------------------------------------------------------------------------------
// Libraries

bool CVORN2DDrawerLibrary::IsLayerVisible(SVORNBaseEntity* entity) {
  return CVORN2DDrawerEntity::IsLayerVisible(entity);
}

double CVORN2DDrawerLibrary::UnitScale(double u, double m, double unitStep,
                                       double unitStepMeters) {
  // The rules are tried in this order, and a metre value of 1 takes no part in the ratio. m = 1e-6
  // against 1e-9 gives 1000. With unitStep and unitStepMeters both 1, m = 1e-9 and u = 0.001 give
  // 0.001. With m and u both 1, a unitStepMeters of 1e-9 and a unitStep of 0.5 give 2. When no
  // rule fits, the scale is 1.
  if (m == unitStepMeters) return 1.0;
  if (m > 0 && m != 1 && unitStepMeters > 0 && unitStepMeters != 1) return m / unitStepMeters;
  if (unitStepMeters == 1 && unitStep == 1 && u > 0) return u;
  if (m == 1 && u == 1 && unitStep > 0) return 1 / unitStep;
  return 1.0;
}

bool CVORN2DDrawerLibrary::Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity,
                                SVORNFitTransform const* fit,
                                SVORN2DBaseTransformation* transformation) {
  if (!IsLayerVisible(entity)) return true;
  auto* library = dynamic_cast<SVORN2DBaseLibrary*>(entity);
  if (!library || library->numChildren <= 0 || !library->children) return false;
  CVORN2DDrawerParams const& p = drawer->params;
  const double s =
      UnitScale(library->userUnit, library->metersPerUnit, p.unitStep, p.unitStepMeters);
  SVORN2DBaseTransformation placement;
  placement.m00 = s;
  placement.m11 = s;
  placement.widthScale = 0.0;
  placement.translationOnly = s == 1.0;
  VORNComposePlacement(placement, transformation);
  SVORN2DBaseTransformation* childPlacement = placement.translationOnly ? nullptr : &placement;
  // The library opens its guard itself instead of using DrawUnderGuard, because its loop has to
  // pass over some children.
  CVORNContainerGuard guard(library);
  if (!guard.IsOpen()) return false;
  for (int i = 0; i < library->numChildren; ++i) {
    SVORN2DBaseEntity* child = library->children[i];
    if (!child) continue;
    // Structures placed by references are drawn through them.
    SVORN2DBaseStructure* structure =
        VORNEntityAs<SVORN2DBaseTool>(child, BaseEntityTool, VORN_FLAG_TOOL);
    // A tool is held through the same structure pointer, so one test of the referenced mark serves
    // both kinds.
    if (!structure)
      structure = VORNEntityAs<SVORN2DBaseStructure>(child, BaseEntityStructure,
                                                     VORN_FLAG_STRUCTURE);
    if (structure && structure->referenced) continue;
    if (!drawer->DrawEntity(surface, child, fit, childPlacement) && drawer->IsCancelled()) break;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Entity references

bool CVORN2DDrawerEntityReference::IsLayerVisible(SVORNBaseEntity* entity) {
  return VORNAreChildrenLayersVisible(drawer->params, entity);
}

bool CVORN2DDrawerEntityReference::Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity,
                                        SVORNFitTransform const* fit,
                                        SVORN2DBaseTransformation* transformation) {
  if (drawer->params.layerFilterEnabled && !IsLayerVisible(entity)) return true;
  if (!entity) return false;
  // No pixel threshold for the reference itself: its target's renderer applies one.
  bool known = false;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  if (IsOutsideClipRectangle(known, minX, minY, maxX, maxY, entity, fit, transformation))
    return false;
  auto* reference = dynamic_cast<SVORN2DBaseEntityReference*>(entity);
  if (!reference || reference->numXYCoords != 2 || !reference->referencedEntity) return false;
  SVORN2DBaseEntity* target = reference->referencedEntity;
  // A reference back into the path of open containers (a cycle) is not followed.
  if (CVORNContainerGuard::IsContainerOpen(target)) return false;
  // The reference's own placement comes first and the incoming one is composed onto it, which is
  // how nested references add up: a pure shift by (10, 0) inside one by (5, 2) draws the target at
  // (15, 2). The local placement outlives the call that uses it.
  SVORN2DBaseTransformation placement =
      reference->Create2DBaseTransformation(WidthFactorOf(transformation));
  VORNComposePlacement(placement, transformation);
  return drawer->DrawEntity(surface, target, fit, &placement);
}

// ---------------------------------------------------------------------------------------------
// Array references

bool CVORN2DDrawerArrayReference::IsLayerVisible(SVORNBaseEntity* entity) {
  return VORNAreChildrenLayersVisible(drawer->params, entity);
}

bool CVORN2DDrawerArrayReference::Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity,
                                       SVORNFitTransform const* fit,
                                       SVORN2DBaseTransformation* transformation) {
  if (AreChildrenLayersValid(*drawer) && !VORNHasChildrenLayerList(entity)) return false;
  if (IsFilteredOut(surface, entity, fit, transformation)) return true;
  auto* array = dynamic_cast<SVORN2DBaseArrayReference*>(entity);
  if (!array || array->numXYCoords != 6 || array->xyStorage == CoordStorageNone ||
      array->numCols <= 0 || array->numRows <= 0 || !array->referencedEntity)
    return false;
  SVORN2DBaseEntity* target = array->referencedEntity;
  if (CVORNContainerGuard::IsContainerOpen(target)) return false;
  // The product is taken in 64 bits, as 100000 x 100000 exceeds 32. The lattice arithmetic works
  // with the fit alone, so a polar view stays with the loop below, as does an array whose target
  // gives no approximate box.
  if (int64_t(array->numCols) * array->numRows > kElementsDrawnOneByOne &&
      !drawer->params.polarView && DrawLargeArray(surface, *array, fit, transformation))
    return true;
  const double widthFactor = WidthFactorOf(transformation);
  for (int32_t c = 0; c < array->numCols; ++c) {
    for (int32_t r = 0; r < array->numRows; ++r) {
      // A cancelled drawing leaves at its first refused element: every further element would
      // answer false anyway, but a huge array would still cost a call per element.
      SVORN2DBaseTransformation placement =
          array->Create2DBaseTransformationForElement(c, r, widthFactor);
      VORNComposePlacement(placement, transformation);
      if (!drawer->DrawEntity(surface, target, fit, &placement) && drawer->IsCancelled())
        return true;
    }
  }
  return true;
}

// An array's lattice on the device: the first element's box, the moves of one column and one
// row, and the part of the lattice that can meet the visible rectangle.
struct SVORNDeviceLattice {
  double box[4] = {0, 0, 0, 0};
  // Element (c, r) is the first box moved by c times u plus r times v. With u = (0.5, 0) and v =
  // (0, 3), element (4, 2) lies (2, 6) pixels from the first.
  double ux = 0, uy = 0, vx = 0, vy = 0;
  SVORNArrayLatticeRange range;

  // The dot DrawAsDotIfTiny gives element (c, r) when the element is tiny.
  SVORNPoint Dot(int64_t c, int64_t r) const {
    // The sum stays in doubles and is truncated once at the end. Adding truncated steps instead
    // would lose a step of 0.5 entirely and pile up errors along the row.
    return {VORNDeviceValue((box[0] + box[2] + 1) * 0.5 + double(c) * ux + double(r) * vx),
            VORNDeviceValue((box[1] + box[3] + 1) * 0.5 + double(c) * uy + double(r) * vy)};
  }
  // With less than a pixel along both axes, neighbours share a pixel or fall on adjoining ones, so
  // a line through them shows no gap.
  static bool Dense(double x, double y) { return std::fabs(x) < 1 && std::fabs(y) < 1; }
};

bool CVORN2DDrawerArrayReference::DrawLargeArray(CVORNDrawSurface& surface,
                                                 SVORN2DBaseArrayReference& array,
                                                 SVORNFitTransform const* fit,
                                                 SVORN2DBaseTransformation* transformation) {
  // Not const, because the clip setting is switched off for a trial drawing further down and then
  // put back.
  CVORN2DDrawerParams& p = drawer->params;
  SVORN2DBaseEntity* target = array.referencedEntity;
  const double widthFactor = WidthFactorOf(transformation);
  auto place = [&](int32_t c, int32_t r) {
    SVORN2DBaseTransformation m = array.Create2DBaseTransformationForElement(c, r, widthFactor);
    VORNComposePlacement(m, transformation);
    return m;
  };
  // Three placements describe the lattice: the change of translation from element (0, 0) to (1, 0)
  // is the column step, and that to (0, 1) the row step. This spares a placement per element when
  // the visible range is sought.
  SVORN2DBaseTransformation m00 = place(0, 0);
  const SVORN2DBaseTransformation m10 = place(1, 0), m01 = place(0, 1);
  double b[4];
  if (!target->GetBoundingBoxApproximation(b[0], b[1], b[2], b[3], &m00)) return false;
  const SVORNFitTransform f = fit ? *fit : SVORNFitTransform{};
  // The fit alone: no polar view here.
  auto toDevice = [&f](double x0, double y0, double x1, double y1, double d[4]) {
    d[0] = f.scaleX * x0 + f.offsetX;
    d[1] = f.scaleY * y0 + f.offsetY;
    d[2] = f.scaleX * x1 + f.offsetX;
    d[3] = f.scaleY * y1 + f.offsetY;
  };
  SVORNDeviceLattice lattice;
  toDevice(b[0], b[1], b[2], b[3], lattice.box);
  // A negative fit scale turns the ends round: y from 2 to 5 at scale -1 becomes -2 to -5. The
  // tests below need the smaller value first.
  if (lattice.box[0] > lattice.box[2]) std::swap(lattice.box[0], lattice.box[2]);
  if (lattice.box[1] > lattice.box[3]) std::swap(lattice.box[1], lattice.box[3]);
  lattice.ux = f.scaleX * (m10.tx - m00.tx);
  lattice.uy = f.scaleY * (m10.ty - m00.ty);
  lattice.vx = f.scaleX * (m01.tx - m00.tx);
  lattice.vy = f.scaleY * (m01.ty - m00.ty);
  // Along an axis without a step every element lies on the one before: one is drawn.
  const bool columnsAlike = m10.tx == m00.tx && m10.ty == m00.ty;
  const bool rowsAlike = m01.tx == m00.tx && m01.ty == m00.ty;
  SVORNArrayLatticeRange& range = lattice.range;
  range.c1 = columnsAlike ? 0 : array.numCols - 1;
  range.r1 = rowsAlike ? 0 : array.numRows - 1;

  // The visible rectangle on the device, a pixel wider on every side.
  int32_t w = 0, h = 0, ox = 0, oy = 0;
  surface.GetSize(w, h);
  surface.GetDeviceOrigin(ox, oy);
  // Visible device positions start at minus the origin: a width of 800 with origin 100 gives -101
  // to 701, margin included.
  double view[4] = {-ox - 1.0, -oy - 1.0, double(w) - ox + 1.0, double(h) - oy + 1.0};
  if (p.clipToWorldRect) {
    double d[4];
    toDevice(p.worldRect[0], p.worldRect[1], p.worldRect[2], p.worldRect[3], d);
    // The world rectangle can only shrink the view. Its corners are ordered by min and max because
    // a mirrored fit exchanges them.
    view[0] = std::max(view[0], std::min(d[0], d[2]) - 1);
    view[1] = std::max(view[1], std::min(d[1], d[3]) - 1);
    view[2] = std::min(view[2], std::max(d[0], d[2]) + 1);
    view[3] = std::min(view[3], std::max(d[1], d[3]) + 1);
  }
  // Copied first, since Narrow changes the range in place and the full one may be needed again.
  const SVORNArrayLatticeRange whole = range;
  range.Narrow(lattice.box, view, lattice.ux, lattice.uy, lattice.vx, lattice.vy);
  // Without the clip an element off the surface is still handed to its renderer (it paints
  // nothing), unless there are too many of them.
  const bool everyElement = !p.clipToWorldRect && whole.Count() <= kMaxElementsDrawn;
  if (range.Empty() && !everyElement) return true;

  // Tiny means that both sides of the box truncate to 0, that is, each is shorter than one pixel.
  const bool tiny = p.tinyEntitiesAsDots &&
                    VORNDeviceValue(lattice.box[2] - lattice.box[0]) == 0 &&
                    VORNDeviceValue(lattice.box[3] - lattice.box[1]) == 0;
  if (tiny && !range.Empty()) {
    // Every element is drawn as the first one is, at its own place: find out how, off the
    // clip (the first element may lie outside it).
    CVORNRecordingSurface probe;
    const bool savedClip = p.clipToWorldRect;
    p.clipToWorldRect = false;
    drawer->DrawEntity(probe, target, fit, &m00);
    // Put back before the cancellation test, so that no return leaves the clip switched off.
    p.clipToWorldRect = savedClip;
    if (drawer->IsCancelled()) return true;
    // Ends as 0 when nothing was painted, as 1 for a single DrawPoint, and as 2 or more otherwise.
    // A lone DrawLine is raised from 1 to 2, because only a single dot can be repeated across the
    // lattice. Recorded calls that paint nothing, such as setting a pen, are passed over.
    int drawn = 0;
    SVORNPen pen;
    for (SVORNRecordedCall const& call : probe.Calls()) {
      if (call.name.rfind("Draw", 0) != 0 && call.name != "Blit") continue;
      ++drawn;
      if (call.name == "DrawPoint") pen = call.pen;
      else drawn = 2;
    }
    // Nothing at all, filtered out as every other element is.
    if (drawn == 0) return true;
    if (drawn == 1) {
      DrawLattice(surface, lattice, pen);
      return true;
    }
  }
  // The elements outside the view come back in here, after the narrowed range has served the dot
  // test.
  if (everyElement) lattice.range = whole;
  return DrawVisibleElements(surface, array, lattice, fit, transformation);
}

void CVORN2DDrawerArrayReference::DrawLattice(CVORNDrawSurface& surface,
                                              SVORNDeviceLattice const& lattice,
                                              SVORNPen const& pen) {
  SVORNArrayLatticeRange const& range = lattice.range;
  // The target's pen was applied to the probe and not to this surface, so the recorded one has to
  // be set here.
  surface.SetPen(pen);
  // A single column counts as dense. If the rows are not, it takes the branch with a line per row,
  // where both ends meet and one point is painted.
  const bool denseColumns = range.c0 == range.c1 || SVORNDeviceLattice::Dense(lattice.ux, lattice.uy);
  const bool denseRows = range.r0 == range.r1 || SVORNDeviceLattice::Dense(lattice.vx, lattice.vy);
  int32_t w = 0, h = 0;
  surface.GetSize(w, h);
  const int64_t pixels = int64_t(std::max(w, 1)) * std::max(h, 1);
  auto line = [&surface](SVORNPoint a, SVORNPoint b) {
    // The closing point paints the end pixel whether or not the line includes it, and is the only
    // thing drawn when both ends coincide.
    if (a.x != b.x || a.y != b.y) surface.DrawLine(a.x, a.y, b.x, b.y);
    surface.DrawPoint(b.x, b.y);
  };
  int64_t sinceAsked = 0;
  auto cancelled = [&] {
    // Asks the context once per kElementsDrawnOneByOne steps, which keeps the test cheap in loops
    // over millions of dots while a cancelled drawing still ends soon.
    if (++sinceAsked < kElementsDrawnOneByOne) return false;
    sinceAsked = 0;
    return drawer->IsCancelled();
  };
  // Up to four dots per surface pixel are drawn singly, which is 3.2 million on 1000 x 800. Above
  // that the dots overlap so heavily that the filled box further down takes over.
  if (!denseColumns && !denseRows && range.Count() <= 4 * pixels) {
    // A pixel per element.
    for (int64_t c = range.c0; c <= range.c1; ++c) {
      for (int64_t r = range.r0; r <= range.r1; ++r) {
        if (cancelled()) return;
        const SVORNPoint d = lattice.Dot(c, r);
        surface.DrawPoint(d.x, d.y);
      }
    }
    return;
  }
  // Lines have a limit of their own, four times the longer side of the surface; more rows than
  // that also go to the filled box.
  if (denseColumns && !denseRows && range.r1 - range.r0 < 4 * int64_t(std::max(w, h))) {
    // A line per row.
    for (int64_t r = range.r0; r <= range.r1; ++r) {
      if (cancelled()) return;
      line(lattice.Dot(range.c0, r), lattice.Dot(range.c1, r));
    }
    return;
  }
  if (denseRows && !denseColumns && range.c1 - range.c0 < 4 * int64_t(std::max(w, h))) {
    for (int64_t c = range.c0; c <= range.c1; ++c) {
      if (cancelled()) return;
      line(lattice.Dot(c, range.r0), lattice.Dot(c, range.r1));
    }
    return;
  }
  // The lattice's box: the parallelogram of the elements' dots, filled in the pen's colour.
  const SVORNPoint corners[4] = {lattice.Dot(range.c0, range.r0), lattice.Dot(range.c1, range.r0),
                                 lattice.Dot(range.c1, range.r1), lattice.Dot(range.c0, range.r1)};
  const SVORNBrush saved = surface.GetBrush();
  surface.SetBrush(SVORNBrush::Solid(pen.colour));
  surface.DrawPolygon(4, corners, 0, 0, VORN_WINDING_RULE);
  surface.DrawPoint(corners[0].x, corners[0].y);
  surface.SetBrush(saved);
}

bool CVORN2DDrawerArrayReference::DrawVisibleElements(CVORNDrawSurface& surface,
                                                      SVORN2DBaseArrayReference& array,
                                                      SVORNDeviceLattice const& lattice,
                                                      SVORNFitTransform const* fit,
                                                      SVORN2DBaseTransformation* transformation) {
  SVORNArrayLatticeRange const& range = lattice.range;
  SVORN2DBaseEntity* target = array.referencedEntity;
  const bool denseColumns = range.c0 == range.c1 || SVORNDeviceLattice::Dense(lattice.ux, lattice.uy);
  const bool denseRows = range.r0 == range.r1 || SVORNDeviceLattice::Dense(lattice.vx, lattice.vy);
  // Elements less than a pixel apart both ways, or past the drawing's budget of elements: their
  // union is the array's box, filled in the element's colour.
  if ((denseColumns && denseRows && range.Count() > 1) ||
      drawer->largeArrayElements > uint64_t(kElementBudget)) {
    // No element is drawn on this path, so the target's pen has to be applied here to give the box
    // its colour.
    drawer->ApplyEntityPenAndBrush(surface, target);
    const SVORNPen pen = surface.GetPen();
    // The start values lie beyond device positions in ordinary use, so the first corner replaces
    // them. Looking at the four corner elements is enough: the shift is linear in c and r, so its
    // extremes lie at the ends of the ranges, whatever the signs of the steps.
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (int64_t c : {int64_t(range.c0), int64_t(range.c1)}) {
      for (int64_t r : {int64_t(range.r0), int64_t(range.r1)}) {
        const double dx = double(c) * lattice.ux + double(r) * lattice.vx;
        const double dy = double(c) * lattice.uy + double(r) * lattice.vy;
        x0 = std::min(x0, lattice.box[0] + dx);
        y0 = std::min(y0, lattice.box[1] + dy);
        x1 = std::max(x1, lattice.box[2] + dx);
        y1 = std::max(y1, lattice.box[3] + dy);
      }
    }
    const SVORNPoint corners[4] = {{VORNDeviceValue(x0), VORNDeviceValue(y0)},
                                   {VORNDeviceValue(x1), VORNDeviceValue(y0)},
                                   {VORNDeviceValue(x1), VORNDeviceValue(y1)},
                                   {VORNDeviceValue(x0), VORNDeviceValue(y1)}};
    const SVORNBrush saved = surface.GetBrush();
    surface.SetBrush(SVORNBrush::Solid(pen.colour));
    surface.DrawPolygon(4, corners, 0, 0, VORN_WINDING_RULE);
    surface.SetBrush(saved);
    // The brush in place is no longer a layer's.
    drawer->lastLayer = CVORN2DDrawer::kNoLayer;
    return true;
  }
  // Elements less than a pixel apart one way: every k-th of them (and the last), a pixel apart,
  // and no more than kMaxElementsDrawn in all.
  auto stride = [](double x, double y) {
    // A step of 0.3 gives ceil(3.33) = 4, so the elements drawn are 1.2 pixels apart. A step of 0
    // is caught first, as it would divide by zero.
    const double step = std::max(std::fabs(x), std::fabs(y));
    return step >= 1 || step == 0 ? int64_t(1) : int64_t(std::ceil(1 / step));
  };
  int64_t sc = stride(lattice.ux, lattice.uy), sr = stride(lattice.vx, lattice.vy);
  const int64_t cols = int64_t(range.c1) - range.c0 + 1, rows = int64_t(range.r1) - range.r0 + 1;
  // The divisions round up: 10 columns at stride 4 count as 3, for columns 0, 4 and 8.
  const double drawn = double((cols + sc - 1) / sc) * double((rows + sr - 1) / sr);
  if (drawn > double(kMaxElementsDrawn)) {
    // The excess is shared by both axes through the square root: four times too many elements
    // doubles each stride.
    const double thin = std::sqrt(drawn / double(kMaxElementsDrawn));
    sc = int64_t(std::ceil(double(sc) * thin));
    sr = int64_t(std::ceil(double(sr) * thin));
  }
  const double widthFactor = WidthFactorOf(transformation);
  // Raises the total tested at the top of this method, so that large arrays drawn later turn into
  // boxes once the budget is used up.
  drawer->largeArrayElements += uint64_t(std::min(drawn, double(kMaxElementsDrawn)));
  // The loops have no end condition because min holds the index at the last element, which must be
  // drawn too; the breaks end them after it. From 0 to 9 at stride 4 the columns are 0, 4, 8 and
  // 9. A test such as c <= c1 would repeat the last one forever.
  for (int64_t c = range.c0;; c = std::min(c + sc, int64_t(range.c1))) {
    for (int64_t r = range.r0;; r = std::min(r + sr, int64_t(range.r1))) {
      SVORN2DBaseTransformation placement =
          array.Create2DBaseTransformationForElement(int32_t(c), int32_t(r), widthFactor);
      VORNComposePlacement(placement, transformation);
      // Cancellation gives true like a finished array, so the caller does not start again with the
      // loop over single elements.
      if (!drawer->DrawEntity(surface, target, fit, &placement) && drawer->IsCancelled())
        return true;
      if (r == range.r1) break;
    }
    if (c == range.c1) break;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Apertures

bool CVORN2DDrawerAperture::IsLayerVisible(SVORNBaseEntity* entity) {
  return CVORN2DDrawerEntity::IsLayerVisible(entity);
}

bool CVORN2DDrawerAperture::Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity,
                                 SVORNFitTransform const* fit,
                                 SVORN2DBaseTransformation* transformation) {
  if (IsFilteredOut(surface, entity, fit, transformation)) return true;
  auto* aperture =
      VORNEntityAs<SVORN2DBaseAperture>(entity, BaseEntityAperture, VORN_FLAG_APERTURE);
  if (!aperture || !aperture->shapes || aperture->numShapes <= 0) return false;
  // Applied before the shapes, which then go through the context as entities of their own, with
  // the aperture's placement passed on unchanged.
  drawer->ApplyEntityPenAndBrush(surface, aperture);
  return DrawUnderGuard(*drawer, surface, aperture, aperture->numShapes, aperture->shapes, fit,
                        transformation);
}
