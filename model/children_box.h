#pragma once

#include "entity.h"

// Which box of each child a container unites.
enum class eVORNChildBox { Exact, Fast };

// Union of the children's boxes by the container union rule (SVORNBoxUnion), under the
// container guard of owner. Null children, children for which skip answers true and children
// without a box are left out. False, outputs untouched, when there are no children or the
// guard refuses owner; true otherwise, with (0, 0, 0, 0) when no child gave a box. With
// countsOrigin (a tool's children) the union is a tool's, which takes its first box as it is;
// tools met below are united so in any case.
VORN_EXPORT bool VORNUniteChildBoxes(void const* owner, SVORN2DBaseEntity* const* children,
                                     int32_t numChildren, eVORNChildBox which,
                                     unsigned long flags, SVORN2DBaseTransformation const* t,
                                     double& xmin, double& ymin, double& xmax, double& ymax,
                                     bool (*skip)(SVORN2DBaseEntity*) = nullptr,
                                     bool countsOrigin = false);
