// What we write from the corpus, read by the peers: every GDSII file and every DXF file with
// content is saved as DXF through layout-probe (the document's SaveIntoFile), with default
// options and, for a chosen few sources, with three sets of flags. ezdxf reads each output up to
// 512 KB without an audit error and without an unexpected fix, its recover mode finds no error,
// and its geometry (dxf_view.py) equals our reader's dump of the output. With
// QUILLON_FULL_CORPUS=1 in the environment every source under 1 MB gets the flags and ezdxf
// reads every output up to 5 MB, and the structures of the path-free sources of 1 MB and more
// are compared too (several minutes). KLayout reads every
// output, and for the path-free GDSII files the merged area per layer of our default output
// equals the source's, and so does the box, in user units; read back by our reader, each of
// their structures holds the source's polygons and placements (arrays element by element),
// coordinates times the user unit, layers as LAYER_n, names made valid.

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "dxf_test_support.h"
#include "ezdxf_compare.h"
#include "probe_runner.h"

namespace dxf_test {
namespace {

using gdsii_test::ParseProbe;
using gdsii_test::ProbeSummary;
using gdsii_test::Quoted;
using gdsii_test::RunProbe;

const std::vector<std::vector<std::string>> kVariants = {
    {},
    {"--flatten"},
    {"--native-shapes", "--outlines-as-lines"},
    {"--top-blocks", "--circles-as-polylines", "--closing-vertex", "--no-z"},
};

// The GDSII files whose every shape is a boundary or a box, whose areas KLayout compares.
const std::set<std::string> kPathFree = {
    "gdspy/fonts.gds", "gdstk/proof_lib.gds", "gf180mcu/gf180mcu_fd_sc_mcu7t5v0.gds",
    "klayout/dxf/dxf1.gds", "klayout/dxf/dxf3.gds", "klayout/dxf/dxf4.gds",
    "klayout/gds/alm.gds", "klayout/gds/arefs.gds", "klayout/gds/arefs_skew.gds",
    "klayout/gds/arefs_skew1.gds", "klayout/gds/arefs_skew2.gds",
    "klayout/gds/basic_instances.gds", "klayout/gds/comb.gds", "klayout/gds/issue-1353.gds",
    "klayout/gds/issue_578_au.gds", "klayout/gds/issue_893.gds", "klayout/gds/lib_test4.gds",
    "klayout/gds/pcell_test_0.gds", "klayout/gds/resistor.gds", "klayout/gds/t166_au.gds.gz",
    "klayout/gds/t200.gds", "klayout/gds/texts.gds",
};

// The sources that get every set of flags in the quick run: paths, arrays, arcs, circles,
// texts, blocks and SOLIDs among them.
const std::set<std::string> kFlagged = {
    "gdspy/test.gds",          "klayout/gds/arefs.gds",         "klayout/gds/EX2.gds",
    "synthetic/features.gds",  "synthetic/r12_all_entities.dxf", "ezdxf/examples/forms.dxf",
    "dxf-parser/arc1.dxf",     "dxf-parser/ellipse.dxf",        "klayout/dxf/dxf3_au.dxf",
    "ezdxf/examples_dxf/text_alignments.dxf",
};

// Built with AddressSanitizer: the peers' checks take minutes there and test no memory safety
// the quick run does not; they run only with QUILLON_FULL_CORPUS=1.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

bool FullRun() {
  char const* full = std::getenv("QUILLON_FULL_CORPUS");
  return full != nullptr && std::string(full) == "1";
}

constexpr long long kVariantLimit = 1 << 20;
long long EzdxfLimit() { return FullRun() ? 5 << 20 : 512 << 10; }

long long SizeOf(std::string const& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// "file <path>" blocks of a checker's output, each its lines after the header.
std::map<std::string, std::vector<std::string>> Blocks(std::string const& text) {
  std::map<std::string, std::vector<std::string>> out;
  std::vector<std::string>* current = nullptr;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("file ", 0) == 0) {
      current = &out[line.substr(5)];
    } else if (current != nullptr) {
      current->push_back(line);
    }
  }
  return out;
}

struct Output {
  std::string source;  // relative to the corpus
  std::string variant;
  std::string path;
  bool gdsii = false;
  ProbeSummary sourceSummary;
};

class DxfWriterCorpus : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    corpus = gdsii_test::CorpusDirectory();
    if (corpus.empty() || (kSanitized && !FullRun())) return;
    char pattern[] = "/tmp/dxf_corpus_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return;
    dir = pattern;
    std::vector<std::string> gds = gdsii_test::CorpusGdsiiFiles(corpus, {".gds", ".gds.gz"});
    std::vector<std::string> dxf;
    gdsii_test::FindFiles(corpus, "", {".dxf", ".DXF", ".dxf.gz"}, dxf);
    std::sort(dxf.begin(), dxf.end());
    int serial = 0;
    auto add = [&](std::string const& file, bool gdsii) {
      const std::string source = corpus + "/" + file;
      const ProbeSummary summary = ParseProbe(RunProbe({source}).out);
      if (!summary.wellFormed || summary.layers.empty()) return;  // no content to write
      for (size_t v = 0; v < kVariants.size(); ++v) {
        if (v > 0 && (FullRun() ? SizeOf(source) >= kVariantLimit : kFlagged.count(file) == 0))
          break;
        Output o;
        o.source = file;
        o.gdsii = gdsii;
        o.sourceSummary = summary;
        o.path = dir + "/" + std::to_string(serial++) + ".dxf";
        std::vector<std::string> args = {source, "--save", o.path, "--as", "dxf"};
        for (std::string const& flag : kVariants[v]) {
          args.push_back(flag);
          o.variant += flag + " ";
        }
        failures += RunProbe(args).status == 0 ? "" : file + " " + o.variant + ": save failed\n";
        outputs.push_back(o);
      }
    };
    for (std::string const& f : gds) add(f, true);
    for (std::string const& f : dxf) add(f, false);
  }
  static void TearDownTestSuite() {
    for (Output const& o : outputs) std::remove(o.path.c_str());
    if (!dir.empty()) ::rmdir(dir.c_str());
  }
  void SetUp() override {
    if (corpus.empty()) GTEST_SKIP() << "no corpus";
    if (kSanitized && !FullRun()) GTEST_SKIP() << "sanitizer build: QUILLON_FULL_CORPUS=1 runs it";
    ASSERT_FALSE(outputs.empty());
    EXPECT_EQ(failures, "");
  }

  static inline std::string corpus;
  static inline std::string dir;
  static inline std::vector<Output> outputs;
  static inline std::string failures;
};

bool HasEzdxf() {
  return FileExists("/usr/bin/python3") &&
         std::system("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null") == 0;
}

TEST_F(DxfWriterCorpus, EzdxfReadsWhatWeWrite) {
  if (!HasEzdxf()) GTEST_SKIP() << "ezdxf is not installed";
  std::vector<std::string> files;
  for (Output const& o : outputs) {
    if (SizeOf(o.path) <= EzdxfLimit()) files.push_back(o.path);
  }
  std::string command =
      "/usr/bin/python3 " + Quoted(std::string(QUILLON_SOURCE_DIR) + "/tests/codec/dxf/writer_check.py");
  for (std::string const& f : files) command += " " + Quoted(f);
  const auto checked = Blocks(Capture(command + " 2>/dev/null"));
  const auto viewed = RunView(files, "");
  for (Output const& o : outputs) {
    if (SizeOf(o.path) > EzdxfLimit()) continue;
    const std::string what = o.source + " " + o.variant;
    const auto it = checked.find(o.path);
    ASSERT_NE(it, checked.end()) << what;
    std::vector<std::string> const& lines = it->second;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "readfile ok"), 1) << what;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "audit 0"), 1) << what;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "recover ok"), 1) << what;
    for (std::string const& line : lines) {
      EXPECT_TRUE(line.rfind("error ", 0) != 0 && line.rfind("fix ", 0) != 0) << what << ": " << line;
    }
    const auto v = viewed.find(o.path);
    ASSERT_NE(v, viewed.end()) << what;
    ASSERT_EQ(v->second.status, "readfile") << what;
    const Structures ours = ParseDump(RunProbe({o.path, "--dump"}).out, true);
    ExpectSameStructures(v->second.structures, ours, what);
  }
}

TEST_F(DxfWriterCorpus, GdsiiBoxesAreKept) {
  for (Output const& o : outputs) {
    // Paths are not compared: their extended ends move into their end points.
    if (!o.gdsii || !o.variant.empty() || !o.sourceSummary.hasBox || kPathFree.count(o.source) == 0)
      continue;
    const ProbeSummary written = ParseProbe(RunProbe({o.path}).out);
    ASSERT_TRUE(written.wellFormed && written.hasBox) << o.source;
    const double u = o.sourceSummary.units[0];
    for (int i = 0; i < 4; ++i) {
      const double expected = o.sourceSummary.box[i] * u;
      EXPECT_NEAR(written.box[i], expected, 1e-6 * std::max(1.0, std::fabs(expected)))
          << o.source << " box " << i;
    }
  }
}

// The polygons and placements of a dump's structures as comparable lines: layers "a/b" as
// "LAYER_a", "-" as "DEFAULT_LAYER", names as the writer makes them valid, coordinates times
// scale, arrays as one placement per element; texts are left out.
std::map<std::string, std::vector<std::string>> Placed(Structures const& structures,
                                                       double scale) {
  CDXF_File names("unused.dxf", nullptr);
  auto layerOf = [](std::string const& l) {
    if (l == "-") return std::string("DEFAULT_LAYER");
    const size_t slash = l.find('/');
    return slash == std::string::npos ? l : "LAYER_" + l.substr(0, slash);
  };
  auto point = [scale](std::string const& xy, double& x, double& y) {
    const size_t comma = xy.find(',');
    x = std::stod(xy.substr(0, comma)) * scale;
    y = std::stod(xy.substr(comma + 1)) * scale;
  };
  auto text = [](double v) { return probe::Shortest(v + 0.0); };
  std::map<std::string, std::vector<std::string>> out;
  for (auto const& [name, lines] : structures) {
    std::vector<std::string>& placed = out[names.CreateValidName(name.c_str())];
    for (std::string const& line : lines) {
      std::istringstream in(line);
      std::vector<std::string> f;
      for (std::string w; in >> w;) f.push_back(w);
      if (f.empty()) continue;
      if (f[0] == "polygon" && f.size() >= 5) {
        std::string row = "polygon " + layerOf(f[1]) + " " + f[4];
        for (size_t i = 5; i < f.size(); ++i) {
          double x, y;
          point(f[i], x, y);
          row += " " + text(x) + "," + text(y);
        }
        placed.push_back(row);
      } else if (f[0] == "sref" && f.size() >= 7) {
        double x, y;
        point(f[3], x, y);
        placed.push_back("sref " + layerOf(f[1]) + " " + names.CreateValidName(f[2].c_str()) + " " +
                         text(x) + "," + text(y) + " " + f[4] + " " + f[5] + " " + f[6]);
      } else if (f[0] == "aref" && f.size() >= 11) {
        double p[3][2];
        for (int i = 0; i < 3; ++i) point(f[3 + i], p[i][0], p[i][1]);
        const int cols = std::stoi(f[6].substr(5)), rows = std::stoi(f[7].substr(5));
        for (int c = 0; c < cols; ++c) {
          for (int r = 0; r < rows; ++r) {
            const double x = p[0][0] + c * (p[1][0] - p[0][0]) / cols + r * (p[2][0] - p[0][0]) / rows;
            const double y = p[0][1] + c * (p[1][1] - p[0][1]) / cols + r * (p[2][1] - p[0][1]) / rows;
            placed.push_back("sref " + layerOf(f[1]) + " " + names.CreateValidName(f[2].c_str()) +
                             " " + text(x) + "," + text(y) + " " + f[8] + " " + f[9] + " " + f[10]);
          }
        }
      }
    }
  }
  return out;
}

TEST_F(DxfWriterCorpus, GdsiiStructuresComeBack) {
  for (Output const& o : outputs) {
    if (!o.gdsii || !o.variant.empty() || kPathFree.count(o.source) == 0) continue;
    if (!FullRun() && SizeOf(corpus + "/" + o.source) >= kVariantLimit) continue;
    const std::string sourceDump = RunProbe({corpus + "/" + o.source, "--dump"}).out;
    const auto source = Placed(ParseDump(sourceDump, true), o.sourceSummary.units[0]);
    const auto written = Placed(ParseDump(RunProbe({o.path, "--dump"}).out, true), 1.0);
    std::vector<std::string> tops;  // the source's top structures that are no block of ours
    for (std::string const& top : ParseProbe(sourceDump).tops) {
      CDXF_File names("unused.dxf", nullptr);
      const std::string valid = names.CreateValidName(top.c_str());
      if (written.count(valid) == 0) tops.push_back(valid);
    }
    for (auto const& [name, lines] : source) {
      const bool gathered = std::find(tops.begin(), tops.end(), name) != tops.end();
      if (gathered || lines.empty()) continue;
      const auto it = written.find(name);
      ASSERT_NE(it, written.end()) << o.source << " " << name;
      Structures theirs = {{name, lines}}, ours = {{name, it->second}};
      ExpectSameStructures(theirs, ours, o.source);
    }
    if (tops.empty()) continue;
    std::vector<std::string> gathered;
    for (std::string const& t : tops) {
      const auto it = source.find(t);
      if (it != source.end()) gathered.insert(gathered.end(), it->second.begin(), it->second.end());
    }
    const auto entities = written.find("ENTITIES");
    ASSERT_NE(entities, written.end()) << o.source;
    Structures theirs = {{"ENTITIES", gathered}}, ours = {{"ENTITIES", entities->second}};
    ExpectSameStructures(theirs, ours, o.source);
  }
}

bool HasKLayout() { return FileExists("/usr/bin/klayout"); }

// Per file of the listing: the status line and the areas by layer.
struct KLayoutRead {
  std::string status;
  std::map<std::string, double> areas;
};

std::map<std::string, KLayoutRead> RunKLayout(std::string const& dir,
                                              std::vector<std::string> const& jobs) {
  const std::string listing = dir + "/klayout.list";
  std::string text;
  for (std::string const& j : jobs) text += j + "\n";
  WriteText(listing, text);
  const std::string script = std::string(QUILLON_SOURCE_DIR) + "/tests/codec/dxf/klayout_check.py";
  const std::string out =
      Capture("QT_QPA_PLATFORM=offscreen klayout -b -rd list=" + Quoted(listing) + " -r " +
              Quoted(script) + " 2>/dev/null");
  std::remove(listing.c_str());
  std::map<std::string, KLayoutRead> reads;
  for (auto const& [path, lines] : Blocks(out)) {
    KLayoutRead r;
    for (std::string const& line : lines) {
      if (line.rfind("status ", 0) == 0) r.status = line.substr(7);
      if (line.rfind("area ", 0) == 0) {
        std::istringstream in(line.substr(5));
        std::string layer;
        double area = 0;
        in >> layer >> area;
        if (layer.rfind("LAYER_", 0) == 0) layer = layer.substr(6);
        r.areas[layer] = area;
      }
    }
    reads[path] = r;
  }
  return reads;
}

TEST_F(DxfWriterCorpus, KLayoutReadsWhatWeWrite) {
  if (!HasKLayout()) GTEST_SKIP() << "KLayout is not installed";
  std::vector<std::string> jobs;
  std::map<std::string, Output const*> areaSources;
  for (Output const& o : outputs) {
    // A drawing without units is read in nanometres, so that KLayout's 32-bit coordinates
    // hold it.
    // The DXF unit in micrometres, and a database unit of the source's coordinate step, so
    // that KLayout's 32-bit coordinates hold what the GDSII source held.
    const double unit = o.gdsii ? o.sourceSummary.units[1] / o.sourceSummary.units[0] * 1e6 : 0.001;
    const double dbu = o.gdsii ? o.sourceSummary.units[1] * 1e6 : 0.001;
    const bool area = o.gdsii && o.variant.empty() && kPathFree.count(o.source) != 0;
    char u[96];
    std::snprintf(u, sizeof u, "%.17g %.17g", unit, dbu);
    jobs.push_back(o.path + " " + u + (area ? " area" : " read"));
    if (area) {
      jobs.push_back(corpus + "/" + o.source + " 1 0.001 area");
      areaSources[o.path] = &o;
    }
  }
  const auto reads = RunKLayout(dir, jobs);
  // writer_deviations.tsv: the differences with their reasons, by file and check.
  const std::string deviations =
      ReadText(std::string(QUILLON_SOURCE_DIR) + "/tests/codec/dxf/writer_deviations.tsv");
  for (Output const& o : outputs) {
    const auto it = reads.find(o.path);
    ASSERT_NE(it, reads.end()) << o.source << " " << o.variant;
    if (deviations.find(o.source + "\tread\t") != std::string::npos) continue;
    EXPECT_EQ(it->second.status, "ok") << o.source << " " << o.variant;
  }
  for (auto const& [path, o] : areaSources) {
    if (deviations.find(o->source + "\tarea\t") != std::string::npos) continue;
    KLayoutRead const& ours = reads.at(path);
    KLayoutRead const& source = reads.at(corpus + "/" + o->source);
    for (auto const& [layer, area] : source.areas) {
      const auto it = ours.areas.find(layer);
      const double got = it == ours.areas.end() ? 0.0 : it->second;
      EXPECT_NEAR(got, area, 1e-6 * std::fabs(area)) << o->source << " layer " << layer;
    }
  }
}

}  // namespace
}  // namespace dxf_test
