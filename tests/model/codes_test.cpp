#include <gtest/gtest.h>

#include <memory>

#include "aperture.h"
#include "point.h"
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
