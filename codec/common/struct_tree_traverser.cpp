#include "struct_tree_traverser.h"

#include <algorithm>
#include <new>

#include "aperture.h"
#include "container_guard.h"
#include "point.h"
#include "reference.h"

// ---- results

SVORNTraversalResult SVORNTraversalResult::Fresh() const {
  SVORNTraversalResult child;
  child.tiny = tiny;
  child.inside = inside;
  return child;
}

void SVORNTraversalResult::Absorb(SVORNTraversalResult const& sub) {
  if (!sub.found) return;
  for (CVORN2DStructTreeNode* n : sub.nodes) {
    if (n != nullptr) nodes.insert(n);
  }
  numEntities += sub.numEntities;
  numTinyEntities += sub.numTinyEntities + (sub.tiny ? 1 : 0);
  found = true;
}

// ---- node map

CVORN2DStructTreeNode* CVORN2DStructNodeMap::Find(SVORN2DBaseStructure const* structure) const {
  const auto it = index.find(structure);
  return it == index.end() ? nullptr : entries[it->second].second;
}

bool CVORN2DStructNodeMap::Contains(SVORN2DBaseStructure const* structure) const {
  return index.count(structure) != 0;
}

bool CVORN2DStructNodeMap::Insert(SVORN2DBaseStructure* structure, CVORN2DStructTreeNode* node) {
  if (!index.emplace(structure, entries.size()).second) return false;
  entries.emplace_back(structure, node);
  return true;
}

void CVORN2DStructNodeMap::Clear() {
  entries.clear();
  index.clear();
}

// ---- traverser

namespace {

// The box an entity answers under T, remembered together with its kind for the later tests.
struct SHeldBox {
  bool held = false;
  bool approximate = false;
  double b[4] = {0.0, 0.0, 0.0, 0.0};

  double Width() const { return b[2] - b[0]; }
  double Height() const { return b[3] - b[1]; }

  bool TakeExact(SVORN2DBaseEntity* e, SVORN2DBaseTransformation const* t) {
    double x[4];
    if (!e->GetBoundingBox(x[0], x[1], x[2], x[3], 1, t)) return false;
    std::copy(x, x + 4, b);
    held = true;
    approximate = false;
    return true;
  }

  bool TakeApproximate(SVORN2DBaseEntity* e, SVORN2DBaseTransformation const* t) {
    double x[4];
    if (!e->GetBoundingBoxApproximation(x[0], x[1], x[2], x[3], t)) return false;
    std::copy(x, x + 4, b);
    held = true;
    approximate = true;
    return true;
  }
};

// Both extents below the minimum size in pixels.
bool IsBelowMinimum(SHeldBox const& box, double pixelsPerUnit, int32_t minPixelSize) {
  return minPixelSize > pixelsPerUnit * box.Width() && minPixelSize > pixelsPerUnit * box.Height();
}

bool FitsOnePixel(SHeldBox const& box, double pixelsPerUnit) {
  return pixelsPerUnit * box.Width() <= 1 && pixelsPerUnit * box.Height() <= 1;
}

bool HasChildren(int32_t numChildren, SVORN2DBaseEntity* const* children) {
  return numChildren > 0 && children != nullptr;
}

}  // namespace

CVORN2DStructTreeTraverser::CVORN2DStructTreeTraverser() = default;

CVORN2DStructTreeTraverser::~CVORN2DStructTreeTraverser() { DestroyNodes(); }

void CVORN2DStructTreeTraverser::DestroyNodes() {
  for (auto const& entry : nodes) delete entry.second;
  nodes.Clear();
  entryNodes.Clear();
}

void CVORN2DStructTreeTraverser::ResetToInitialState() {
  userUnit = 1.0;
  metersPerUnit = 1.0;
  DestroyNodes();
  filter = SVORN2DFilter();
  filterStack.clear();
  depth = 0;
  numEntitiesTraversed = 0;
  nestingCapReached = false;
}

bool CVORN2DStructTreeTraverser::Traverse(int count, SVORNBaseEntity** entities, T* t) {
  return TraverseTops(count, entities, t,
                      [this](SVORNTraversalResult& R, SVORN2DBaseEntity* e, T* p) {
                        return TraverseEntity(R, e, p);
                      });
}

bool CVORN2DStructTreeTraverser::IsSkippedBeforeBoxes(SVORN2DBaseEntity* entity,
                                                      enumBaseEntityType type) {
  if (type == BaseEntityStructure) {
    if (filter.maxDepth >= 1 && filter.maxDepth < depth) return true;
    if (depth >= kMaxEnteredStructures) {
      nestingCapReached = true;
      return true;
    }
  }
  if (type == BaseEntityStructure || type == BaseEntityTool) {
    // Already open on the current path: the walk would go round the cycle for ever.
    auto* structure = dynamic_cast<SVORN2DBaseStructure*>(entity);
    if (structure != nullptr && CVORNContainerGuard::IsContainerOpen(structure)) return true;
  }
  if (filter.layerFilter) {
    const auto it = filter.layerVisibility.find(entity->qlnLayerId);
    if (it != filter.layerVisibility.end() && !it->second) return true;
  }
  return false;
}

bool CVORN2DStructTreeTraverser::TraverseEntity(SVORNTraversalResult& R, SVORN2DBaseEntity* entity,
                                                T* t) {
  if (!CallBack() || entity == nullptr) return false;
  const bool wasTiny = R.tiny;
  const bool wasInside = R.inside;
  const enumBaseEntityType type = entity->GetBaseEntityType();
  if (IsSkippedBeforeBoxes(entity, type)) return false;

  SHeldBox box;
  if (filter.windowFilter) {
    if (filter.approximateBox) {
      box.TakeApproximate(entity, t);
    } else {
      box.TakeExact(entity, t);
    }
    if (box.held) {
      const double cx0 = std::max(box.b[0], filter.window[0]);
      const double cy0 = std::max(box.b[1], filter.window[1]);
      const double cx1 = std::min(box.b[2], filter.window[2]);
      const double cy1 = std::min(box.b[3], filter.window[3]);
      if (cx1 < cx0 || cy1 < cy0) return false;
      R.inside = cx0 == box.b[0] && cy0 == box.b[1] && cx1 == box.b[2] && cy1 == box.b[3];
    }
  }

  if (filter.sizeFilter && filter.pixelsPerUnit > 0) {
    const double ppu = filter.pixelsPerUnit;
    if (filter.minPixelSize > 0) {
      // The fast box contains the exact one: when it is below the minimum, so is the entity.
      if (box.held && IsBelowMinimum(box, ppu, filter.minPixelSize)) return false;
      if ((!box.held || box.approximate) && box.TakeExact(entity, t) &&
          IsBelowMinimum(box, ppu, filter.minPixelSize)) {
        return false;
      }
    }
    if (filter.pixelTest) {
      if (box.held && FitsOnePixel(box, ppu)) {
        R.tiny = true;
      } else if (!box.held || box.approximate) {
        R.tiny = box.TakeExact(entity, t) && FitsOnePixel(box, ppu);
      } else {
        R.tiny = false;
      }
    }
  }

  // The children of a tiny container are all tiny, those of a container inside the window are
  // all inside: walk them with the relaxed filter, and restore it afterwards.
  bool pushed = false;
  if ((R.tiny != wasTiny || R.inside != wasInside) &&
      (entity->GetBaseEntity2DFlag() & kSimpleShapeMask) == 0) {
    filterStack.push_back(filter);
    pushed = true;
    if (R.tiny) filter.sizeFilter = false;
    if (R.inside) filter.windowFilter = false;
  }

  bool result = false;
  switch (type) {
    case BaseEntityArc:
    case BaseEntityCircle:
    case BaseEntityEllipse:
    case BaseEntityEllipticArc:
    case BaseEntityPolygon:
    case BaseEntityPolyline:
    case BaseEntityText:
      R.numEntities += 1;
      R.found = true;
      result = TraverseEntity_SimpleEntity(R, entity, t);
      break;
    case BaseEntityPoint:
      result = TraverseEntity_Point(R, entity, t);
      break;
    case BaseEntityAperture:
      result = TraverseEntity_Aperture(R, entity, t);
      break;
    case BaseEntityLibrary:
      result = TraverseEntity_Library(R, entity, t);
      break;
    case BaseEntityStructure:
      depth += 1;
      result = TraverseEntity_Structure(R, entity, t);
      depth -= 1;
      break;
    case BaseEntityTool:
      result = TraverseEntity_Structure(R, entity, t);
      break;
    case BaseEntityArrayReference:
      result = TraverseEntity_ArrayReference(R, entity, t);
      break;
    case BaseEntityEntityReference:
      result = TraverseEntity_EntityReference(R, entity, t);
      break;
    default:
      // Obrounds, ovals and fonts count as shapes without a step of their own.
      if ((entity->GetBaseEntity2DFlag() & kSimpleShapeMask) != 0) {
        R.numEntities += 1;
        R.found = true;
        result = true;
      }
      break;
  }

  if (pushed) {
    filter = filterStack.back();
    filterStack.pop_back();
  }
  numEntitiesTraversed += 1;
  return result;
}

bool CVORN2DStructTreeTraverser::TraverseEntity_SimpleEntity(SVORNTraversalResult&,
                                                             SVORN2DBaseEntity*, T*) {
  return true;
}

bool CVORN2DStructTreeTraverser::TraverseEntity_Aperture(SVORNTraversalResult& R,
                                                         SVORN2DBaseEntity* entity, T*) {
  auto* aperture = dynamic_cast<SVORN2DBaseAperture*>(entity);
  if (aperture == nullptr) return false;
  R.found = true;
  R.numEntities += std::max<int32_t>(aperture->numShapes, 0);
  R.numEntities += std::max<int32_t>(aperture->numHoles, 0);
  return true;
}

void CVORN2DStructTreeTraverser::PlaceUnder(SVORN2DBaseTransformation& M, T const* t) {
  if (t != nullptr) M.MultiplyLeft(*t, true);
}

bool CVORN2DStructTreeTraverser::TraverseEntity_Point(SVORNTraversalResult& R,
                                                      SVORN2DBaseEntity* entity, T* t) {
  auto* point = dynamic_cast<SVORN2DBasePoint*>(entity);
  if (point == nullptr || point->numXYCoords != 2) return false;
  if (point->flashAperture == nullptr) {
    R.found = true;
    return true;
  }
  SVORN2DBaseTransformation M = point->Create2DBaseTransformation(t ? t->widthScale : 0.0);
  PlaceUnder(M, t);
  return TraverseEntity(R, point->flashAperture, &M);
}

bool CVORN2DStructTreeTraverser::TraverseEntity_EntityReference(SVORNTraversalResult& R,
                                                                SVORN2DBaseEntity* entity, T* t) {
  auto* reference = dynamic_cast<SVORN2DBaseEntityReference*>(entity);
  if (reference == nullptr || reference->numXYCoords != 2 ||
      reference->referencedEntity == nullptr) {
    return false;
  }
  SVORN2DBaseTransformation M = reference->Create2DBaseTransformation(t ? t->widthScale : 0.0);
  PlaceUnder(M, t);
  // The same result goes down: its node and counts come back from the referenced structure.
  return TraverseEntity(R, reference->referencedEntity, &M);
}

bool CVORN2DStructTreeTraverser::TraverseEntity_ArrayReference(SVORNTraversalResult& R,
                                                               SVORN2DBaseEntity* entity, T* t) {
  auto* array = dynamic_cast<SVORN2DBaseArrayReference*>(entity);
  if (array == nullptr || array->numXYCoords != 6 || array->xyData == nullptr ||
      array->numCols <= 0 || array->numRows <= 0 || array->referencedEntity == nullptr) {
    return false;
  }
  const double widthScale = t ? t->widthScale : 0.0;
  // Every element is walked: the cost grows with the number of placements, the memory does not.
  for (int32_t c = 0; c < array->numCols; ++c) {
    for (int32_t r = 0; r < array->numRows; ++r) {
      SVORN2DBaseTransformation M = array->Create2DBaseTransformationForElement(c, r, widthScale);
      PlaceUnder(M, t);
      SVORNTraversalResult S = R.Fresh();
      if (TraverseEntity(S, array->referencedEntity, &M)) {
        R.Absorb(S);
        if (R.node == nullptr) R.node = S.node;
      }
    }
  }
  return R.found;
}

bool CVORN2DStructTreeTraverser::TraverseEntity_Structure(SVORNTraversalResult& R,
                                                          SVORN2DBaseEntity* entity, T* t) {
  auto* structure = dynamic_cast<SVORN2DBaseStructure*>(entity);
  if (structure == nullptr) return false;
  CVORN2DStructTreeNode* node = GetNode(structure);
  if (node == nullptr) {
    CreateNode(structure, false);
    node = GetNode(structure);
  }
  if (node == nullptr) return false;
  if (!HasChildren(structure->numChildren, structure->children)) return false;
  // Open on the current path while its children are walked; a cycle back to it is skipped.
  CVORNContainerGuard guard(structure);
  if (!guard.IsOpen()) {
    // Not a cycle (the walk skipped those before): the guard's own nesting cap.
    nestingCapReached = true;
    return false;
  }
  return node->Traverse(R, t);
}

double CVORN2DStructTreeTraverser::LibraryScale(SVORN2DBaseLibrary const& library) const {
  const double libraryMeters = library.metersPerUnit;
  const double libraryUser = library.userUnit;
  if (libraryMeters == metersPerUnit) return 1.0;
  if (libraryMeters > 0 && metersPerUnit > 0 && libraryMeters != 1.0 && metersPerUnit != 1.0) {
    return libraryMeters / metersPerUnit;
  }
  if (metersPerUnit == 1.0 && userUnit == 1.0 && libraryUser > 0) return libraryUser;
  if (libraryMeters == 1.0 && libraryUser == 1.0 && userUnit > 0) return 1.0 / userUnit;
  return 1.0;
}

bool CVORN2DStructTreeTraverser::TraverseEntity_Library(SVORNTraversalResult& R,
                                                        SVORN2DBaseEntity* entity, T* t) {
  auto* library = dynamic_cast<SVORN2DBaseLibrary*>(entity);
  if (library == nullptr || !HasChildren(library->numChildren, library->children)) return false;
  const double s = LibraryScale(*library);
  SVORN2DBaseTransformation W;
  W.m00 = W.m11 = s;
  W.translationOnly = s == 1.0;
  PlaceUnder(W, t);
  for (int32_t i = 0; i < library->numChildren; ++i) {
    SVORN2DBaseEntity* child = library->children[i];
    if (child == nullptr) continue;
    auto* structure = dynamic_cast<SVORN2DBaseStructure*>(child);
    // Only the library's top structures: referenced ones are reached through their references.
    if (structure != nullptr && structure->referenced) continue;
    CreateNode(structure, true);
    SVORNTraversalResult S = R.Fresh();
    if (TraverseEntity(S, child, &W)) R.Absorb(S);
  }
  return true;
}

bool CVORN2DStructTreeTraverser::CallBack() { return true; }

bool CVORN2DStructTreeTraverser::CreateNode(SVORN2DBaseStructure* structure, bool entry) {
  if (structure == nullptr) return false;
  CVORN2DStructTreeNode* existing = nodes.Find(structure);
  if (existing != nullptr) {
    if (entry && !entryNodes.Contains(structure)) entryNodes.Insert(structure, existing);
    return false;
  }
  auto* node = new (std::nothrow) CVORN2DStructTreeNode(structure, this);
  if (node == nullptr) return false;
  nodes.Insert(structure, node);
  if (entry) entryNodes.Insert(structure, node);
  return true;
}

CVORN2DStructTreeNode* CVORN2DStructTreeTraverser::GetNode(SVORN2DBaseStructure* structure) const {
  if (structure == nullptr) return nullptr;
  return nodes.Find(structure);
}

bool CVORN2DStructTreeTraverser::IsEntryNode(SVORN2DBaseStructure* structure) const {
  if (structure == nullptr) return false;
  return entryNodes.Contains(structure);
}
