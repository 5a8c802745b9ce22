#pragma once

// The geometry of a DXF file as ezdxf reads it against our reader's: dxf_view.py prints, from
// ezdxf's entities and by this reader's rules, the child lines that layout-probe --dump prints
// (geometry_dump.h); these helpers run it and compare the lines, numbers within 1e-9 relative.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <iterator>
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

// The length of the number that starts at s[i] (an optional minus, digits with an optional
// point or a point and digits, an optional exponent; or inf, -inf, nan), 0 when none does.
inline size_t NumberAt(std::string const& s, size_t i) {
  auto digit = [&s](size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
  size_t k = i;
  if (k < s.size() && s[k] == '-') ++k;
  if (s.compare(k, 3, "inf") == 0) return k + 3 - i;
  if (k == i && s.compare(k, 3, "nan") == 0) return 3;
  if (digit(k)) {
    while (digit(k)) ++k;
    if (k < s.size() && s[k] == '.') ++k;
    while (digit(k)) ++k;
  } else if (k < s.size() && s[k] == '.' && digit(k + 1)) {
    ++k;
    while (digit(k)) ++k;
  } else {
    return 0;
  }
  if (k < s.size() && s[k] == 'e') {
    size_t e = k + 1;
    if (e < s.size() && (s[e] == '-' || s[e] == '+')) ++e;
    if (digit(e)) {
      while (digit(e)) ++e;
      k = e;
    }
  }
  return k - i;
}

// A line cut into its texts between numbers and its numbers, left to right.
inline void SplitNumbers(std::string const& s, std::vector<std::string>& text,
                         std::vector<double>& numbers) {
  size_t last = 0;
  for (size_t i = 0; i < s.size();) {
    const size_t n = NumberAt(s, i);
    if (n == 0) {
      ++i;
      continue;
    }
    text.push_back(s.substr(last, i - last));
    numbers.push_back(std::strtod(s.substr(i, n).c_str(), nullptr));
    i += n;
    last = i;
  }
  text.push_back(s.substr(last));
}

// The line with its numbers rounded, for a sort that puts nearly equal lines side by side.
inline std::string SortKey(std::string const& line) {
  std::vector<std::string> text;
  std::vector<double> numbers;
  SplitNumbers(line, text, numbers);
  std::string out = text[0];
  for (size_t i = 0; i < numbers.size(); ++i) {
    char v[32];
    // -0, and what lies within the comparison's tolerance of 0, sorts as 0.
    std::snprintf(v, sizeof v, "%.6g", std::fabs(numbers[i]) < 1e-9 ? 0.0 : numbers[i]);
    out += v;
    out += text[i + 1];
  }
  return out;
}

inline bool SameLine(std::string const& a, std::string const& b) {
  std::vector<std::string> ta, tb;
  std::vector<double> na, nb;
  SplitNumbers(a, ta, na);
  SplitNumbers(b, tb, nb);
  if (ta != tb || na.size() != nb.size()) return false;
  for (size_t i = 0; i < na.size(); ++i) {
    const double scale = std::max({1.0, std::fabs(na[i]), std::fabs(nb[i])});
    if (!(std::fabs(na[i] - nb[i]) <= 1e-9 * scale)) return false;
  }
  return true;
}

// Lines sorted by their sort keys, each key computed once.
inline std::vector<std::pair<std::string, std::string>> ByKey(std::vector<std::string> const& lines) {
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(lines.size());
  for (std::string const& l : lines) out.emplace_back(SortKey(l), l);
  std::sort(out.begin(), out.end());
  return out;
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
    const auto a = ByKey(lines), b = ByKey(it->second);
    if (a.size() != b.size()) {
      // The lines whose keys only one side holds, a few of each.
      std::vector<std::pair<std::string, std::string>> onlyA, onlyB;
      auto byKeyOnly = [](auto const& x, auto const& y) { return x.first < y.first; };
      std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(onlyA), byKeyOnly);
      std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(onlyB), byKeyOnly);
      std::string shown;
      for (size_t i = 0; i < onlyA.size() && i < 5; ++i) shown += "\n expected: " + onlyA[i].second;
      for (size_t i = 0; i < onlyB.size() && i < 5; ++i) shown += "\n     ours: " + onlyB[i].second;
      ADD_FAILURE() << what << " " << name << ": " << a.size() << " lines expected, " << b.size()
                    << " ours" << shown;
      continue;
    }
    for (size_t i = 0; i < a.size(); ++i)
      EXPECT_TRUE(SameLine(a[i].second, b[i].second))
          << what << " " << name << "\n ezdxf: " << a[i].second << "\n   ours: " << b[i].second;
  }
}

}  // namespace dxf_test
