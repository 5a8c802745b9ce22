// A DXF load whose document runs out of memory fails with how far it came and stops: it never
// answers success with less than the file holds.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dxf_test_support.h"
#include "scarce_document.h"

namespace {

TEST(DxfLoadOutOfMemory, LoadFailsWithTheCountReached) {
  std::string entities;
  for (int i = 0; i < 2000; ++i) {
    entities += "  0\nPOINT\n  8\n0\n 10\n" + std::to_string(i) + ".0\n 20\n0.0\n";
  }
  entities += "  0\nLWPOLYLINE\n  8\n0\n 90\n2\n 10\n0.0\n 20\n0.0\n 10\n5.0\n 20\n5.0\n";
  const std::string text = dxf_test::InEntities(entities);
  dxf_test::TempPath path("scarce.dxf");
  dxf_test::WriteText(path.path(), text);
  for (int allowed : {0, 1, 1000}) {
    SCOPED_TRACE(allowed);
    auto doc = std::make_unique<test_support::CScarceDocument>(allowed);
    SDllLoadOptions options;
    options.fileName = const_cast<char*>(path.path().c_str());
    options.applicationInterface = doc.get();
    ASSERT_EQ(DXFLoadFile(&options, 1), 1);
    const int probed = doc->made;
    EXPECT_EQ(DXFLoadFile(&options, 0), 0);
    EXPECT_EQ(std::string(options.message),
              "out of memory after " + std::to_string(doc->made - probed) + " entities");
  }
  // With enough memory the same file loads whole.
  auto loaded = dxf_test::LoadFile(path.path());
  EXPECT_EQ(loaded->result, 1);
  EXPECT_EQ(loaded->NumEntities(), 2001);
}

}  // namespace
