// What we write from the corpus, read by the peers and by ourselves: every GDSII file and every
// DXF file with content is saved as DXF through layout-probe (the document's SaveIntoFile), with
// default options and, for a chosen few sources, with three sets of flags. ezdxf reads each
// output up to 512 KB without an audit error and without an unexpected fix, its recover mode
// finds no error, and its geometry (dxf_view.py) equals our reader's dump of the output. Our
// reader's dump of each default output of a source under 1 MB equals the source's dump under the
// writer's conversions (CRoundTrip). With QUILLON_FULL_CORPUS=1 in the environment every source
// under 1 MB gets the flags, ezdxf reads every output up to 5 MB and the round trip takes every
// source (several minutes). KLayout reads every output, and for the path-free GDSII files the
// merged area per layer of our default output equals the source's, and so does the box, in
// user units. The probe runs go a few at once, and each output is dumped once for all checks.

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "dxf_test_support.h"
#include "ezdxf_compare.h"
#include "probe_runner.h"
#include "run_at_once.h"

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
  // layout-probe --dump of the output, when a check reads it (ezdxf's comparison or the round
  // trip), and of the source for the round trip of the default output.
  std::string dump, sourceDump;
};

using test_support::RunAtOnce;

// The summary of a probe's output, without the dump that may follow its bbox line.
ProbeSummary Summary(std::string const& probed) {
  size_t box = probed.rfind("\nbbox ", probed.find("\nstructure "));
  if (box == std::string::npos) return ParseProbe(probed);
  return ParseProbe(probed.substr(0, probed.find('\n', box + 1) + 1));
}

bool RoundTripped(Output const& o, long long sourceSize) {
  return o.variant.empty() && (FullRun() || sourceSize < kVariantLimit);
}

class DxfWriterCorpus : public ::testing::Test {
 protected:
  // Every source is read, saved in its variants and the outputs read back by layout-probe, a
  // few sources at once; the checks then read what these runs printed.
  static void SetUpTestSuite() {
    corpus = gdsii_test::CorpusDirectory();
    if (corpus.empty() || (kSanitized && !FullRun())) return;
    char pattern[] = "/tmp/dxf_corpus_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return;
    dir = pattern;
    std::vector<std::pair<std::string, bool>> sources;
    for (std::string const& f : gdsii_test::CorpusGdsiiFiles(corpus, {".gds", ".gds.gz"}))
      sources.emplace_back(f, true);
    std::vector<std::string> dxf;
    gdsii_test::FindFiles(corpus, "", {".dxf", ".DXF", ".dxf.gz"}, dxf);
    std::sort(dxf.begin(), dxf.end());
    for (std::string const& f : dxf) sources.emplace_back(f, false);
    std::vector<std::vector<Output>> made(sources.size());
    std::vector<std::string> failed(sources.size());
    RunAtOnce(sources.size(), [&](size_t k) {
      auto const& [file, gdsii] = sources[k];
      const std::string source = corpus + "/" + file;
      const long long size = SizeOf(source);
      const bool roundTrip = FullRun() || size < kVariantLimit;
      const std::string probed = RunProbe(roundTrip ? std::vector<std::string>{source, "--dump"}
                                                    : std::vector<std::string>{source}).out;
      const ProbeSummary summary = Summary(probed);
      if (!summary.wellFormed || summary.layers.empty()) return;  // no content to write
      for (size_t v = 0; v < kVariants.size(); ++v) {
        if (v > 0 && (FullRun() ? size >= kVariantLimit : kFlagged.count(file) == 0)) break;
        Output o;
        o.source = file;
        o.gdsii = gdsii;
        o.sourceSummary = summary;
        o.path = dir + "/" + std::to_string(k) + "_" + std::to_string(v) + ".dxf";
        std::vector<std::string> args = {source, "--save", o.path, "--as", "dxf"};
        for (std::string const& flag : kVariants[v]) {
          args.push_back(flag);
          o.variant += flag + " ";
        }
        if (RunProbe(args).status != 0) failed[k] += file + " " + o.variant + ": save failed\n";
        if (RoundTripped(o, size)) o.sourceDump = probed;
        if (RoundTripped(o, size) || SizeOf(o.path) <= EzdxfLimit())
          o.dump = RunProbe({o.path, "--dump"}).out;
        made[k].push_back(std::move(o));
      }
    });
    for (size_t k = 0; k < sources.size(); ++k) {
      failures += failed[k];
      for (Output& o : made[k]) outputs.push_back(std::move(o));
    }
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
    const Structures ours = ParseDump(o.dump, true);
    ExpectSameStructures(v->second.structures, ours, what);
  }
}

TEST_F(DxfWriterCorpus, GdsiiBoxesAreKept) {
  for (Output const& o : outputs) {
    // Paths are not compared: their extended ends move into their end points.
    if (!o.gdsii || !o.variant.empty() || !o.sourceSummary.hasBox || kPathFree.count(o.source) == 0)
      continue;
    const ProbeSummary written = Summary(o.dump.empty() ? RunProbe({o.path}).out : o.dump);
    ASSERT_TRUE(written.wellFormed && written.hasBox) << o.source;
    const double u = o.sourceSummary.units[0];
    for (int i = 0; i < 4; ++i) {
      const double expected = o.sourceSummary.box[i] * u;
      EXPECT_NEAR(written.box[i], expected, 1e-6 * std::max(1.0, std::fabs(expected)))
          << o.source << " box " << i;
    }
  }
}

// A source's dump as our DXF output of it reads back: each structure's child lines converted
// by the writer's rules. Coordinates and lengths times the user unit; layers by name made
// valid, GDSII layers "a/b" as "LAYER_a", none as "DEFAULT_LAYER"; polygons subtype 3 (SOLIDs
// 7), closed; polylines of width 0 with two points LINEs (subtype 3) unless they were DXF
// polylines, others subtype 4, widths without their sign (GDSII's absolute width), extended
// ends moved into the end points and round ends with a circle of the half width at each; lines
// of width 0 that end on their start open; ellipses (outlines as read) as polylines of 33
// points, elliptic arcs as polylines of their points; text
// bytes below 0x20 and from 0x80 as "_", text heights by their divisor, only the two mirror
// bits of a text's attribute, the alignment as groups
// 72 and 73 give it back (the vertical 2 | 4 as 4, none as top); references by
// valid names, without GDSII's absolute flags, none of an empty structure (which is no block),
// and arrays element by element (on both sides, so that regular arrays kept whole and
// irregular ones written one INSERT per element compare alike).
class CRoundTrip {
 public:
  CRoundTrip(double unit, bool gdsii) : u(unit), gdsii(gdsii) {}

  Structures Convert(Structures const& structures) {
    Structures out;
    empty.clear();
    for (auto const& [name, lines] : structures) {
      if (lines.empty()) empty.insert(name);
    }
    for (auto const& [name, lines] : structures) {
      std::vector<std::string>& converted = out[Name(name)];
      for (std::string const& line : lines) Line(line, converted);
    }
    return out;
  }

  // An output's own dump, its arrays element by element.
  Structures Expand(Structures const& structures) {
    Structures out;
    for (auto const& [name, lines] : structures) {
      std::vector<std::string>& expanded = out[name];
      for (std::string const& line : lines) {
        if (line.rfind("aref ", 0) == 0) {
          const double keep = u;
          u = 1.0;
          Array(line, expanded, false);
          u = keep;
        } else {
          expanded.push_back(line);
        }
      }
    }
    return out;
  }

  std::string Name(std::string const& name) { return names.CreateValidName(name.c_str()); }

 private:
  static std::vector<std::string> Words(std::string const& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    return w;
  }
  static std::string Num(double v) { return probe::Shortest(v + 0.0); }
  static double Field(std::vector<std::string> const& w, std::string const& key, double fallback = 0) {
    for (std::string const& x : w) {
      if (x.rfind(key, 0) == 0) return std::stod(x.substr(key.size()));
    }
    return fallback;
  }
  static std::string Raw(std::vector<std::string> const& w, std::string const& key) {
    for (std::string const& x : w) {
      if (x.rfind(key, 0) == 0) return x.substr(key.size());
    }
    return "";
  }
  static bool IsPoint(std::string const& x) {
    return x.find(',') != std::string::npos && x.find('=') == std::string::npos;
  }
  static std::vector<double> Points(std::vector<std::string> const& w) {
    std::vector<double> out;
    for (std::string const& x : w) {
      if (!IsPoint(x)) continue;
      const size_t comma = x.find(',');
      out.push_back(std::stod(x.substr(0, comma)));
      out.push_back(std::stod(x.substr(comma + 1)));
    }
    return out;
  }
  std::string Layer(std::string const& l) {
    if (l == "-") return "DEFAULT_LAYER";
    const size_t slash = l.find('/');
    if (gdsii && slash != std::string::npos) return "LAYER_" + l.substr(0, slash);
    return Name(l);
  }
  std::string Xy(double x, double y, double scale) const { return Num(x * scale) + "," + Num(y * scale); }
  std::string List(std::vector<double> const& p, double scale) const {
    std::string out;
    for (size_t i = 0; i + 1 < p.size(); i += 2) out += " " + Xy(p[i], p[i + 1], scale);
    return out;
  }
  std::string Shape(std::string const& kind, std::string const& layer, int sub, double width,
                    std::vector<double> const& p, std::string const& tail) const {
    return kind + " " + layer + " sub=" + std::to_string(sub) + " w=" + Num(width) +
           " n=" + std::to_string(p.size() / 2) + List(p, 1.0) + tail;
  }
  // The z= and b= words of a line, as they are.
  static std::string Tail(std::vector<std::string> const& w) {
    std::string out;
    for (std::string const& x : w) {
      if (x.rfind("z=", 0) == 0 || x.rfind("b=", 0) == 0) out += " " + x;
    }
    return out;
  }
  static std::vector<double> Scaled(std::vector<double> p, double scale) {
    for (double& v : p) v *= scale;
    return p;
  }
  // Moves end point k (0 or the last) outward along its segment by d.
  static void Extend(std::vector<double>& p, bool first, double d) {
    const size_t n = p.size() / 2;
    if (n < 2 || d == 0) return;
    const size_t at = first ? 0 : n - 1, next = first ? 1 : n - 2;
    const double dx = p[2 * at] - p[2 * next], dy = p[2 * at + 1] - p[2 * next + 1];
    const double length = std::hypot(dx, dy);
    if (!(length > 0)) return;
    p[2 * at] += dx / length * d;
    p[2 * at + 1] += dy / length * d;
  }

  void Line(std::string const& line, std::vector<std::string>& out) {
    const std::vector<std::string> w = Words(line);
    if (w.size() < 2) return;
    const std::string& kind = w[0];
    const std::string layer = Layer(w[1]);
    if (kind == "polygon") {
      std::vector<double> p = Scaled(Points(w), u);
      if (p.size() >= 2 && (p[0] != p[p.size() - 2] || p[1] != p.back())) {
        p.push_back(p[0]);
        p.push_back(p[1]);
      }
      // With bulges it is read back as the closed POLYLINE it was written as.
      const bool bulged = Tail(w).find(" b=") != std::string::npos;
      out.push_back(Shape(bulged ? "polyline" : "polygon", layer,
                          bulged ? 4 : Field(w, "sub=") == 7 ? 7 : 3, 0, p, Tail(w)));
    } else if (kind == "polyline") {
      std::vector<double> p = Scaled(Points(w), u);
      // GDSII's absolute (negative) widths have no DXF form.
      const double width = std::fabs(Field(w, "w=") * u);
      const int ends = static_cast<int>(Field(w, "ends="));
      if ((ends & 0x4) != 0) {
        Extend(p, true, width / 2);
        Extend(p, false, width / 2);
      } else if ((ends & 0x8) != 0) {
        const std::string ext = Raw(w, "ext=");
        const size_t comma = ext.find(',');
        Extend(p, true, std::stod(ext.substr(0, comma)) * u);
        Extend(p, false, std::stod(ext.substr(comma + 1)) * u);
      }
      // A line of width 0 that ends on its start stays an open line, no area.
      // Two points of width 0 are a LINE, unless they came as a DXF POLYLINE or LWPOLYLINE.
      const int from = static_cast<int>(Field(w, "sub="));
      const int sub = width == 0 && p.size() == 4 && from != 4 && from != 5 ? 3 : 4;
      out.push_back(Shape("polyline", layer, sub, width, p, Tail(w)));
      if ((ends & 0x2) != 0 && width > 0 && p.size() >= 4) {
        for (size_t at : {size_t{0}, p.size() - 2})
          out.push_back("circle " + layer + " " + Xy(p[at], p[at + 1], 1.0) + " r=" +
                        Num(width / 2) + " pen=0 filled=1");
      }
    } else if (kind == "circle" || kind == "arc") {
      std::vector<double> p = Points(w);
      std::string converted = kind + " " + layer + List(p, u);
      converted += " r=" + Num(Field(w, "r=") * u) + " pen=" + Num(Field(w, "pen=") * u);
      if (kind == "circle") converted += " filled=" + Raw(w, "filled=");
      if (kind == "arc") converted += " attr=" + Raw(w, "attr=");
      out.push_back(converted);
    } else if (kind == "ellipse" || kind == "elliptic_arc") {
      Ellipse(w, layer, kind == "ellipse", out);
    } else if (kind == "point") {
      out.push_back("point " + layer + List(Points(w), u));
    } else if (kind == "text") {
      Text(line, w, layer, out);
    } else if ((kind == "sref" || kind == "aref") && empty.count(Target(line)) != 0) {
      // An empty structure is no block, and nothing places it.
    } else if (kind == "sref" && w.size() >= 7) {
      const std::vector<double> p = Points({w[w.size() - 4]});
      out.push_back("sref " + layer + " " + Name(Target(line)) + List(p, u) + " " +
                    w[w.size() - 3] + " " + w[w.size() - 2] + " flags=" + Flags(Raw(w, "flags=")));
    } else if (kind == "aref") {
      Array(line, out, true);
    } else {
      out.push_back(line);
    }
  }

  // The name a reference line places: the words between its layer and its first point, which
  // may hold blanks.
  static std::string Target(std::string const& line) {
    const size_t from = line.find(' ', line.find(' ') + 1) + 1;
    const size_t scale = line.find(" scale=");
    const std::string rest = line.substr(from, scale - from);
    // The point (and for arrays the two more points, cols and rows) follow the name.
    const bool array = line.rfind("aref ", 0) == 0;
    size_t end = rest.size();
    for (int k = 0; k < (array ? 5 : 1) && end != std::string::npos && end > 0; ++k)
      end = rest.rfind(' ', end - 1);
    return end == std::string::npos ? std::string() : rest.substr(0, end);
  }

  void Array(std::string const& line, std::vector<std::string>& out, bool rename) {
    const std::vector<std::string> w = Words(line);
    if (w.size() < 11) return;
    const std::vector<double> p = Points({w.end() - 8, w.end() - 5});
    if (p.size() < 6) return;
    const int cols = static_cast<int>(Field(w, "cols=")), rows = static_cast<int>(Field(w, "rows="));
    const std::string layer = rename ? Layer(w[1]) : w[1];
    const std::string name = rename ? Name(Target(line)) : Target(line);
    for (int c = 0; c < cols; ++c) {
      for (int r = 0; r < rows; ++r) {
        const double x = p[0] + c * (p[2] - p[0]) / cols + r * (p[4] - p[0]) / rows;
        const double y = p[1] + c * (p[3] - p[1]) / cols + r * (p[5] - p[1]) / rows;
        out.push_back("sref " + layer + " " + name + " " + Xy(x, y, u) + " scale=" +
                      Raw(w, "scale=") + " angle=" + Raw(w, "angle=") +
                      " flags=" + Flags(Raw(w, "flags=")));
      }
    }
  }

  void Ellipse(std::vector<std::string> const& w, std::string const& layer, bool full,
               std::vector<std::string>& out) {
    std::vector<double> p = Points(w);
    if (p.size() != 4) return;
    SVORN2DBaseEllipticArc arc;
    SVORN2DBaseEllipse whole;
    SVORN2DBaseEllipse& e = full ? whole : arc;
    e.SetXYCoords(4, p.data());
    e.SetHalfMajorAxis(Field(w, "a="));
    e.SetHalfMinorAxis(Field(w, "b="));
    int n = 33;
    if (!full) {
      const std::string t = Raw(w, "t=");
      const size_t comma = t.find(',');
      arc.SetStartParameter(std::stod(t.substr(0, comma)));
      arc.SetEndParameter(std::stod(t.substr(comma + 1)));
      double sweep = std::fmod(arc.GetEndParameter() - arc.GetStartParameter(), 2 * M_PI);
      if (!(sweep > 0.0)) sweep += 2 * M_PI;
      n = static_cast<int>(sweep / (2 * M_PI) * 31.0) + 2;
    }
    std::vector<double> points(static_cast<size_t>(2 * n));
    if (!e.GetPolylineApproximation(2 * n, points.data(), nullptr)) return;
    points = Scaled(points, u);
    // A DXF ELLIPSE is read as an outline, and an outline is written as the open polyline of
    // its points.
    out.push_back(Shape("polyline", layer, n == 2 ? 3 : 4, 0, points, ""));
  }

  void Text(std::string const& line, std::vector<std::string> const& w, std::string const& layer,
            std::vector<std::string>& out) {
    const size_t quote = line.find('"');
    if (quote == std::string::npos || w.size() < 7) return;
    std::string text;
    // The dump writes bytes below 0x20 and from 0x7f as \xNN; the writer makes "_" of all but
    // 0x7f.
    for (size_t i = quote; i < line.size(); ++i) {
      if (line.compare(i, 2, "\\x") == 0 && i + 3 < line.size()) {
        const int byte = std::stoi(line.substr(i + 2, 2), nullptr, 16);
        text += byte == 0x7f ? line.substr(i, 4) : "_";
        i += 3;
      } else {
        text += line[i];
      }
    }
    const std::vector<std::string> fields = Words(line.substr(0, quote));
    const std::vector<double> p = Points(fields);
    const std::string align = Raw(fields, "align=");
    const size_t comma = align.find(',');
    // The bytes as groups 72 and 73 write them back: left, centre or right; top, middle or
    // bottom, bottom first (so 2 | 4 comes back as 4) and top for none.
    const int h = std::stoi(align.substr(0, comma)), v = std::stoi(align.substr(comma + 1));
    const int horizontal = (h & 2) != 0 ? 2 : (h & 4) != 0 ? 4 : 1;
    const int vertical = (v & 4) != 0 ? 4 : (v & 2) != 0 ? 2 : 1;
    out.push_back("text " + layer + List(p, u) + " h=" +
                  Num(Field(fields, "h=") * u / Field(fields, "unit=", 1.0)) + " rot=" +
                  Raw(fields, "rot=") + " align=" + std::to_string(horizontal) + "," +
                  std::to_string(vertical) + " mirror=" +
                  std::to_string(std::stoi(Raw(fields, "mirror=")) & 3) + " " + text);
  }

  // GDSII's absolute magnification and angle (4, 8) have no INSERT group; the mirrors stay.
  static std::string Flags(std::string const& flags) {
    return std::to_string(std::stoi(flags) & 3);
  }

  double u;
  bool gdsii;
  CDXF_File names{"unused.dxf", nullptr};
  std::set<std::string> empty;  // the source's structures without children
};

TEST_F(DxfWriterCorpus, DumpsComeBack) {
  const std::string deviations =
      ReadText(std::string(QUILLON_SOURCE_DIR) + "/tests/codec/dxf/writer_deviations.tsv");
  for (Output const& o : outputs) {
    if (o.sourceDump.empty()) continue;
    if (deviations.find(o.source + "\tdump\t") != std::string::npos) continue;
    SCOPED_TRACE(o.source);
    std::string const& sourceDump = o.sourceDump;
    CRoundTrip rules(o.sourceSummary.units[0], o.gdsii);
    const Structures source = rules.Convert(ParseDump(sourceDump, true));
    const Structures written = rules.Expand(ParseDump(o.dump, true));
    // The source's tops are gathered into ENTITIES; when the file has blocks they are also
    // kept as blocks.
    // (Structures of one name, such as the many "ENTITIES" of recover01.dxf, are one entry of
    // a parsed dump.)
    std::set<std::string> tops;
    for (std::string const& top : Summary(sourceDump).tops) tops.insert(rules.Name(top));
    std::vector<std::string> gathered;
    for (std::string const& top : tops) {
      const auto it = source.find(top);
      if (it != source.end()) gathered.insert(gathered.end(), it->second.begin(), it->second.end());
    }
    const bool blocks = std::any_of(written.begin(), written.end(), [](auto const& s) {
      return s.first != "ENTITIES" && !s.second.empty();
    });
    // A top named ENTITIES (as every DXF source has) is also written as a BLOCK of that name
    // when the file has blocks; read back, that block and the ENTITIES section are two
    // structures of one name, which a parsed dump holds as one entry.
    if (blocks && source.count("ENTITIES") != 0 && tops.count("ENTITIES") != 0) {
      std::vector<std::string> const& again = source.at("ENTITIES");
      gathered.insert(gathered.end(), again.begin(), again.end());
    }
    Structures expected = source;
    for (std::string const& top : tops) {
      if (written.count(top) == 0 || top == "ENTITIES") expected.erase(top);
    }
    expected["ENTITIES"] = gathered;
    ExpectSameStructures(expected, written, o.source);
    for (auto const& [name, lines] : written) {
      EXPECT_TRUE(lines.empty() || expected.count(name) != 0) << o.source << ": " << name;
    }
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
