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
#include "probe_runner.h"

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

using Structures = std::map<std::string, std::vector<std::string>>;

struct Viewed {
  std::string status;
  Structures structures;
};

// "structure <name>[ top|ref <n>]" headers and their two-blank child lines.
Structures ParseDump(std::string const& text, bool probe) {
  Structures out;
  std::vector<std::string>* current = nullptr;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("structure ", 0) == 0) {
      std::string name = line.substr(10);
      if (probe) name = name.substr(0, name.rfind(' ', name.rfind(' ') - 1));
      current = &out[name];
    } else if (line.rfind("orphans ", 0) == 0) {
      current = nullptr;
    } else if (current != nullptr && line.rfind("  ", 0) == 0 && line.rfind("    ", 0) != 0) {
      current->push_back(line.substr(2));
    }
  }
  return out;
}

std::map<std::string, Viewed> RunView(std::vector<std::string> const& files) {
  std::string command = "/usr/bin/python3 " + gdsii_test::Quoted(QUILLON_EZDXF_VIEW);
  for (std::string const& f : files) command += " " + gdsii_test::Quoted(CorpusRoot() + "/" + f);
  command += " 2>/dev/null";
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, n);
    ::pclose(pipe);
  }
  std::map<std::string, Viewed> out;
  const std::string root = CorpusRoot() + "/";
  size_t at = 0;
  while ((at = text.find("file ", at)) != std::string::npos) {
    const size_t end = text.find("\nfile ", at + 1);
    const std::string part = text.substr(at, end == std::string::npos ? end : end - at + 1);
    const std::string path = part.substr(5, part.find('\n') - 5);
    Viewed v;
    const size_t s = part.find("status ");
    if (s != std::string::npos) v.status = part.substr(s + 7, part.find('\n', s) - s - 7);
    v.structures = ParseDump(part, false);
    out[path.rfind(root, 0) == 0 ? path.substr(root.size()) : path] = v;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

const std::regex kNumber(R"(-?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:e[-+]?[0-9]+)?|-?inf|nan)");

// The line with its numbers rounded, for a sort that puts nearly equal lines side by side.
std::string SortKey(std::string const& line) {
  std::string out;
  auto last = line.cbegin();
  for (std::sregex_iterator it(line.begin(), line.end(), kNumber), e; it != e; ++it) {
    out.append(last, line.cbegin() + it->position());
    char v[32];
    std::snprintf(v, sizeof v, "%.6g", std::stod(it->str()));
    out += v;
    last = line.cbegin() + it->position() + it->length();
  }
  out.append(last, line.cend());
  return out;
}

bool SameLine(std::string const& a, std::string const& b) {
  std::vector<std::string> ta, tb;
  std::vector<double> na, nb;
  auto split = [](std::string const& s, std::vector<std::string>& text, std::vector<double>& n) {
    auto last = s.cbegin();
    for (std::sregex_iterator it(s.begin(), s.end(), kNumber), e; it != e; ++it) {
      text.emplace_back(last, s.cbegin() + it->position());
      n.push_back(std::stod(it->str()));
      last = s.cbegin() + it->position() + it->length();
    }
    text.emplace_back(last, s.cend());
  };
  split(a, ta, na);
  split(b, tb, nb);
  if (ta != tb || na.size() != nb.size()) return false;
  for (size_t i = 0; i < na.size(); ++i) {
    const double scale = std::max({1.0, std::fabs(na[i]), std::fabs(nb[i])});
    if (!(std::fabs(na[i] - nb[i]) <= 1e-9 * scale)) return false;
  }
  return true;
}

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
  const std::map<std::string, Viewed> viewed = RunView(files);
  const auto deviations = Deviations();
  ASSERT_EQ(viewed.size(), files.size());
  for (std::string const& f : files) {
    Viewed const& ez = viewed.at(f);
    ASSERT_NE(ez.status, "failed") << f;
    if (deviations.count({f, "*"}) != 0) continue;
    auto loaded = LoadFile(CorpusRoot() + "/" + f);
    ASSERT_EQ(loaded->result, 1) << f;
    const Structures ours = ParseDump(DumpOf(*loaded), true);
    for (auto const& [name, lines] : ez.structures) {
      if (deviations.count({f, name}) != 0) continue;
      const auto it = ours.find(name);
      if (it == ours.end()) {
        EXPECT_TRUE(lines.empty()) << f << " " << name;
        continue;
      }
      ASSERT_EQ(it->second.size(), lines.size()) << f << " " << name;
      if (ez.status != "readfile") continue;
      std::vector<std::string> a = lines, b = it->second;
      auto bySortKey = [](std::string const& x, std::string const& y) {
        return SortKey(x) < SortKey(y);
      };
      std::sort(a.begin(), a.end(), bySortKey);
      std::sort(b.begin(), b.end(), bySortKey);
      for (size_t i = 0; i < a.size(); ++i)
        EXPECT_TRUE(SameLine(a[i], b[i]))
            << f << " " << name << "\n ezdxf: " << a[i] << "\n   ours: " << b[i];
    }
  }
}

}  // namespace
}  // namespace dxf_test
