/*
 * Checks how arrays of layer records are fetched from a document, copied and freed, and what
 * happens to the caller's count and array on failure. One document comes from the real model
 * library; another is a fake that can claim any layer count, fail while filling and probe the
 * lock. The fixture holds the lock, count and array that the tests pass along, starting from
 * marker values so that an untouched output can be told from a cleared one. Whatever array a test
 * leaves behind is freed in TearDown.
 */
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "app_test_support.h"

#include "document.h"
#include "dynlib.h"
#include "layer_info_arrays.h"
#include "vorn_entry_points.h"

namespace {

// A non-null marker that must not be dereferenced: it shows that a failed call left the pointer
// alone rather than setting it to null.
CVORNLayerInfo** const kUntouchedArray = reinterpret_cast<CVORNLayerInfo**>(0x10);
constexpr int16_t kUntouchedCount = 77;

// A document of build/bin/libmodelapi.so, deleted by the library when the object goes.
class CLibraryDocument {
 public:
  // If the library or one of its two functions cannot be found, the document stays null, and the
  // tests stop at their ASSERT_NE on Get().
  CLibraryDocument() : library(dynlib::LoadBesideExecutable("libmodelapi.so")) {
    if (library == nullptr) return;
    auto create = reinterpret_cast<FVORNCreateApplicationInterface2D>(
        dynlib::FindSymbol(library, "api_create_application_interface_2d"));
    destroy = reinterpret_cast<FVORNDeleteApplicationInterface>(
        dynlib::FindSymbol(library, "api_delete_application_interface"));
    // Creation is tried after both functions are known, so a document is not made without the
    // means to delete it.
    CVORN2DApplicationInterface* made = nullptr;
    if (create != nullptr && destroy != nullptr && create(&made) == 1) document = made;
  }
  ~CLibraryDocument() {
    // The document goes before the library is unloaded, because the code of destroy lives in that
    // library.
    if (document != nullptr) destroy(&document);
    dynlib::Free(library);
  }
  // A copy would delete the same document and release the same library handle a second time.
  CLibraryDocument(CLibraryDocument const&) = delete;
  CLibraryDocument& operator=(CLibraryDocument const&) = delete;

  CVORNBaseApplicationInterface* Get() const { return document; }

 private:
  dynlib::Handle library = nullptr;
  FVORNDeleteApplicationInterface destroy = nullptr;
  CVORNBaseApplicationInterface* document = nullptr;
};

// A document that claims a layer count and fills (or fails to fill) the records itself.
class CFakeLayerDocument : public CVORN2DApplicationInterface {
 public:
  CFakeLayerDocument(int layers, bool fillSucceeds, wxCriticalSection* lock = nullptr)
      : layers(layers), fillSucceeds(fillSucceeds), lock(lock) {}

  int GetNumLayers(unsigned long) override { return layers; }
  bool GetLayerInfos(short n, CVORNLayerInfo** out, bool, unsigned long) override {
    ++fills;
    // Half filled when it fails, so the records to free own strings.
    for (short i = 0; i < n; ++i) out[i]->SetName("filled");
    if (lock != nullptr) {
      // The probe needs a second thread: a wxCriticalSection is recursive by default, so TryEnter
      // on the thread that already holds it would succeed. The join below makes the result
      // complete before the fill returns.
      std::thread other([this] {
        lockHeldDuringFill = !lock->TryEnter();
        if (!lockHeldDuringFill) lock->Leave();
      });
      other.join();
    }
    return fillSucceeds;
  }

  int fills = 0;
  bool lockHeldDuringFill = false;

 private:
  int layers;
  bool fillSucceeds;
  wxCriticalSection* lock;
};

class LayerInfoArraysTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // After a successful free the array is null and the count 0, and FreeLayerInfos then leaves
    // both as they are.
    if (array != kUntouchedArray) FreeLayerInfos(lock, count, array);
  }

  wxCriticalSection lock;
  int16_t count = kUntouchedCount;
  CVORNLayerInfo** array = kUntouchedArray;
};

TEST_F(LayerInfoArraysTest, NoDocumentOrNoLayersGiveNothing) {
  EXPECT_FALSE(GetLayerInfos(lock, nullptr, count, array, false, 0));
  CLibraryDocument document;
  ASSERT_NE(document.Get(), nullptr);
  // A new library document has no layers yet, which counts as failure just like a null document.
  EXPECT_FALSE(GetLayerInfos(lock, document.Get(), count, array, false, 0));
  EXPECT_EQ(count, kUntouchedCount);
  EXPECT_EQ(array, kUntouchedArray);
}

TEST_F(LayerInfoArraysTest, LibraryDocumentInIndexAndIdOrder) {
  CLibraryDocument document;
  ASSERT_NE(document.Get(), nullptr);
  CVORNBaseApplicationInterface* d = document.Get();
  // CreateLayer returns the index of the new layer, so the layers get 0, 1 and 2 in the order of
  // these calls.
  ASSERT_EQ(d->CreateLayer(7, true, "seven", nullptr, 0, 0, LayerInfoCodec), 0);
  ASSERT_EQ(d->CreateLayer(2, false, nullptr, "two", 0, 1, LayerInfoCodec), 1);
  ASSERT_EQ(d->CreateLayer(2, true, nullptr, nullptr, 0, 0, LayerInfoCodec), 2);

  struct SExpected {
    int16_t layer;
    int16_t datatype;
    int index;
  };
  const SExpected byIndex[] = {{7, 0, 0}, {2, 1, 1}, {2, 0, 2}};
  // Ordering goes by layer number and then by datatype: 2/0 with index 2 comes before 2/1 with
  // index 1, and 7 comes last.
  const SExpected byId[] = {{2, 0, 2}, {2, 1, 1}, {7, 0, 0}};
  for (bool ordered : {false, true}) {
    SCOPED_TRACE(ordered ? "by id" : "by index");
    ASSERT_TRUE(GetLayerInfos(lock, d, count, array, ordered, 0));
    ASSERT_EQ(count, 3);
    for (int i = 0; i < 3; ++i) {
      SExpected const& e = ordered ? byId[i] : byIndex[i];
      ASSERT_NE(array[i], nullptr);
      EXPECT_EQ(array[i]->layer, e.layer);
      EXPECT_EQ(array[i]->datatype, e.datatype);
      EXPECT_EQ(array[i]->index, e.index);
      EXPECT_EQ(array[i]->kind, LayerInfoCodec);
    }
    // The layer with index 1 stands in the middle in both orders, so the same checks serve both
    // passes.
    CVORNLayerInfo const* two = array[1];
    EXPECT_STREQ(two->text, "two");
    EXPECT_FALSE(two->visible);
    EXPECT_TRUE(FreeLayerInfos(lock, count, array));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(array, nullptr);
  }
}

TEST_F(LayerInfoArraysTest, KindMaskLeavesOutFileLayers) {
  CLibraryDocument document;
  ASSERT_NE(document.Get(), nullptr);
  CVORNBaseApplicationInterface* d = document.Get();
  // Starting to read a file adds a layer record of its own, so one CreateLayer call later the
  // unmasked count is 2. With a mask of 1 that record is left out.
  ASSERT_GE(d->StartReadingFile("a.gds"), 0);
  ASSERT_GE(d->CreateLayer(1, true, nullptr, nullptr, 0, 0, LayerInfoCodec), 0);
  ASSERT_TRUE(GetLayerInfos(lock, d, count, array, false, 0));
  EXPECT_EQ(count, 2);
  ASSERT_TRUE(FreeLayerInfos(lock, count, array));
  ASSERT_TRUE(GetLayerInfos(lock, d, count, array, false, 1));
  ASSERT_EQ(count, 1);
  EXPECT_EQ(array[0]->layer, 1);
}

TEST_F(LayerInfoArraysTest, FreeWithoutCountTouchesNothing) {
  int16_t none = 0;
  // The array still holds the marker address, so a free that looked at it despite a count of zero
  // or less would most likely crash. A negative count is also left as it is, not reset to 0.
  EXPECT_FALSE(FreeLayerInfos(lock, none, array));
  EXPECT_EQ(array, kUntouchedArray);
  none = -3;
  EXPECT_FALSE(FreeLayerInfos(lock, none, array));
  EXPECT_EQ(none, -3);
}

TEST_F(LayerInfoArraysTest, CopyIsDeepAndKeepsNullSlots) {
  CVORNLayerInfo first;
  first.kind = LayerInfoStatus;
  first.index = 4;
  first.fileId = 2;
  first.layer = 9;
  first.datatype = 3;
  first.visible = false;
  first.SetName("name");
  first.SetText("text");
  CVORNLayerInfo third;
  CVORNLayerInfo* source[] = {&first, nullptr, &third};

  // A count of zero or a null source is refused before the outputs are written.
  EXPECT_FALSE(CopyLayerInfos(count, array, 0, source));
  EXPECT_FALSE(CopyLayerInfos(count, array, 3, nullptr));
  EXPECT_EQ(array, kUntouchedArray);

  ASSERT_TRUE(CopyLayerInfos(count, array, 3, source));
  ASSERT_EQ(count, 3);
  ASSERT_NE(array[0], nullptr);
  EXPECT_EQ(array[1], nullptr);
  ASSERT_NE(array[2], nullptr);
  CVORNLayerInfo const& copy = *array[0];
  EXPECT_EQ(copy.kind, LayerInfoStatus);
  EXPECT_EQ(copy.index, 4);
  EXPECT_EQ(copy.fileId, 2);
  EXPECT_EQ(copy.layer, 9);
  EXPECT_EQ(copy.datatype, 3);
  EXPECT_FALSE(copy.visible);
  EXPECT_STREQ(copy.name, "name");
  EXPECT_STREQ(copy.text, "text");
  // Equal text at a different address shows that the string was duplicated and not shared with the
  // source.
  EXPECT_NE(copy.name, first.name);
  EXPECT_EQ(array[2]->name, nullptr);
  // -2 is the layer number of a record that was never given one.
  EXPECT_EQ(array[2]->layer, -2);
}

TEST_F(LayerInfoArraysTest, FailedFillIsFreedUnderTheSameLock) {
  // The fake names all three records and then reports failure, so the call has to free filled
  // records, leave the outputs unchanged and release the lock. One fill means that it does not try
  // again.
  CFakeLayerDocument document(3, false, &lock);
  EXPECT_FALSE(GetLayerInfos(lock, &document, count, array, true, 0));
  EXPECT_EQ(document.fills, 1);
  EXPECT_TRUE(document.lockHeldDuringFill);
  EXPECT_EQ(count, kUntouchedCount);
  EXPECT_EQ(array, kUntouchedArray);
  // The lock is free again for another thread.
  std::thread other([this] {
    EXPECT_TRUE(lock.TryEnter());
    lock.Leave();
  });
  other.join();
}

TEST_F(LayerInfoArraysTest, MoreLayersThanA16BitCountGiveNothing) {
  // 40000 is above 32767, the largest 16-bit count, and would wrap to -25536. The refusal has to
  // come before the document is asked to fill anything, hence zero fills.
  CFakeLayerDocument tooMany(40000, true);
  EXPECT_FALSE(GetLayerInfos(lock, &tooMany, count, array, false, 0));
  EXPECT_EQ(tooMany.fills, 0);
  EXPECT_EQ(array, kUntouchedArray);

  // The largest count that fits must still work, down to the last record at index 32766.
  CFakeLayerDocument most(32767, true);
  ASSERT_TRUE(GetLayerInfos(lock, &most, count, array, false, 0));
  EXPECT_EQ(count, 32767);
  EXPECT_STREQ(array[32766]->name, "filled");
}

}  // namespace
