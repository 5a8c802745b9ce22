#pragma once

// The names in a directory, and a scratch directory of the test's own that is removed with
// what it holds (one level of subdirectories) when it goes out of scope.

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace test_support {

// The names in dir, "." and ".." left out, in name order; none when it cannot be read.
inline std::vector<std::string> DirectoryEntries(std::string const& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

class ScratchDirectory {
 public:
  // A new directory "<prefix>XXXXXX" in the test's temporary directory; path() is empty when
  // it could not be made.
  explicit ScratchDirectory(std::string const& prefix) {
    std::string pattern = std::string(::testing::TempDir()) + prefix + "XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchDirectory() {
    if (path_.empty()) return;
    for (std::string const& name : DirectoryEntries(path_)) {
      const std::string inner = path_ + "/" + name;
      for (std::string const& deeper : DirectoryEntries(inner)) ::unlink((inner + "/" + deeper).c_str());
      if (::unlink(inner.c_str()) != 0) ::rmdir(inner.c_str());
    }
    ::rmdir(path_.c_str());
  }
  ScratchDirectory(ScratchDirectory const&) = delete;
  ScratchDirectory& operator=(ScratchDirectory const&) = delete;
  std::string const& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace test_support
