#pragma once

// Runs build/bin/layout-probe (beside the test executable) and reads its output back, and finds
// the shared corpus beside the project.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace gdsii_test {

inline std::string ExecutableDirectory() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = '\0';
  std::string s(path);
  return s.substr(0, s.rfind('/'));
}

inline std::string ProbePath() { return ExecutableDirectory() + "/layout-probe"; }

inline std::string Quoted(std::string const& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct ProbeRun {
  int status = -1;
  std::string out;
};

// Runs a shell command; its exit status and what it wrote to its standard output.
inline ProbeRun RunCommand(std::string const& command) {
  ProbeRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) run.out.append(chunk, n);
  const int raw = ::pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

// Runs the probe with the arguments; environment assignments may precede it in prefix.
inline ProbeRun RunProbe(std::vector<std::string> const& args, std::string const& prefix = "") {
  std::string command = prefix + Quoted(ProbePath());
  for (auto const& a : args) command += " " + Quoted(a);
  return RunCommand(command + " 2>/dev/null");
}

struct ProbeLayer {
  bool none = false;
  int fileId = 0;
  int layer = 0;
  int datatype = 0;
  std::map<std::string, long long> kinds;
};

struct ProbeSummary {
  bool wellFormed = false;
  int type = 0;
  std::string typeName;
  double units[2] = {0, 0};
  long long structures = -1;
  std::vector<std::string> tops;
  std::vector<ProbeLayer> layers;
  bool hasBox = false;
  double box[4] = {0, 0, 0, 0};

  long long Count(std::string const& kind) const {
    long long n = 0;
    for (auto const& l : layers) {
      const auto it = l.kinds.find(kind);
      if (it != l.kinds.end()) n += it->second;
    }
    return n;
  }
};

inline bool ParseDouble(std::string const& s, double& v) {
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Reads the probe's output; wellFormed only when every line is in its place and well made.
inline ProbeSummary ParseProbe(std::string const& text) {
  ProbeSummary p;
  std::istringstream in(text);
  std::string line;
  auto next = [&]() -> bool { return static_cast<bool>(std::getline(in, line)); };
  auto starts = [&](char const* prefix) { return line.rfind(prefix, 0) == 0; };
  if (!next() || !starts("type ")) return p;
  {
    std::istringstream l(line.substr(5));
    l >> p.type;
    std::getline(l >> std::ws, p.typeName);
  }
  if (!next() || !starts("units ")) return p;
  {
    std::istringstream l(line.substr(6));
    std::string a, b;
    l >> a >> b;
    if (!ParseDouble(a, p.units[0]) || !ParseDouble(b, p.units[1])) return p;
  }
  if (!next() || !starts("structures ")) return p;
  p.structures = std::stoll(line.substr(11));
  if (!next() || !starts("tops ")) return p;
  const long long tops = std::stoll(line.substr(5));
  for (long long i = 0; i < tops; ++i) {
    if (!next() || !starts("top ")) return p;
    p.tops.push_back(line.substr(4));
  }
  while (next() && starts("layer ")) {
    std::istringstream l(line.substr(6));
    ProbeLayer row;
    std::string first;
    l >> first;
    if (first == "none") {
      row.none = true;
    } else {
      row.fileId = std::stoi(first);
      l >> row.layer >> row.datatype;
    }
    std::string item;
    while (l >> item) {
      const size_t eq = item.find('=');
      if (eq == std::string::npos) return p;
      row.kinds[item.substr(0, eq)] = std::stoll(item.substr(eq + 1));
    }
    p.layers.push_back(row);
  }
  if (line == "bbox none") {
    p.hasBox = false;
  } else if (starts("bbox ")) {
    std::istringstream l(line.substr(5));
    for (double& v : p.box) {
      std::string s;
      l >> s;
      if (!ParseDouble(s, v)) return p;
    }
    p.hasBox = true;
  } else {
    return p;
  }
  p.wellFormed = !next();
  return p;
}

// The shared corpus beside the project, or "" when it is not there.
inline std::string CorpusDirectory() {
  const std::string dir = std::string(QUILLON_SOURCE_DIR) + "/../shared/corpus";
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return std::string();
  ::closedir(d);
  return dir;
}

// Paths relative to root of every file below it whose name ends in one of the suffixes.
inline void FindFiles(std::string const& root, std::string const& relative,
                      std::vector<std::string> const& suffixes, std::vector<std::string>& out) {
  DIR* d = ::opendir((root + "/" + relative).c_str());
  if (d == nullptr) return;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string rel = relative.empty() ? name : relative + "/" + name;
    if (e->d_type == DT_DIR) {
      FindFiles(root, rel, suffixes, out);
      continue;
    }
    for (auto const& s : suffixes) {
      if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) {
        out.push_back(rel);
        break;
      }
    }
  }
  ::closedir(d);
}

// The GDSII files of the corpus (paths relative to it) whose names end in one of the
// suffixes, in name order.
inline std::vector<std::string> CorpusGdsiiFiles(std::string const& corpus,
                                                 std::vector<std::string> const& suffixes) {
  std::vector<std::string> files;
  for (char const* folder : {"gdspy", "gdstk", "gf180mcu", "klayout", "synthetic"})
    FindFiles(corpus, folder, suffixes, files);
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace gdsii_test
