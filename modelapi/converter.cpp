// The converter's state, its driver over set A, the per-entity dispatch and the two filters.
// The per-class conversions are in converter_entities.cpp, the library operations and the
// Booleans in converter_library.cpp.

#include "converter.h"

#include <cmath>
#include <vector>

#include "application_interface.h"
#include "entity_classes.h"
#include "layer_info.h"

namespace {

// Read once by each converter's constructor, so a new limit reaches only converters made later on
// the same thread.
thread_local int64_t threadBudgetLimit = SVORNConversionBudget::kDefaultLimit;
thread_local SVORNConversionBudget lastBudget;

}  // namespace

// ---------------------------------------------------------------------------------------------
// The budget

bool SVORNConversionBudget::SpendProducts(int64_t n) {
  // Comparing n with the remainder avoids a sum that could overflow. With limit 10 and Spent() at
  // 8, a request for 3 is refused whole and nothing is added to produced; exhausted then stays
  // set, so even a later request for 1 fails.
  if (exhausted || n < 0 || n > limit - Spent()) {
    exhausted = true;
    return false;
  }
  produced += n;
  return true;
}

bool SVORNConversionBudget::SpendPlacement() {
  if (exhausted || Spent() >= limit) {
    exhausted = true;
    return false;
  }
  ++placements;
  return true;
}

void CVORNConverter::SetBudgetLimitForThread(int64_t limit) {
  threadBudgetLimit = limit > 0 ? limit : SVORNConversionBudget::kDefaultLimit;
}

SVORNConversionBudget CVORNConverter::LastBudgetOnThread() { return lastBudget; }

// ---------------------------------------------------------------------------------------------
// State

CVORNConverter::CVORNConverter(SConvertParams* params, CVORNBaseApplicationInterface* output,
                               CVORNBaseApplicationInterface* inputA, EntityList& listA,
                               CVORNBaseApplicationInterface* inputB, EntityList& listB)
    : params(params),
      output(output),
      copier(output),
      inputA(inputA),
      inputB(inputB),
      listA(listA),
      listB(listB) {
  budget.limit = threadBudgetLimit;
}

// Publishes the final counts, so LastBudgetOnThread answers for the converter destroyed last on
// this thread, not for one still alive.
CVORNConverter::~CVORNConverter() { lastBudget = budget; }

void CVORNConverter::SetApplicationInterfaceInA(CVORNBaseApplicationInterface* doc) {
  inputA = doc;
}

void CVORNConverter::SetApplicationInterfaceInB(CVORNBaseApplicationInterface* doc) {
  inputB = doc;
}

void CVORNConverter::SetApplicationInterfaceOut(CVORNBaseApplicationInterface* doc) {
  output = doc;
}

void CVORNConverter::Set2DTransform(T* t, bool use) {
  transformation = t;
  useTransformation = use;
}

// The budget, params and the document pointers are kept: a converter whose budget ran out still
// refuses entities after a reset.
bool CVORNConverter::Reset() {
  copier.Reset();
  listA.clear();
  listB.clear();
  layerMapA.clear();
  layerMapB.clear();
  layerFilterActiveA = false;
  layerFilterActiveB = false;
  useTransformation = false;
  transformation = nullptr;
  return true;
}

CVORNConverter::OpenContainer::OpenContainer(CVORNConverter& converter, void const* container)
    : converter(converter), container(container) {
  // The open set holds the containers being converted at this moment, so its size is the nesting
  // depth. At the limit the container is not entered.
  if (static_cast<int>(converter.open.size()) >= kMaxNesting) return;
  try {
    // The insertion fails when the container is already open, which is how a container that
    // reaches itself through its own contents is caught instead of recursing for ever.
    entered = converter.open.insert(container).second;
  } catch (...) {
    entered = false;
  }
}

CVORNConverter::OpenContainer::~OpenContainer() {
  // Only the guard that made the entry removes it; a refused inner guard must leave the entry of
  // the outer one in place.
  if (entered) converter.open.erase(container);
}

// ---------------------------------------------------------------------------------------------
// Products

bool CVORNConverter::Deliver(E*& result, E* product, bool applyForcedLayer) {
  // Takes ownership of product whatever the outcome: it ends up in the output document or in
  // result, or is deleted. After false the caller must not touch it.
  if (product == nullptr) return false;
  if (!budget.SpendProducts(1)) {
    delete product;
    return false;
  }
  // The layer is set before the hand-over, while the product still belongs to this method alone.
  if (applyForcedLayer && params != nullptr && params->forceLayer)
    product->SetLayer(params->forcedLayer);
  if (output != nullptr) {
    if (output->AddEntity(product, VORNEntityCategoryMain)) return true;
    delete product;
    return false;
  }
  // Without an output document one product goes back to the caller; a second one would
  // overwrite what the caller now owns.
  if (result != nullptr) {
    delete product;
    return false;
  }
  result = product;
  return true;
}

SVORN2DBaseEntity* CVORNConverter::CopyForResult(E const& e) {
  // The copy is paid for here, before it is made; passing it on through Deliver would charge it a
  // second time.
  if (!budget.SpendProducts(1)) return nullptr;
  return copier.CopyUnshared(e, 7);
}

bool CVORNConverter::ChargeAdded(CVORNBaseApplicationInterface* document, int before) {
  // For operations that add to a document without Deliver: before is the entity count taken ahead
  // of them. With 5 before and 8 now, 3 products are charged. A refusal does not remove the added
  // entities, it only marks the budget exhausted.
  const int added = document->GetNumEntities(VORNEntityCategoryMain) - before;
  return added <= 0 || budget.SpendProducts(added);
}

void CVORNConverter::ForgetCopiesOf(CVORNBaseApplicationInterface* document) {
  // Must run while the document still holds its entities, since the records are erased by entity
  // address. A record kept for a destroyed entity could match a new object at the same address.
  if (document == nullptr || copier.copies.empty()) return;
  const int n = document->GetNumEntities(VORNEntityCategoryMain);
  if (n <= 0) return;
  std::vector<SVORNBaseEntity*> entities;
  try {
    entities.resize(n);
  } catch (...) {
    // Without room to list them, forget every record: sharing then only misses earlier copies.
    copier.copies.clear();
    return;
  }
  if (!document->GetEntities(n, entities.data(), VORNEntityCategoryMain)) return;
  for (SVORNBaseEntity* e : entities) {
    if (auto* e2 = dynamic_cast<E*>(e)) copier.copies.erase(e2);
  }
}

// ---------------------------------------------------------------------------------------------
// The driver over set A

bool CVORNConverter::Convert(unsigned long flags) {
  if (params == nullptr) return false;
  // Documents set beforehand win over those in params, and a fallback taken here is stored for
  // later calls.
  if (inputA == nullptr) inputA = params->interfaceA;
  if (output == nullptr) output = params->outputInterface;
  if (inputA == nullptr || output == nullptr) return false;
  if (flags == 0) flags = params->flags;
  if (flags == 0) return false;

  try {
    // Set A comes from the first source that applies: a list already filled, then the array in
    // params, then the whole main list of inputA.
    if (listA.empty()) {
      if (params->countA > 0 && params->entitiesA != nullptr) {
        for (int i = 0; i < params->countA; ++i) {
          // The cast yields null for null entries and for entities that are not 2D, so both drop
          // out here.
          if (auto* e = dynamic_cast<E*>(params->entitiesA[i])) listA.push_back(e);
        }
      } else {
        const int n = inputA->GetNumEntities(VORNEntityCategoryMain);
        if (n < 1) return false;
        std::vector<SVORNBaseEntity*> entities(n);
        if (!inputA->GetEntities(n, entities.data(), VORNEntityCategoryMain)) return false;
        for (SVORNBaseEntity* e : entities) {
          if (auto* e2 = dynamic_cast<E*>(e)) listA.push_back(e2);
        }
      }
    }
    if (listA.empty()) return false;

    if (params->layerFilterA && params->layerCountA > 0 && params->layersA != nullptr) {
      layerFilterActiveA = true;
      for (int i = 0; i < params->layerCountA; ++i) {
        CVORNLayerInfo* record = params->layersA[i];
        // A later record with the same layer number replaces an earlier one.
        if (record != nullptr && record->layer >= 0) layerMapA[record->layer] = record;
      }
    }
  } catch (...) {
    return false;
  }

  bool result = true;
  // A failed entity does not stop the run, it only turns the result false. Once the budget is
  // exhausted, the remaining entities fail at once in the per-entity Convert.
  for (E* e : listA) {
    if (e == nullptr) continue;
    E* product = nullptr;
    if (!Convert(product, e, flags)) result = false;
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// One entity

bool CVORNConverter::Convert(E*& result, E* entity, unsigned long flags) {
  if (entity == nullptr || budget.exhausted) return false;
  // A filtered entity counts as success, so true does not mean that a product was made. The layer
  // test goes first because it needs only a lookup, while the size test computes a bounding box.
  if (!ApplyLayerFilter(entity, true) || !ApplySizeFilter(entity, true)) return true;
  switch (entity->GetBaseEntityType()) {
    case BaseEntityArc: return Convert_Arc(result, entity, flags);
    case BaseEntityCircle: return Convert_Circle(result, entity, flags);
    case BaseEntityEllipse: return Convert_Ellipse(result, entity, flags);
    case BaseEntityPoint: return Convert_Point(result, entity, flags);
    case BaseEntityPolygon: return Convert_Polygon(result, entity, flags);
    case BaseEntityPolyline: return Convert_Polyline(result, entity, flags);
    case BaseEntityObround: return Convert_Obround(result, entity, flags);
    case BaseEntityOval: return Convert_Oval(result, entity, flags);
    case BaseEntityAperture: return Convert_Aperture(result, entity, flags);
    case BaseEntityLibrary: return Convert_Library(result, entity, flags);
    case BaseEntityStructure: return Convert_Structure(result, entity, flags);
    case BaseEntityTool: return Convert_Tool(result, entity, flags);
    case BaseEntityArrayReference: return Convert_ArrayReference(result, entity, flags);
    case BaseEntityEntityReference: return Convert_EntityReference(result, entity, flags);
    // Elliptic arcs, texts and fonts among others: nothing converts them.
    default: return false;
  }
}

bool CVORNConverter::ConvertChildren(E*& result, int32_t n, E** children, unsigned long flags) {
  // All children share one result. Without an output document the first product fills it, and
  // Deliver refuses a second one, which makes this call false although the loop goes on.
  bool ok = true;
  for (int32_t i = 0; i < n; ++i) {
    if (children[i] != nullptr && !Convert(result, children[i], flags)) ok = false;
  }
  return ok;
}

// ---------------------------------------------------------------------------------------------
// Filters

bool CVORNConverter::ApplyLayerFilter(E* entity, bool setA) {
  if (entity == nullptr) return false;
  // A negative layer number means no layer, and such entities pass whatever the filter says.
  if (params == nullptr || entity->layer < 0) return true;
  if (!(setA ? params->layerFilterA : params->layerFilterB)) return true;
  auto const& map = setA ? layerMapA : layerMapB;
  auto it = map.find(entity->layer);
  // A layer without a record passes too: with a single record that hides layer 3, entities on
  // layer 3 are dropped and those on layer 4 kept.
  if (it == map.end() || it->second == nullptr) return true;
  return it->second->visible;
}

bool CVORNConverter::ApplySizeFilter(E* entity, bool) {
  if (entity == nullptr) return false;
  if (params == nullptr || !(params->minimumSize > 0)) return true;
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  // The size is measured through the map from Current(), so an entity 2 wide under a scale of 2
  // passes a minimum of 3. One that reports no box is dropped, which Convert treats as filtered
  // and not as failed.
  if (!entity->GetBoundingBox(xmin, ymin, xmax, ymax, 0, Current())) return false;
  // One side that is long enough suffices: a 10 by 0 line passes a minimum of 5, a 4 by 4 square
  // does not.
  return std::fabs(xmax - xmin) >= params->minimumSize ||
         std::fabs(ymax - ymin) >= params->minimumSize;
}
