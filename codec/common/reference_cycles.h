#pragma once

// The pass that every reader runs after binding its references by name: a reference that
// would close a cycle of structures is left unbound, so that every walk of the tree ends.

#include <vector>

#include "reference.h"
#include "structure.h"
#include "vorn_export.h"

// The references held by each structure, in child order, one list per structure.
using VORNReferenceLists = std::vector<std::vector<SVORN2DBaseReference*>>;

// Walks the structures depth first with an explicit stack, the references of each in the
// order given, and unbinds (referencedEntity null) every reference to a structure on the
// current path. The walks start from the structures that no bound reference names, in the
// order given, so that a cycle below a top is broken where the walk from that top comes back
// into it; structures left over belong to cycles that no top reaches and are taken by name, so
// that such a cycle is broken at the same reference whatever order a writer put them in.
// structures may hold nulls; references[i] belongs to structures[i]; references to entities
// outside the list are left alone. Names and referenced flags are not touched.
VORN_EXPORT void VORNBreakReferenceCycles(std::vector<SVORN2DBaseStructure*> const& structures,
                                          VORNReferenceLists const& references);
