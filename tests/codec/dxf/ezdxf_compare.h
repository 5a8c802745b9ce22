#pragma once

// The geometry of a DXF file as ezdxf reads it against our reader's: dxf_view.py prints, from
// ezdxf's entities and by this reader's rules, the child lines that layout-probe --dump prints
// (geometry_dump.h); these helpers run it and compare the lines, numbers within 1e-9 relative.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "probe_runner.h"

namespace dxf_test {

using Structures = std::map<std::string, std::vector<std::string>>;

struct Viewed {
  std::string status;
  Structures structures;
};

// "structure <name>[ top|ref <n>]" headers and their two-blank child lines.
inline Structures ParseDump(std::string const& text, bool probe) {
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

// What a shell command prints on its standard output.
inline std::string Capture(std::string const& command) {
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, n);
    ::pclose(pipe);
  }
  return text;
}

// Runs dxf_view.py on the files (paths below root, which ends in "/", or absolute ones with an
// empty root); the views by the paths as given.
inline std::map<std::string, Viewed> RunView(std::vector<std::string> const& files,
                                             std::string const& root) {
  std::string command = "/usr/bin/python3 " + gdsii_test::Quoted(QUILLON_EZDXF_VIEW);
  for (std::string const& f : files) command += " " + gdsii_test::Quoted(root + f);
  const std::string text = Capture(command + " 2>/dev/null");
  std::map<std::string, Viewed> out;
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

inline const std::regex kNumber(R"(-?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:e[-+]?[0-9]+)?|-?inf|nan)");

// The line with its numbers rounded, for a sort that puts nearly equal lines side by side.
inline std::string SortKey(std::string const& line) {
  std::string out;
  auto last = line.cbegin();
  for (std::sregex_iterator it(line.begin(), line.end(), kNumber), e; it != e; ++it) {
    out.append(last, line.cbegin() + it->position());
    char v[32];
    std::snprintf(v, sizeof v, "%.6g", std::stod(it->str()) + 0.0);  // -0 sorts as 0
    out += v;
    last = line.cbegin() + it->position() + it->length();
  }
  out.append(last, line.cend());
  return out;
}

inline bool SameLine(std::string const& a, std::string const& b) {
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

// Compares two views structure by structure as sorted line lists; adds a failure per
// difference, prefixed with what.
inline void ExpectSameStructures(Structures const& theirs, Structures const& ours,
                                 std::string const& what) {
  for (auto const& [name, lines] : theirs) {
    const auto it = ours.find(name);
    if (it == ours.end()) {
      EXPECT_TRUE(lines.empty()) << what << " " << name;
      continue;
    }
    ASSERT_EQ(it->second.size(), lines.size()) << what << " " << name;
    std::vector<std::string> a = lines, b = it->second;
    auto bySortKey = [](std::string const& x, std::string const& y) {
      return SortKey(x) < SortKey(y);
    };
    std::sort(a.begin(), a.end(), bySortKey);
    std::sort(b.begin(), b.end(), bySortKey);
    for (size_t i = 0; i < a.size(); ++i)
      EXPECT_TRUE(SameLine(a[i], b[i]))
          << what << " " << name << "\n ezdxf: " << a[i] << "\n   ours: " << b[i];
  }
}

}  // namespace dxf_test
