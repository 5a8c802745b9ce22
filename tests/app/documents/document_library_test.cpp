// The binding of the document library against build/bin/libmodelapi.so, a library that exports
// none of its names, no library at all, and a recording stand-in that shows the load record.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "document_library.h"
#include "dynlib.h"
#include "entity.h"
#include "recorded_load.h"
#include "recording_callback.h"
#include "structure.h"

namespace {

std::string Corpus() { return std::string(QUILLON_SOURCE_DIR) + "/../shared/corpus"; }
std::string BinDirectory() { return dynlib::LibraryDirectory(); }

// Opens a library of build/bin for the life of the object.
class CLibrary {
 public:
  // A failed load leaves a null handle instead of throwing.
  explicit CLibrary(std::string const& fileName)
      : handle(dynlib::LoadAbsolute((BinDirectory() + "/" + fileName).c_str())) {}
  // In the tests the library is declared before the binding, so the binding is destroyed first and
  // the library is unloaded last. Documents made by the library have to be deleted before that
  // point.
  ~CLibrary() { dynlib::Free(handle); }
  // A copy would free the same handle twice.
  CLibrary(CLibrary const&) = delete;
  CLibrary& operator=(CLibrary const&) = delete;
  dynlib::Handle handle;
};

// Counts the structures one level below the document's libraries. It asks for the number of main
// entities, lets the document fill a list of that size and looks through the children of each
// library. A document that gives no entities yields 0, the same as one without structures.
int CountStructures(CVORNBaseApplicationInterface* doc) {
  const int n = doc->GetNumEntities(VORNEntityCategoryMain);
  if (n <= 0) return 0;
  std::vector<SVORNBaseEntity*> list(size_t(n), nullptr);
  if (!doc->GetEntities(n, list.data(), VORNEntityCategoryMain)) return 0;
  int count = 0;
  for (SVORNBaseEntity* e : list) {
    // Entities of another type give null here and are passed over, as are libraries without
    // children.
    auto* library = dynamic_cast<SVORN2DBaseLibrary*>(e);
    if (library == nullptr || library->children == nullptr) continue;
    for (int i = 0; i < library->numChildren; ++i) {
      if (library->children[i] != nullptr &&
          library->children[i]->GetBaseEntityType() == BaseEntityStructure)
        ++count;
    }
  }
  return count;
}

bool HaveFile(std::string const& path) { return std::filesystem::exists(path); }

TEST(DocumentLibrary, CreatesAndDeletesDocuments) {
  CLibrary modelapi("libmodelapi.so");
  ASSERT_NE(modelapi.handle, nullptr);
  CVORNDocumentLibrary binding(modelapi.handle);
  CVORNBaseApplicationInterface* doc = binding.CreateApplicationInterface();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetNumEntities(VORNEntityCategoryMain), 0);
  // The address of the pointer is passed so that the call can set it to null; a second delete then
  // finds nothing and answers false.
  EXPECT_TRUE(binding.DeleteApplicationInterface(&doc));
  EXPECT_EQ(doc, nullptr);
  EXPECT_FALSE(binding.DeleteApplicationInterface(&doc));
  EXPECT_FALSE(binding.DeleteApplicationInterface(nullptr));
}

TEST(DocumentLibrary, LoadsIntoTheCallersDocument) {
  const std::string features = Corpus() + "/synthetic/features.gds";
  if (!HaveFile(features)) GTEST_SKIP() << "no shared corpus";
  CLibrary modelapi("libmodelapi.so");
  ASSERT_NE(modelapi.handle, nullptr);
  CVORNDocumentLibrary binding(modelapi.handle);
  CVORNRecordingCallback callback;
  const CVORNDocumentLibrary::SLoadSettings settings{&callback, 0};

  CVORNBaseApplicationInterface* doc = binding.CreateApplicationInterface();
  ASSERT_NE(doc, nullptr);
  // Remembers the address, to show that loading fills the caller's document and does not put
  // another in its place.
  CVORNBaseApplicationInterface* const before = doc;
  // The value 99 marks an untouched variable: a successful load here gives 1 and a refused one 0.
  int type = 99;
  EXPECT_TRUE(binding.LoadFileInto(&type, features.c_str(), &doc, settings));
  EXPECT_EQ(type, 1);
  EXPECT_EQ(doc, before);
  EXPECT_EQ(CountStructures(doc), 5);

  type = 99;
  // A null name fails and resets the type to 0, but the caller's document stays and must still be
  // deleted by the caller.
  EXPECT_FALSE(binding.LoadFileInto(&type, nullptr, &doc, settings));
  EXPECT_EQ(type, 0);
  EXPECT_EQ(doc, before);
  EXPECT_TRUE(binding.DeleteApplicationInterface(&doc));
}

TEST(DocumentLibrary, CreatesAndLoadsTheSram) {
  const std::string sram = Corpus() + "/gf180mcu/gf180mcu_fd_ip_sram__sram512x8m8wm1.gds";
  if (!HaveFile(sram)) GTEST_SKIP() << "no shared corpus";
  CLibrary modelapi("libmodelapi.so");
  CVORNDocumentLibrary binding(modelapi.handle);
  CVORNRecordingCallback callback;
  CVORNBaseApplicationInterface* doc = nullptr;
  int type = 99;
  // No document goes in; on success the caller receives one and has to delete it.
  ASSERT_TRUE(binding.CreateAndLoad(&type, sram.c_str(), &doc, {&callback, 0}));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(CountStructures(doc), 593);
  ASSERT_FALSE(callback.readingStatus.empty());
  // The progress reports must rise strictly and stay at or below 100, so a repeated value fails as
  // well.
  for (size_t i = 0; i < callback.readingStatus.size(); ++i) {
    EXPECT_LE(callback.readingStatus[i], 100) << i;
    if (i > 0) {
      EXPECT_GT(callback.readingStatus[i], callback.readingStatus[i - 1]) << i;
    }
  }
  EXPECT_TRUE(binding.DeleteApplicationInterface(&doc));
}

// A file no codec takes: the document the library made anyway is deleted (the leak check of
// the sanitizer build sees it otherwise).
TEST(DocumentLibrary, AFailedCreateAndLoadKeepsNoDocument) {
  const std::string png = Corpus() + "/gerbv/golden/test-layer-mode-1.png";
  if (!HaveFile(png)) GTEST_SKIP() << "no shared corpus";
  CLibrary modelapi("libmodelapi.so");
  CVORNDocumentLibrary binding(modelapi.handle);
  CVORNRecordingCallback callback;
  CVORNBaseApplicationInterface* doc = nullptr;
  int type = 99;
  // On failure the caller's pointer stays null, so there is nothing for the caller to delete.
  EXPECT_FALSE(binding.CreateAndLoad(&type, png.c_str(), &doc, {&callback, 0}));
  EXPECT_EQ(doc, nullptr);
  EXPECT_EQ(type, 0);
}

// No handle, and a library that exports none of the names: every operation fails and no
// variable of the caller changes.
TEST(DocumentLibrary, FailsWithoutLibraryOrEntryPoints) {
  // This library loads properly but lacks the names, which separates a missing entry point from a
  // missing library.
  CLibrary noNames("libprobecodec.so");
  ASSERT_NE(noNames.handle, nullptr);
  for (dynlib::Handle handle : {static_cast<dynlib::Handle>(nullptr), noNames.handle}) {
    SCOPED_TRACE(handle == nullptr ? "no handle" : "no entry points");
    CVORNDocumentLibrary binding(handle);
    EXPECT_EQ(binding.CreateApplicationInterface(), nullptr);
    int placeholder = 0;
    // The address of a local int serves as a document pointer that is not null. It is only
    // compared, so any attempt to use it as a document would be an error.
    auto* doc = reinterpret_cast<CVORNBaseApplicationInterface*>(&placeholder);
    EXPECT_FALSE(binding.DeleteApplicationInterface(&doc));
    int type = 99;
    EXPECT_FALSE(binding.LoadFileInto(&type, "ok.gds", &doc, {}));
    // Here the type stays 99, while a load the library itself refuses sets it to 0: without an
    // entry point nothing is written.
    EXPECT_EQ(type, 99);
    EXPECT_EQ(doc, reinterpret_cast<CVORNBaseApplicationInterface*>(&placeholder));
    CVORNBaseApplicationInterface* made = nullptr;
    EXPECT_FALSE(binding.CreateAndLoad(&type, "ok.gds", &made, {}));
    EXPECT_EQ(type, 99);
    EXPECT_EQ(made, nullptr);
  }
}

// The record as the library sees it, for both loads, and what comes back.
TEST(DocumentLibrary, FillsTheLoadRecord) {
  CLibrary recording("librecordingmodelapi.so");
  ASSERT_NE(recording.handle, nullptr);
  // These are addresses of data inside the library, so they show its latest state after every call
  // and are valid only while the library stays loaded.
  auto* seen = static_cast<SRecordedLoad*>(dynlib::FindSymbol(recording.handle, "recorded_load"));
  auto* deletes = static_cast<int*>(dynlib::FindSymbol(recording.handle, "recorded_deletes"));
  auto made = reinterpret_cast<CVORNBaseApplicationInterface* (*)()>(
      dynlib::FindSymbol(recording.handle, "recording_made_document"));
  ASSERT_TRUE(seen != nullptr && deletes != nullptr && made != nullptr);
  CVORNDocumentLibrary binding(recording.handle);
  CVORNRecordingCallback callback;
  // The 2 is the value expected to arrive in the record as ovalApertureType.
  const CVORNDocumentLibrary::SLoadSettings settings{&callback, 2};

  // Both kinds of load must fill these fields alike, so the check is shared; it reads the record
  // of the most recent call.
  auto expectDefaults = [&] {
    EXPECT_EQ(seen->callback, &callback);
    EXPECT_EQ(seen->fileType, 0);
    EXPECT_FALSE(seen->fileTypeGiven);
    EXPECT_EQ(seen->givenFileType, 0);
    EXPECT_FALSE(seen->lengthUnitGiven);
    EXPECT_EQ(seen->lengthUnit, 1);
    EXPECT_FALSE(seen->zeroFormatGiven);
    EXPECT_EQ(seen->zeroFormat, 1);
    EXPECT_EQ(seen->ovalApertureType, 2);
  };

  // Add-file: the caller's document goes in, and stays the caller's.
  int placeholder = 0;
  auto* const callers = reinterpret_cast<CVORNBaseApplicationInterface*>(&placeholder);
  CVORNBaseApplicationInterface* doc = callers;
  std::string name = "ok-into.gds";
  int type = 0;
  EXPECT_TRUE(binding.LoadFileInto(&type, name.c_str(), &doc, settings));
  EXPECT_EQ(seen->create, 0);
  EXPECT_FALSE(seen->nameNull);
  EXPECT_STREQ(seen->name, "ok-into.gds");
  // The text is equal but the address differs, so the library works on a buffer of the binding and
  // not on the caller's string.
  EXPECT_NE(seen->namePointer, name.c_str()) << "the library must get a copy";
  EXPECT_EQ(seen->document, callers);
  expectDefaults();
  // The recording library reports 7, which has to pass through to the caller unchanged.
  EXPECT_EQ(type, 7);
  EXPECT_EQ(doc, callers);

  // Create-and-load: no document goes in; on success the library's comes out.
  CVORNBaseApplicationInterface* created = nullptr;
  EXPECT_TRUE(binding.CreateAndLoad(&type, "ok-new.gds", &created, settings));
  EXPECT_EQ(seen->create, 1);
  EXPECT_EQ(seen->document, nullptr);
  expectDefaults();
  // The caller gets the very document the library made, and no delete has been counted so far.
  EXPECT_EQ(created, made());
  EXPECT_EQ(*deletes, 0);

  // A failed create-and-load gives the library's document back to it.
  created = nullptr;
  EXPECT_FALSE(binding.CreateAndLoad(&type, "refused.gds", &created, settings));
  EXPECT_EQ(created, nullptr);
  // The library had made a document although the load failed; the binding returns it once and
  // leaves the caller's pointer null.
  EXPECT_EQ(*deletes, 1);

  // A null name is passed on to the library as null rather than stopped in the binding.
  EXPECT_FALSE(binding.LoadFileInto(&type, nullptr, &doc, settings));
  EXPECT_TRUE(seen->nameNull);
  // One call for each load above: into the document, new, refused and without a name. None was
  // repeated or held back.
  EXPECT_EQ(seen->calls, 4);
}

}  // namespace
