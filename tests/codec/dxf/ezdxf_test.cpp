// The geometry against ezdxf: dxf_view.py prints, from ezdxf's entities and by this reader's
// rules, the child lines that layout-probe --dump prints (geometry_dump.h); for a chosen set of
// files they agree structure by structure as sorted lists of lines, numbers within 1e-9 relative.
// Files that only ezdxf's recover mode reads compare counts; ezdxf_deviations.tsv lists the known
// differences with their reasons.

#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "dxf_test_support.h"
#include "ezdxf_compare.h"

namespace dxf_test {
namespace {

constexpr char const* kChosen[] = {
    "synthetic/r12_all_entities.dxf",
    "synthetic/r2000_all_entities.dxf.gz",
    "klayout/dxf/dxf1a_au.dxf",
    "klayout/dxf/dxf3_au.dxf",
    "klayout/dxf/dxf4e_au.dxf",
    "klayout/dxf/issue_1422c.dxf",
    "ezdxf/examples/forms.dxf",
    "ezdxf/examples_dxf/VP4.dxf",
    "ezdxf/examples_dxf/hatches_2.dxf",
    "ezdxf/examples_dxf/insert_bricscad_level_1.dxf",
    "ezdxf/examples_dxf/multi_insert_with_attribs.dxf",
    "ezdxf/examples_dxf/text_alignments.dxf",
    "ezdxf/examples_dxf/uncommon.dxf",
    "ezdxf/integration_tests/AC1003_LINE_Example.dxf",
    "ezdxf/integration_tests/ASCII_R12.dxf",
    "dxf-parser/arc1.dxf",
    "dxf-parser/ellipse.dxf",
    "dxf-parser/polylines.dxf",
};

std::set<std::pair<std::string, std::string>> Deviations() {
  std::set<std::pair<std::string, std::string>> out;
  std::istringstream in(
      ReadText(std::string(QUILLON_SOURCE_DIR) + "/tests/codec/dxf/ezdxf_deviations.tsv"));
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    const size_t a = line.find('\t');
    const size_t b = line.find('\t', a + 1);
    if (a == std::string::npos || b == std::string::npos) continue;
    out.emplace(line.substr(0, a), line.substr(a + 1, b - a - 1));
  }
  return out;
}

TEST(DxfEzdxf, GeometryAgrees) {
  DXF_REQUIRE_CORPUS();
  if (!FileExists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
  if (std::system("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null") != 0)
    GTEST_SKIP() << "ezdxf is not installed";
  std::vector<std::string> files;
  for (char const* f : kChosen) {
    if (FileExists(CorpusRoot() + "/" + f)) files.emplace_back(f);
  }
  const std::map<std::string, Viewed> viewed = RunView(files, CorpusRoot() + "/");
  const auto deviations = Deviations();
  ASSERT_EQ(viewed.size(), files.size());
  for (std::string const& f : files) {
    Viewed const& ez = viewed.at(f);
    ASSERT_NE(ez.status, "failed") << f;
    if (deviations.count({f, "*"}) != 0) continue;
    auto loaded = LoadFile(CorpusRoot() + "/" + f);
    ASSERT_EQ(loaded->result, 1) << f;
    const Structures ours = ParseDump(DumpOf(*loaded), true);
    if (ez.status != "readfile") {
      for (auto const& [name, lines] : ez.structures) {
        if (deviations.count({f, name}) != 0) continue;
        const auto it = ours.find(name);
        EXPECT_EQ(it == ours.end() ? 0 : it->second.size(), lines.size()) << f << " " << name;
      }
      continue;
    }
    Structures theirs = ez.structures;
    for (auto it = theirs.begin(); it != theirs.end();) {
      it = deviations.count({f, it->first}) != 0 ? theirs.erase(it) : std::next(it);
    }
    ExpectSameStructures(theirs, ours, f);
  }
}

}  // namespace
}  // namespace dxf_test
