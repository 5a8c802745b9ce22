#include "render_containers.h"

#include "aperture.h"
#include "container_guard.h"
#include "device_value.h"
#include "drawer.h"
#include "drawing_traverser.h"
#include "raster_surface.h"
#include "reference.h"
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
  CVORN2DDrawerLibrary* library = VORNLibraryRenderer(drawer);
  return library && library->AreChildrenLayersValid();
}

}  // namespace

void VORNComposePlacement(SVORN2DBaseTransformation& N, SVORN2DBaseTransformation const* T) {
  if (T) N.MultiplyLeft(*T, true);
}

bool VORNHasChildrenLayerList(SVORNBaseEntity const* e) {
  return e && e->childrenLayersSet && e->childrenLayers && e->numChildrenLayers > 0;
}

bool VORNAreChildrenLayersVisible(CVORN2DDrawerParams const& p, SVORNBaseEntity* e) {
  if (!e) return false;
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
  return VORNAreChildrenLayersVisible(drawer->params, entity);
}

bool CVORN2DDrawerStructure::Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity,
                                  SVORNFitTransform const* fit,
                                  SVORN2DBaseTransformation* transformation) {
  CVORN2DDrawerParams const& p = drawer->params;
  // The context has counted this structure already: a top-level one sees depth 1.
  if (p.maxStructureDepth >= 1 && drawer->structureDepth > p.maxStructureDepth) return false;
  // Inside a top-level entity that lists its children's layers, a structure without a list
  // holds nothing that can be drawn.
  if (AreChildrenLayersValid(*drawer) && !VORNHasChildrenLayerList(entity)) return false;
  if (IsFilteredOut(surface, entity, fit, transformation)) return true;
  auto* structure = dynamic_cast<SVORN2DBaseStructure*>(entity);
  if (!structure || structure->numChildren <= 0 || !structure->children) return false;
  if (CopyInstanceImage(surface, structure, fit, transformation)) return true;
  // A structure adds no placement of its own.
  return DrawUnderGuard(*drawer, surface, structure, structure->numChildren,
                        structure->children, fit, transformation);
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
  SVORN2DBaseTransformation placement = key.transformation;
  CVORNRasterSurface* image =
      drawer->GetTraverser().GetInstanceBitmap(placement, key, fit, 1.0);
  if (!image) return false;
  // The image was drawn with its own placement; it moves to where this placement puts the
  // structure's origin.
  double ax = 0, ay = 0, bx = 0, by = 0;
  ModelToDevice(ax, ay, fit, &placement);
  ModelToDevice(bx, by, fit, transformation);
  const int32_t w = image->Width();
  const int32_t h = image->Height();
  surface.Blit(VORNDeviceValue(bx - ax), VORNDeviceValue(by - ay), w, h, image, 0, 0,
               drawer->params.rasterOperation, false);
  drawer->drawnCount += uint64_t(w > 0 ? w : 0) * uint64_t(h > 0 ? h : 0);
  return true;
}

SVORNColour CVORN2DDrawerStructure::GetStructureColour(SVORNBaseEntity* e) {
  CVORN2DDrawerParams const& p = drawer->params;
  const bool orMode = p.rasterOperation == VORN_OR;
  if (!e) return orMode ? kWhite : kBlack;
  auto known = structureColours.find(e);
  if (known != structureColours.end()) return known->second;
  if (VORNHasChildrenLayerList(e)) {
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
  auto* tool = dynamic_cast<SVORN2DBaseTool*>(entity);
  if (!tool || tool->numChildren <= 0 || !tool->children) return false;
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
  CVORNContainerGuard guard(library);
  if (!guard.IsOpen()) return false;
  for (int i = 0; i < library->numChildren; ++i) {
    SVORN2DBaseEntity* child = library->children[i];
    if (!child) continue;
    // Structures placed by references are drawn through them.
    auto* structure = dynamic_cast<SVORN2DBaseStructure*>(child);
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

// ---------------------------------------------------------------------------------------------
// Apertures

bool CVORN2DDrawerAperture::IsLayerVisible(SVORNBaseEntity* entity) {
  return CVORN2DDrawerEntity::IsLayerVisible(entity);
}

bool CVORN2DDrawerAperture::Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity,
                                 SVORNFitTransform const* fit,
                                 SVORN2DBaseTransformation* transformation) {
  if (IsFilteredOut(surface, entity, fit, transformation)) return true;
  auto* aperture = dynamic_cast<SVORN2DBaseAperture*>(entity);
  if (!aperture || !aperture->shapes || aperture->numShapes <= 0) return false;
  drawer->ApplyEntityPenAndBrush(surface, aperture);
  return DrawUnderGuard(*drawer, surface, aperture, aperture->numShapes, aperture->shapes, fit,
                        transformation);
}
