// The entity classes are filled, read and deleted across deliverables through their virtual
// tables, so each operation must sit in its fixed slot (slot_of.h): the base's twelve places
// (the destructor's two first), the 2D base's nineteen after them, and in each class the
// inherited places kept, with its own copy operations appended after the last place of its base.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aperture.h"
#include "arc.h"
#include "ellipse.h"
#include "obround.h"
#include "oval.h"
#include "point.h"
#include "polygon.h"
#include "polyline.h"
#include "reference.h"
#include "slot_of.h"
#include "structure.h"
#include "text.h"

namespace {

using slot_test::ExpectConsecutiveFrom;
using slot_test::SlotCase;
using B = SVORNBaseEntity;
using E = SVORN2DBaseEntity;
using T = SVORN2DBaseTransformation;
using UL = unsigned long;

// The eleven operations follow the destructor's slots 0 and 1. A virtual function inserted among
// them moves all those after it; one appended at the end passes here but pushes the 2D base off
// slot 13, which the next test catches.
TEST(EntitySlotOrder, TheBaseOperationsOccupySlotsTwoToTwelve) {
  // The list order is the expected slot order, and the written signature picks the overload: the
  // two SetRGBColor forms must sit in 10 and 11 in this order.
  ExpectConsecutiveFrom(2, {VORN_SLOT(B, CopyStaticData, void(B const&)),
               VORN_SLOT(B, CopyDynamicData, void(B const&)),
               VORN_SLOT(B, GetBaseEntityType, enumBaseEntityType() const),
               VORN_SLOT(B, GetBaseEntity2DFlag, UL()),
               VORN_SLOT(B, SetQLNLayerId, void(short)),
               VORN_SLOT(B, SetFileId, void(short)),
               VORN_SLOT(B, SetLayer, void(short)),
               VORN_SLOT(B, SetChildrenLayers, bool(short, int*)),
               VORN_SLOT(B, SetRGBColor, void(unsigned char*)),
               VORN_SLOT(B, SetRGBColor, void(unsigned char, unsigned char, unsigned char)),
               VORN_SLOT(B, CopyString, bool(char*&, char const*))});
}

// The 2D base's copy operations take another parameter type than the base's, so they are overloads
// with slots of their own, 13 and 14, and do not override those in 2 and 3.
TEST(EntitySlotOrder, The2DBaseAppendsSlotsThirteenToThirtyOne) {
  // A slot is 13 plus the position in the list counted from 0: GetBoundingBox has position 12 and
  // so slot 25, the number the class test below relies on. The int, double and float forms each
  // need their own slot in this order.
  ExpectConsecutiveFrom(
      13,
      {VORN_SLOT(E, CopyStaticData, void(E const&)),
       VORN_SLOT(E, CopyDynamicData, void(E const&)),
       VORN_SLOT(E, DeleteXYCoords, void()),
       VORN_SLOT(E, DeleteZCoords, void()),
       VORN_SLOT(E, SetXYCoords, bool(int, int*)),
       VORN_SLOT(E, SetXYCoords, bool(int, double*)),
       VORN_SLOT(E, SetXYCoords, bool(int, float*)),
       VORN_SLOT(E, SetZCoords, bool(int, int*)),
       VORN_SLOT(E, SetZCoords, bool(int, double*)),
       VORN_SLOT(E, SetZCoords, bool(int, float*)),
       VORN_SLOT(E, GetBoundingBoxForCoords, bool(int&, int&, int&, int&, int, int*, T const*)),
       VORN_SLOT(E, GetBoundingBoxForCoords,
                 bool(double&, double&, double&, double&, int, double*, T const*)),
       VORN_SLOT(E, GetBoundingBox, bool(double&, double&, double&, double&, UL, T const*)),
       VORN_SLOT(E, GetBoundingBoxApproximation,
                 bool(double&, double&, double&, double&, T const*)),
       VORN_SLOT(E, GetNumVerticesInsideRect, int(T*, double, double, double, double, UL)),
       VORN_SLOT(E, GetNumVerticesInsideRect,
                 int(T*, double, double, double, double, int, double const*, UL)),
       VORN_SLOT(E, GetVerticesInsideRect,
                 bool(T*, int&, int, double*&, double, double, double, double, UL)),
       VORN_SLOT(E, GetVerticesInsideRect,
                 bool(T*, int&, int, double*&, double, double, double, double, int, double const*,
                      UL)),
       VORN_SLOT(E, GetDistanceToPoint, double(T*, double, double))});
}

// Each class keeps the inherited places (its box in slot 25) and appends its own copy
// operations right after the last place of its base.
#define VORN_CLASS_SLOTS(Class, First)                                                       \
  SlotCaseOfClass {                                                                          \
    #Class, VORN_SLOT(Class, GetBoundingBox,                                                 \
                      bool(double&, double&, double&, double&, UL, T const*)),               \
        VORN_SLOT(Class, CopyStaticData, void(Class const&)),                                \
        VORN_SLOT(Class, CopyDynamicData, void(Class const&)), First                         \
  }

// VORN_CLASS_SLOTS fills this aggregate by position, so the members must keep the order in which
// the macro lists its values.
struct SlotCaseOfClass {
  char const* name;
  SlotCase box, copyStatic, copyDynamic;
  // The slot expected for the class's own CopyStaticData; CopyDynamicData is expected in the one
  // after it.
  long first;
};

// This also guards the end of the 2D base: a virtual function appended there leaves slots 13 to 31
// alone, yet moves the copies of these classes from 32 to 33.
TEST(EntitySlotOrder, ClassesAppendTheirCopiesAfterTheirBase) {
  // The 2D base ends at 13 + 19 - 1 = 31, hence 32 throughout. A class whose base adds virtual
  // functions beyond those would need a higher number.
  const SlotCaseOfClass cases[] = {
      VORN_CLASS_SLOTS(SVORN2DBaseArc, 32),       VORN_CLASS_SLOTS(SVORN2DBaseCircle, 32),
      VORN_CLASS_SLOTS(SVORN2DBaseEllipse, 32),   VORN_CLASS_SLOTS(SVORN2DBaseObround, 32),
      VORN_CLASS_SLOTS(SVORN2DBaseOval, 32),      VORN_CLASS_SLOTS(SVORN2DBasePoint, 32),
      VORN_CLASS_SLOTS(SVORN2DBasePolygon, 32),   VORN_CLASS_SLOTS(SVORN2DBasePolyline, 32),
      VORN_CLASS_SLOTS(SVORN2DBaseText, 32),      VORN_CLASS_SLOTS(SVORN2DBaseAperture, 32),
      VORN_CLASS_SLOTS(SVORN2DBaseFont, 32),      VORN_CLASS_SLOTS(SVORN2DBaseStructure, 32),
      VORN_CLASS_SLOTS(SVORN2DBaseLibrary, 32),   VORN_CLASS_SLOTS(SVORN2DBaseReference, 32),
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    // An override keeps the slot of the function it overrides. If a parameter type differed from
    // the base's, the function would get a new slot and callers using 25 would miss it.
    EXPECT_EQ(c.box.slot, 25);
    EXPECT_EQ(c.copyStatic.slot, c.first);
    // Checked apart from the first copy, so that swapped declarations, or a virtual function put
    // between the two, show up as well.
    EXPECT_EQ(c.copyDynamic.slot, c.first + 1);
  }
}

#undef VORN_CLASS_SLOTS

}  // namespace
