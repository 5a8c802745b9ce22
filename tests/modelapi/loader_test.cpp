// Loading and checking files through the format libraries: the entry points, the probe order
// and type mapping, the search past missing and failing libraries, and the documents a load
// makes or fills.

#include <functional>

#include "loader_fixture.h"
#include "recording_callback.h"

namespace loader_test {
namespace {

using Lines = std::vector<std::string>;

TEST_F(LoaderTest, EntryPointsAnswerTheirArguments) {
  UseScenario("all");
  const std::string input = WriteInput("gdsii");
  CVORN2DApplicationInterface* made = nullptr;
  int type = -7;
  struct Case {
    char const* id;
    std::function<int()> call;
    int expected;
  } cases[] = {
      {"create into null", [] { return api_create_application_interface_2d(nullptr); }, 0},
      {"create",
       [&] {
         const int r = api_create_application_interface_2d(&made);
         EXPECT_NE(made, nullptr);
         if (made) {
           EXPECT_EQ(made->GetNumEntities(VORNEntityCategoryMain), 0);
         }
         return r;
       },
       1},
      {"delete through null", [] { return api_delete_application_interface(nullptr); }, 0},
      {"delete a null document",
       [] {
         CVORNBaseApplicationInterface* none = nullptr;
         return api_delete_application_interface(&none);
       },
       0},
      {"delete",
       [&] {
         CVORNBaseApplicationInterface* doc = made;
         const int r = api_delete_application_interface(&doc);
         EXPECT_EQ(doc, nullptr);
         return r;
       },
       1},
      {"load without a record", [] { return api_load_file(nullptr, 1); }, 0},
      {"load without a file name",
       [] {
         SDllLoadOptions o;
         const int r = api_load_file(&o, 1);
         EXPECT_EQ(o.applicationInterface, nullptr) << "a document was made";
         return r;
       },
       0},
      {"check without a name", [&] { return api_check_file(nullptr, &type); }, 0},
      {"check without a type", [&] { return api_check_file(input.c_str(), nullptr); }, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.id);
    scratch.ClearLog();
    EXPECT_EQ(c.call(), c.expected);
    EXPECT_EQ(scratch.Log(), Lines{}) << "a format library was used";
  }
  EXPECT_EQ(type, -7);
}

TEST_F(LoaderTest, FirstLibraryThatTakesTheFileLoadsItAndFixesItsType) {
  UseScenario("all");
  struct Case {
    char const* id;
    char const* firstLine;
    int taker;  // index in probe order; -1 when no library takes the file
    int type;
  } cases[] = {
      {"gdsii takes the file and writes no type", "gdsii", 0, 1},
      {"gdsii's own type is not used", "gdsii:type=4", 0, 1},
      {"dxf writes 4", "dxf:type=4", 1, 4},
      {"dxf writes 5", "dxf:type=5", 1, 5},
      {"dxf writes no type", "dxf", 1, 3},
      {"dxf writes another type", "dxf:type=2", 1, 3},
      {"gerber fixes 17 in the probe, the load sees it", "gerber:given=17", 2, 17},
      {"gerber writes 2", "gerber:type=2", 2, 2},
      {"oasis takes the file", "oasis", 3, 6},
      {"orcad writes 16", "orcad:type=16", 4, 16},
      {"orcad writes another type", "orcad:type=2", 4, 15},
      {"markup takes the file", "markup", 5, 7},
      {"the earliest of two takers wins", "markup dxf:type=5", 1, 5},
      {"nothing takes the file", "", -1, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.id);
    scratch.ClearLog();
    std::string input = WriteInput(c.firstLine);
    SDllLoadOptions o;
    o.fileName = input.data();
    EXPECT_EQ(api_load_file(&o, 1), c.taker >= 0 ? 1 : 0);
    EXPECT_EQ(o.fileType, c.type);

    Lines expected;
    const size_t probes = c.taker >= 0 ? static_cast<size_t>(c.taker) : kWords.size();
    for (size_t i = 0; i < probes; ++i) expected = Join({expected, Probed(kWords[i])});
    if (c.taker >= 0) expected = Join({expected, Loaded(kWords[c.taker])});
    EXPECT_EQ(scratch.Log(), expected);
    ExpectNothingLoaded();

    // With create 1 the record holds a document also when nothing took the file: the
    // caller owns and deletes it.
    ASSERT_NE(o.applicationInterface, nullptr);
    EXPECT_EQ(o.applicationInterface->GetNumEntities(VORNEntityCategoryMain), c.taker >= 0 ? 1 : 0);
    EXPECT_EQ(api_delete_application_interface(&o.applicationInterface), 1);
  }
}

TEST_F(LoaderTest, SearchGoesOnPastMissingAndFailingLibraries) {
  struct Case {
    char const* id;
    char const* scenario;
    char const* firstLine;
    int result;
    int type;
    Lines log;
  } cases[] = {
      {"without gdsii a gdsii file is offered to the others in order", "nogdsii", "gdsii", 0, 0,
       Join({Probed("dxf"), Probed("gerber"), Probed("oasis"), Probed("orcad"),
             Probed("markup")})},
      {"without gdsii another library may take it", "nogdsii", "gdsii markup", 1, 7,
       Join({Probed("dxf"), Probed("gerber"), Probed("oasis"), Probed("orcad"),
             Loaded("markup")})},
      {"a library that takes the file and fails the read", "failing", "gdsii dxf:type=4", 1, 4,
       Join({Loaded("gdsii"), Loaded("dxf")})},
      {"a library without entry points", "noentry", "gdsii dxf:type=4", 1, 4,
       Join({Bound("gdsii"), Loaded("dxf")})},
      {"a library that throws", "throwing", "gdsii dxf:type=4", 1, 4,
       Join({Probed("gdsii"), Loaded("dxf")})},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.id);
    UseScenario(c.scenario);
    scratch.ClearLog();
    std::string input = WriteInput(c.firstLine);
    SDllLoadOptions o;
    o.fileName = input.data();
    EXPECT_EQ(api_load_file(&o, 1), c.result);
    EXPECT_EQ(o.fileType, c.type);
    EXPECT_EQ(scratch.Log(), c.log);
    ExpectNothingLoaded();
    EXPECT_EQ(api_delete_application_interface(&o.applicationInterface), 1);
  }
}

// Every probe of a create-and-load sees a new empty document; the document of an earlier probe,
// filled half by a failed read, is deleted (a leak would show under the leak checker).
TEST_F(LoaderTest, CreateStartsEveryProbeFromANewDocument) {
  UseScenario("failing");
  std::string input = WriteInput("gdsii dxf:type=4");
  SDllLoadOptions o;
  o.fileName = input.data();
  ASSERT_EQ(api_load_file(&o, 1), 1);

  const auto raw = scratch.RawLog();
  Lines entitiesSeen;
  for (auto const& line : raw) {
    if (line.find(" api_load_file ") != std::string::npos)
      entitiesSeen.push_back(FieldOf(line, "entities"));
  }
  // The gdsii probe and read, then the dxf probe and read.
  EXPECT_EQ(entitiesSeen, (Lines{"0", "0", "0", "0"}));

  CVORNBaseApplicationInterface* doc = o.applicationInterface;
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetNumEntities(VORNEntityCategoryMain), 1);
  CVORNLayerInfo layer;
  CVORNLayerInfo* out[] = {&layer};
  ASSERT_EQ(doc->GetNumLayers(0x1), 1);
  ASSERT_TRUE(doc->GetLayerInfos(1, out, false, 0x1));
  EXPECT_STREQ(layer.name, "fake dxf");
  EXPECT_EQ(api_delete_application_interface(&o.applicationInterface), 1);
}

// A document the caller hands in is loaded into, never deleted or replaced, and gets the
// record's callback, through which the libraries report progress and type.
TEST_F(LoaderTest, CallersDocumentIsKeptAndGetsTheCallback) {
  UseScenario("failing");
  std::string input = WriteInput("gdsii dxf:type=4");
  CVORN2DApplicationInterface* made = nullptr;
  ASSERT_EQ(api_create_application_interface_2d(&made), 1);
  CVORNRecordingCallback callback;
  SDllLoadOptions o;
  o.fileName = input.data();
  o.applicationInterface = made;
  o.callback = &callback;
  EXPECT_EQ(api_load_file(&o, 0), 1);
  EXPECT_EQ(o.fileType, 4);
  EXPECT_EQ(o.applicationInterface, made);
  // The failed gdsii read left its entity; the dxf read added its own.
  EXPECT_EQ(made->GetNumEntities(VORNEntityCategoryMain), 2);
  EXPECT_EQ(made->callback, &callback);
  EXPECT_EQ(callback.readingStatus, (std::vector<int>{50, 50, 100}));
  ASSERT_FALSE(callback.fileTypes.empty());
  EXPECT_EQ(callback.fileTypes.back(), 4);
  ExpectNothingLoaded();
  CVORNBaseApplicationInterface* doc = made;
  EXPECT_EQ(api_delete_application_interface(&doc), 1);
}

// A check hands the libraries a record of its own, without callback and document: libraries
// that need a document refuse it.
TEST_F(LoaderTest, CheckProbesWithoutADocument) {
  UseScenario("all");
  struct Case {
    char const* id;
    char const* firstLine;
    int result;
    int type;
  } cases[] = {
      {"a gdsii file, libraries that need a document", "gdsii", 0, -7},
      {"gdsii takes it without a document", "gdsii:nodoc", 1, 1},
      {"dxf writes no type", "dxf:nodoc", 1, 3},
      {"dxf writes 5", "dxf:nodoc:type=5", 1, 5},
      {"gerber fixes 17", "gerber:nodoc:given=17", 1, 17},
      {"orcad writes another type", "orcad:nodoc:type=2", 1, 15},
      {"markup takes it", "markup:nodoc", 1, 7},
  };
  CVORN2DApplicationInterface doc;
  for (auto& c : cases) {
    SCOPED_TRACE(c.id);
    scratch.ClearLog();
    const std::string input = WriteInput(c.firstLine);
    int type = -7;
    EXPECT_EQ(api_check_file(input.c_str(), &type), c.result);
    EXPECT_EQ(type, c.type);
    for (auto const& line : scratch.RawLog()) {
      if (line.find(" api_load_file ") == std::string::npos) continue;
      EXPECT_NE(line.find(" api_load_file 1 "), std::string::npos) << "not a probe: " << line;
      EXPECT_EQ(FieldOf(line, "entities"), "-1") << "the probe had a document: " << line;
    }
    ExpectNothingLoaded();

    // The document's own check is the same.
    int slotType = -7;
    EXPECT_EQ(doc.CheckFile(input.c_str(), slotType), c.result == 1);
    EXPECT_EQ(slotType, c.type);
  }
}

// The document a library filled stays whole after the library is unloaded: its entities come
// from the document library's factory, and their classes are the same in both libraries.
TEST_F(LoaderTest, DocumentOutlivesTheLibraryThatFilledIt) {
  UseScenario("all");
  std::string input = WriteInput("gdsii");
  SDllLoadOptions o;
  o.fileName = input.data();
  ASSERT_EQ(api_load_file(&o, 1), 1);
  ExpectNothingLoaded();

  std::string readLine;
  for (auto const& line : scratch.RawLog()) {
    if (line.find(" api_load_file 0 ") != std::string::npos) readLine = line;
  }
  EXPECT_EQ(FieldOf(readLine, "polygon"), "1") << readLine;
  EXPECT_EQ(FieldOf(readLine, "circle"), "0") << readLine;

  CVORNBaseApplicationInterface* doc = o.applicationInterface;
  ASSERT_NE(doc, nullptr);
  double box[4] = {};
  ASSERT_TRUE(doc->Get2DBoundingBox(4, box, 0.0, 0, nullptr, false));
  EXPECT_EQ(box[0], 0.0);
  EXPECT_EQ(box[1], 0.0);
  EXPECT_EQ(box[2], 10.0);
  EXPECT_EQ(box[3], 20.0);
  CVORNLayerInfo layer;
  CVORNLayerInfo* out[] = {&layer};
  ASSERT_EQ(doc->GetNumLayers(0x1), 1);
  ASSERT_TRUE(doc->GetLayerInfos(1, out, false, 0x1));
  EXPECT_EQ(layer.layer, 7);
  EXPECT_STREQ(layer.name, "fake gdsii");
  EXPECT_EQ(api_delete_application_interface(&o.applicationInterface), 1);
}

}  // namespace
}  // namespace loader_test
