#pragma once

#include <map>

#include "drawer_entity.h"
#include "draw_surface.h"

class CVORN2DDrawerLibrary;
class CVORN2DDrawerParams;
struct SVORN2DBaseTransformation;

// The renderers of the entities that contain or place other entities: structures, tools,
// libraries, entity and array references, and apertures. None draws geometry of its own: each
// hands its children back to the drawer context's DrawEntity with the placement it composed.
//
// Reference cycles and hostile nesting: structures, tools, libraries and apertures open the
// entity model's CVORNContainerGuard on themselves once their filters have passed and hold it
// while their children are drawn; a refused guard (the container is already open on this
// thread, or 1,024 containers are) answers false. References draw their target only when it
// is not open on the path. The recursion is therefore at most 1,024 containers deep.

// Composes an entity's own placement N with the incoming one T (null: N unchanged): N is
// applied first, T second. A translation-only T only moves N.
void VORNComposePlacement(SVORN2DBaseTransformation& N, SVORN2DBaseTransformation const* T);

// The children-layer rule of structures, tools and references: true without the layer filter
// and for an entity without a children-layer list; false only when every layer of the list is
// switched off in the visibility map (a layer without an entry counts as visible).
bool VORNAreChildrenLayersVisible(CVORN2DDrawerParams const& params, SVORNBaseEntity* entity);

// Whether the entity carries a children-layer list: the flag, the array and a positive count.
bool VORNHasChildrenLayerList(SVORNBaseEntity const* entity);

// The context's library renderer, or null when its slot holds another renderer.
CVORN2DDrawerLibrary* VORNLibraryRenderer(CVORN2DDrawer const& drawer);

// Structures (type 26): the depth, children-layer, size and clip filters, then either a copy of
// the traverser's instance image of the placement (under a drawer thread) or every child with
// the incoming placement unchanged.
//
// A placed structure (one met through a reference) is drawn in a time bounded by the distinct
// placements, not by the paths that lead to them: once the drawing has drawn the context's
// repeatsLeftOutAfter entities inside placed structures, a placement that repeats one already
// drawn on the same surface under AND or OR, exactly, is left out, since it would change no
// pixel (a file of blocks each placing the next twice draws each block once per distinct
// place). Once
// the drawing has drawn the context's placedEntityBudget entities inside placed structures,
// every further placed structure that no image stands for is drawn as its box, filled in its
// colour.
class CVORN2DDrawerStructure : public CVORN2DDrawerEntity {
 public:
  using CVORN2DDrawerEntity::CVORN2DDrawerEntity;

  bool Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity, SVORNFitTransform const* fit,
            SVORN2DBaseTransformation* transformation) override;
  bool IsLayerVisible(SVORNBaseEntity* entity) override;

  // White under OR and black otherwise for null; a computed combination for an entity with a
  // children-layer list (stored); else its own layer's colour.
  SVORNColour GetStructureColour(SVORNBaseEntity* entity);

 private:
  // Whether the placement repeats one drawn before on this surface; else notes it (within the
  // record's limit).
  bool IsRepeatedPlacement(CVORNDrawSurface& surface, SVORN2DBaseEntity* structure,
                           SVORN2DBaseTransformation const* transformation);
  // The placed structure's box, filled in its colour; false when it has no box.
  bool DrawAsBox(CVORNDrawSurface& surface, SVORN2DBaseEntity* structure,
                 SVORNFitTransform const* fit, SVORN2DBaseTransformation* transformation);
  // Copies the traverser's image of the placement when it has one; true when it did.
  bool CopyInstanceImage(CVORNDrawSurface& surface, SVORN2DBaseEntity* structure,
                         SVORNFitTransform const* fit, SVORN2DBaseTransformation* transformation);

  std::map<SVORNBaseEntity const*, SVORNColour> structureColours;
};

// Tools (type 27): only the clip test; the children are drawn with the tool's aperture as the
// context's current tool aperture, which stays set afterwards.
class CVORN2DDrawerTool : public CVORN2DDrawerStructure {
 public:
  using CVORN2DDrawerStructure::CVORN2DDrawerStructure;

  bool Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity, SVORNFitTransform const* fit,
            SVORN2DBaseTransformation* transformation) override;
};

// Libraries (type 24): their top structures (referenced flag clear) scaled from the library's
// units to the document's; no placement at all when the composed one is translation-only.
class CVORN2DDrawerLibrary : public CVORN2DDrawerEntity {
 public:
  using CVORN2DDrawerEntity::CVORN2DDrawerEntity;

  bool Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity, SVORNFitTransform const* fit,
            SVORN2DBaseTransformation* transformation) override;
  bool IsLayerVisible(SVORNBaseEntity* entity) override;
  // Whether the top-level entity being drawn carries a children-layer list; set by the drawer
  // context around each top-level entity.
  virtual void SetChildrenLayersValid(bool valid) { childrenLayersValid = valid; }
  virtual bool AreChildrenLayersValid() { return childrenLayersValid; }

  // The scale from a library's units (u file units and m meters per step) to the document's
  // (unitStep, unitStepMeters).
  static double UnitScale(double u, double m, double unitStep, double unitStepMeters);

 private:
  bool childrenLayersValid = false;
};

// Entity references (type 34): the children-layer and clip tests, then the target under the
// reference's placement composed with the incoming one.
class CVORN2DDrawerEntityReference : public CVORN2DDrawerEntity {
 public:
  using CVORN2DDrawerEntity::CVORN2DDrawerEntity;

  bool Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity, SVORNFitTransform const* fit,
            SVORN2DBaseTransformation* transformation) override;
  bool IsLayerVisible(SVORNBaseEntity* entity) override;
};

// Array references (type 33): the filters for the whole array, then the target once per
// element, column by column; the loop ends as soon as the drawing is cancelled.
//
// An array of more than kElementsDrawnOneByOne elements (outside the polar view) is drawn in
// a time bounded by the visible area, not by its count: only the elements whose place can meet
// the visible rectangle are drawn, one per place along an axis without a step, and elements
// less than a pixel apart every few, a pixel apart. When its element is drawn as one dot (it
// is tiny), the dots are drawn straight away in the pen the first element draws with: a pixel
// per element where the lattice is coarser than a pixel, a line per row or column where it is
// finer along one axis, and the lattice's box (the parallelogram of the dots, filled) where it
// is finer along both. Larger elements less than a pixel apart both ways are drawn as the
// array's box, filled in the element's colour, and so is every large array once the drawing's
// large arrays have drawn kElementBudget elements.
struct SVORNDeviceLattice;
class SVORN2DBaseArrayReference;
class CVORN2DDrawerArrayReference : public CVORN2DDrawerEntity {
 public:
  static constexpr int64_t kElementsDrawnOneByOne = 4096;
  // The most elements a large array draws one by one.
  static constexpr int64_t kMaxElementsDrawn = int64_t(1) << 20;
  // The elements all large arrays of one drawing draw one by one; past it (arrays nested in
  // arrays), a large array is drawn as its box.
  static constexpr int64_t kElementBudget = int64_t(1) << 22;

  using CVORN2DDrawerEntity::CVORN2DDrawerEntity;

  bool Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity, SVORNFitTransform const* fit,
            SVORN2DBaseTransformation* transformation) override;
  bool IsLayerVisible(SVORNBaseEntity* entity) override;

 private:
  // False when the array's lattice could not be placed (no box): it is then drawn element by
  // element.
  bool DrawLargeArray(CVORNDrawSurface& surface, SVORN2DBaseArrayReference& array,
                      SVORNFitTransform const* fit, SVORN2DBaseTransformation* transformation);
  void DrawLattice(CVORNDrawSurface& surface, SVORNDeviceLattice const& lattice, SVORNPen const& pen);
  bool DrawVisibleElements(CVORNDrawSurface& surface, SVORN2DBaseArrayReference& array,
                           SVORNDeviceLattice const& lattice, SVORNFitTransform const* fit,
                           SVORN2DBaseTransformation* transformation);
};

// Apertures (type 22), drawn when a point flashes them: the filters, the aperture's pen and
// brush, then every shape under the incoming placement.
class CVORN2DDrawerAperture : public CVORN2DDrawerEntity {
 public:
  using CVORN2DDrawerEntity::CVORN2DDrawerEntity;

  bool Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity, SVORNFitTransform const* fit,
            SVORN2DBaseTransformation* transformation) override;
  bool IsLayerVisible(SVORNBaseEntity* entity) override;
};
