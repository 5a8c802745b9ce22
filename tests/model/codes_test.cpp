/*
 * Checks how the entity classes identify themselves: a numeric type code, a class bit, and the
 * checked downcast that relies on that bit. The first test pins the codes, bits and default ids of
 * freshly built entities. The second runs a mixed set through VORNEntityOfClass and holds each
 * answer against dynamic_cast; the set includes a derived polygon and impostors whose type code
 * belongs to another class.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "aperture.h"
#include "arc.h"
#include "ellipse.h"
#include "obround.h"
#include "oval.h"
#include "point.h"
#include "polygon.h"
#include "polyline.h"
#include "reference.h"
#include "structure.h"
#include "text.h"

TEST(EntityCodes, TypeCodesAndClassBits) {
  struct Case {
    const char* name;
    std::unique_ptr<SVORNBaseEntity> entity;
    int32_t type;
    unsigned long bit;
  };
  // Types and bits are written as plain numbers, so a changed constant fails here instead of
  // moving both sides of the comparison. The file entity is the one row with class bit 0.
  Case cases[] = {
      {"point", std::make_unique<SVORN2DBasePoint>(), 13, 0x200},
      {"text", std::make_unique<SVORN2DBaseText>(), 20, 0x4000},
      {"font", std::make_unique<SVORN2DBaseFont>(), 21, 0x800000},
      {"aperture", std::make_unique<SVORN2DBaseAperture>(), 22, 0x8000},
      {"library", std::make_unique<SVORN2DBaseLibrary>(), 24, 0x10000},
      {"structure", std::make_unique<SVORN2DBaseStructure>(), 26, 0x20000},
      {"tool", std::make_unique<SVORN2DBaseTool>(), 27, 0x40000},
      {"file", std::make_unique<SVORNBaseFile>(), 28, 0},
      {"array reference", std::make_unique<SVORN2DBaseArrayReference>(), 33, 0x100000},
      {"entity reference", std::make_unique<SVORN2DBaseEntityReference>(), 34, 0x200000},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.entity->GetBaseEntityType(), c.type);
    EXPECT_EQ(c.entity->GetBaseEntity2DFlag(), c.bit);
    EXPECT_EQ(c.entity->qlnLayerId, -1);
    EXPECT_EQ(c.entity->fileId, -1);
    EXPECT_EQ(c.entity->layer, -1);
  }
}

// A polygon of a class of its own that keeps the polygon's class bit, and an entity whose type
// code names a class it is not of.
class CKeptBitPolygon : public SVORN2DBasePolygon {};
class CImpostor : public SVORN2DBaseEntity {
 public:
  // Only the type code is passed on. The class bit is not overridden and stays at the root's 0, so
  // the two ways of asking for the class disagree.
  explicit CImpostor(enumBaseEntityType type) : SVORN2DBaseEntity(type) {}
};

TEST(EntityCodes, TheCheckedClassAgreesWithTheCastForEveryClass) {
  std::unique_ptr<SVORN2DBaseEntity> entities[] = {
      std::make_unique<SVORN2DBaseArc>(),         std::make_unique<SVORN2DBaseCircle>(),
      std::make_unique<SVORN2DBaseEllipse>(),     std::make_unique<SVORN2DBaseEllipticArc>(),
      std::make_unique<SVORN2DBasePoint>(),       std::make_unique<SVORN2DBasePolygon>(),
      std::make_unique<SVORN2DBasePolyline>(),    std::make_unique<SVORN2DBaseObround>(),
      std::make_unique<SVORN2DBaseOval>(),        std::make_unique<SVORN2DBaseText>(),
      std::make_unique<SVORN2DBaseFont>(),        std::make_unique<SVORN2DBaseAperture>(),
      std::make_unique<SVORN2DBaseLibrary>(),     std::make_unique<SVORN2DBaseStructure>(),
      std::make_unique<SVORN2DBaseTool>(),        std::make_unique<SVORN2DBaseArrayReference>(),
      std::make_unique<SVORN2DBaseEntityReference>(), std::make_unique<CKeptBitPolygon>(),
      std::make_unique<CImpostor>(BaseEntityStructure), std::make_unique<CImpostor>(BaseEntityPoint),
      std::make_unique<CImpostor>(BaseEntityPolygon)};
  for (auto& owned : entities) {
    SVORN2DBaseEntity* e = owned.get();
    SCOPED_TRACE("type " + std::to_string(e->GetBaseEntityType()) + ", bit " +
                 std::to_string(e->GetBaseEntity2DFlag()));
    // The table of class bits names the bit each class of the model reports.
    if (dynamic_cast<CImpostor*>(e) == nullptr) {
      // Impostors are left out because the bit looked up from their type code is not the one they
      // report.
      EXPECT_EQ(VORNClassBitOfType(e->GetBaseEntityType()), e->GetBaseEntity2DFlag());
    }
    // Comparing pointers covers refusals too: where the cast gives null, the checked version has
    // to give null as well.
    EXPECT_EQ(VORNEntityOfClass<SVORN2DBaseStructure>(e, VORN_CLASS_BITS_STRUCTURE),
              dynamic_cast<SVORN2DBaseStructure*>(e));
    EXPECT_EQ(VORNEntityOfClass<SVORN2DBaseTool>(e, VORN_FLAG_TOOL),
              dynamic_cast<SVORN2DBaseTool*>(e));
    EXPECT_EQ(VORNEntityOfClass<SVORN2DBaseReference>(e, VORN_CLASS_BITS_REFERENCE),
              dynamic_cast<SVORN2DBaseReference*>(e));
    // An elliptic arc is also an SVORN2DBaseEllipse but reports a bit of its own, so the mask has
    // to carry both bits to agree with the cast.
    EXPECT_EQ(VORNEntityOfClass<SVORN2DBaseEllipse>(e, VORN_FLAG_ELLIPSE | VORN_FLAG_ELLIPTIC_ARC),
              dynamic_cast<SVORN2DBaseEllipse*>(e));
    EXPECT_EQ(VORNEntityOfClass<SVORN2DBasePolygon>(e, VORN_FLAG_POLYGON),
              dynamic_cast<SVORN2DBasePolygon*>(e));
    EXPECT_EQ(VORNEntityOfClass<SVORN2DBasePoint>(e, VORN_FLAG_POINT),
              dynamic_cast<SVORN2DBasePoint*>(e));
  }
  // A null entity comes back as null, which the loop above does not exercise.
  EXPECT_EQ(VORNEntityOfClass<SVORN2DBasePoint>(nullptr, VORN_FLAG_POINT), nullptr);
}
