#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "application_callback.h"
#include "address_table.h"
#include "application_interface.h"
#include "entity_copier.h"
#include "layer_info.h"
#include "vorn_export.h"

class SVORNBaseFile;
class SVORN2DBaseAperture;
class SVORN2DBaseLibrary;
class SVORN2DBaseStructure;
class CVORNLayerIndexList;
class CVORNEntityPool;

// The document: everything one window shows. It owns the entities of its two lists (main and
// markup), one file entity per file read, the layer records and a copy of the layout
// transformation. It takes no lock; callers that share a document between threads serialise,
// with one promise to the codecs' worker threads: while a file is read into it (between
// StartReadingFile and EndReadingFile), Create2DEntity and GetUnit may be called from several
// threads at once, also while the reading thread makes its other changes (layers, lists,
// deletions), but not with SetUnit or StartReadingFile. Create2DEntity only allocates and reads
// the current file id; GetUnit only reads the units.
//
// While a file is read, Create2DEntity takes the new entity's memory, and the entity its
// coordinate stores, from the document's entity pool (model/entity_pool.h), on whichever thread
// it runs: what a codec's worker threads make lives in memory of the document, given back to
// the system with the document, rather than in those threads' heaps of the C library, which
// keep it resident. An entity of the pool must not outlive the document, except into the
// document it is attached to (AttachToInterface), which then shares the pool. (tests/codec/gdsii/document_threads_test.cpp
// holds it with 8 threads, under ThreadSanitizer too.)
//
// Its own virtual operations follow the interface's in a fixed order: the per-kind handlers of
// the vertex queries, of entity snapping, of the drawable counts and of the dithering (each in
// the order Aperture, ArrayReference, EntityReference, Library, Structure, Point, SimpleEntity),
// the random generator, the aperture rules of the reading frame, the copier's structure list
// and the array form of GetLayerInfos.
//
// Every walk of the entity tree keeps the containers of the current path open in the entity
// model's container guard: a reference back into the path, or a path deeper than the guard's
// cap, gives the walk's failure value instead of recursing without end.
class VORN_EXPORT CVORN2DApplicationInterface : public CVORNBaseApplicationInterface {
  // Declared first, so the pools go after every other member: the pool of this document's
  // readings (made by the first StartReadingFile), the one a reading takes from (null between
  // readings), and those of the documents attached to this one.
  std::shared_ptr<CVORNEntityPool> entityPool;
  CVORNEntityPool* readingPool = nullptr;
  std::vector<std::shared_ptr<CVORNEntityPool>> attachedPools;

 public:
  using DrawableMemo = std::map<SVORN2DBaseStructure*, long long>;

  CVORN2DApplicationInterface();
  ~CVORN2DApplicationInterface() override;
  CVORN2DApplicationInterface(CVORN2DApplicationInterface const&) = delete;
  CVORN2DApplicationInterface& operator=(CVORN2DApplicationInterface const&) = delete;

  // --- interface operations (see application_interface.h)
  CVORNBaseApplicationInterface* CreateApplicationInterface2D() override;
  void DeleteApplicationInterface(CVORNBaseApplicationInterface*& doc) override;
  bool CheckFile(char const* name, int& type) override;
  SVORNBaseEntity* CreateEntity(enumBaseEntityType type) override;
  SVORNBaseEntity* CopyEntity(SVORNBaseEntity const& e, unsigned long mode) override;
  E* Create2DEntity(enumBaseEntityType type) override;
  E* Copy2DEntity(E const& e, unsigned long mode) override;
  bool DeleteBaseEntity(SVORNBaseEntity*& e) override;
  SVORNBaseEntity** CreateArrayOfEntityPointers(int n, enumBaseEntityType type) override;
  E** CreateArrayOf2DEntityPointers(int n, enumBaseEntityType type) override;
  SVORNBaseEntity** CopyArrayOfEntities(int n, SVORNBaseEntity** src,
                                        unsigned long mode) override;
  E** CopyArrayOf2DEntities(int n, E** src, unsigned long mode) override;
  bool AddEntity(SVORNBaseEntity* e, eVORNUEntityCategoryType cat) override;
  bool DeleteAndRemoveBaseEntity(SVORNBaseEntity*& e, eVORNUEntityCategoryType cat) override;
  bool DeleteAndRemoveAllBaseEntities(eVORNUEntityCategoryType cat) override;
  bool RemoveAllBaseEntities(eVORNUEntityCategoryType cat) override;
  bool AttachToInterface(CVORNBaseApplicationInterface* target, unsigned long mode) override;
  bool ConvertData(CVORNBaseApplicationInterface*& out, CVORNBaseApplicationInterface* in,
                   int count, SVORNBaseEntity** entities, SDllSaveOptions* options,
                   unsigned long mode) override;
  bool ConvertData(SConvertParams* params) override;
  bool DoBooleanOnPolygons(SConvertParams* params) override;
  void SetCoordFormat2D(short integerDigits, short decimalDigits, bool force) override;
  bool GetCoordFormat2D(short& integerDigits, short& decimalDigits) override;
  bool SetUnit(eVORNUnitType type, double value, bool force) override;
  double GetUnit(eVORNUnitType type) override;
  double GetDrawScale() override;
  int StartReadingFile(char const* name) override;
  bool SetReadingStatus(int percent) override;
  bool AskForFileFormat(int& choice, enumLengthUnit& lengthUnit, enumCoordsZeroFormat& zeroFormat,
                        int count, enumFileLoaderType* candidates, bool askZeroFormat,
                        bool askLengthUnit) override;
  bool EndReadingFile(bool reassignLayers) override;
  int GetCurrentFileId() override;
  int GetNumFiles() override;
  bool GetFileTransform2D(short fileId, T* transformation) override;
  bool Get2DBoundingBox(int n, double* box, double widthScale, int count,
                        SVORNBaseEntity** entities, bool margin) override;
  int GetNumEntities(eVORNUEntityCategoryType cat) override;
  bool GetEntities(int n, SVORNBaseEntity** out, eVORNUEntityCategoryType cat) override;
  int CreateLayer(short layer, bool visible, char const* name, char const* text, short fileId,
                  short datatype, enumLayerInfoType kind) override;
  bool InsertEntityIntoLayer(short layer, SVORNBaseEntity* e, short fileId,
                             short datatype) override;
  bool InsertEntityIntoLayer(short layer, bool visible, char const* name, SVORNBaseEntity* e,
                             short fileId, short datatype) override;
  int GetNumLayers(unsigned long flags) override;
  bool GetLayerInfos(short n, CVORNLayerInfo** out, bool byId, unsigned long flags) override;
  bool SetLayerStatus(int index, bool visible, bool setText, char const* text, bool setName,
                      char const* name) override;
  int SetLayerStatus(bool create, SVORNCompositeLayerId id, bool visible, bool setText,
                     char const* text, bool setName, char const* name) override;
  bool SetLayerVisibility(int index, bool visible) override;
  void SetLayoutTransform(T const& t) override;
  T* GetLayoutTransform() override;
  int GetNumVerticesInsideRect(double minSize, E* e, T* t, double x0, double y0, double x1,
                               double y1, unsigned long flags, bool visibleOnly) override;
  bool GetVerticesInsideRect(double minSize, E* e, T* t, int& fill, int capacity,
                             double*& buffer, double x0, double y0, double x1, double y1,
                             unsigned long flags, bool visibleOnly) override;
  int GetNumVerticesInsideRect(double minSize, int count, E** entities, T** transforms,
                               double x0, double y0, double x1, double y1, unsigned long flags,
                               bool visibleOnly) override;
  bool GetVerticesInsideRect(double minSize, int count, E** entities, T** transforms, int& fill,
                             int capacity, double*& buffer, double x0, double y0, double x1,
                             double y1, unsigned long flags, bool visibleOnly) override;
  int GetNumVerticesInsideRect(double minSize, double x0, double y0, double x1, double y1,
                               unsigned long flags, bool visibleOnly) override;
  bool GetVerticesInsideRect(double minSize, int capacity, double*& buffer, double x0,
                             double y0, double x1, double y1, unsigned long flags,
                             bool visibleOnly) override;
  bool SnapToVertex2D(double minSize, double& x, double& y, E* e, T* t, double px, double py,
                      double x0, double y0, double x1, double y1, unsigned long flags,
                      bool visibleOnly) override;
  bool SnapToVertex2D(double minSize, double& x, double& y, int count, E** entities,
                      T** transforms, double px, double py, double x0, double y0, double x1,
                      double y1, unsigned long flags, bool visibleOnly) override;
  bool SnapToVertex2D(double minSize, double& x, double& y, double px, double py, double x0,
                      double y0, double x1, double y1, unsigned long flags,
                      bool visibleOnly) override;
  double GetDistanceToEntity2D(double minSize, E* e, T* t, double px, double py, double x0,
                               double y0, double x1, double y1, bool visibleOnly) override;
  double SnapToEntity2D(double minSize, E*& found, T& foundTransform, E* e, T* t, double px,
                        double py, double x0, double y0, double x1, double y1,
                        unsigned long classMask, bool visibleOnly) override;
  double SnapToEntity2D(double minSize, E*& found, T& foundTransform, int count, E** entities,
                        T** transforms, double px, double py, double x0, double y0, double x1,
                        double y1, unsigned long classMask, bool visibleOnly) override;
  double SnapToEntity2D(double minSize, E*& found, T& foundTransform, double px, double py,
                        double x0, double y0, double x1, double y1, double widthScale,
                        unsigned long classMask, bool visibleOnly,
                        eVORNUEntityCategoryType cat) override;
  long long GetNumDrawableEntities(double minSize, E* e, T* t, bool visibleOnly) override;
  bool MergeLibraries() override;
  bool DoDithering2D(double amplitude, bool visibleOnly) override;
  bool SaveIntoFile(void const* options) override;

  // --- own virtual operations, in slot order
  // Vertex queries per kind: count, then collect. Arguments as the one-entity forms.
  virtual int GetNumVerticesInsideRectForAperture(double minSize, E* e, T* t, double x0,
                                                  double y0, double x1, double y1,
                                                  unsigned long flags, bool visibleOnly);
  virtual bool GetVerticesInsideRectForAperture(double minSize, E* e, T* t, int& fill,
                                                int capacity, double*& buffer, double x0,
                                                double y0, double x1, double y1,
                                                unsigned long flags, bool visibleOnly);
  virtual int GetNumVerticesInsideRectForArrayReference(double minSize, E* e, T* t, double x0,
                                                        double y0, double x1, double y1,
                                                        unsigned long flags, bool visibleOnly);
  virtual bool GetVerticesInsideRectForArrayReference(double minSize, E* e, T* t, int& fill,
                                                      int capacity, double*& buffer, double x0,
                                                      double y0, double x1, double y1,
                                                      unsigned long flags, bool visibleOnly);
  virtual int GetNumVerticesInsideRectForEntityReference(double minSize, E* e, T* t, double x0,
                                                         double y0, double x1, double y1,
                                                         unsigned long flags, bool visibleOnly);
  virtual bool GetVerticesInsideRectForEntityReference(double minSize, E* e, T* t, int& fill,
                                                       int capacity, double*& buffer, double x0,
                                                       double y0, double x1, double y1,
                                                       unsigned long flags, bool visibleOnly);
  virtual int GetNumVerticesInsideRectForLibrary(double minSize, E* e, T* t, double x0,
                                                 double y0, double x1, double y1,
                                                 unsigned long flags, bool visibleOnly);
  virtual bool GetVerticesInsideRectForLibrary(double minSize, E* e, T* t, int& fill,
                                               int capacity, double*& buffer, double x0,
                                               double y0, double x1, double y1,
                                               unsigned long flags, bool visibleOnly);
  virtual int GetNumVerticesInsideRectForStructure(double minSize, E* e, T* t, double x0,
                                                   double y0, double x1, double y1,
                                                   unsigned long flags, bool visibleOnly);
  virtual bool GetVerticesInsideRectForStructure(double minSize, E* e, T* t, int& fill,
                                                 int capacity, double*& buffer, double x0,
                                                 double y0, double x1, double y1,
                                                 unsigned long flags, bool visibleOnly);
  virtual int GetNumVerticesInsideRectForPoint(double minSize, E* e, T* t, double x0, double y0,
                                               double x1, double y1, unsigned long flags,
                                               bool visibleOnly);
  virtual bool GetVerticesInsideRectForPoint(double minSize, E* e, T* t, int& fill, int capacity,
                                             double*& buffer, double x0, double y0, double x1,
                                             double y1, unsigned long flags, bool visibleOnly);
  virtual int GetNumVerticesInsideRectForSimpleEntity(double minSize, E* e, T* t, double x0,
                                                      double y0, double x1, double y1,
                                                      unsigned long flags, bool visibleOnly);
  virtual bool GetVerticesInsideRectForSimpleEntity(double minSize, E* e, T* t, int& fill,
                                                    int capacity, double*& buffer, double x0,
                                                    double y0, double x1, double y1,
                                                    unsigned long flags, bool visibleOnly);

  // Entity snapping per kind. Arguments as the one-entity SnapToEntity2D.
  virtual double SnapToEntity2DForAperture(double minSize, E*& found, T& foundTransform, E* e,
                                           T* t, double px, double py, double x0, double y0,
                                           double x1, double y1, unsigned long classMask,
                                           bool visibleOnly);
  virtual double SnapToEntity2DForArrayReference(double minSize, E*& found, T& foundTransform,
                                                 E* e, T* t, double px, double py, double x0,
                                                 double y0, double x1, double y1,
                                                 unsigned long classMask, bool visibleOnly);
  virtual double SnapToEntity2DForEntityReference(double minSize, E*& found, T& foundTransform,
                                                  E* e, T* t, double px, double py, double x0,
                                                  double y0, double x1, double y1,
                                                  unsigned long classMask, bool visibleOnly);
  virtual double SnapToEntity2DForLibrary(double minSize, E*& found, T& foundTransform, E* e,
                                          T* t, double px, double py, double x0, double y0,
                                          double x1, double y1, unsigned long classMask,
                                          bool visibleOnly);
  virtual double SnapToEntity2DForStructure(double minSize, E*& found, T& foundTransform, E* e,
                                            T* t, double px, double py, double x0, double y0,
                                            double x1, double y1, unsigned long classMask,
                                            bool visibleOnly);
  virtual double SnapToEntity2DForPoint(double minSize, E*& found, T& foundTransform, E* e, T* t,
                                        double px, double py, double x0, double y0, double x1,
                                        double y1, unsigned long classMask, bool visibleOnly);
  virtual double SnapToEntity2DForSimpleEntity(double minSize, E*& found, T& foundTransform,
                                               E* e, T* t, double px, double py, double x0,
                                               double y0, double x1, double y1,
                                               unsigned long classMask, bool visibleOnly);

  // Drawable counts: the entry of the walk with its per-call memo of structure counts, then
  // the handlers per kind. Counts saturate at INT64_MAX.
  virtual long long GetNumDrawableEntities(DrawableMemo& memo, double minSize, E* e, T* t,
                                           bool visibleOnly);
  virtual long long GetNumDrawableEntitiesForAperture(DrawableMemo& memo, double minSize, E* e,
                                                      T* t, bool visibleOnly);
  virtual long long GetNumDrawableEntitiesForArrayReference(DrawableMemo& memo, double minSize,
                                                            E* e, T* t, bool visibleOnly);
  virtual long long GetNumDrawableEntitiesForEntityReference(DrawableMemo& memo, double minSize,
                                                             E* e, T* t, bool visibleOnly);
  virtual long long GetNumDrawableEntitiesForLibrary(DrawableMemo& memo, double minSize, E* e,
                                                     T* t, bool visibleOnly);
  virtual long long GetNumDrawableEntitiesForStructure(DrawableMemo& memo, double minSize, E* e,
                                                       T* t, bool visibleOnly);
  virtual long long GetNumDrawableEntitiesForPoint(DrawableMemo& memo, double minSize, E* e,
                                                   T* t, bool visibleOnly);
  virtual long long GetNumDrawableEntitiesForSimpleEntity(DrawableMemo& memo, double minSize,
                                                          E* e, T* t, bool visibleOnly);

  // Dithering: the entry for one entity, the handlers per kind, then the random generator.
  // The transformation is handed down unchanged and not used.
  virtual bool DoDithering2DForBaseEntity(double amplitude, E* e, T* t, bool visibleOnly);
  virtual bool DoDithering2DForAperture(double amplitude, E* e, T* t, bool visibleOnly);
  virtual bool DoDithering2DForArrayReference(double amplitude, E* e, T* t, bool visibleOnly);
  virtual bool DoDithering2DForEntityReference(double amplitude, E* e, T* t, bool visibleOnly);
  virtual bool DoDithering2DForLibrary(double amplitude, E* e, T* t, bool visibleOnly);
  virtual bool DoDithering2DForStructure(double amplitude, E* e, T* t, bool visibleOnly);
  virtual bool DoDithering2DForPoint(double amplitude, E* e, T* t, bool visibleOnly);
  virtual bool DoDithering2DForSimpleEntity(double amplitude, E* e, T* t, bool visibleOnly);
  // A draw between a and b, truncated toward zero (saturating to the int32 range); true.
  virtual bool GetRandomInt(int& out, int a, int b);
  // Advances the library's one generator state and draws out = a * r + (1 - r) * b with
  // r = state / 2^32 in [0, 1); true.
  virtual bool GetRandomDouble(double& out, double a, double b);

  // Tool apertures applied at the end of a file.
  virtual bool ApplyApertures();
  virtual bool ApplyApertureTool(E* tool);
  virtual bool ApplyApertureStructure(E* structure);
  virtual bool ApplyApertureToArc(E* e, SVORN2DBaseAperture* a);
  virtual bool ApplyApertureToPoint(E* e, SVORN2DBaseAperture* a);
  virtual bool ApplyApertureToPolyline(E* e, SVORN2DBaseAperture* a);

  // Fills map with the structures the copier copied in its current run; true.
  virtual bool CollectStructuresFromCopier(CVORNEntityCopier::CopyMap& map);

  // Layer records in index order as plain arrays: n layer numbers and visibility flags, and,
  // where given, names and texts cut to nameLength - 1 characters and zero-terminated.
  virtual bool GetLayerInfos(short n, short* layerNumbers, bool* visible, short nameLength,
                             char** names, char** texts, unsigned long flags);

  // --- non-virtual members
  // The program's callback; not owned, null allowed.
  void SetBaseApplicationCallback(CVORNBaseApplicationCallback* cb);
  // Deletes the main list's entities; withLayers also drops every layer record.
  void ClearEntityList(bool withLayers);
  void ClearMarkupEntityList();
  // Grows the cached document box by the main list (and the markup list when markup is set).
  bool CalculateBoundingBox(bool boxFlags, bool markup, double widthScale);
  // Box of the given entities; the cache is not touched.
  bool CalculateBoundingBox(bool boxFlags, int n, double* box, int count,
                            SVORNBaseEntity** entities, double widthScale);
  // Children-layer sets: the whole main list, one entity, and the rule per kind.
  bool GetLayerIDsFromChildren(bool reassign);
  bool GetLayerIDsFromChildren(E* e, bool reassign);
  bool GetLayerIDsFromChildren_SimpleEntity(E* e, bool reassign);
  bool GetLayerIDsFromChildren_Point(E* e, bool reassign);
  bool GetLayerIDsFromChildren_Aperture(E* e, bool reassign);
  bool GetLayerIDsFromChildren_Structure(E* e, bool reassign);
  bool GetLayerIDsFromChildren_Reference(E* e, bool reassign);
  bool GetLayerIDsFromChildren_Library(E* e, bool reassign);

  // Index of the layer with this id, or -1.
  int FindLayerIndex(SVORNCompositeLayerId id) const;

  CVORNEntityCopier copier;
  CVORNBaseApplicationCallback* callback = nullptr;
  bool coordFormatSet = false;
  int16_t coordIntegerDigits = 0;
  int16_t coordDecimalDigits = 0;
  bool userUnitSet = false;
  double userUnit = 1.0;
  bool metersPerUnitSet = false;
  double metersPerUnit = 1.0;
  double drawScale = 1.0;
  std::map<int16_t, SVORNBaseFile*> files;
  int16_t currentFileId = -1;
  std::vector<E*> entities;
  double boundingBox[4] = {0.0, 0.0, 0.0, 0.0};
  double boundingBoxWidthScale = 0.0;
  T* layoutTransform = nullptr;
  std::map<SVORNCompositeLayerId, int> layerIndexById;
  std::map<int, SVORNCompositeLayerId> layerIdByIndex;
  std::map<int, CVORNLayerInfo*> layers;
  std::vector<E*> markupEntities;

 private:
  // Layer indices, file ids and layer numbers are 16-bit in the entities.
  static constexpr int kMaxLayers = 32767;
  static constexpr int kMaxFileId = 32767;

  // Each entity of either list, held once: AddEntity answers a second add from it.
  CVORNAddressTable heldEntities;
  // Takes the entities of list out of heldEntities: wholesale when the other list is empty.
  void ForgetHeldEntities(std::vector<E*> const& list);

  // The layers InsertEntityIntoLayer filed entities on lately, one per slot by a hash of the
  // id: a reader files shape after shape on a handful of layers, so most inserts skip the
  // search of layerIndexById. Every change of the layer maps empties it.
  struct LayerLookupEntry {
    SVORNCompositeLayerId id;
    int index = -1;
  };
  static constexpr unsigned kLayerLookupSlots = 64;
  LayerLookupEntry layerLookup[kLayerLookupSlots];
  LayerLookupEntry& LookupSlot(SVORNCompositeLayerId id);
  void ForgetLayerLookup();
  // Deletes every layer record and empties the three layer maps.
  void DropAllLayers();
  // The end of an entity's children-layer rule: when reassigning, e is filed on its layer
  // again; an entity without a layer index or file id is filed in any case.
  void FileOnOwnLayer(E* e, bool reassign);
  // The children-layer rules run with a stack of their own (document_layers.cpp).
  friend class CVORNLayerGathering;

  std::vector<E*>& ListOf(eVORNUEntityCategoryType cat);
  // Removes e from whichever list holds it; false when it was held by none.
  bool ForgetHeldEntity(E* e);

  // The shared walk (see document_walk.cpp).
  bool IsEntityVisible(E const* e) const;
  T LibraryScaleTransformation(SVORN2DBaseLibrary const* library) const;
  // The transformation a library hands its top structures under t; null when it is a pure
  // translation. Returns the pointer to use (into storage or null).
  T* LibraryChildTransformation(SVORN2DBaseLibrary const* library, T const* t, T& storage) const;
  // The view-window and minimum-size test.
  bool PassesWindowTest(double minSize, E* e, T const* t, double x0, double y0, double x1,
                        double y1) const;

  // Layer index rewriting for AttachToInterface.
  void RemapLayerIndices(E* e, std::map<int, int> const& map,
                         std::unordered_set<E const*>& done);
};
