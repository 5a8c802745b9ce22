#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <unordered_set>

#include "entity.h"
#include "entity_copier.h"
#include "vorn_convert_params.h"
#include "vorn_export.h"

class CVORNBaseApplicationInterface;
class CVORNLayerInfo;
class SVORN2DBasePolygon;
class SVORN2DBaseStructure;

// What one converter may produce and visit. Each produced entity costs 1 (added to the output,
// to a scratch document or to a result structure), and so does each reference or array
// placement visited. Once the limit is spent every further step fails without producing
// anything, so nested arrays cannot turn into billions of entities.
struct VORN_EXPORT SVORNConversionBudget {
  static constexpr int64_t kDefaultLimit = 20000000;

  int64_t limit = kDefaultLimit;
  int64_t produced = 0;
  int64_t placements = 0;
  bool exhausted = false;

  int64_t Spent() const { return produced + placements; }
  // Spends n for products, or 1 for a placement; false (and exhausted) once that would pass the
  // limit, and from then on.
  bool SpendProducts(int64_t n);
  bool SpendPlacement();
};

// Turns the entities of one document into new entities of another, as the flags of an
// SConvertParams record ask: flattens references, turns shapes into polygons, joins polylines,
// unites polygons and runs the two-set polygon Booleans. One converter serves one call of a
// document's ConvertData, DoBooleanOnPolygons or converting save.
//
// Products go into the output document's main list (AddEntity, category 1), which owns them;
// without an output document a single product is handed back through the result argument.
// When the record's forceLayer is set, products are put on forcedLayer first.
//
// Placements (references, array elements, flashes) point `transformation` at their own composed
// transformation while their content is converted and restore it afterwards. The structures and
// apertures open on the current placement path are remembered: content that would re-enter one
// of them, or nest deeper than kMaxNesting, fails without producing anything.
//
// The virtual operations are declared in their fixed slot order.
class VORN_EXPORT CVORNConverter {
 public:
  using E = SVORN2DBaseEntity;
  using T = SVORN2DBaseTransformation;
  using EntityList = std::list<SVORN2DBaseEntity*>;

  static constexpr int kMaxNesting = 1024;

  // Stores everything (the lists by reference) and binds the copier to output.
  CVORNConverter(SConvertParams* params, CVORNBaseApplicationInterface* output,
                 CVORNBaseApplicationInterface* inputA, EntityList& listA,
                 CVORNBaseApplicationInterface* inputB, EntityList& listB);
  // Lists, documents, record and transformation are left as they are.
  virtual ~CVORNConverter();
  CVORNConverter(CVORNConverter const&) = delete;
  CVORNConverter& operator=(CVORNConverter const&) = delete;

  // Replace inputA, inputB, output; the copier stays bound to the first output.
  virtual void SetApplicationInterfaceInA(CVORNBaseApplicationInterface* doc);
  virtual void SetApplicationInterfaceInB(CVORNBaseApplicationInterface* doc);
  virtual void SetApplicationInterfaceOut(CVORNBaseApplicationInterface* doc);
  virtual void Set2DTransform(T* t, bool use);
  // Resets the copier, empties both lists (the entities are the caller's) and both layer maps,
  // clears the flags and the transformation; true.
  virtual bool Reset();
  // Converts set A into the output document; flags 0 takes the record's. True only when every
  // entity of set A converted.
  virtual bool Convert(unsigned long flags);
  // The two-set polygon Boolean of set A and set B; flags 0 takes the record's.
  virtual bool DoBooleanOnPolygons(unsigned long flags);
  // Filters one entity and converts it by its class; a filtered entity counts as done (true).
  virtual bool Convert(E*& result, E* entity, unsigned long flags);
  // The per-class conversions; each acts only under the flags of its class and returns false
  // otherwise, or when entity is not of its class.
  virtual bool Convert_Aperture(E*& result, E* entity, unsigned long flags);
  virtual bool Convert_Arc(E*& result, E* entity, unsigned long flags);
  virtual bool Convert_ArrayReference(E*& result, E* entity, unsigned long flags);
  virtual bool Convert_Circle(E*& result, E* entity, unsigned long flags);
  virtual bool Convert_Ellipse(E*& result, E* entity, unsigned long flags);
  virtual bool Convert_EntityReference(E*& result, E* entity, unsigned long flags);
  virtual bool Convert_Library(E*& result, E* entity, unsigned long flags);
  virtual bool Convert_Library_ConnectPolylines(E*& result, E* entity, unsigned long flags);
  virtual bool Convert_Library_DoBooleanOperationUNION(E*& result, E* entity, unsigned long flags);
  virtual bool Convert_Library_Flatten(E*& result, E* entity, unsigned long flags);
  virtual bool Convert_Obround(E*& result, E* entity, unsigned long flags);
  virtual bool Convert_Oval(E*& result, E* entity, unsigned long flags);
  virtual bool Convert_Point(E*& result, E* entity, unsigned long flags);
  virtual bool Convert_Polygon(E*& result, E* entity, unsigned long flags);
  virtual bool Convert_Polyline(E*& result, E* entity, unsigned long flags);
  virtual bool Convert_Structure(E*& result, E* entity, unsigned long flags);
  virtual bool Convert_Tool(E*& result, E* entity, unsigned long flags);
  // Joins the polylines among the structure's children; every polyline attached to another
  // leaves a null slot. False for a null structure or one without children.
  virtual bool ConnectPolylines(SVORN2DBaseStructure* structure);
  // The union of the polygons into the document's main list; false for bad arguments or when
  // the union failed.
  virtual bool DoBooleanUNIONOnPolygons(CVORNBaseApplicationInterface* document, int count,
                                        SVORN2DBasePolygon** polygons);
  // The Boolean the flags select of set A with set B (which may be empty) into the document.
  virtual bool DoBooleanOnPolygonSets(CVORNBaseApplicationInterface* document, int countA,
                                      SVORN2DBasePolygon** setA, int countB,
                                      SVORN2DBasePolygon** setB, unsigned long flags);
  // True when the entity is to be converted: only layers listed and switched off drop out.
  virtual bool ApplyLayerFilter(E* entity, bool setA);
  // True when the entity's box (flags 0, under the transformation in use) reaches the minimum
  // size in either direction, or when the filter is off.
  virtual bool ApplySizeFilter(E* entity, bool setA);
  // Packs the main entities of source into a new library "ENTITIES" in target, with one
  // generated structure named after the record's flags. A null target gets a new document.
  virtual bool CreateInterfaceWithLibraryFromInterfaceWithSimpleEntities(
      CVORNBaseApplicationInterface*& target, CVORNBaseApplicationInterface* source);

  // --- not part of the virtual table
  // The budget converters made on the calling thread start with; 0 or less restores the default.
  // For tests.
  static void SetBudgetLimitForThread(int64_t limit);
  // The budget of the converter last destroyed on the calling thread. For tests.
  static SVORNConversionBudget LastBudgetOnThread();
  SVORNConversionBudget const& Budget() const { return budget; }

  SConvertParams* params;
  CVORNBaseApplicationInterface* output;
  CVORNEntityCopier copier;
  CVORNBaseApplicationInterface* inputA;
  CVORNBaseApplicationInterface* inputB;
  EntityList& listA;
  EntityList& listB;
  bool layerFilterActiveA = false;
  std::map<short, CVORNLayerInfo*> layerMapA;
  bool layerFilterActiveB = false;
  std::map<short, CVORNLayerInfo*> layerMapB;
  bool useTransformation = false;
  T* transformation = nullptr;

 private:
  // Keeps a container open on the placement path for the life of the object; Entered() is
  // false when it was open already or the nesting cap is reached.
  class OpenContainer {
   public:
    OpenContainer(CVORNConverter& converter, void const* container);
    ~OpenContainer();
    OpenContainer(OpenContainer const&) = delete;
    OpenContainer& operator=(OpenContainer const&) = delete;
    bool Entered() const { return entered; }

   private:
    CVORNConverter& converter;
    void const* container;
    bool entered = false;
  };

  // Saves the transformation state and restores it on every way out of a placement.
  class SavedPlacement {
   public:
    explicit SavedPlacement(CVORNConverter& converter)
        : converter(converter), use(converter.useTransformation), t(converter.transformation) {}
    ~SavedPlacement() {
      converter.useTransformation = use;
      converter.transformation = t;
    }
    SavedPlacement(SavedPlacement const&) = delete;
    SavedPlacement& operator=(SavedPlacement const&) = delete;
    bool Use() const { return use; }
    T* Transformation() const { return t; }

   private:
    CVORNConverter& converter;
    bool use;
    T* t;
  };

  // The transformation in use: transformation when useTransformation is set, else null.
  T* Current() const { return useTransformation ? transformation : nullptr; }
  bool IsOpen(void const* container) const { return open.count(container) != 0; }
  // Hands a product to the output (forced layer first, when applyForcedLayer) or back through
  // result; the product is deleted when it cannot be placed or the budget is spent.
  bool Deliver(E*& result, E* product, bool applyForcedLayer = true);
  // Converts every non-null child in order; the AND of their results.
  bool ConvertChildren(E*& result, int32_t n, E** children, unsigned long flags);
  // The content of a referenced structure under one placement.
  bool ConvertPlaced(E*& result, SVORN2DBaseStructure* target, T& placement, unsigned long flags);
  // The temporary polyline of a wide arc or circle, converted in its place.
  bool ConvertStroke(E*& result, E& source, double penWidth, unsigned short attribute, int n,
                     double* xy, unsigned long flags);
  // A copy with mode 7, not owned by the copier; spends one product.
  E* CopyForResult(E const& e);
  // Charges the entities that an engine call added to document since it held `before`.
  bool ChargeAdded(CVORNBaseApplicationInterface* document, int before);
  // Forgets the copier's records of a scratch document's entities before it is deleted, so that
  // a later entity at the same address is never taken for one of them.
  void ForgetCopiesOf(CVORNBaseApplicationInterface* document);

  SVORNConversionBudget budget;
  std::unordered_set<void const*> open;
};

class CVORN2DApplicationInterface;
struct SDllSaveOptions;

// The converting step of a save with connected polylines or a Boolean union: converts the main
// list of source into converted (an empty document) with flags 0x202 when booleanUnion is set,
// else 0x4, the record's layer map as the layer filter of set A when layerMapActive is set, and
// the record's transformation while useTransformation is set. The converter works on a copy of
// the main list, so source is not changed. False when the conversion failed (what was converted
// stays in converted).
VORN_EXPORT bool VORNConvertForSave(CVORN2DApplicationInterface& source, SDllSaveOptions const& o,
                                    CVORNBaseApplicationInterface& converted);
