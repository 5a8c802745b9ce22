// The virtual tables of the document interface and of the callback are called across library
// boundaries, so each operation must sit in its fixed slot (slot_of.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application_callback.h"
#include "application_interface.h"
#include "document.h"
#include "slot_of.h"

namespace {

using slot_test::ExpectConsecutiveFrom;
using slot_test::SlotCase;

using I = CVORNBaseApplicationInterface;
using E = SVORN2DBaseEntity;
using T = SVORN2DBaseTransformation;
using Cat = eVORNUEntityCategoryType;
using UL = unsigned long;

// The position of an entry is what the test asserts: with a first slot of 2, the entry at index n
// stands for slot n + 2, so CheckFile at index 2 is expected in slot 4 and SaveIntoFile at index
// 61 in slot 63. Sorting or grouping the list for looks would change what is tested. A new virtual
// function put in the middle of the class moves the ones after it, and a caller built against the
// old table would then reach the wrong operation.
std::vector<SlotCase> InterfaceSlots() {
  // Several operations share a name, and there the signature is what picks the overload.
  // ConvertData takes slot 19 in its six-argument form and slot 20 in the form with one parameter
  // block; SetLayerStatus takes 42 and 43. References and const belong to the signature too: the
  // entity pointer DeleteBaseEntity receives is E*& in style, not a plain pointer, and the entry
  // has to spell it just as the class declares it.
  return {
      VORN_SLOT(I, CreateApplicationInterface2D, I*()),
      VORN_SLOT(I, DeleteApplicationInterface, void(I*&)),
      VORN_SLOT(I, CheckFile, bool(char const*, int&)),
      VORN_SLOT(I, CreateEntity, SVORNBaseEntity*(enumBaseEntityType)),
      VORN_SLOT(I, CopyEntity, SVORNBaseEntity*(SVORNBaseEntity const&, UL)),
      VORN_SLOT(I, Create2DEntity, E*(enumBaseEntityType)),
      VORN_SLOT(I, Copy2DEntity, E*(E const&, UL)),
      VORN_SLOT(I, DeleteBaseEntity, bool(SVORNBaseEntity*&)),
      VORN_SLOT(I, CreateArrayOfEntityPointers, SVORNBaseEntity**(int, enumBaseEntityType)),
      VORN_SLOT(I, CreateArrayOf2DEntityPointers, E**(int, enumBaseEntityType)),
      VORN_SLOT(I, CopyArrayOfEntities, SVORNBaseEntity**(int, SVORNBaseEntity**, UL)),
      VORN_SLOT(I, CopyArrayOf2DEntities, E**(int, E**, UL)),
      VORN_SLOT(I, AddEntity, bool(SVORNBaseEntity*, Cat)),
      VORN_SLOT(I, DeleteAndRemoveBaseEntity, bool(SVORNBaseEntity*&, Cat)),
      VORN_SLOT(I, DeleteAndRemoveAllBaseEntities, bool(Cat)),
      VORN_SLOT(I, RemoveAllBaseEntities, bool(Cat)),
      VORN_SLOT(I, AttachToInterface, bool(I*, UL)),
      VORN_SLOT(I, ConvertData, bool(I*&, I*, int, SVORNBaseEntity**, SDllSaveOptions*, UL)),
      VORN_SLOT(I, ConvertData, bool(SConvertParams*)),
      VORN_SLOT(I, DoBooleanOnPolygons, bool(SConvertParams*)),
      VORN_SLOT(I, SetCoordFormat2D, void(short, short, bool)),
      VORN_SLOT(I, GetCoordFormat2D, bool(short&, short&)),
      VORN_SLOT(I, SetUnit, bool(eVORNUnitType, double, bool)),
      VORN_SLOT(I, GetUnit, double(eVORNUnitType)),
      VORN_SLOT(I, GetDrawScale, double()),
      VORN_SLOT(I, StartReadingFile, int(char const*)),
      VORN_SLOT(I, SetReadingStatus, bool(int)),
      VORN_SLOT(I, AskForFileFormat, bool(int&, enumLengthUnit&, enumCoordsZeroFormat&, int,
                                          enumFileLoaderType*, bool, bool)),
      VORN_SLOT(I, EndReadingFile, bool(bool)),
      VORN_SLOT(I, GetCurrentFileId, int()),
      VORN_SLOT(I, GetNumFiles, int()),
      VORN_SLOT(I, GetFileTransform2D, bool(short, T*)),
      VORN_SLOT(I, Get2DBoundingBox, bool(int, double*, double, int, SVORNBaseEntity**, bool)),
      VORN_SLOT(I, GetNumEntities, int(Cat)),
      VORN_SLOT(I, GetEntities, bool(int, SVORNBaseEntity**, Cat)),
      VORN_SLOT(I, CreateLayer, int(short, bool, char const*, char const*, short, short,
                                    enumLayerInfoType)),
      VORN_SLOT(I, InsertEntityIntoLayer, bool(short, SVORNBaseEntity*, short, short)),
      VORN_SLOT(I, InsertEntityIntoLayer,
                bool(short, bool, char const*, SVORNBaseEntity*, short, short)),
      VORN_SLOT(I, GetNumLayers, int(UL)),
      VORN_SLOT(I, GetLayerInfos, bool(short, CVORNLayerInfo**, bool, UL)),
      VORN_SLOT(I, SetLayerStatus, bool(int, bool, bool, char const*, bool, char const*)),
      VORN_SLOT(I, SetLayerStatus,
                int(bool, SVORNCompositeLayerId, bool, bool, char const*, bool, char const*)),
      VORN_SLOT(I, SetLayerVisibility, bool(int, bool)),
      VORN_SLOT(I, SetLayoutTransform, void(T const&)),
      VORN_SLOT(I, GetLayoutTransform, T*()),
      VORN_SLOT(I, GetNumVerticesInsideRect,
                int(double, E*, T*, double, double, double, double, UL, bool)),
      VORN_SLOT(I, GetVerticesInsideRect, bool(double, E*, T*, int&, int, double*&, double,
                                               double, double, double, UL, bool)),
      VORN_SLOT(I, GetNumVerticesInsideRect,
                int(double, int, E**, T**, double, double, double, double, UL, bool)),
      VORN_SLOT(I, GetVerticesInsideRect, bool(double, int, E**, T**, int&, int, double*&,
                                               double, double, double, double, UL, bool)),
      VORN_SLOT(I, GetNumVerticesInsideRect,
                int(double, double, double, double, double, UL, bool)),
      VORN_SLOT(I, GetVerticesInsideRect,
                bool(double, int, double*&, double, double, double, double, UL, bool)),
      VORN_SLOT(I, SnapToVertex2D, bool(double, double&, double&, E*, T*, double, double, double,
                                        double, double, double, UL, bool)),
      VORN_SLOT(I, SnapToVertex2D, bool(double, double&, double&, int, E**, T**, double, double,
                                        double, double, double, double, UL, bool)),
      VORN_SLOT(I, SnapToVertex2D, bool(double, double&, double&, double, double, double, double,
                                        double, double, UL, bool)),
      VORN_SLOT(I, GetDistanceToEntity2D,
                double(double, E*, T*, double, double, double, double, double, double, bool)),
      VORN_SLOT(I, SnapToEntity2D, double(double, E*&, T&, E*, T*, double, double, double,
                                          double, double, double, UL, bool)),
      VORN_SLOT(I, SnapToEntity2D, double(double, E*&, T&, int, E**, T**, double, double,
                                          double, double, double, double, UL, bool)),
      VORN_SLOT(I, SnapToEntity2D, double(double, E*&, T&, double, double, double, double,
                                          double, double, double, UL, bool, Cat)),
      VORN_SLOT(I, GetNumDrawableEntities, long long(double, E*, T*, bool)),
      VORN_SLOT(I, MergeLibraries, bool()),
      VORN_SLOT(I, DoDithering2D, bool(double, bool)),
      VORN_SLOT(I, SaveIntoFile, bool(void const*)),
  };
}

using CB = CVORNBaseApplicationCallback;

// The callback is a class of its own with its own table, so its numbering starts again at 2 and
// does not depend on the interface's. The same rule holds: the order of the entries is the
// expected order of the slots.
std::vector<SlotCase> CallbackSlots() {
  // SetReadingStatus and AskForFileFormat exist in the interface as well, but in other slots:
  // AskForFileFormat is slot 3 here and slot 29 there. SetReadingStatus also differs in its
  // result, void here and bool there, so entries cannot be copied from one list to the other
  // unchecked.
  return {
      VORN_SLOT(CB, SetReadingStatus, void(int)),
      VORN_SLOT(CB, AskForFileFormat, bool(int&, enumLengthUnit&, enumCoordsZeroFormat&, int,
                                           enumFileLoaderType*, bool, bool)),
      VORN_SLOT(CB, SetFileType, bool(int)),
      VORN_SLOT(CB, Report, bool(void*, int, SVORNBaseEntity*)),
  };
}

using D = CVORN2DApplicationInterface;
using Memo = D::DrawableMemo;
using A = SVORN2DBaseAperture;

// The document's own operations follow the interface's, from slot 64 on.
std::vector<SlotCase> DocumentSlots() {
  using VertexCount = int(double, E*, T*, double, double, double, double, UL, bool);
  using VertexCollect =
      bool(double, E*, T*, int&, int, double*&, double, double, double, double, UL, bool);
  using Snap = double(double, E*&, T&, E*, T*, double, double, double, double, double, double, UL,
                      bool);
  using Count = long long(Memo&, double, E*, T*, bool);
  using Dither = bool(double, E*, T*, bool);
  // Operations with a common signature share one of the aliases above, so a changed parameter list
  // is edited in one place for the whole family. The 47 entries fall into runs: vertex counting
  // and collecting in turns at 64 to 77, snapping at 78 to 84, drawable counts at 85 to 92,
  // dithering at 93 to 100, and the rest at 101 to 110. GetNumDrawableEntities and GetLayerInfos
  // repeat names of the interface with other parameters; they therefore override nothing and take
  // new slots, 85 and 110, beside the inherited 60 and 41.
  return {
      VORN_SLOT(D, GetNumVerticesInsideRectForAperture, VertexCount),
      VORN_SLOT(D, GetVerticesInsideRectForAperture, VertexCollect),
      VORN_SLOT(D, GetNumVerticesInsideRectForArrayReference, VertexCount),
      VORN_SLOT(D, GetVerticesInsideRectForArrayReference, VertexCollect),
      VORN_SLOT(D, GetNumVerticesInsideRectForEntityReference, VertexCount),
      VORN_SLOT(D, GetVerticesInsideRectForEntityReference, VertexCollect),
      VORN_SLOT(D, GetNumVerticesInsideRectForLibrary, VertexCount),
      VORN_SLOT(D, GetVerticesInsideRectForLibrary, VertexCollect),
      VORN_SLOT(D, GetNumVerticesInsideRectForStructure, VertexCount),
      VORN_SLOT(D, GetVerticesInsideRectForStructure, VertexCollect),
      VORN_SLOT(D, GetNumVerticesInsideRectForPoint, VertexCount),
      VORN_SLOT(D, GetVerticesInsideRectForPoint, VertexCollect),
      VORN_SLOT(D, GetNumVerticesInsideRectForSimpleEntity, VertexCount),
      VORN_SLOT(D, GetVerticesInsideRectForSimpleEntity, VertexCollect),
      VORN_SLOT(D, SnapToEntity2DForAperture, Snap),
      VORN_SLOT(D, SnapToEntity2DForArrayReference, Snap),
      VORN_SLOT(D, SnapToEntity2DForEntityReference, Snap),
      VORN_SLOT(D, SnapToEntity2DForLibrary, Snap),
      VORN_SLOT(D, SnapToEntity2DForStructure, Snap),
      VORN_SLOT(D, SnapToEntity2DForPoint, Snap),
      VORN_SLOT(D, SnapToEntity2DForSimpleEntity, Snap),
      VORN_SLOT(D, GetNumDrawableEntities, Count),
      VORN_SLOT(D, GetNumDrawableEntitiesForAperture, Count),
      VORN_SLOT(D, GetNumDrawableEntitiesForArrayReference, Count),
      VORN_SLOT(D, GetNumDrawableEntitiesForEntityReference, Count),
      VORN_SLOT(D, GetNumDrawableEntitiesForLibrary, Count),
      VORN_SLOT(D, GetNumDrawableEntitiesForStructure, Count),
      VORN_SLOT(D, GetNumDrawableEntitiesForPoint, Count),
      VORN_SLOT(D, GetNumDrawableEntitiesForSimpleEntity, Count),
      VORN_SLOT(D, DoDithering2DForBaseEntity, Dither),
      VORN_SLOT(D, DoDithering2DForAperture, Dither),
      VORN_SLOT(D, DoDithering2DForArrayReference, Dither),
      VORN_SLOT(D, DoDithering2DForEntityReference, Dither),
      VORN_SLOT(D, DoDithering2DForLibrary, Dither),
      VORN_SLOT(D, DoDithering2DForStructure, Dither),
      VORN_SLOT(D, DoDithering2DForPoint, Dither),
      VORN_SLOT(D, DoDithering2DForSimpleEntity, Dither),
      VORN_SLOT(D, GetRandomInt, bool(int&, int, int)),
      VORN_SLOT(D, GetRandomDouble, bool(double&, double, double)),
      VORN_SLOT(D, ApplyApertures, bool()),
      VORN_SLOT(D, ApplyApertureTool, bool(E*)),
      VORN_SLOT(D, ApplyApertureStructure, bool(E*)),
      VORN_SLOT(D, ApplyApertureToArc, bool(E*, A*)),
      VORN_SLOT(D, ApplyApertureToPoint, bool(E*, A*)),
      VORN_SLOT(D, ApplyApertureToPolyline, bool(E*, A*)),
      VORN_SLOT(D, CollectStructuresFromCopier, bool(CVORNEntityCopier::CopyMap&)),
      VORN_SLOT(D, GetLayerInfos, bool(short, short*, bool*, short, char**, char**, UL)),
  };
}

#undef VORN_SLOT

// The name gives the whole range: 62 operations starting at slot 2 end at slot 63. Adding an
// operation to the interface changes this name, the expected size, and the first slot of the
// document's own operations.
TEST(SlotOrder, InterfaceOperationsOccupySlotsTwoToSixtyThree) {
  const auto cases = InterfaceSlots();
  // The size is checked apart from the slots because a list that lost its last entry would still
  // be consecutive from 2. The assertion is fatal, so a list of the wrong length is reported as
  // such before any slot is compared.
  ASSERT_EQ(cases.size(), 62u);
  // Slots 0 and 1 are the two destructor entries.
  ExpectConsecutiveFrom(2, cases);
}

// Four operations from slot 2 end at slot 5, where Report sits.
TEST(SlotOrder, CallbackOperationsOccupySlotsTwoToFive) {
  const auto cases = CallbackSlots();
  // As with the interface, the number is stated here so that an entry dropped from the end of the
  // list does not pass unnoticed.
  ASSERT_EQ(cases.size(), 4u);
  // The start is 2 for the callback too, since its table also opens with two destructor entries.
  ExpectConsecutiveFrom(2, cases);
}

// A derived class keeps the inherited slots and appends only the virtual functions that override
// nothing. The document's slots thus depend on the length of the interface's table: one more
// operation in the interface moves every slot tested here up by one.
TEST(SlotOrder, DocumentAppendsItsOwnOperationsAfterTheInterface) {
  // The start follows from the interface test: 2 destructor entries and 62 operations fill slots 0
  // to 63, so the first free one is 64. Keep this number in step with the size asserted there.
  ExpectConsecutiveFrom(64, DocumentSlots());
}

}  // namespace
