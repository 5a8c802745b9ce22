#pragma once

// The fixture of the loader tests that link modelapi_core: a scratch directory, the fakes' log
// and the scenario of fake libraries the loader is pointed at.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document.h"
#include "dynlib.h"
#include "entry_points.h"
#include "fake_codec_harness.h"
#include "file_loader.h"
#include "vorn_options.h"

namespace loader_test {

using namespace fake_codec;

class LoaderTest : public ::testing::Test {
 protected:
  void TearDown() override { dynlib::SetLibraryDirectory(""); }

  // Points the loader at a scenario directory; "" gives an empty directory, where no library
  // exists.
  void UseScenario(std::string const& scenario) {
    if (scenario.empty()) {
      libraries = scratch.path + "/no-libraries";
      fs::create_directories(libraries);
    } else {
      libraries = ScenarioDirectory(scenario);
    }
    dynlib::SetLibraryDirectory(libraries);
  }

  // A file whose first line tells the fakes which of them take it.
  std::string WriteInput(std::string const& firstLine, std::string const& name = "input.dat") {
    const std::string path = scratch.path + "/" + name;
    WriteText(path, firstLine + "\nthe rest of the file\n");
    return path;
  }

  // No library of the scenario is left loaded.
  void ExpectNothingLoaded() const { EXPECT_EQ(StillLoaded(libraries), std::vector<std::string>{}); }

  Scratch scratch;
  std::string libraries;
};

}  // namespace loader_test
