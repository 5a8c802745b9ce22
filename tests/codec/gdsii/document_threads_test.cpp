// The document's promise to a codec's worker threads (document.h): while a file is read into
// it, Create2DEntity and GetUnit may be called from several threads at once, also while the
// reading thread files entities on layers and in the main list. Eight threads do so here; the
// ThreadSanitizer run of these tests checks that nothing they touch races.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "document.h"
#include "polygon.h"

namespace {

TEST(DocumentThreads, CreatesEntitiesAndGivesUnitsToEightThreadsWhileAFileIsRead) {
  CVORN2DApplicationInterface doc;
  ASSERT_TRUE(doc.SetUnit(VORNUnitUser, 0.001, true));
  ASSERT_TRUE(doc.SetUnit(VORNUnitMetersPerUnit, 1e-9, true));
  doc.StartReadingFile("threads.gds");
  const int fileId = doc.GetCurrentFileId();

  constexpr int kThreads = 8;
  constexpr int kEach = 2000;
  std::vector<std::vector<SVORN2DBaseEntity*>> made(kThreads);
  std::vector<int> badUnits(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      made[t].reserve(kEach);
      for (int i = 0; i < kEach; ++i) {
        SVORN2DBaseEntity* e =
            doc.Create2DEntity(i % 2 ? BaseEntityPolygon : BaseEntityEntityReference);
        if (e == nullptr) continue;
        int xy[] = {0, 0, i, 0, i, t, 0, 0};
        e->SetXYCoords(8, xy);
        e->SetLayer(static_cast<short>(t));
        if (doc.GetUnit(VORNUnitUser) != 0.001 || doc.GetUnit(VORNUnitMetersPerUnit) != 1e-9)
          ++badUnits[t];
        made[t].push_back(e);
      }
    });
  }
  // Meanwhile the reading thread makes its own changes, as the hand-over of chunks does.
  for (int i = 0; i < kEach; ++i) {
    SVORN2DBaseEntity* e = doc.Create2DEntity(BaseEntityPolygon);
    ASSERT_NE(e, nullptr);
    int xy[] = {0, 0, 5, 0, 5, 5, 0, 0};
    e->SetXYCoords(8, xy);
    SVORNBaseEntity* base = e;
    if (i % 2) EXPECT_TRUE(doc.InsertEntityIntoLayer(static_cast<short>(i % 5), base, -1, 0));
    EXPECT_TRUE(doc.AddEntity(base, VORNEntityCategoryMain));
  }
  for (std::thread& t : threads) t.join();

  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(badUnits[t], 0);
    ASSERT_EQ(made[t].size(), static_cast<size_t>(kEach));
    for (SVORN2DBaseEntity* e : made[t]) {
      EXPECT_EQ(e->fileId, fileId);
      SVORNBaseEntity* base = e;
      EXPECT_TRUE(doc.DeleteBaseEntity(base));
    }
  }
  doc.EndReadingFile(false);
  EXPECT_EQ(doc.GetNumEntities(VORNEntityCategoryMain), kEach);
}

}  // namespace
