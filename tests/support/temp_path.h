#pragma once

// A file name in the test's temporary directory, unique in the process (prefix, process id, a
// serial number and the tag), whose file is removed when the name goes out of scope.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>

namespace test_support {

class TempPath {
 public:
  TempPath(char const* prefix, std::string const& tag) {
    static std::atomic<int> serial{0};
    path_ = std::string(::testing::TempDir()) + prefix + std::to_string(::getpid()) + "_" +
            std::to_string(serial++) + "_" + tag;
  }
  ~TempPath() { std::remove(path_.c_str()); }
  TempPath(TempPath const&) = delete;
  TempPath& operator=(TempPath const&) = delete;
  std::string const& path() const { return path_; }
  std::string const& str() const { return path_; }
  char* c_str() const { return const_cast<char*>(path_.c_str()); }

 private:
  std::string path_;
};

}  // namespace test_support
