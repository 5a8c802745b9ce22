/*
 * Stands in for the application interface in tests: each override logs its own name in calls, in
 * call order, and then answers without doing the real work. A test sets the answers first, passes
 * the object to the code under test and reads the records afterwards. Setting the unit, inserting
 * into a layer and creating 2D entities or arrays of them also keep arguments, and
 * DeleteBaseEntity really deletes. The rest go through Note with a fixed result, or through Fail
 * when that result is false.
 */
#pragma once

// A document that records which of its operations were called, with the arguments of the few
// that the codec skeleton forwards to, and answers with set values. Everything else answers
// its failure value.

#include <string>
#include <vector>

#include "application_interface.h"
#include "entity.h"

// Nothing here clears the records, so they add up over the object's life; a test with several
// steps needs a fresh object or must allow for the earlier calls. There is no destructor, so
// pointers set as answers or kept in records are not freed here.
class CFakeDocument : public CVORNBaseApplicationInterface {
 public:
  // Both InsertEntityIntoLayer overloads fill this by position. Swapping fields of the same type,
  // such as fileId and datatype, would still compile but would record the values under the wrong
  // names.
  struct LayerCall {
    int arguments = 0;  // 4 or 6
    short layer = 0;
    bool visible = false;
    // The caller's pointer, not a copy of the text: read it only while the caller's string is
    // still alive.
    char const* name = nullptr;
    SVORNBaseEntity* entity = nullptr;
    short fileId = 0;
    short datatype = 0;
  };

  // Answers.
  bool answer = true;
  // Handed out by every Create2DEntity call, so two calls give the same object. While it is null,
  // creation looks failed to the caller.
  E* createdEntity = nullptr;
  E** createdArray = nullptr;

  // Records.
  std::vector<std::string> calls;
  // One entry per insertion, so repeated calls can be checked in order, unlike the single fields
  // below, which keep only the last call.
  std::vector<LayerCall> layerCalls;
  eVORNUnitType unitType = VORNUnitUser;
  double unitValue = 0.0;
  // Starts true, so a forwarded false shows up here; a forwarded true looks the same as no call,
  // and only calls tells them apart.
  bool unitForce = true;
  // Shared by Create2DEntity and CreateArrayOf2DEntityPointers; the later call overwrites it.
  // CreateEntity and CreateArrayOfEntityPointers leave it alone.
  enumBaseEntityType createdType = BaseEntityNone;
  int arrayCount = 0;

  // Note returns void, so the comma operator logs the name first and then yields the value after
  // it. The same form is used wherever a fixed value other than false is returned.
  CVORNBaseApplicationInterface* CreateApplicationInterface2D() override {
    return Note("CreateApplicationInterface2D"), nullptr;
  }
  // Leaves the caller's pointer as it was: nothing is deleted or set to null.
  void DeleteApplicationInterface(CVORNBaseApplicationInterface*&) override {
    Note("DeleteApplicationInterface");
  }
  bool CheckFile(char const*, int&) override { return Fail("CheckFile"); }
  SVORNBaseEntity* CreateEntity(enumBaseEntityType) override {
    return Note("CreateEntity"), nullptr;
  }
  SVORNBaseEntity* CopyEntity(SVORNBaseEntity const&, unsigned long) override {
    return Note("CopyEntity"), nullptr;
  }
  E* Create2DEntity(enumBaseEntityType type) override {
    Note("Create2DEntity");
    createdType = type;
    return createdEntity;
  }
  E* Copy2DEntity(E const&, unsigned long) override { return Note("Copy2DEntity"), nullptr; }
  // Ignores answer. The entity must come from new, because it is really deleted; the caller's
  // pointer is then set to null, so a second call through that pointer returns false and deletes
  // nothing. Both calls are logged.
  bool DeleteBaseEntity(SVORNBaseEntity*& e) override {
    Note("DeleteBaseEntity");
    if (e == nullptr) return false;
    delete e;
    e = nullptr;
    return true;
  }
  SVORNBaseEntity** CreateArrayOfEntityPointers(int, enumBaseEntityType) override {
    return Note("CreateArrayOfEntityPointers"), nullptr;
  }
  // The count is only recorded, not compared with createdArray, so a test must supply an array
  // with room for as many entries as the caller will use.
  E** CreateArrayOf2DEntityPointers(int n, enumBaseEntityType type) override {
    Note("CreateArrayOf2DEntityPointers");
    arrayCount = n;
    createdType = type;
    return createdArray;
  }
  SVORNBaseEntity** CopyArrayOfEntities(int, SVORNBaseEntity**, unsigned long) override {
    return Note("CopyArrayOfEntities"), nullptr;
  }
  E** CopyArrayOf2DEntities(int, E**, unsigned long) override {
    return Note("CopyArrayOf2DEntities"), nullptr;
  }
  bool AddEntity(SVORNBaseEntity*, eVORNUEntityCategoryType) override { return Fail("AddEntity"); }
  // Unlike DeleteBaseEntity, this neither deletes the entity nor clears the pointer, so ownership
  // stays where it was.
  bool DeleteAndRemoveBaseEntity(SVORNBaseEntity*&, eVORNUEntityCategoryType) override {
    return Fail("DeleteAndRemoveBaseEntity");
  }
  bool DeleteAndRemoveAllBaseEntities(eVORNUEntityCategoryType) override {
    return Fail("DeleteAndRemoveAllBaseEntities");
  }
  bool RemoveAllBaseEntities(eVORNUEntityCategoryType) override {
    return Fail("RemoveAllBaseEntities");
  }
  bool AttachToInterface(CVORNBaseApplicationInterface*, unsigned long) override {
    return Fail("AttachToInterface");
  }
  bool ConvertData(CVORNBaseApplicationInterface*&, CVORNBaseApplicationInterface*, int,
                   SVORNBaseEntity**, SDllSaveOptions*, unsigned long) override {
    return Fail("ConvertData");
  }
  bool ConvertData(SConvertParams*) override { return Fail("ConvertData"); }
  bool DoBooleanOnPolygons(SConvertParams*) override { return Fail("DoBooleanOnPolygons"); }
  void SetCoordFormat2D(short, short, bool) override { Note("SetCoordFormat2D"); }
  // Fails without writing the two output values, as do the other failing operations with output
  // parameters; the caller sees whatever it put there before.
  bool GetCoordFormat2D(short&, short&) override { return Fail("GetCoordFormat2D"); }
  // The arguments are recorded even when answer is false, so a test can check both what was
  // forwarded and how a refusal is handled.
  bool SetUnit(eVORNUnitType type, double value, bool force) override {
    Note("SetUnit");
    unitType = type;
    unitValue = value;
    unitForce = force;
    return answer;
  }
  double GetUnit(eVORNUnitType) override { return Note("GetUnit"), 0.0; }
  double GetDrawScale() override { return Note("GetDrawScale"), 0.0; }
  int StartReadingFile(char const*) override { return Note("StartReadingFile"), -1; }
  bool SetReadingStatus(int) override { return Fail("SetReadingStatus"); }
  bool AskForFileFormat(int&, enumLengthUnit&, enumCoordsZeroFormat&, int, enumFileLoaderType*,
                        bool, bool) override {
    return Fail("AskForFileFormat");
  }
  bool EndReadingFile(bool) override { return Fail("EndReadingFile"); }
  int GetCurrentFileId() override { return Note("GetCurrentFileId"), -1; }
  int GetNumFiles() override { return Note("GetNumFiles"), 0; }
  bool GetFileTransform2D(short, T*) override { return Fail("GetFileTransform2D"); }
  bool Get2DBoundingBox(int, double*, double, int, SVORNBaseEntity**, bool) override {
    return Fail("Get2DBoundingBox");
  }
  int GetNumEntities(eVORNUEntityCategoryType) override { return Note("GetNumEntities"), 0; }
  bool GetEntities(int, SVORNBaseEntity**, eVORNUEntityCategoryType) override {
    return Fail("GetEntities");
  }
  int CreateLayer(short, bool, char const*, char const*, short, short, enumLayerInfoType) override {
    return Note("CreateLayer"), -1;
  }
  // Records false and null for the visibility and name it does not receive. A six-argument call
  // with those values would differ only in the arguments field, since both overloads log the same
  // name.
  bool InsertEntityIntoLayer(short layer, SVORNBaseEntity* e, short fileId,
                             short datatype) override {
    Note("InsertEntityIntoLayer");
    layerCalls.push_back({4, layer, false, nullptr, e, fileId, datatype});
    return answer;
  }
  // Answers with the same flag as the shorter overload and SetUnit, so a test cannot make one of
  // them fail and another succeed without changing answer between the calls.
  bool InsertEntityIntoLayer(short layer, bool visible, char const* name, SVORNBaseEntity* e,
                             short fileId, short datatype) override {
    Note("InsertEntityIntoLayer");
    layerCalls.push_back({6, layer, visible, name, e, fileId, datatype});
    return answer;
  }
  int GetNumLayers(unsigned long) override { return Note("GetNumLayers"), 0; }
  bool GetLayerInfos(short, CVORNLayerInfo**, bool, unsigned long) override {
    return Fail("GetLayerInfos");
  }
  bool SetLayerStatus(int, bool, bool, char const*, bool, char const*) override {
    return Fail("SetLayerStatus");
  }
  int SetLayerStatus(bool, SVORNCompositeLayerId, bool, bool, char const*, bool,
                     char const*) override {
    return Note("SetLayerStatus"), -1;
  }
  bool SetLayerVisibility(int, bool) override { return Fail("SetLayerVisibility"); }
  void SetLayoutTransform(T const&) override { Note("SetLayoutTransform"); }
  T* GetLayoutTransform() override { return Note("GetLayoutTransform"), nullptr; }
  int GetNumVerticesInsideRect(double, E*, T*, double, double, double, double, unsigned long,
                               bool) override {
    return Note("GetNumVerticesInsideRect"), 0;
  }
  bool GetVerticesInsideRect(double, E*, T*, int&, int, double*&, double, double, double, double,
                             unsigned long, bool) override {
    return Fail("GetVerticesInsideRect");
  }
  int GetNumVerticesInsideRect(double, int, E**, T**, double, double, double, double, unsigned long,
                               bool) override {
    return Note("GetNumVerticesInsideRect"), 0;
  }
  bool GetVerticesInsideRect(double, int, E**, T**, int&, int, double*&, double, double, double,
                             double, unsigned long, bool) override {
    return Fail("GetVerticesInsideRect");
  }
  int GetNumVerticesInsideRect(double, double, double, double, double, unsigned long,
                               bool) override {
    return Note("GetNumVerticesInsideRect"), 0;
  }
  bool GetVerticesInsideRect(double, int, double*&, double, double, double, double, unsigned long,
                             bool) override {
    return Fail("GetVerticesInsideRect");
  }
  bool SnapToVertex2D(double, double&, double&, E*, T*, double, double, double, double, double,
                      double, unsigned long, bool) override {
    return Fail("SnapToVertex2D");
  }
  bool SnapToVertex2D(double, double&, double&, int, E**, T**, double, double, double, double,
                      double, double, unsigned long, bool) override {
    return Fail("SnapToVertex2D");
  }
  bool SnapToVertex2D(double, double&, double&, double, double, double, double, double, double,
                      unsigned long, bool) override {
    return Fail("SnapToVertex2D");
  }
  double GetDistanceToEntity2D(double, E*, T*, double, double, double, double, double, double,
                               bool) override {
    return Note("GetDistanceToEntity2D"), -1.0;
  }
  double SnapToEntity2D(double, E*&, T&, E*, T*, double, double, double, double, double, double,
                        unsigned long, bool) override {
    return Note("SnapToEntity2D"), -1.0;
  }
  double SnapToEntity2D(double, E*&, T&, int, E**, T**, double, double, double, double, double,
                        double, unsigned long, bool) override {
    return Note("SnapToEntity2D"), -1.0;
  }
  double SnapToEntity2D(double, E*&, T&, double, double, double, double, double, double, double,
                        unsigned long, bool, eVORNUEntityCategoryType) override {
    return Note("SnapToEntity2D"), -1.0;
  }
  long long GetNumDrawableEntities(double, E*, T*, bool) override {
    return Note("GetNumDrawableEntities"), 0;
  }
  bool MergeLibraries() override { return Fail("MergeLibraries"); }
  bool DoDithering2D(double, bool) override { return Fail("DoDithering2D"); }
  bool SaveIntoFile(void const*) override { return Fail("SaveIntoFile"); }

 private:
  // Keeps the name only, so overloads such as those of ConvertData or SnapToVertex2D cannot be
  // told apart in calls.
  void Note(char const* name) { calls.emplace_back(name); }
  bool Fail(char const* name) {
    Note(name);
    return false;
  }
};
