// Saving through the format libraries: the dispatch by output type, the record changes around
// the library call, the document's layer table, and the reserved file that replaces the target
// only after a successful save.

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "document_fixtures.h"
#include "loader_fixture.h"

namespace loader_test {
namespace {

using Lines = std::vector<std::string>;

class SaveTest : public LoaderTest {
 protected:
  SaveTest() {
    // One file with one rectangle, as a library would have read it.
    doc_test::ReadFile(doc, {doc_test::Rect(doc, 0, 0, 10, 20)});
    target = scratch.path + "/out.dat";
    o.fileName = target.data();
    o.sourceInterface = &doc;
  }

  bool Save() { return doc.SaveIntoFile(&o); }

  CVORN2DApplicationInterface doc;
  std::string target;
  SDllSaveOptions o;
};

TEST_F(SaveTest, OutputTypeChoosesTheLibrary) {
  struct Case {
    char const* scenario;
    int type;
    char const* word;  // null: nothing is loaded and the save fails
  } cases[] = {
      {"own", 1, "gdsii"},  {"own", 2, "gerber"}, {"own", 17, "gerber"}, {"own", 3, "dxf"},
      {"own", 4, "dxf"},    {"own", 5, "dxf"},    {"own", 6, nullptr},   {"own", 7, nullptr},
      {"all", 6, "oasis"},  {"all", 7, "markup"}, {"all", 0, nullptr},   {"all", 8, nullptr},
      {"all", 9, nullptr},  {"all", 14, nullptr}, {"all", 15, nullptr},  {"all", 16, nullptr},
      {"all", -1, nullptr},
  };
  // A markup file holds the markup list: the document has some for type 7.
  doc.AddEntity(doc_test::Rect(doc, 0, 0, 1, 1), VORNEntityCategoryMarkup);
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.scenario) + " type " + std::to_string(c.type));
    UseScenario(c.scenario);
    scratch.ClearLog();
    fs::remove(target);
    o.outputFileType = static_cast<enumFileLoaderType>(c.type);
    EXPECT_EQ(Save(), c.word != nullptr);
    EXPECT_EQ(scratch.Log(), c.word ? Saved(c.word, c.type) : Lines{});
    EXPECT_EQ(fs::exists(target), c.word != nullptr);
    ExpectNothingLoaded();
  }
}

TEST_F(SaveTest, LoaderRefusesMissingArguments) {
  UseScenario("own");
  CVORNFileLoader loader;
  SDllSaveOptions unnamed;
  unnamed.sourceInterface = &doc;
  struct Case {
    char const* id;
    std::function<int()> call;
  } cases[] = {
      {"no record", [&] { return loader.SaveIntoFile(nullptr, &doc); }},
      {"no source", [&] { return loader.SaveIntoFile(&o, nullptr); }},
      {"gdsii without a name", [&] { return loader.SaveIntoFileGDSIIBinary(&unnamed, &doc); }},
      {"gerber without a name", [&] { return loader.SaveIntoFileGERBER(&unnamed, &doc); }},
      {"dxf without a name", [&] { return loader.SaveIntoFileDXF(&unnamed, &doc); }},
      {"oasis without a name", [&] { return loader.SaveIntoFileOASIS(&unnamed, &doc); }},
      {"markup without a name", [&] { return loader.SaveIntoFileMARKUP(&unnamed, &doc); }},
  };
  o.outputFileType = FileLoaderTypeGDSIIBinary;
  for (auto& c : cases) {
    SCOPED_TRACE(c.id);
    scratch.ClearLog();
    EXPECT_EQ(c.call(), 0);
    EXPECT_EQ(scratch.Log(), Lines{});
  }
  EXPECT_FALSE(doc.SaveIntoFile(nullptr));
}

// A DXF drawing saved as GDSII without units of its own is written with 0.001 and 1e-9; the
// record is restored afterwards, also when the library is missing.
TEST_F(SaveTest, GdsiiUnitsForDxfSources) {
  struct Case {
    char const* id;
    char const* scenario;
    int source;
    bool unitsGiven;
    double userUnit;
    bool seenGiven;
    double seenUser;
    double seenMeters;
  } cases[] = {
      {"ascii DXF, units 1 and 1", "own", 4, false, 1.0, true, 0.001, 1e-9},
      {"DXF, units 1 and 1", "own", 3, false, 1.0, true, 0.001, 1e-9},
      {"binary DXF, units 1 and 1", "own", 5, false, 1.0, true, 0.001, 1e-9},
      {"DXF with user unit 0.5", "own", 4, false, 0.5, false, 0.5, 1.0},
      {"DXF with units given", "own", 4, true, 1.0, true, 1.0, 1.0},
      {"GDSII source", "own", 1, false, 1.0, false, 1.0, 1.0},
      {"library missing", "", 4, false, 1.0, false, 0.0, 0.0},
  };
  o.outputFileType = FileLoaderTypeGDSIIBinary;
  for (auto& c : cases) {
    SCOPED_TRACE(c.id);
    UseScenario(c.scenario);
    o.sourceFileType = static_cast<enumFileLoaderType>(c.source);
    o.unitsGiven = c.unitsGiven;
    o.userUnit = c.userUnit;
    o.metersPerUnit = 1.0;
    const bool present = c.scenario[0] != '\0';
    EXPECT_EQ(Save(), present);
    if (present) {
      const Seen seen = ReadSeen(target);
      EXPECT_EQ(seen.Number("unitsGiven"), c.seenGiven ? 1 : 0);
      EXPECT_DOUBLE_EQ(seen.Number("userUnit"), c.seenUser);
      EXPECT_DOUBLE_EQ(seen.Number("metersPerUnit"), c.seenMeters);
    }
    EXPECT_EQ(o.unitsGiven, c.unitsGiven);
    EXPECT_EQ(o.userUnit, c.userUnit);
    EXPECT_EQ(o.metersPerUnit, 1.0);
  }
}

// An Excellon-sourced document is saved as DXF with its references expanded; the record gets
// its earlier value back, also when the library is missing.
TEST_F(SaveTest, DxfExpandsReferencesOfExcellonSources) {
  struct Case {
    char const* id;
    char const* scenario;
    int source;
    bool referenceMode;
    bool seen;
  } cases[] = {
      {"Excellon source", "own", 17, false, true},
      {"Excellon source, already set", "own", 17, true, true},
      {"Gerber source", "own", 2, false, false},
      {"library missing", "", 17, false, false},
  };
  o.outputFileType = FileLoaderTypeDXFAscii;
  for (auto& c : cases) {
    SCOPED_TRACE(c.id);
    UseScenario(c.scenario);
    o.sourceFileType = static_cast<enumFileLoaderType>(c.source);
    o.referenceMode = c.referenceMode;
    const bool present = c.scenario[0] != '\0';
    EXPECT_EQ(Save(), present);
    if (present) {
      EXPECT_EQ(ReadSeen(target).Number("referenceMode"), c.seen ? 1 : 0);
    }
    EXPECT_EQ(o.referenceMode, c.referenceMode);
  }
}

// A GDSII-sourced document saved as DXF rounds to 10^-n, n = 0.0001 - log10(userUnit)
// truncated; a unit without a logarithm leaves the caller's precision. The value stays.
TEST_F(SaveTest, DxfPrecisionFollowsTheGdsiiUserUnit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double callers = 0.25;
  struct Case {
    char const* id;
    char const* scenario;
    int source;
    double userUnit;
    double precision;
  } cases[] = {
      {"0.001", "own", 1, 0.001, 0.001},    {"0.0005", "own", 1, 0.0005, 0.001},
      {"1", "own", 1, 1.0, 1.0},            {"2.5", "own", 1, 2.5, 1.0},
      {"100", "own", 1, 100.0, 10.0},       {"0", "own", 1, 0.0, callers},
      {"-1", "own", 1, -1.0, callers},      {"NaN", "own", 1, nan, callers},
      {"inf", "own", 1, inf, callers},      {"-inf", "own", 1, -inf, callers},
      {"DXF source", "own", 4, 0.001, callers},
      {"library missing", "", 1, 0.001, 0.001},
  };
  o.outputFileType = FileLoaderTypeDXFAscii;
  for (auto& c : cases) {
    SCOPED_TRACE(c.id);
    UseScenario(c.scenario);
    o.sourceFileType = static_cast<enumFileLoaderType>(c.source);
    o.userUnit = c.userUnit;
    o.dxfPrecision = callers;
    const bool present = c.scenario[0] != '\0';
    EXPECT_EQ(Save(), present);
    if (present) {
      EXPECT_DOUBLE_EQ(ReadSeen(target).Number("dxfPrecision"), c.precision);
    }
    EXPECT_DOUBLE_EQ(o.dxfPrecision, c.precision);
  }
}

// The library sees the document's own layers, the file layer left out, in index order with
// names cut to 255 characters; afterwards the record holds no pointer into the freed table.
TEST_F(SaveTest, LibrarySeesTheDocumentsLayerTable) {
  UseScenario("own");
  const std::string longName(300, 'n');
  ASSERT_EQ(doc.CreateLayer(5, true, "metal", nullptr, 0, 0, LayerInfoCodec), 1);
  ASSERT_EQ(doc.CreateLayer(3, false, longName.c_str(), nullptr, 0, 2, LayerInfoCodec), 2);
  o.outputFileType = FileLoaderTypeGDSIIBinary;
  o.layerNamesOwned = true;
  ASSERT_TRUE(Save());

  const Seen seen = ReadSeen(target);
  EXPECT_EQ(seen.Number("layerNamesOwned"), 0);
  EXPECT_EQ(seen.Number("layerNameCount"), 2);
  EXPECT_EQ(seen.Number("layerNameLength"), 256);
  EXPECT_EQ(seen.layers, (Lines{"5 1 metal", "3 0 " + longName.substr(0, 255)}));
  EXPECT_FALSE(o.layerNamesOwned);
  EXPECT_EQ(o.layerNameCount, 2);
  EXPECT_EQ(o.layerIds, nullptr);
  EXPECT_EQ(o.layerFlags, nullptr);
  EXPECT_EQ(o.layerNames, nullptr);
}

// Saves that cannot be made fail before any library is loaded.
// A markup file needs markup, not a main list: a document with markup only saves as type 7,
// one without markup does not, whatever its main list holds.
TEST_F(SaveTest, MarkupSaveNeedsMarkupNotMainEntities) {
  UseScenario("all");
  struct Case {
    char const* id;
    bool main;
    bool markup;
  } cases[] = {{"markup only", false, true}, {"main only", true, false}, {"both", true, true}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.id);
    fs::remove(target);
    CVORN2DApplicationInterface d;
    if (c.main) doc_test::ReadFile(d, {doc_test::Rect(d, 0, 0, 10, 20)});
    if (c.markup) d.AddEntity(doc_test::Rect(d, 0, 0, 1, 1), VORNEntityCategoryMarkup);
    SDllSaveOptions r;
    r.fileName = target.data();
    r.sourceInterface = &d;
    r.outputFileType = FileLoaderTypeMarkup;
    scratch.ClearLog();
    EXPECT_EQ(d.SaveIntoFile(&r), c.markup);
    EXPECT_EQ(scratch.Log(), c.markup ? Saved("markup", 7) : Lines{});
    EXPECT_EQ(fs::exists(target), c.markup);
  }
}

TEST_F(SaveTest, RefusedSavesLoadNothing) {
  UseScenario("own");
  struct Case {
    char const* id;
    std::function<void(SDllSaveOptions&, CVORN2DApplicationInterface&)> prepare;
  } cases[] = {
      {"only markup entities",
       [](SDllSaveOptions&, CVORN2DApplicationInterface& d) {
         d.DeleteAndRemoveAllBaseEntities(VORNEntityCategoryMain);
         d.AddEntity(doc_test::Rect(d, 0, 0, 1, 1), VORNEntityCategoryMarkup);
       }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.id);
    CVORN2DApplicationInterface d;
    doc_test::ReadFile(d, {doc_test::Rect(d, 0, 0, 10, 20)});
    d.CreateLayer(5, true, "metal", nullptr, 0, 0, LayerInfoCodec);
    SDllSaveOptions r;
    r.fileName = target.data();
    r.sourceInterface = &d;
    r.outputFileType = FileLoaderTypeGDSIIBinary;
    c.prepare(r, d);
    scratch.ClearLog();
    EXPECT_FALSE(d.SaveIntoFile(&r));
    EXPECT_EQ(scratch.Log(), Lines{});
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(r.layerIds, nullptr);
    EXPECT_EQ(r.layerFlags, nullptr);
    EXPECT_EQ(r.layerNames, nullptr);
  }
}

// The names in a directory, without the fakes' log.
Lines Entries(std::string const& directory) {
  Lines names;
  for (auto const& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name != "calls.log") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

mode_t PermissionBits(std::string const& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// The library writes a reserved file beside the target, which replaces the target only after
// the library answered 1; a failed save leaves the old file and no stray file behind.
TEST_F(SaveTest, ReservedFileReplacesTheTargetOnlyOnSuccess) {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  enum class Target { Existing, Absent, NoDirectory, Link, DanglingLink, Directory };
  struct Case {
    char const* id;
    char const* scenario;
    Target target;
    enumCompression compression;
    bool result;
  } cases[] = {
      {"an existing file is replaced", "own", Target::Existing, CompressionPlain, true},
      {"a new file is made", "own", Target::Absent, CompressionPlain, true},
      {"a discarded output leaves an empty file", "own", Target::Existing, CompressionDiscard,
       true},
      {"half written, then failed", "failing", Target::Existing, CompressionPlain, false},
      {"written, then thrown", "throwing", Target::Existing, CompressionPlain, false},
      {"missing directory", "own", Target::NoDirectory, CompressionPlain, false},
      {"a link keeps pointing at the new content", "own", Target::Link, CompressionPlain, true},
      {"a dangling link gets its file", "own", Target::DanglingLink, CompressionPlain, true},
      {"a directory in the way", "own", Target::Directory, CompressionPlain, false},
  };
  const std::string oldContent = "the old file\n";
  for (auto& c : cases) {
    SCOPED_TRACE(c.id);
    UseScenario(c.scenario);
    const std::string work = scratch.path + "/work";
    fs::remove_all(work);
    fs::create_directories(work + "/real");
    std::string name = work + "/out.gds";
    std::string written = name;  // the file that receives the content
    switch (c.target) {
      case Target::Existing:
        WriteText(name, oldContent);
        ::chmod(name.c_str(), 0640);
        break;
      case Target::Absent: break;
      case Target::NoDirectory: name = written = work + "/missing/out.gds"; break;
      case Target::Link:
        written = work + "/real/dest.gds";
        WriteText(written, oldContent);
        fs::create_symlink("real/dest.gds", name);
        break;
      case Target::DanglingLink:
        written = work + "/real/dest.gds";
        fs::create_symlink("real/dest.gds", name);
        break;
      case Target::Directory: fs::create_directories(name); break;
    }
    const Lines before = Entries(work);
    const Lines beforeReal = Entries(work + "/real");
    SDllSaveOptions r;
    r.fileName = name.data();
    r.sourceInterface = &doc;
    r.outputFileType = FileLoaderTypeGDSIIBinary;
    r.compression = c.compression;
    scratch.ClearLog();

    EXPECT_EQ(doc.SaveIntoFile(&r), c.result);
    EXPECT_EQ(r.fileName, name.data()) << "the caller's name is given back";
    // No file is left beside the target or its link destination.
    Lines after = Entries(work);
    Lines afterReal = Entries(work + "/real");
    if (c.target == Target::Absent)
      after.erase(std::remove(after.begin(), after.end(), "out.gds"), after.end());
    if (c.target == Target::DanglingLink)
      afterReal.erase(std::remove(afterReal.begin(), afterReal.end(), "dest.gds"), afterReal.end());
    EXPECT_EQ(after, before);
    EXPECT_EQ(afterReal, beforeReal);

    if (c.target == Target::NoDirectory) {
      EXPECT_FALSE(fs::exists(work + "/missing"));
      EXPECT_EQ(scratch.Log(), Bound("gdsii")) << "the library was called";
      continue;
    }
    if (c.target == Target::Directory) {
      EXPECT_TRUE(fs::is_directory(name));
      continue;
    }
    if (c.target == Target::Link || c.target == Target::DanglingLink) {
      EXPECT_TRUE(fs::is_symlink(name));
      EXPECT_EQ(fs::read_symlink(name), "real/dest.gds");
    }
    if (!c.result) {
      EXPECT_EQ(ReadText(written), oldContent);
      continue;
    }
    if (c.compression == CompressionDiscard) {
      EXPECT_EQ(ReadText(written), "");
    } else {
      Seen seen = ReadSeen(written);
      const std::string seenName = seen.fields["fileName"];
      EXPECT_NE(seenName, written);
      // The reserved file: an unnamed one reached through its descriptor's entry where the
      // file system has them, else a hidden file beside the target.
      const fs::path seenDirectory = fs::path(seenName).parent_path();
      EXPECT_TRUE(seenDirectory == "/proc/self/fd" ||
                  seenDirectory == fs::path(written).parent_path())
          << seenName;
      EXPECT_EQ(seen.Number("entities"), 1);
    }
    EXPECT_EQ(PermissionBits(written),
              c.target == Target::Existing ? 0640 : (0666 & ~mask));
  }
}

// A save onto something that is not a regular file, reached by its name or through a link,
// answers 0 and touches nothing: the node stays what it was and nothing is left beside it. The
// nodes are made by the test in its own directory; a device node needs the right to make one.
TEST_F(SaveTest, ASaveOntoAFifoOrADeviceTouchesNothing) {
  enum class Node { Fifo, LinkToFifo, Device };
  struct Case {
    char const* id;
    Node node;
  } cases[] = {
      {"a FIFO", Node::Fifo},
      {"a link to a FIFO", Node::LinkToFifo},
      {"a character device", Node::Device},
  };
  bool deviceSkipped = false;
  for (auto& c : cases) {
    SCOPED_TRACE(c.id);
    const std::string work = scratch.path + "/nodes";
    fs::remove_all(work);
    fs::create_directories(work);
    const std::string name = work + "/out.gds";
    std::string node = name;
    if (c.node == Node::LinkToFifo) {
      node = work + "/fifo";
      fs::create_symlink("fifo", name);
    }
    if (c.node == Node::Device) {
      // The null device's numbers, made privately here; never a node under /dev.
      if (::mknod(node.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
        deviceSkipped = true;
        continue;
      }
    } else {
      ASSERT_EQ(::mkfifo(node.c_str(), 0600), 0);
    }
    const Lines before = Entries(work);
    SDllSaveOptions r;
    r.fileName = const_cast<char*>(name.c_str());
    r.sourceInterface = &doc;
    r.outputFileType = FileLoaderTypeGDSIIBinary;
    UseScenario("own");

    EXPECT_FALSE(doc.SaveIntoFile(&r));
    EXPECT_EQ(Entries(work), before);
    struct stat st {};
    ASSERT_EQ(::lstat(node.c_str(), &st), 0);
    EXPECT_TRUE(c.node == Node::Device ? S_ISCHR(st.st_mode) : S_ISFIFO(st.st_mode));
    if (c.node == Node::LinkToFifo) {
      EXPECT_TRUE(fs::is_symlink(name));
    }
  }
  if (deviceSkipped) GTEST_SKIP() << "making a device node is not permitted here";
}

}  // namespace
}  // namespace loader_test
