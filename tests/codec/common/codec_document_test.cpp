/*
 * Runs the codec file class against a real document and checks the outcome by reading the
 * document's own records back. An entity is created, given a layer and inserted through the file
 * class; FindLayer then finds the record by the index that the insertion left in the entity's
 * qlnLayerId. The document has to be assigned to applicationInterface first, because the file
 * class forwards these calls to it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "codec_skeleton.h"
#include "document.h"

namespace {

// The layer record with the given document index.
CVORNLayerInfo const* FindLayer(CVORN2DApplicationInterface& doc,
                                std::vector<CVORNLayerInfo>& infos, int index) {
  const int n = doc.GetNumLayers(0);
  // The records live in the caller's vector, so the returned pointer is good only while infos is
  // neither resized nor destroyed. The vector gets its full size before any address is taken,
  // since growing it afterwards would leave dangling pointers in out.
  infos = std::vector<CVORNLayerInfo>(static_cast<size_t>(n));
  std::vector<CVORNLayerInfo*> out;
  for (auto& info : infos) out.push_back(&info);
  if (!doc.GetLayerInfos(static_cast<short>(n), out.data(), false, 0)) return nullptr;
  for (auto const& info : infos) {
    if (info.index == index) return &info;
  }
  return nullptr;
}

}  // namespace

// Through a real document the file class puts entities on their layers in the current file,
// with datatype 0.
TEST(CodecFileWithDocument, InsertsIntoLayersOfTheCurrentFile) {
  struct Case {
    char const* id;
    bool ownLayer;  // the one-argument form, with the entity's own layer
    short layer;
    bool visible;
  };
  const Case cases[] = {{"the entity's own layer", true, 7, true},
                        {"a given layer, hidden", false, 9, false}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    CVORN2DApplicationInterface doc;
    // With one file only, an insertion into the first file could not be told from one into the
    // current file.
    ASSERT_GE(doc.StartReadingFile("first.gds"), 0);
    const int current = doc.StartReadingFile("second.gds");
    ASSERT_GE(current, 0);
    CDECODER_File f;
    f.applicationInterface = &doc;
    SVORN2DBaseEntity* e = f.CreateBaseEntity(BaseEntityPolygon);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetBaseEntityType(), BaseEntityPolygon);
    // The one-argument form reads the layer from the entity, so it must be set before the
    // insertion.
    e->SetLayer(c.layer);
    ASSERT_TRUE(c.ownLayer ? f.InsertEntityIntoLayer(e)
                           : f.InsertEntityIntoLayer(c.layer, c.visible, e));
    EXPECT_EQ(e->layer, c.layer);
    EXPECT_EQ(e->fileId, current);
    std::vector<CVORNLayerInfo> infos;
    CVORNLayerInfo const* record = FindLayer(doc, infos, e->qlnLayerId);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->layer, c.layer);
    EXPECT_EQ(record->fileId, current);
    EXPECT_EQ(record->datatype, 0);
    EXPECT_EQ(record->visible, c.visible);
    EXPECT_TRUE(f.DeleteBaseEntity(e));
    EXPECT_EQ(e, nullptr);
  }
}

// Units and pointer arrays come from the document as well.
TEST(CodecFileWithDocument, ForwardsUnitsAndArrays) {
  CVORN2DApplicationInterface doc;
  CDECODER_File f;
  f.applicationInterface = &doc;
  EXPECT_TRUE(f.SetUnit(VORNUnitMetersPerUnit, 1e-9));
  EXPECT_EQ(doc.GetUnit(VORNUnitMetersPerUnit), 1e-9);
  SVORN2DBaseEntity** array = f.CreateArrayOfEntityPointers(3, BaseEntityPolygon);
  ASSERT_NE(array, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(array[i], nullptr);
  // The array belongs to the caller; its entries are null, so there are no entities to delete with
  // it.
  delete[] array;
  EXPECT_EQ(f.CreateArrayOfEntityPointers(0, BaseEntityPolygon), nullptr);
}
