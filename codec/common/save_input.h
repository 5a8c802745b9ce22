#pragma once

// What every whole-document save first asks of its document: the main list, and the one
// library in it that a file is written from.

#include <vector>

#include "application_interface.h"
#include "structure.h"

// The document's main list; false when the document is missing, the list empty, or it cannot be
// fetched.
inline bool DECODERFetchMainList(CVORNBaseApplicationInterface* document,
                                 std::vector<SVORNBaseEntity*>& list) {
  if (document == nullptr) return false;
  const int n = document->GetNumEntities(VORNEntityCategoryMain);
  if (n <= 0) return false;
  list.assign(static_cast<size_t>(n), nullptr);
  return document->GetEntities(n, list.data(), VORNEntityCategoryMain);
}

// The library of a list that holds exactly one; null when it holds none or several.
inline SVORN2DBaseLibrary* DECODEROnlyLibrary(std::vector<SVORNBaseEntity*> const& list) {
  SVORN2DBaseLibrary* library = nullptr;
  int libraries = 0;
  for (SVORNBaseEntity* e : list) {
    if (e == nullptr || e->GetBaseEntityType() != BaseEntityLibrary) continue;
    ++libraries;
    library = dynamic_cast<SVORN2DBaseLibrary*>(e);
  }
  return libraries == 1 ? library : nullptr;
}
