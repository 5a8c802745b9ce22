#pragma once

#include "layer_info.h"
#include "modelapi_enums.h"
#include "vorn_export.h"
#include "vorn_types.h"

class SVORNBaseEntity;
class SVORN2DBaseEntity;
struct SVORN2DBaseTransformation;
class CVORNBaseApplicationCallback;
// Option records of the loader and the converter.
struct SDllSaveOptions;
struct SConvertParams;

// The document as every other library sees it: an entity factory, the main and markup lists,
// units and coordinate format, layers, the reading frame of a file, and the geometry queries
// the program asks. Callers in other libraries reach it only through this virtual table, so the
// order of the declarations below is fixed: the two destructor entries, then 62 operations.
//
// Boxes and rectangles are four doubles: minimum x, minimum y, maximum x, maximum y; rectangle
// bounds are inclusive. A transformation pointer may be null (the identity). Entities found or
// listed stay owned by the document.
class VORN_EXPORT CVORNBaseApplicationInterface {
 public:
  using E = SVORN2DBaseEntity;
  using T = SVORN2DBaseTransformation;

  virtual ~CVORNBaseApplicationInterface() = default;

  // --- lifetime and the entity factory
  // A new empty document, owned by the caller.
  virtual CVORNBaseApplicationInterface* CreateApplicationInterface2D() = 0;
  // Deletes doc and nulls the pointer; nothing when it is null.
  virtual void DeleteApplicationInterface(CVORNBaseApplicationInterface*& doc) = 0;
  // Probes the format libraries for the file without loading it; writes the file type.
  virtual bool CheckFile(char const* name, int& type) = 0;
  // Always null.
  virtual SVORNBaseEntity* CreateEntity(enumBaseEntityType type) = 0;
  virtual SVORNBaseEntity* CopyEntity(SVORNBaseEntity const& e, unsigned long mode) = 0;
  // A new entity of the code's class, on the current file; null for codes without a class.
  virtual E* Create2DEntity(enumBaseEntityType type) = 0;
  virtual E* Copy2DEntity(E const& e, unsigned long mode) = 0;
  // Deletes e and nulls the pointer; false when it is null.
  virtual bool DeleteBaseEntity(SVORNBaseEntity*& e) = 0;
  // Always null.
  virtual SVORNBaseEntity** CreateArrayOfEntityPointers(int n, enumBaseEntityType type) = 0;
  // n null pointers, released by the caller with array delete; null when n <= 0.
  virtual E** CreateArrayOf2DEntityPointers(int n, enumBaseEntityType type) = 0;
  // Always null.
  virtual SVORNBaseEntity** CopyArrayOfEntities(int n, SVORNBaseEntity** src,
                                                unsigned long mode) = 0;
  virtual E** CopyArrayOf2DEntities(int n, E** src, unsigned long mode) = 0;

  // --- the entity lists
  // Hands e to the document (cat 2: the markup list, otherwise the main list).
  virtual bool AddEntity(SVORNBaseEntity* e, eVORNUEntityCategoryType cat) = 0;
  virtual bool DeleteAndRemoveBaseEntity(SVORNBaseEntity*& e, eVORNUEntityCategoryType cat) = 0;
  virtual bool DeleteAndRemoveAllBaseEntities(eVORNUEntityCategoryType cat) = 0;
  // Empties a list without deleting its entities.
  virtual bool RemoveAllBaseEntities(eVORNUEntityCategoryType cat) = 0;
  // Moves the main list and the layers into target.
  virtual bool AttachToInterface(CVORNBaseApplicationInterface* target, unsigned long mode) = 0;

  // --- conversion
  // Always false.
  virtual bool ConvertData(CVORNBaseApplicationInterface*& out, CVORNBaseApplicationInterface* in,
                           int count, SVORNBaseEntity** entities, SDllSaveOptions* options,
                           unsigned long mode) = 0;
  virtual bool ConvertData(SConvertParams* params) = 0;
  virtual bool DoBooleanOnPolygons(SConvertParams* params) = 0;

  // --- units and coordinate format
  virtual void SetCoordFormat2D(short integerDigits, short decimalDigits, bool force) = 0;
  virtual bool GetCoordFormat2D(short& integerDigits, short& decimalDigits) = 0;
  virtual bool SetUnit(eVORNUnitType type, double value, bool force) = 0;
  // The stored unit; 0 for any other type.
  virtual double GetUnit(eVORNUnitType type) = 0;
  virtual double GetDrawScale() = 0;

  // --- the reading frame of a file
  // Begins a file; its file id, or -1.
  virtual int StartReadingFile(char const* name) = 0;
  // Progress of a load, forwarded to the callback; false without one.
  virtual bool SetReadingStatus(int percent) = 0;
  // The file-format question, forwarded to the callback; false without one.
  virtual bool AskForFileFormat(int& choice, enumLengthUnit& lengthUnit,
                                enumCoordsZeroFormat& zeroFormat, int count,
                                enumFileLoaderType* candidates, bool askZeroFormat,
                                bool askLengthUnit) = 0;
  // Ends a file: bounding box, apertures of tools, children layers.
  virtual bool EndReadingFile(bool reassignLayers) = 0;
  virtual int GetCurrentFileId() = 0;
  virtual int GetNumFiles() = 0;
  // Always false.
  virtual bool GetFileTransform2D(short fileId, T* transformation) = 0;

  // --- boxes and lists
  // Box of the given entities, or of the whole document when count is not positive or the
  // array is null; n must be 4. margin widens it by 2.5 % of its extent on each side.
  virtual bool Get2DBoundingBox(int n, double* box, double widthScale, int count,
                                SVORNBaseEntity** entities, bool margin) = 0;
  virtual int GetNumEntities(eVORNUEntityCategoryType cat) = 0;
  // Copies a list into out; false unless n equals its length.
  virtual bool GetEntities(int n, SVORNBaseEntity** out, eVORNUEntityCategoryType cat) = 0;

  // --- layers
  // The new layer's index, or -1.
  virtual int CreateLayer(short layer, bool visible, char const* name, char const* text,
                          short fileId, short datatype, enumLayerInfoType kind) = 0;
  virtual bool InsertEntityIntoLayer(short layer, SVORNBaseEntity* e, short fileId,
                                     short datatype) = 0;
  virtual bool InsertEntityIntoLayer(short layer, bool visible, char const* name,
                                     SVORNBaseEntity* e, short fileId, short datatype) = 0;
  // Flags bit 0x1 leaves out the file layers.
  virtual int GetNumLayers(unsigned long flags) = 0;
  // Copies up to n records into the caller's out[0..n-1], by index or by id.
  virtual bool GetLayerInfos(short n, CVORNLayerInfo** out, bool byId, unsigned long flags) = 0;
  virtual bool SetLayerStatus(int index, bool visible, bool setText, char const* text,
                              bool setName, char const* name) = 0;
  // The layer's index, or -1.
  virtual int SetLayerStatus(bool create, SVORNCompositeLayerId id, bool visible, bool setText,
                             char const* text, bool setName, char const* name) = 0;
  virtual bool SetLayerVisibility(int index, bool visible) = 0;

  // --- layout transformation (stored and returned only)
  virtual void SetLayoutTransform(T const& t) = 0;
  virtual T* GetLayoutTransform() = 0;

  // --- vertices inside a rectangle (minSize first; a negative minSize finds nothing)
  virtual int GetNumVerticesInsideRect(double minSize, E* e, T* t, double x0, double y0,
                                       double x1, double y1, unsigned long flags,
                                       bool visibleOnly) = 0;
  virtual bool GetVerticesInsideRect(double minSize, E* e, T* t, int& fill, int capacity,
                                     double*& buffer, double x0, double y0, double x1, double y1,
                                     unsigned long flags, bool visibleOnly) = 0;
  virtual int GetNumVerticesInsideRect(double minSize, int count, E** entities, T** transforms,
                                       double x0, double y0, double x1, double y1,
                                       unsigned long flags, bool visibleOnly) = 0;
  virtual bool GetVerticesInsideRect(double minSize, int count, E** entities, T** transforms,
                                     int& fill, int capacity, double*& buffer, double x0,
                                     double y0, double x1, double y1, unsigned long flags,
                                     bool visibleOnly) = 0;
  virtual int GetNumVerticesInsideRect(double minSize, double x0, double y0, double x1,
                                       double y1, unsigned long flags, bool visibleOnly) = 0;
  virtual bool GetVerticesInsideRect(double minSize, int capacity, double*& buffer, double x0,
                                     double y0, double x1, double y1, unsigned long flags,
                                     bool visibleOnly) = 0;

  // --- snapping and hit tests
  virtual bool SnapToVertex2D(double minSize, double& x, double& y, E* e, T* t, double px,
                              double py, double x0, double y0, double x1, double y1,
                              unsigned long flags, bool visibleOnly) = 0;
  virtual bool SnapToVertex2D(double minSize, double& x, double& y, int count, E** entities,
                              T** transforms, double px, double py, double x0, double y0,
                              double x1, double y1, unsigned long flags, bool visibleOnly) = 0;
  virtual bool SnapToVertex2D(double minSize, double& x, double& y, double px, double py,
                              double x0, double y0, double x1, double y1, unsigned long flags,
                              bool visibleOnly) = 0;
  virtual double GetDistanceToEntity2D(double minSize, E* e, T* t, double px, double py,
                                       double x0, double y0, double x1, double y1,
                                       bool visibleOnly) = 0;
  // Nearest entity and the transformation placing it; the distance, or -1 when none.
  virtual double SnapToEntity2D(double minSize, E*& found, T& foundTransform, E* e, T* t,
                                double px, double py, double x0, double y0, double x1,
                                double y1, unsigned long classMask, bool visibleOnly) = 0;
  virtual double SnapToEntity2D(double minSize, E*& found, T& foundTransform, int count,
                                E** entities, T** transforms, double px, double py, double x0,
                                double y0, double x1, double y1, unsigned long classMask,
                                bool visibleOnly) = 0;
  virtual double SnapToEntity2D(double minSize, E*& found, T& foundTransform, double px,
                                double py, double x0, double y0, double x1, double y1,
                                double widthScale, unsigned long classMask, bool visibleOnly,
                                eVORNUEntityCategoryType cat) = 0;

  // --- counts, libraries, dithering, saving
  // Drawable leaf entities of e, or of the main list when e is null.
  virtual long long GetNumDrawableEntities(double minSize, E* e, T* t, bool visibleOnly) = 0;
  // Merges all libraries of the main list into one.
  virtual bool MergeLibraries() = 0;
  virtual bool DoDithering2D(double amplitude, bool visibleOnly) = 0;
  // Saves the document as the SDllSaveOptions record says.
  virtual bool SaveIntoFile(void const* options) = 0;
};
