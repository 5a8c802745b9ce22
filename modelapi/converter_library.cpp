// The whole-library operations of the converter (flatten, connect polylines, union) and the
// two-set polygon Boolean driver. The union and the Booleans work in scratch documents that the
// operation makes and deletes on every way out; the output is switched to them and back.

#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "boolean_wrappers.h"
#include "converter.h"
#include "document.h"
#include "entity_classes.h"

namespace {

using E = SVORN2DBaseEntity;
using Doc = CVORNBaseApplicationInterface;

constexpr char kEntities[] = "ENTITIES";

E** NewChildArray(int64_t n) {
  if (n <= 0 || n > INT32_MAX) return nullptr;
  return new (std::nothrow) E*[n]();
}

// A top structure: type code 26, of the structure class, not referenced by another structure.
bool IsTopStructure(E* e) {
  if (e == nullptr || e->GetBaseEntityType() != BaseEntityStructure) return false;
  auto* s = dynamic_cast<SVORN2DBaseStructure*>(e);
  return s != nullptr && !s->referenced;
}

bool IsTool(E* e) {
  return e != nullptr && e->GetBaseEntityType() == BaseEntityTool &&
         dynamic_cast<SVORN2DBaseTool*>(e) != nullptr;
}

SVORN2DBasePolygon* AsPolygon(SVORNBaseEntity* e) {
  if (e == nullptr || e->GetBaseEntityType() != BaseEntityPolygon) return nullptr;
  return dynamic_cast<SVORN2DBasePolygon*>(e);
}

SVORN2DBaseLibrary* LibraryWithChildren(E* e) {
  auto* library = dynamic_cast<SVORN2DBaseLibrary*>(e);
  if (library == nullptr || library->children == nullptr || library->numChildren <= 0)
    return nullptr;
  return library;
}

// A generated structure with a name and n empty child slots (none for n = 0); null when memory
// runs out.
SVORN2DBaseStructure* NewGeneratedStructure(char const* name, int64_t n) {
  auto* s = new (std::nothrow) SVORN2DBaseStructure();
  if (s == nullptr) return nullptr;
  s->generated = true;
  if (!s->CopyString(s->name, name)) {
    delete s;
    return nullptr;
  }
  if (n > 0) {
    s->children = NewChildArray(n);
    if (s->children == nullptr) {
      delete s;
      return nullptr;
    }
    s->numChildren = static_cast<int32_t>(n);
  }
  return s;
}

// A result library "ENTITIES" at units 1.0 / 1.0 holding one structure.
SVORN2DBaseLibrary* NewResultLibrary(SVORN2DBaseStructure* structure) {
  auto* library = new (std::nothrow) SVORN2DBaseLibrary();
  E** children = NewChildArray(1);
  if (library == nullptr || children == nullptr || !library->CopyString(library->name, kEntities)) {
    delete library;
    delete[] children;
    return nullptr;
  }
  children[0] = structure;
  library->children = children;
  library->numChildren = 1;
  return library;
}

// The main entities of a document, in list order; false when they cannot be had.
bool MainEntities(Doc* document, std::vector<SVORNBaseEntity*>& out) {
  out.clear();
  const int n = document->GetNumEntities(VORNEntityCategoryMain);
  if (n <= 0) return true;
  try {
    out.resize(n);
  } catch (...) {
    return false;
  }
  return document->GetEntities(n, out.data(), VORNEntityCategoryMain);
}

// The name of the structure of a Boolean result library, from the record's flags.
char const* ResultStructureName(SConvertParams const* params) {
  const unsigned long f = params ? params->flags : 0;
  if (f & VORN_CONVERT_UNION) return "BOOLEAN_UNION";
  if (f & VORN_CONVERT_AND) return "BOOLEAN_AND";
  if (f & VORN_CONVERT_OR) return "BOOLEAN_OR";
  if (f & VORN_CONVERT_A_MINUS_B) return "BOOLEAN_A_MINUS_B";
  if (f & VORN_CONVERT_B_MINUS_A) return "BOOLEAN_B_MINUS_A";
  if (f & VORN_CONVERT_EXOR) return "BOOLEAN_EXOR";
  return kEntities;
}

// Puts the layer data of a group's first polygon on the polygons its union made.
void StampLayerData(SVORN2DBasePolygon const& first, SVORNBaseEntity* merged) {
  auto* polygon = AsPolygon(merged);
  if (polygon == nullptr) return;
  polygon->SetLayer(first.layer);
  polygon->qlnLayerId = first.qlnLayerId;
  polygon->SetFileId(first.fileId);
  polygon->SetRGBColor(first.red, first.green, first.blue);
  polygon->dataType = first.dataType;
}

// Owns a scratch document for one operation.
struct ScratchDocument {
  std::unique_ptr<CVORN2DApplicationInterface> doc{new (std::nothrow)
                                                       CVORN2DApplicationInterface()};
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Libraries

bool CVORNConverter::Convert_Library(E*& result, E* entity, unsigned long flags) {
  if (flags & VORN_CONVERT_CONNECT_POLYLINES)
    return Convert_Library_ConnectPolylines(result, entity, flags);
  if (flags & VORN_CONVERT_FLATTEN) return Convert_Library_Flatten(result, entity, flags);
  if (flags & VORN_CONVERT_UNION)
    return Convert_Library_DoBooleanOperationUNION(result, entity, flags);
  return false;
}

// The top structures and the tools go through the per-entity conversion, straight into the
// output; referenced structures are converted only through the references that place them.
bool CVORNConverter::Convert_Library_Flatten(E*& result, E* entity, unsigned long flags) {
  SVORN2DBaseLibrary* library = LibraryWithChildren(entity);
  if (library == nullptr) return false;
  OpenContainer guard(*this, library);
  if (!guard.Entered()) return false;
  bool ok = true;
  for (int32_t i = 0; i < library->numChildren; ++i) {
    E* child = library->children[i];
    if ((IsTopStructure(child) || IsTool(child)) && !Convert(result, child, flags)) ok = false;
  }
  return ok;
}

// A new library with the source's static data and name: copies of its structures, then one
// structure "ENTITIES" holding copies of every tool's children, with their polylines joined.
bool CVORNConverter::Convert_Library_ConnectPolylines(E*& result, E* entity, unsigned long) {
  SVORN2DBaseLibrary* source = LibraryWithChildren(entity);
  if (source == nullptr) return false;

  int64_t numStructures = 0;
  int64_t numToolChildren = 0;
  for (int32_t i = 0; i < source->numChildren; ++i) {
    E* child = source->children[i];
    if (child == nullptr) continue;
    if (child->GetBaseEntityType() == BaseEntityStructure) ++numStructures;
    if (IsTool(child)) {
      auto* tool = static_cast<SVORN2DBaseTool*>(child);
      if (tool->children != nullptr && tool->numChildren > 0) numToolChildren += tool->numChildren;
    }
  }
  if (numToolChildren > INT32_MAX) return false;

  auto* library = new (std::nothrow) SVORN2DBaseLibrary();
  if (library == nullptr) return false;
  library->CopyStaticData(*source);
  // The name alone goes along (a connected GDSII save keeps its library name); the children
  // layers and the rest of the source's dynamic data are the new library's own to work out.
  library->CopyString(library->name, source->name);
  library->children = NewChildArray(numStructures + 1);
  SVORN2DBaseStructure* entities = NewGeneratedStructure(kEntities, numToolChildren);
  if (library->children == nullptr || entities == nullptr ||
      (source->name != nullptr && library->name == nullptr)) {
    delete entities;
    delete library;
    return false;
  }
  library->numChildren = static_cast<int32_t>(numStructures + 1);

  int32_t slot = 0;
  int32_t k = 0;
  for (int32_t i = 0; i < source->numChildren; ++i) {
    E* child = source->children[i];
    if (child == nullptr) continue;
    if (child->GetBaseEntityType() == BaseEntityStructure) {
      library->children[slot++] = CopyForResult(*child);
    } else if (IsTool(child)) {
      auto* tool = static_cast<SVORN2DBaseTool*>(child);
      if (tool->children == nullptr) continue;
      for (int32_t c = 0; c < tool->numChildren; ++c) {
        if (tool->children[c] != nullptr)
          entities->children[k++] = CopyForResult(*tool->children[c]);
      }
    }
  }
  library->children[slot] = entities;
  ConnectPolylines(entities);
  // Libraries stay on their own layer: the forced layer is not applied.
  return Deliver(result, library, false) && !budget.exhausted;
}

// Shapes of the top structures and tools become polygons in scratch document D1; D1's polygons
// are united per layer into D2; a result library holds copies of D1's other entities, then of
// D2's polygons.
bool CVORNConverter::Convert_Library_DoBooleanOperationUNION(E*& result, E* entity,
                                                             unsigned long flags) {
  SVORN2DBaseLibrary* library = LibraryWithChildren(entity);
  if (library == nullptr) return false;
  OpenContainer guard(*this, library);
  if (!guard.Entered()) return false;

  ScratchDocument d1, d2;
  if (!d1.doc || !d2.doc) return false;
  Doc* const saved = output;
  bool ok = true;
  output = d1.doc.get();
  for (int32_t i = 0; i < library->numChildren; ++i) {
    E* child = library->children[i];
    E* unused = nullptr;
    if ((IsTopStructure(child) || IsTool(child)) && !Convert(unused, child, flags)) ok = false;
  }
  output = saved;

  // On every way out the scratch documents go, and the copier forgets their entities.
  struct Cleanup {
    CVORNConverter& converter;
    Doc* d1;
    Doc* d2;
    ~Cleanup() {
      converter.ForgetCopiesOf(d1);
      converter.ForgetCopiesOf(d2);
    }
  } cleanup{*this, d1.doc.get(), d2.doc.get()};

  std::vector<SVORNBaseEntity*> d1Entities;
  if (!MainEntities(d1.doc.get(), d1Entities) || d1Entities.empty()) return false;

  // The polygons grouped by their application layer index, groups in order of first
  // appearance (-1 is a group like any other): each layer is united on its own.
  std::vector<std::vector<SVORN2DBasePolygon*>> groups;
  int64_t numOthers = 0;
  try {
    std::map<int32_t, size_t> groupOfLayer;
    for (SVORNBaseEntity* e : d1Entities) {
      SVORN2DBasePolygon* polygon = AsPolygon(e);
      if (polygon == nullptr) {
        if (e != nullptr) ++numOthers;
        continue;
      }
      auto [it, isNew] = groupOfLayer.try_emplace(polygon->qlnLayerId, groups.size());
      if (isNew) groups.emplace_back();
      groups[it->second].push_back(polygon);
    }
  } catch (...) {
    return false;
  }

  Doc* merged = d2.doc.get();
  for (auto& group : groups) {
    const int before = merged->GetNumEntities(VORNEntityCategoryMain);
    if (!DoBooleanUNIONOnPolygons(merged, static_cast<int>(group.size()), group.data())) ok = false;
    if (!ChargeAdded(merged, before)) ok = false;
    std::vector<SVORNBaseEntity*> all;
    if (!MainEntities(merged, all)) return false;
    for (size_t k = static_cast<size_t>(before); k < all.size(); ++k)
      StampLayerData(*group[0], all[k]);
  }

  std::vector<SVORNBaseEntity*> d2Entities;
  if (!MainEntities(merged, d2Entities)) return false;
  SVORN2DBaseStructure* structure =
      NewGeneratedStructure(kEntities, numOthers + static_cast<int64_t>(d2Entities.size()));
  SVORN2DBaseLibrary* resultLibrary = structure ? NewResultLibrary(structure) : nullptr;
  if (resultLibrary == nullptr) {
    delete structure;
    return false;
  }
  int32_t slot = 0;
  for (SVORNBaseEntity* e : d1Entities) {
    if (e != nullptr && AsPolygon(e) == nullptr)
      structure->children[slot++] = CopyForResult(static_cast<E&>(*e));
  }
  for (SVORNBaseEntity* e : d2Entities) {
    if (e != nullptr) structure->children[slot++] = CopyForResult(static_cast<E&>(*e));
  }
  if (!Deliver(result, resultLibrary, false)) ok = false;
  return ok && !budget.exhausted;
}

// ---------------------------------------------------------------------------------------------
// Polygon Booleans

bool CVORNConverter::DoBooleanUNIONOnPolygons(Doc* document, int count,
                                              SVORN2DBasePolygon** polygons) {
  if (document == nullptr || count <= 0 || polygons == nullptr) return false;
  PolygonsMerger merger(count, polygons, document);
  return merger.Merge() == 1;
}

bool CVORNConverter::DoBooleanOnPolygonSets(Doc* document, int countA, SVORN2DBasePolygon** setA,
                                            int countB, SVORN2DBasePolygon** setB,
                                            unsigned long flags) {
  if (document == nullptr || countA <= 0 || setA == nullptr) return false;
  CVORNBooleanEngine engine(document, countA, setA, countB, setB);
  return engine.DoBoolean(flags);
}

namespace {

// One set of the Boolean driver: one slot per source entry, polygons in their slots, every
// other class leaving its slot null. From the first source that applies: the converter's list,
// the record's array, the document's main list. False when the document's list cannot be had.
bool BuildSet(std::list<SVORN2DBaseEntity*> const& list, int count, SVORNBaseEntity** array,
              Doc* document, std::vector<SVORN2DBasePolygon*>& set) {
  try {
    set.clear();
    if (!list.empty()) {
      for (E* e : list) set.push_back(AsPolygon(e));
    } else if (count > 0 && array != nullptr) {
      for (int i = 0; i < count; ++i) set.push_back(AsPolygon(array[i]));
    } else if (document != nullptr) {
      std::vector<SVORNBaseEntity*> entities;
      if (!MainEntities(document, entities)) return false;
      for (SVORNBaseEntity* e : entities) set.push_back(AsPolygon(e));
    }
  } catch (...) {
    return false;
  }
  return true;
}

}  // namespace

// No layer or size filter applies here.
bool CVORNConverter::DoBooleanOnPolygons(unsigned long flags) {
  if (params == nullptr) return false;
  if (inputA == nullptr) inputA = params->interfaceA;
  if (inputB == nullptr) inputB = params->interfaceB;
  if (output == nullptr) output = params->outputInterface;
  if (flags == 0) flags = params->flags;
  if (flags == 0) return false;

  std::vector<SVORN2DBasePolygon*> setA, setB;
  if (!BuildSet(listA, params->countA, params->entitiesA, inputA, setA) ||
      !BuildSet(listB, params->countB, params->entitiesB, inputB, setB))
    return false;
  const int countA = static_cast<int>(setA.size());
  const int countB = static_cast<int>(setB.size());

  if (flags & VORN_CONVERT_STRAIGHT_TO_OUTPUT) {
    if (output == nullptr) return false;
    const int before = output->GetNumEntities(VORNEntityCategoryMain);
    const bool ok = DoBooleanOnPolygonSets(output, countA, setA.data(), countB, setB.data(), flags);
    return ChargeAdded(output, before) && ok;
  }

  ScratchDocument scratch;
  if (!scratch.doc) return false;
  Doc* const saved = output;
  SetApplicationInterfaceOut(scratch.doc.get());
  const bool b = DoBooleanOnPolygonSets(output, countA, setA.data(), countB, setB.data(), flags);
  SetApplicationInterfaceOut(saved);
  const bool charged = ChargeAdded(scratch.doc.get(), 0);
  const bool c = charged && CreateInterfaceWithLibraryFromInterfaceWithSimpleEntities(
                                output, scratch.doc.get());
  ForgetCopiesOf(scratch.doc.get());
  return b && c;
}

// Everything that can fail is made before target is touched, so a failure leaves a target the
// caller handed in as it was; a target made here is deleted again and the pointer reset.
bool CVORNConverter::CreateInterfaceWithLibraryFromInterfaceWithSimpleEntities(Doc*& target,
                                                                               Doc* source) {
  if (source == nullptr) return false;
  const int n = source->GetNumEntities(VORNEntityCategoryMain);
  if (n <= 0) return false;
  std::vector<SVORNBaseEntity*> entities;
  if (!MainEntities(source, entities)) return false;

  const bool made = target == nullptr;
  auto fail = [&](SVORN2DBaseLibrary* library) {
    delete library;
    if (made) {
      delete target;
      target = nullptr;
    }
    return false;
  };
  if (made) {
    target = new (std::nothrow) CVORN2DApplicationInterface();
    if (target == nullptr) return false;
  }
  SVORN2DBaseStructure* structure = NewGeneratedStructure(ResultStructureName(params), n);
  SVORN2DBaseLibrary* library = structure ? NewResultLibrary(structure) : nullptr;
  if (library == nullptr) {
    delete structure;
    return fail(nullptr);
  }

  int32_t slot = 0;
  for (SVORNBaseEntity* e : entities) {
    auto* e2 = dynamic_cast<E*>(e);
    if (e2 == nullptr) continue;
    E* copy = CopyForResult(*e2);
    structure->children[slot++] = copy;
    if (copy != nullptr && params != nullptr && params->forceLayer)
      copy->SetLayer(params->forcedLayer);
  }
  if (!budget.SpendProducts(1)) return fail(library);
  for (int32_t i = 0; i < slot; ++i) {
    E* copy = structure->children[i];
    if (copy != nullptr) target->InsertEntityIntoLayer(copy->layer, copy, -1, 0);
  }
  if (!target->AddEntity(library, VORNEntityCategoryMain)) return fail(library);
  return !budget.exhausted;
}
