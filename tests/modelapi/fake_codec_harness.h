#pragma once

// What the loader's tests share: a scratch directory per test, the call log the fake format
// libraries write (see fake_codec.cpp), the check that no library is left loaded, and the
// reading of what a fake saver saw.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fake_codec {

namespace fs = std::filesystem;

// The format words in the loader's probe order.
inline const std::vector<std::string> kWords = {"gdsii", "dxf", "gerber", "oasis", "orcad", "markup"};

inline std::string ScenarioDirectory(std::string const& scenario) {
  return std::string(FAKE_CODEC_ROOT) + "/" + scenario;
}

inline void WriteText(std::string const& path, std::string const& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

inline std::string ReadText(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<std::string> Lines(std::string const& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The value of "key=value" among the blank-separated fields of a log line, or "".
inline std::string FieldOf(std::string const& line, std::string const& key) {
  std::istringstream in(line);
  for (std::string field; in >> field;) {
    if (field.rfind(key + "=", 0) == 0) return field.substr(key.size() + 1);
  }
  return std::string();
}

// The log of the fake libraries, each line cut to what it says about binding and calls:
// "<word> attach", "<word> detach", "<word> api_load_file <checkOnly>",
// "<word> api_save_file <outputFileType>".
inline std::vector<std::string> Summary(std::vector<std::string> const& raw) {
  std::vector<std::string> lines;
  for (auto const& line : raw) {
    std::istringstream in(line);
    std::string word, what, flag;
    in >> word >> what >> flag;
    lines.push_back(what == "attach" || what == "detach" ? word + " " + what
                                                         : word + " " + what + " " + flag);
  }
  return lines;
}

// Log expectations: a library bound and freed without a call, with a probe only, with a probe
// and a load, and with a save.
inline std::vector<std::string> Bound(std::string const& w) { return {w + " attach", w + " detach"}; }
inline std::vector<std::string> Probed(std::string const& w) {
  return {w + " attach", w + " api_load_file 1", w + " detach"};
}
inline std::vector<std::string> Loaded(std::string const& w) {
  return {w + " attach", w + " api_load_file 1", w + " api_load_file 0", w + " detach"};
}
inline std::vector<std::string> Saved(std::string const& w, int type) {
  return {w + " attach", w + " api_save_file " + std::to_string(type), w + " detach"};
}
inline std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (auto const& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The format words whose library in directory is still mapped into the process.
inline std::vector<std::string> StillLoaded(std::string const& directory) {
  std::vector<std::string> words;
  for (auto const& w : kWords) {
    const std::string path = directory + "/lib" + w + "codec.so";
    if (void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
      ::dlclose(h);
      words.push_back(w);
    }
  }
  return words;
}

// What a fake saver wrote: its "key=value" lines, and the "layer=" lines in order.
struct Seen {
  std::map<std::string, std::string> fields;
  std::vector<std::string> layers;

  double Number(std::string const& key) const {
    auto it = fields.find(key);
    double value = -12345.0;
    if (it != fields.end())
      std::from_chars(it->second.data(), it->second.data() + it->second.size(), value);
    return value;
  }
};

inline Seen ReadSeen(std::string const& path) {
  Seen seen;
  for (auto const& line : Lines(ReadText(path))) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    if (key == "layer") seen.layers.push_back(line.substr(eq + 1));
    else seen.fields[key] = line.substr(eq + 1);
  }
  return seen;
}

// A scratch directory for one test, with the fakes' log file in it; removed at the end.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "quillon-loader-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
    EXPECT_FALSE(path.empty()) << "no scratch directory";
    logPath = path + "/calls.log";
    ::setenv("QUILLON_FAKE_CODEC_LOG", logPath.c_str(), 1);
  }
  ~Scratch() {
    ::unsetenv("QUILLON_FAKE_CODEC_LOG");
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
  Scratch(Scratch const&) = delete;
  Scratch& operator=(Scratch const&) = delete;

  std::vector<std::string> RawLog() const { return Lines(ReadText(logPath)); }
  std::vector<std::string> Log() const { return Summary(RawLog()); }
  void ClearLog() const {
    std::error_code ignored;
    fs::remove(logPath, ignored);
  }

  std::string path;
  std::string logPath;
};

}  // namespace fake_codec
