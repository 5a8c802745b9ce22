#include <gtest/gtest.h>

#include "entity.h"

TEST(CoordinateStore, Placeholder) {
  SVORN2DBaseEntity e(BaseEntityPolygon);
  int v[] = {0, 0, 126, 126};
  EXPECT_TRUE(e.SetXYCoords(4, v));
}
