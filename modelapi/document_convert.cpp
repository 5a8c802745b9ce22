// The document's two conversion operations: each runs one converter driven by the caller's
// record. An output document that the record did not name is made here and belongs to the
// caller from then on.

#include <list>
#include <new>

#include "converter.h"
#include "document.h"

namespace {

// Makes the record's output document when it names none; false when it cannot be made.
bool EnsureOutput(SConvertParams& params) {
  if (params.outputInterface == nullptr)
    params.outputInterface = new (std::nothrow) CVORN2DApplicationInterface();
  return params.outputInterface != nullptr;
}

// The 2D entities of a record's array, in order.
bool AppendEntities(int count, SVORNBaseEntity** entities, CVORNConverter::EntityList& list) {
  try {
    for (int i = 0; i < count; ++i) {
      if (auto* e = dynamic_cast<SVORN2DBaseEntity*>(entities[i])) list.push_back(e);
    }
  } catch (...) {
    return false;
  }
  return true;
}

}  // namespace

bool CVORN2DApplicationInterface::ConvertData(SConvertParams* params) {
  if (params == nullptr || !EnsureOutput(*params)) return false;
  CVORNConverter::EntityList listA, listB;
  CVORNConverter converter(params, params->outputInterface, params->interfaceA, listA,
                           params->interfaceB, listB);
  return converter.Convert(0);
}

bool CVORN2DApplicationInterface::DoBooleanOnPolygons(SConvertParams* params) {
  if (params == nullptr || !EnsureOutput(*params)) return false;
  CVORNConverter::EntityList listA, listB;
  if (params->interfaceA == nullptr && params->countA > 0 && params->entitiesA != nullptr &&
      !AppendEntities(params->countA, params->entitiesA, listA))
    return false;
  if (params->interfaceB == nullptr && params->countB > 0 && params->entitiesB != nullptr &&
      !AppendEntities(params->countB, params->entitiesB, listB))
    return false;
  CVORNConverter converter(params, params->outputInterface, params->interfaceA, listA,
                           params->interfaceB, listB);
  return converter.DoBooleanOnPolygons(0);
}
