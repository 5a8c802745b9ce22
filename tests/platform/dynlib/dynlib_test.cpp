#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "dynlib.h"

TEST(DynamicLibraries, OnlyCodecNamesAreAccepted) {
  struct Case {
    char const* name;
    char const* file;  // the library file it maps to in the library directory; null: refused
  } cases[] = {
      {"gdsiicodec.dll", "libgdsiicodec.so"},
      {"gerbercodec.dll", "libgerbercodec.so"},
      {"probecodec.dll", "libprobecodec.so"},
      {"codec.dll", nullptr},
      {"GDSIIcodec.dll", nullptr},
      {"../xcodec.dll", nullptr},
      {"../x.dll", nullptr},
      {"a/b.dll", nullptr},
      {"/tmp/xcodec.dll", nullptr},
      {"x1codec.dll", nullptr},
      {"gdsiicodec.so", nullptr},
      {"gdsii.so", nullptr},
      {"gdsiicodec", nullptr},
      {"", nullptr},
      {nullptr, nullptr},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    EXPECT_EQ(dynlib::IsCodecLibraryName(c.name), c.file != nullptr);
    if (c.file) {
      EXPECT_EQ(dynlib::LibraryPath(c.name), dynlib::LibraryDirectory() + "/" + c.file);
    } else {
      EXPECT_EQ(dynlib::LibraryPath(c.name), "");
      EXPECT_EQ(dynlib::Load(c.name), nullptr);
    }
  }
}

// A library that exists only in the current directory is never loaded, whatever the name.
TEST(DynamicLibraries, IgnoresTheCurrentDirectory) {
  std::string pattern = (std::filesystem::temp_directory_path() / "quillon-dynlib-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::string directory = pattern;
  const std::string copy = directory + "/libcwdonlycodec.so";
  std::filesystem::copy_file(dynlib::LibraryDirectory() + "/libprobecodec.so", copy);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(directory);

  EXPECT_EQ(dynlib::Load("cwdonlycodec.dll"), nullptr);
  EXPECT_EQ(::dlopen(copy.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "it was mapped";

  std::filesystem::current_path(before);
  std::filesystem::remove_all(directory);
}

TEST(DynamicLibraries, LoadsBesideItsOwnModule) {
  // The default directory is the one of the module holding the layer: here the test binary,
  // in build/bin, where libprobecodec.so was built.
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
  ASSERT_GT(n, 0);
  std::string exe(self, static_cast<size_t>(n));
  EXPECT_EQ(dynlib::LibraryDirectory(), exe.substr(0, exe.rfind('/')));
  EXPECT_EQ(dynlib::LibraryPath("probecodec.dll"), dynlib::LibraryDirectory() + "/libprobecodec.so");

  dynlib::Handle h = dynlib::Load("probecodec.dll");
  ASSERT_NE(h, nullptr);
  auto answer = reinterpret_cast<int (*)()>(dynlib::FindSymbol(h, "probe_answer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(dynlib::FindSymbol(h, "no_such_symbol"), nullptr);
  dynlib::Free(h);
  dynlib::Free(nullptr);

  EXPECT_EQ(dynlib::Load("missingcodec.dll"), nullptr);

  // A directory set for tests replaces the default, and clearing it restores the default.
  dynlib::SetLibraryDirectory("/nonexistent");
  EXPECT_EQ(dynlib::Load("probecodec.dll"), nullptr);
  dynlib::SetLibraryDirectory("");
  EXPECT_EQ(dynlib::LibraryDirectory(), exe.substr(0, exe.rfind('/')));
}

// An absolute path opens that very file; a relative or empty one is refused, even when the
// file lies in the current directory.
TEST(DynamicLibraries, LoadsByAbsolutePathOnly) {
  const std::string probe = dynlib::LibraryDirectory() + "/libprobecodec.so";
  dynlib::Handle h = dynlib::LoadAbsolute(probe.c_str());
  ASSERT_NE(h, nullptr);
  EXPECT_NE(dynlib::FindSymbol(h, "probe_answer"), nullptr);
  dynlib::Free(h);

  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dynlib::LibraryDirectory());
  for (char const* refused : {"libprobecodec.so", "./libprobecodec.so", "", static_cast<char const*>(nullptr)}) {
    SCOPED_TRACE(refused ? refused : "(null)");
    EXPECT_EQ(dynlib::LoadAbsolute(refused), nullptr);
  }
  std::filesystem::current_path(before);
  EXPECT_EQ(dynlib::LoadAbsolute("/nonexistent/libprobecodec.so"), nullptr);
}
