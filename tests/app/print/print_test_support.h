/*
 * Gives a test a private directory that disappears with its object, and moves file contents as raw
 * bytes.
 */
#pragma once

// A scratch directory and the reading of whole files for the export tests.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "file_size_limit.h"

class CScratch {
 public:
  CScratch() {
    std::string pattern = std::string(::testing::TempDir()) + "print_XXXXXX";
    // mkdtemp fills in the X's in place; if it fails, path stays empty and the destructor deletes
    // nothing.
    if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~CScratch() {
    if (path.empty()) return;
    for (std::string const& name : test_support::DirectoryEntries(path)) {
      const std::string inner = path + "/" + name;
      // unlink refuses a directory, so rmdir takes over; that removes only an empty one, so nested
      // files would keep the scratch directory alive.
      if (::unlink(inner.c_str()) != 0) ::rmdir(inner.c_str());
    }
    ::rmdir(path.c_str());
  }
  std::string File(std::string const& name) const { return path + "/" + name; }
  std::string path;
};

inline std::string ReadWhole(std::string const& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWhole(std::string const& name, std::string const& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << bytes;
}
