// The virtual tables of the copier and the converter keep their fixed slot order (slot_of.h).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter.h"
#include "entity_copier.h"
#include "slot_of.h"

namespace {

using slot_test::ExpectConsecutiveFrom;
using slot_test::SlotCase;

using E = SVORN2DBaseEntity;
using I = CVORNBaseApplicationInterface;
using UL = unsigned long;

// Slots 0 and 1 are the two destructor entries.
TEST(SlotOrder, CopierOperations) {
  using C = CVORNEntityCopier;
  using Copy = E*(E const&, UL);
  // The first argument is the slot of the first entry, and each later entry must sit one slot
  // higher. Reset is therefore expected in slot 2, CopyEntity in 3 and Copy2DEntity_Tool, the last
  // of the 23 entries, in 24. The list order is the thing under test: a virtual function added,
  // removed or moved in the class shifts the entries behind it, and binaries built against the old
  // table would then call the wrong function.
  ExpectConsecutiveFrom(
      2, {
             VORN_SLOT(C, Reset, bool()),
             VORN_SLOT(C, CopyEntity, SVORNBaseEntity * (SVORNBaseEntity const&, UL, bool)),
             VORN_SLOT(C, Copy2DEntity, E * (E const&, UL, bool)),
             VORN_SLOT(C, CopyArrayOfEntities, SVORNBaseEntity * *(int, SVORNBaseEntity**, UL)),
             VORN_SLOT(C, CopyArrayOf2DEntities, E * *(int, E**, UL)),
             VORN_SLOT(C, CollectStructures, bool(C::CopyMap&)),
             VORN_SLOT(C, Copy2DEntity_Arc, Copy),
             VORN_SLOT(C, Copy2DEntity_Aperture, Copy),
             VORN_SLOT(C, Copy2DEntity_ArrayReference, Copy),
             VORN_SLOT(C, Copy2DEntity_Circle, Copy),
             VORN_SLOT(C, Copy2DEntity_Ellipse, Copy),
             VORN_SLOT(C, Copy2DEntity_EllipticArc, Copy),
             VORN_SLOT(C, Copy2DEntity_EntityReference, Copy),
             VORN_SLOT(C, Copy2DEntity_Font, Copy),
             VORN_SLOT(C, Copy2DEntity_Library, Copy),
             VORN_SLOT(C, Copy2DEntity_Obround, Copy),
             VORN_SLOT(C, Copy2DEntity_Oval, Copy),
             VORN_SLOT(C, Copy2DEntity_Point, Copy),
             VORN_SLOT(C, Copy2DEntity_Polygon, Copy),
             VORN_SLOT(C, Copy2DEntity_Polyline, Copy),
             VORN_SLOT(C, Copy2DEntity_Structure, Copy),
             VORN_SLOT(C, Copy2DEntity_Text, Copy),
             VORN_SLOT(C, Copy2DEntity_Tool, Copy),
         });
}

// The converter has two virtual functions named Convert, one taking only flags and one taking an
// output reference, an entity and flags. The signature given with each name picks the overload, so
// the two entries can be checked at different places: slot 7 for the flags form and slot 9 for the
// per-entity form, with DoBooleanOnPolygons between them.
TEST(SlotOrder, ConverterOperations) {
  using C = CVORNConverter;
  using Per = bool(E*&, E*, UL);
  // Counting starts at 2 again, which puts SetApplicationInterfaceInA in slot 2 and the last
  // entry, CreateInterfaceWithLibraryFromInterfaceWithSimpleEntities, in slot 32. The handlers
  // from Convert_Aperture to Convert_Tool share the signature Per, so swapping two of them in the
  // class would still compile for callers; here it shows because each name is tied to its
  // position.
  ExpectConsecutiveFrom(
      2, {
             VORN_SLOT(C, SetApplicationInterfaceInA, void(I*)),
             VORN_SLOT(C, SetApplicationInterfaceInB, void(I*)),
             VORN_SLOT(C, SetApplicationInterfaceOut, void(I*)),
             VORN_SLOT(C, Set2DTransform, void(SVORN2DBaseTransformation*, bool)),
             VORN_SLOT(C, Reset, bool()),
             VORN_SLOT(C, Convert, bool(UL)),
             VORN_SLOT(C, DoBooleanOnPolygons, bool(UL)),
             VORN_SLOT(C, Convert, Per),
             VORN_SLOT(C, Convert_Aperture, Per),
             VORN_SLOT(C, Convert_Arc, Per),
             VORN_SLOT(C, Convert_ArrayReference, Per),
             VORN_SLOT(C, Convert_Circle, Per),
             VORN_SLOT(C, Convert_Ellipse, Per),
             VORN_SLOT(C, Convert_EntityReference, Per),
             VORN_SLOT(C, Convert_Library, Per),
             VORN_SLOT(C, Convert_Library_ConnectPolylines, Per),
             VORN_SLOT(C, Convert_Library_DoBooleanOperationUNION, Per),
             VORN_SLOT(C, Convert_Library_Flatten, Per),
             VORN_SLOT(C, Convert_Obround, Per),
             VORN_SLOT(C, Convert_Oval, Per),
             VORN_SLOT(C, Convert_Point, Per),
             VORN_SLOT(C, Convert_Polygon, Per),
             VORN_SLOT(C, Convert_Polyline, Per),
             VORN_SLOT(C, Convert_Structure, Per),
             VORN_SLOT(C, Convert_Tool, Per),
             VORN_SLOT(C, ConnectPolylines, bool(SVORN2DBaseStructure*)),
             VORN_SLOT(C, DoBooleanUNIONOnPolygons, bool(I*, int, SVORN2DBasePolygon**)),
             VORN_SLOT(C, DoBooleanOnPolygonSets,
                       bool(I*, int, SVORN2DBasePolygon**, int, SVORN2DBasePolygon**, UL)),
             VORN_SLOT(C, ApplyLayerFilter, bool(E*, bool)),
             VORN_SLOT(C, ApplySizeFilter, bool(E*, bool)),
             VORN_SLOT(C, CreateInterfaceWithLibraryFromInterfaceWithSimpleEntities, bool(I*&, I*)),
         });
}

#undef VORN_SLOT

}  // namespace
