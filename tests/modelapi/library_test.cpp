// The document library as the program meets it: a copy of libmodelapi.so with fake format
// libraries beside it, opened with RTLD_LOCAL and reached only through the four names it
// exports. The format libraries must be found beside that copy, with no directory set for
// tests, and the library's own "api_load_file" and theirs must never meet.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "application_interface.h"
#include "document.h"  // the class of the document, for its conversion to the interface
#include "fake_codec_harness.h"
#include "recording_callback.h"
#include "vorn_entry_points.h"
#include "vorn_options.h"

namespace {

using namespace fake_codec;
using Lines = std::vector<std::string>;

class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bin = scratch.path + "/bin";
    fs::create_directories(bin);
    fs::copy_file(MODELAPI_LIBRARY, bin + "/libmodelapi.so");
    for (auto const& entry : fs::directory_iterator(ScenarioDirectory("all")))
      fs::copy_file(entry.path(), bin + "/" + entry.path().filename().string());

    library = ::dlopen((bin + "/libmodelapi.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    create = reinterpret_cast<FVORNCreateApplicationInterface2D>(
        ::dlsym(library, "api_create_application_interface_2d"));
    destroy = reinterpret_cast<FVORNDeleteApplicationInterface>(
        ::dlsym(library, "api_delete_application_interface"));
    load = reinterpret_cast<FVORNLoadFile>(::dlsym(library, "api_load_file"));
    check = reinterpret_cast<FVORNCheckFile>(::dlsym(library, "api_check_file"));
    ASSERT_TRUE(create && destroy && load && check);
  }

  void TearDown() override {
    if (library != nullptr) ::dlclose(library);
  }

  std::string WriteInput(std::string const& firstLine) {
    const std::string path = scratch.path + "/input.dat";
    WriteText(path, firstLine + "\n");
    return path;
  }

  // Every library that attached came from beside the copy, and none is left loaded.
  void ExpectLibrariesFromBesideTheCopy() {
    for (auto const& line : scratch.RawLog()) {
      std::istringstream in(line);
      std::string word, what, directory;
      in >> word >> what >> directory;
      if (what == "attach") {
        EXPECT_EQ(directory, bin) << line;
      }
    }
    EXPECT_EQ(StillLoaded(bin), Lines{});
    EXPECT_EQ(StillLoaded(ScenarioDirectory("all")), Lines{});
  }

  Scratch scratch;
  std::string bin;
  void* library = nullptr;
  FVORNCreateApplicationInterface2D create = nullptr;
  FVORNDeleteApplicationInterface destroy = nullptr;
  FVORNLoadFile load = nullptr;
  FVORNCheckFile check = nullptr;
};

TEST_F(LibraryTest, LoadsAndChecksThroughItsFourNames) {
  // Into a document of the caller's, with the program's callback.
  CVORN2DApplicationInterface* made = nullptr;
  ASSERT_EQ(create(&made), 1);
  CVORNBaseApplicationInterface* doc = made;
  CVORNRecordingCallback callback;
  std::string input = WriteInput("gdsii:type=9");
  SDllLoadOptions o;
  o.fileName = input.data();
  o.applicationInterface = doc;
  o.callback = &callback;
  EXPECT_EQ(load(&o, 0), 1);
  EXPECT_EQ(o.fileType, 1);
  EXPECT_EQ(doc->GetNumEntities(VORNEntityCategoryMain), 1);
  EXPECT_EQ(callback.readingStatus, (std::vector<int>{50, 100}));
  EXPECT_EQ(scratch.Log(), Loaded("gdsii"));
  // The format library knows the classes of the entities the document library made.
  const std::string readLine = scratch.RawLog().at(2);
  EXPECT_EQ(FieldOf(readLine, "polygon"), "1") << readLine;
  EXPECT_EQ(FieldOf(readLine, "circle"), "0") << readLine;
  EXPECT_EQ(destroy(&doc), 1);
  EXPECT_EQ(doc, nullptr);

  // Into a new document.
  input = WriteInput("gerber:given=17");
  SDllLoadOptions n;
  n.fileName = input.data();
  EXPECT_EQ(load(&n, 1), 1);
  EXPECT_EQ(n.fileType, 17);
  ASSERT_NE(n.applicationInterface, nullptr);
  EXPECT_EQ(n.applicationInterface->GetNumEntities(VORNEntityCategoryMain), 1);
  EXPECT_EQ(destroy(&n.applicationInterface), 1);

  // A check.
  input = WriteInput("dxf:nodoc:type=5");
  int type = 0;
  EXPECT_EQ(check(input.c_str(), &type), 1);
  EXPECT_EQ(type, 5);

  ExpectLibrariesFromBesideTheCopy();
}

TEST_F(LibraryTest, SavesThroughTheLibraryBesideIt) {
  std::string input = WriteInput("dxf:type=4");
  SDllLoadOptions o;
  o.fileName = input.data();
  ASSERT_EQ(load(&o, 1), 1);
  CVORNBaseApplicationInterface* doc = o.applicationInterface;
  ASSERT_NE(doc, nullptr);

  std::string target = scratch.path + "/out.gds";
  SDllSaveOptions s;
  s.fileName = target.data();
  s.sourceInterface = doc;
  s.sourceFileType = FileLoaderTypeDXFAscii;
  s.outputFileType = FileLoaderTypeGDSIIBinary;
  scratch.ClearLog();
  EXPECT_TRUE(doc->SaveIntoFile(&s));
  EXPECT_EQ(scratch.Log(), Saved("gdsii", 1));
  const Seen seen = ReadSeen(target);
  EXPECT_EQ(seen.Number("entities"), 1);
  EXPECT_DOUBLE_EQ(seen.Number("userUnit"), 0.001);
  EXPECT_EQ(seen.layers, (Lines{"7 1 fake dxf"}));
  EXPECT_EQ(destroy(&doc), 1);

  ExpectLibrariesFromBesideTheCopy();
}

// The document library exports only the program's names; a format library's "api_load_file"
// is its own, found on its own handle.
TEST_F(LibraryTest, LoadEntryPointsStayApart) {
  void* codec = ::dlopen((bin + "/libgdsiicodec.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(codec, nullptr) << ::dlerror();
  void* codecLoad = ::dlsym(codec, "api_load_file");
  EXPECT_NE(codecLoad, nullptr);
  EXPECT_NE(codecLoad, reinterpret_cast<void*>(load));
  EXPECT_EQ(::dlsym(library, "api_save_file"), nullptr);
  ::dlclose(codec);
  EXPECT_EQ(StillLoaded(bin), Lines{});
}

}  // namespace
