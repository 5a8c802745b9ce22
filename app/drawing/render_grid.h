#pragma once

#include "drawer_entity.h"

// Draws the grid entity (type 6): one pixel per lattice point inside the surface, in the pen in
// force (it sets none). The lattice is coarsened or refined in the 1-2-5 series so that a
// cell's diagonal on the screen, measured from the model origin, stays between 20 and 40
// pixels, as the grid's attribute allows; the steps drawn are recorded in the grid. The grid
// passes no layer, size or clip filter.
//
// The work is bounded: nothing is drawn (and the answer is true) when a drawn step would map to
// less than one device pixel along either axis, or when the lattice inside the surface would
// have more than kMaxPoints points; nothing is recorded then.
class CVORN2DDrawerGrid : public CVORN2DDrawerEntity {
 public:
  static constexpr double kMaxPoints = 4194304.0;

  using CVORN2DDrawerEntity::CVORN2DDrawerEntity;

  bool Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity, SVORNFitTransform const* fit,
            SVORN2DBaseTransformation* transformation) override;
};
