// The corpus through build/bin/layout-probe: every DXF file loads, with the structures, entity
// counts over the whole tree and layers listed here (worked out by the reading rules and
// cross-checked with ezdxf), and the exact boxes of a chosen set.

#include <cmath>
#include <set>
#include <sstream>

#include "dxf_test_support.h"
#include "probe_runner.h"

namespace dxf_test {
namespace {

// One row for a corpus file, compared exactly with the Census taken after loading: a kind left out
// of counts must not occur in the tree at all. For tops, null demands exactly one top named
// ENTITIES and "" demands that there is none; other texts lead to no check. With structures at 0,
// tops is not looked at.
struct Expected {
  // Path below the corpus root, spelled exactly as FindFiles returns it, with the case of the
  // extension kept.
  char const* file;
  // Structures that are direct children of a library, whether referenced or not.
  long long structures;
  char const* counts;  // "kind=n ..." over the whole tree
  int layers;          // layers holding entities
  char const* tops;    // "ENTITIES" unless given; "" for none
};

// ENTITIES, when tops is null.
const Expected kExpected[] = {
    {"dxf-parser/arc1.dxf", 1, "arc=1", 1, nullptr},
    {"dxf-parser/blocks.dxf", 324,
     "arc=14 circle=1 point=846 polygon=58 polyline=1218 text=98 sref=506", 13, ""},
    {"dxf-parser/blocks2.dxf", 2, "", 0, ""},
    {"dxf-parser/header.dxf", 0, "", 0, ""},
    {"dxf-parser/tables.dxf", 0, "", 0, ""},
    {"dxf-parser/ellipse.dxf", 1, "ellipse=2", 1, nullptr},
    {"dxf-parser/extendeddata.dxf", 3, "polyline=8", 1, nullptr},
    {"dxf-parser/polylines.dxf", 1, "polyline=12", 1, nullptr},
    {"dxf-parser/arcs-as-splines.dxf", 1, "", 0, nullptr},
    {"dxf-parser/mleader.dxf", 1, "", 0, nullptr},
    {"dxf-parser/mtext-test.dxf", 4, "", 0, nullptr},
    {"dxf-parser/splines.dxf", 1, "", 0, nullptr},
    {"ezdxf/examples/1_polylines.dxf", 5, "arc=22 polyline=52 text=9", 1, nullptr},
    {"ezdxf/examples/3_us_main.dxf", 3, "polyline=10052 text=1", 2, nullptr},
    {"ezdxf/examples/6_closed_loop_with_arcs.dxf", 3, "arc=2 polyline=9", 1, nullptr},
    {"ezdxf/examples/forms.dxf", 3, "circle=5 ellipse=2 polygon=33", 1, nullptr},
    {"ezdxf/examples/Graz_10km_3m.dxf", 4, "", 0, nullptr},
    {"ezdxf/examples_dxf/Minimal_DXF_AC1006.dxf", 1, "polyline=1", 1, nullptr},
    {"ezdxf/examples_dxf/Minimal_DXF_AC1009.dxf", 1, "", 0, nullptr},
    {"ezdxf/examples_dxf/Minimal_DXF_AC1021.dxf", 3, "", 0, nullptr},
    {"ezdxf/examples_dxf/VP4.dxf", 5, "polyline=18 text=4", 1, nullptr},
    {"ezdxf/examples_dxf/circle_radius_le_0.dxf", 3, "circle=2", 1, nullptr},
    {"ezdxf/examples_dxf/dimension_in_nested_blocks.dxf", 10,
     "point=9 polygon=9 polyline=9 text=3 sref=7", 2, nullptr},
    {"ezdxf/examples_dxf/hatches_2.dxf", 4, "arc=1 elliptic_arc=1 polygon=1 polyline=3", 1,
     nullptr},
    {"ezdxf/examples_dxf/insert_bricscad_level_1.dxf", 6, "polygon=6 polyline=6 text=30 sref=15", 1,
     nullptr},
    {"ezdxf/examples_dxf/multi_insert_with_attribs.dxf", 4, "circle=1 polyline=1 aref=1", 2,
     nullptr},
    {"ezdxf/examples_dxf/text_alignments.dxf", 3, "circle=32 polyline=10 text=16", 2, nullptr},
    {"ezdxf/examples_dxf/text_mirror_shx_font.dxf", 3, "circle=352 polyline=128 text=192", 2,
     nullptr},
    {"ezdxf/examples_dxf/uncommon.dxf", 34,
     "arc=14 circle=1 point=94 polygon=39 polyline=98 sref=1", 2, nullptr},
    {"ezdxf/integration_tests/AC1003_LINE_Example.dxf", 1, "arc=9 polyline=13", 1, nullptr},
    {"ezdxf/integration_tests/ASCII_R12.dxf", 4, "polyline=2 text=1 sref=1", 2, nullptr},
    {"ezdxf/integration_tests/Leica_Disto_S910.dxf", 1, "point=11 polyline=10 text=11", 3, nullptr},
    {"ezdxf/integration_tests/MODEL.dxf", 3, "point=1", 1, nullptr},
    {"ezdxf/integration_tests/POLI-ALL210_12.DXF", 3, "polygon=4 polyline=26", 1, nullptr},
    {"ezdxf/integration_tests/R12_with_trash_beyond_EOF.dxf", 1, "circle=1", 1, nullptr},
    {"ezdxf/integration_tests/cc_dxflib.dxf", 4, "polyline=1", 1, nullptr},
    {"ezdxf/integration_tests/custom_blocks.dxf", 5, "circle=2 polygon=2 sref=3", 1, nullptr},
    {"ezdxf/integration_tests/duplicate_handles.dxf", 3, "elliptic_arc=8 polyline=111 text=19", 1,
     nullptr},
    {"ezdxf/integration_tests/empty_handles.dxf", 1, "polyline=8", 2, nullptr},
    {"ezdxf/integration_tests/issue1106.dxf", 3, "arc=2 circle=3 polyline=5", 1, nullptr},
    {"ezdxf/integration_tests/recover02.dxf", 4, "polygon=1 polyline=35 text=59", 3, nullptr},
    {"ezdxf/integration_tests/small_r13.dxf", 3, "polygon=3 polyline=13", 2, nullptr},
    {"ezdxf/integration_tests/small_r14.dxf", 3, "", 0, nullptr},
    {"ezdxf/integration_tests/dxf_unicode.dxf", 3, "", 0, nullptr},
    {"ezdxf/integration_tests/layout_missing_block_definition.dxf", 3, "", 0, nullptr},
    {"ezdxf/integration_tests/no_layouts.dxf", 3, "", 0, nullptr},
    {"ezdxf/integration_tests/r12_blocks_with_no_names.dxf", 5, "", 0, nullptr},
    {"klayout/dxf/dxf1a_au.dxf", 1, "polygon=1", 1, nullptr},
    {"klayout/dxf/dxf1b_au.dxf", 1, "polygon=1", 1, nullptr},
    {"klayout/dxf/dxf1c_au.dxf", 1, "polygon=2", 1, nullptr},
    {"klayout/dxf/dxf1d_au.dxf", 1, "", 0, nullptr},
    {"klayout/dxf/dxf1e_au.dxf", 1, "polyline=6", 1, nullptr},
    {"klayout/dxf/dxf2_au.dxf", 1, "polyline=1", 1, nullptr},
    {"klayout/dxf/dxf3_au.dxf", 2, "polygon=1 sref=7", 2, nullptr},
    {"klayout/dxf/dxf4a_au.dxf", 1, "polygon=3", 3, nullptr},
    {"klayout/dxf/dxf4b_au.dxf", 1, "polygon=3", 3, nullptr},
    {"klayout/dxf/dxf4c_au.dxf", 1, "polygon=6", 3, nullptr},
    {"klayout/dxf/dxf4d_au.dxf", 1, "", 0, nullptr},
    {"klayout/dxf/dxf4e_au.dxf", 1, "polyline=16", 3, nullptr},
    {"klayout/dxf/issue_1173.dxf", 3, "circle=2", 1, nullptr},
    {"klayout/dxf/issue_1422a.dxf", 4, "", 0, nullptr},
    {"klayout/dxf/issue_1422b.dxf", 4, "", 0, nullptr},
    {"klayout/dxf/issue_1422c.dxf", 35,
     "arc=14 circle=9 ellipse=1 elliptic_arc=2 point=20 polyline=15 sref=3", 2, nullptr},
    {"klayout/dxf/issue_1592.dxf.gz", 4, "", 0, nullptr},
    {"klayout/dxf/keep_ln.dxf.gz", 1, "polygon=4", 4, nullptr},
    {"klayout/dxf/round_path.dxf.gz", 1, "polygon=8 polyline=498", 4, nullptr},
    {"synthetic/r12_all_entities.dxf", 9,
     "arc=2 circle=3 point=1 polygon=5 polyline=9 text=7 aref=1 sref=8", 5, nullptr},
    {"synthetic/r12_all_entities.dxf.gz", 9,
     "arc=2 circle=3 point=1 polygon=5 polyline=9 text=7 aref=1 sref=8", 5, nullptr},
    {"synthetic/r2000_all_entities.dxf", 9,
     "arc=2 circle=3 ellipse=1 elliptic_arc=1 point=1 polygon=5 polyline=11 text=7 aref=1 sref=8",
     5, nullptr},
    {"synthetic/r2000_all_entities.dxf.gz", 9,
     "arc=2 circle=3 ellipse=1 elliptic_arc=1 point=1 polygon=5 polyline=11 text=7 aref=1 sref=8",
     5, nullptr},
};

// What layout-probe's summary says of a document, taken in this process: structures, the names
// of the tops, the count of each kind over the whole tree, and the number of layers holding
// entities.
struct Census {
  long long structures = 0;
  // Names of the structures not marked as referenced, in the order met. The probe test compares
  // the lists as they stand, so order and repeated names matter.
  std::vector<std::string> tops;
  // Holds only kinds that occur. A missing kind and a kind with count zero would compare as
  // different maps, so no zero entries are made.
  std::map<std::string, long long> kinds;
  int layers = 0;
};

// The spellings must agree with the counts in kExpected and with the probe's output, as all three
// are compared as map keys. Null means the type is not counted, and Take then ignores the entity
// for the layers too.
char const* KindName(int type) {
  switch (type) {
    case BaseEntityArc:
      return "arc";
    case BaseEntityCircle:
      return "circle";
    case BaseEntityEllipse:
      return "ellipse";
    case BaseEntityEllipticArc:
      return "elliptic_arc";
    case BaseEntityPoint:
      return "point";
    case BaseEntityPolygon:
      return "polygon";
    case BaseEntityPolyline:
      return "polyline";
    case BaseEntityText:
      return "text";
    case BaseEntityArrayReference:
      return "aref";
    case BaseEntityEntityReference:
      return "sref";
    default:
      return nullptr;
  }
}

// Walks the tree with its own stack instead of recursion. References are counted but not followed,
// so a structure's contents count once however often it is placed, and reference cycles cannot
// trap the walk. For example, dxf3_au.dxf has seven srefs and one polygon: the placements add to
// sref and never to polygon.
Census Take(Loaded& loaded) {
  Census c;
  std::set<int> layerIndices;
  const short n = static_cast<short>(loaded.doc->GetNumLayers(0));
  // The test for a positive count keeps a negative one from turning into a huge vector size.
  std::vector<CVORNLayerInfo> records(n > 0 ? n : 0);
  // GetLayerInfos is given an array of pointers, so each one is aimed at an element of records.
  // Records must not be resized from here on, or the pointers would dangle.
  std::vector<CVORNLayerInfo*> pointers;
  for (CVORNLayerInfo& r : records) pointers.push_back(&r);
  // Stays empty when there are no layers or the query fails; the layer count is then 0 whatever
  // ids the entities carry.
  std::set<int> known;
  if (n > 0 && loaded.doc->GetLayerInfos(n, pointers.data(), true, 0)) {
    for (CVORNLayerInfo const& r : records) known.insert(r.index);
  }
  std::vector<SVORN2DBaseEntity*> pending;
  for (SVORNBaseEntity* e : loaded.Main()) {
    // Main entities that are not 2D entities are passed over.
    if (auto* e2 = dynamic_cast<SVORN2DBaseEntity*>(e)) pending.push_back(e2);
  }
  while (!pending.empty()) {
    SVORN2DBaseEntity* e = pending.back();
    pending.pop_back();
    if (auto* library = dynamic_cast<SVORN2DBaseLibrary*>(e)) {
      for (int i = 0; i < library->numChildren; ++i) {
        auto* s = dynamic_cast<SVORN2DBaseStructure*>(library->children[i]);
        // Anything in a library that is not a structure is neither counted nor walked.
        if (s == nullptr) continue;
        ++c.structures;
        // A top without a name is kept as an empty string, so it still shows up in the comparison.
        if (!s->referenced) c.tops.emplace_back(s->name != nullptr ? s->name : "");
        pending.push_back(s);
      }
      // Containers leave the loop here or after the structure branch below, so they are never
      // counted as a kind.
      continue;
    }
    if (auto* s = dynamic_cast<SVORN2DBaseStructure*>(e)) {
      for (int k = 0; k < s->numChildren; ++k) {
        // Child slots can be null, and the top of the loop relies on the stack holding no null.
        if (s->children[k] != nullptr) pending.push_back(s->children[k]);
      }
      continue;
    }
    if (char const* kind = KindName(e->GetBaseEntityType())) {
      ++c.kinds[kind];
      // An entity on an id the document does not list still counts towards its kind, but adds no
      // layer. The set makes many entities on one layer count once.
      if (known.count(e->qlnLayerId) != 0) layerIndices.insert(e->qlnLayerId);
    }
  }
  c.layers = static_cast<int>(layerIndices.size());
  return c;
}

// Splits at white space, then at the equals sign: "arc=2 polyline=9" gives arc 2 and polyline 9.
// Empty text gives an empty map, which equals the census of a document without counted entities.
// An item without an equals sign makes stoll parse the whole word, which throws for a plain name;
// a repeated kind keeps its last number.
std::map<std::string, long long> ParseCounts(char const* text) {
  std::map<std::string, long long> out;
  std::istringstream in(text);
  std::string item;
  while (in >> item) {
    const size_t eq = item.find('=');
    out[item.substr(0, eq)] = std::stoll(item.substr(eq + 1));
  }
  return out;
}

// Uses EXPECT throughout, so one run shows every difference for a file and the walk through the
// corpus goes on.
void ExpectCounts(Expected const& e, Census const& c) {
  EXPECT_EQ(c.structures, e.structures) << e.file;
  EXPECT_EQ(c.kinds, ParseCounts(e.counts)) << e.file;
  EXPECT_EQ(c.layers, e.layers) << e.file;
  if (e.structures == 0) return;
  if (e.tops == nullptr) {
    // Compares the whole list, so a second top fails the row even if it is also named ENTITIES.
    EXPECT_EQ(c.tops, std::vector<std::string>{"ENTITIES"}) << e.file;
  } else if (e.tops[0] == '\0') {
    // Structures without a top means that each of them is referenced, as in blocks.dxf with its
    // 324.
    EXPECT_TRUE(c.tops.empty()) << e.file;
  }
}

// Every .dxf, .DXF and .dxf.gz file loads; those listed have their counts, the binary ones
// open empty, and recover01 gives 397 structures whose tops are all named ENTITIES.
TEST(DxfCorpus, EveryFile) {
  DXF_REQUIRE_CORPUS();
  std::vector<std::string> files;
  gdsii_test::FindFiles(CorpusRoot(), "", {".dxf", ".DXF", ".dxf.gz"}, files);
  // Without this an empty search would skip the loop and fail only at the count of listed rows,
  // far from the cause.
  ASSERT_FALSE(files.empty());
  size_t listed = 0;
  for (std::string const& f : files) {
    auto loaded = LoadFile(CorpusRoot() + "/" + f);
    // An ASSERT, because the census and the type check below need a loaded document; one file that
    // does not load ends the test.
    ASSERT_EQ(loaded->result, 1) << f;
    const Census c = Take(*loaded);
    // The expected type is taken from the file name, independently of what the loader detected.
    const bool binary = f.find("bin_dxf_") != std::string::npos;
    EXPECT_EQ(loaded->options.fileType, binary ? FileLoaderTypeDXFBinary : FileLoaderTypeDXFAscii)
        << f;
    if (binary) {
      EXPECT_EQ(c.structures, 0) << f;
      EXPECT_EQ(loaded->doc->GetNumEntities(VORNEntityCategoryMain), 0) << f;
    }
    // Files without a row need only load with the right type. A matching row is counted, for the
    // check after the loop.
    for (Expected const& e : kExpected) {
      if (f != e.file) continue;
      ExpectCounts(e, c);
      ++listed;
    }
    // Kept out of the table because a row can demand only one ENTITIES top or none, not several of
    // the same name.
    if (f == "ezdxf/integration_tests/recover01.dxf") {
      EXPECT_EQ(c.structures, 397);
      EXPECT_EQ(c.kinds, ParseCounts("polyline=1441 text=63"));
      // Needed because the loop over the names passes when the list is empty.
      EXPECT_FALSE(c.tops.empty());
      for (std::string const& t : c.tops) EXPECT_EQ(t, "ENTITIES");
    }
  }
  // Each row has to have met a file, so a misspelt path or a missing corpus file cannot pass
  // unnoticed.
  EXPECT_EQ(listed, sizeof kExpected / sizeof kExpected[0]);
}

// The whole road through libmodelapi.so and libdxfcodec.so: plain, gzip and binary files give
// the summary the document in this process gives.
TEST(DxfCorpus, ThroughTheProbe) {
  DXF_REQUIRE_CORPUS();
  for (char const* f : {"synthetic/r12_all_entities.dxf", "klayout/dxf/keep_ln.dxf.gz",
                        "ezdxf/integration_tests/bin_dxf_r12.dxf", "dxf-parser/blocks.dxf"}) {
    const std::string path = CorpusRoot() + "/" + f;
    // A file that is absent is passed over here, unlike in EveryFile, where a missing listed file
    // fails the final count.
    if (!FileExists(path)) continue;
    const gdsii_test::ProbeRun run = gdsii_test::RunProbe({path});
    ASSERT_EQ(run.status, 0) << f;
    const gdsii_test::ProbeSummary p = gdsii_test::ParseProbe(run.out);
    // The raw output is printed on failure, since the parsed fields mean nothing when parsing did
    // not succeed.
    ASSERT_TRUE(p.wellFormed) << f << "\n" << run.out;
    auto loaded = LoadFile(path);
    const Census c = Take(*loaded);
    EXPECT_EQ(p.type, loaded->options.fileType) << f;
    EXPECT_EQ(p.structures, c.structures) << f;
    EXPECT_EQ(p.tops, c.tops) << f;
    // The probe reports kinds per layer while the census counts over the whole tree, so the layers
    // are added up first. In keep_ln.dxf.gz four polygons lie on four layers, one on each, and
    // must add up to polygon=4.
    std::map<std::string, long long> totals;
    for (auto const& l : p.layers) {
      for (auto const& [kind, count] : l.kinds) totals[kind] += count;
    }
    EXPECT_EQ(totals, c.kinds) << f;
    // A binary file opens as an empty document, so there is nothing a box could enclose.
    if (loaded->options.fileType == FileLoaderTypeDXFBinary) {
      EXPECT_EQ(p.typeName, "DXF Binary");
      EXPECT_FALSE(p.hasBox);
    }
  }
}

// The exact box of the loaded entities (the document's own box is its fast one, which takes a
// whole circle for an arc).
TEST(DxfCorpus, Boxes) {
  DXF_REQUIRE_CORPUS();
  const struct {
    char const* file;
    // Smallest x, smallest y, largest x, largest y.
    double box[4];
  } cases[] = {
      {"klayout/dxf/dxf1a_au.dxf", {0, 0, 1.01, 1.2}},
      {"klayout/dxf/dxf1b_au.dxf", {0, 0, 1.01, 1.2}},
      {"klayout/dxf/dxf1c_au.dxf", {0, 0, 1.01, 1.2}},
      {"klayout/dxf/dxf1e_au.dxf", {0, 0, 1.01, 1.2}},
      {"klayout/dxf/dxf3_au.dxf", {0, 0, 3, 2.9}},
      {"klayout/dxf/dxf4a_au.dxf", {0, 0, 1.6, 1.6}},
      {"klayout/dxf/dxf4b_au.dxf", {0, 0, 1.6, 1.6}},
      {"klayout/dxf/dxf4c_au.dxf", {0, 0, 1.6, 1.6}},
      {"klayout/dxf/dxf4e_au.dxf", {0, 0, 1.6, 1.6}},
      {"ezdxf/integration_tests/AC1003_LINE_Example.dxf", {0, 0, 3.625, 1.625}},
      {"ezdxf/integration_tests/empty_handles.dxf", {0, 0, 165, 340}},
      {"dxf-parser/arc1.dxf",
       {650.7636241845747, 347.31722078748624, 650.8118013497037, 347.52569238629405}},
  };
  for (auto const& c : cases) {
    const std::string path = CorpusRoot() + "/" + c.file;
    if (!FileExists(path)) continue;
    auto loaded = LoadFile(path);
    double box[4];
    // The array has no values until ExactBox succeeds, so the comparison must not run after a
    // failure.
    ASSERT_TRUE(loaded->ExactBox(box)) << c.file;
    // The tolerance grows with the expected value but never falls below 1e-9: 340 allows 3.4e-7,
    // while 0 still allows 1e-9 instead of demanding an exact match.
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(box[i], c.box[i], 1e-9 * std::max(1.0, std::fabs(c.box[i])))
          << c.file << " " << i;
  }
}

}  // namespace
}  // namespace dxf_test
