#include <gtest/gtest.h>

#include <unistd.h>

#include "dynlib.h"

TEST(DynamicLibraries, OnlyCodecNamesAreAccepted) {
  struct Case {
    char const* name;
    bool accepted;
  } cases[] = {
      {"gdsiicodec.dll", true},   {"gerbercodec.dll", true}, {"probecodec.dll", true},
      {"codec.dll", false},       {"GDSIIcodec.dll", false}, {"../xcodec.dll", false},
      {"/tmp/xcodec.dll", false}, {"x1codec.dll", false},    {"gdsiicodec.so", false},
      {"gdsiicodec", false},      {"", false},               {nullptr, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    EXPECT_EQ(dynlib::IsCodecLibraryName(c.name), c.accepted);
    EXPECT_EQ(dynlib::LibraryPath(c.name).empty(), !c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(dynlib::Load(c.name), nullptr);
    }
  }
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
