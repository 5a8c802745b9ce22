#pragma once

#include "application_interface.h"
#include "entity.h"

// A new entity of the document's factory taken as the class T; null (and nothing left over)
// when there is no document or the factory gives none or another class.
template <class T>
T* VORNMakeMarkupEntity(CVORNBaseApplicationInterface* document, enumBaseEntityType type) {
  if (document == nullptr) return nullptr;
  SVORN2DBaseEntity* made = document->Create2DEntity(type);
  auto* entity = dynamic_cast<T*>(made);
  if (entity == nullptr && made != nullptr) {
    SVORNBaseEntity* e = made;
    document->DeleteBaseEntity(e);
  }
  return entity;
}
