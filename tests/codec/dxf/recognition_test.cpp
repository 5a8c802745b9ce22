// Recognition (ASCII by the quick test or the record test, binary by its sentinel) and the
// entry point's results and callback calls.

#include <sys/stat.h>

#include "dxf_test_support.h"

namespace dxf_test {
namespace {

// Writes small files to temporary paths and checks first how CDXF_File classifies them, then what
// a call through the loader's entry point leaves behind. Recognised covers the first step alone,
// while the DxfEntry tests compare result, file type, callback calls and document content. Binary
// supplies the binary input for both.
constexpr char kSentinel[] = "AutoCAD Binary DXF\r\n\x1a";

std::string Binary(size_t offset) {
  std::string bytes(offset, ' ');
  // sizeof also counts the literal's closing zero, so the -1 leaves the 21 sentinel characters;
  // the zero byte is then added explicitly as the 22nd.
  bytes.append(kSentinel, sizeof kSentinel - 1);
  bytes.push_back('\0');
  bytes += std::string(40, '\x01');
  return bytes;
}

int Recognised(std::string const& text) {
  TempPath path("check.dxf");
  WriteText(path.path(), text);
  CDXF_File file(path.path(), nullptr);
  // A refused file is reported as 0, which is what format 0 means in the table of cases.
  if (!file.CheckFile()) return 0;
  return file.fileFormat;
}

TEST(DxfRecognition, QuickAndRecordTests) {
  // The record test reads 20 pairs and charges each end of the input after the third: a
  // header as short as one variable would not make up for them.
  Dxf h;
  h.Section("HEADER").G(9, "$ACADVER").G(1, "AC1009");
  // Eight variables of two pairs each add 16 pairs, so that with the section start and $ACADVER
  // the 20 pairs read do not run into the end of the text.
  for (int i = 0; i < 8; ++i) h.G(9, "$V" + std::to_string(i)).I(70, i);
  const std::string header = h.EndSec().text;
  const struct {
    char const* name;
    std::string text;
    int format;
  } cases[] = {
      {"bare 0", "0\nSECTION\n", 1},
      {"two blanks", "  0\nSECTION\n", 1},
      {"text without digits", "HELLO\nSECTION\n", 1},
      {"comment, then a header", Dxf().G(999, "made by hand").text + header + "  0\nEOF\n", 1},
      {"third code no integer", "999\nc\n  9\n$X\nabc\n1\n  0\nEOF\n", 0},
      {"ends within three pairs", "999\ncomment\n", 0},
      {"plain text", "hello world\nthis is no drawing\n", 0},
      {"empty", "", 0},
      {"sentinel at 0", Binary(0), 4},
      {"sentinel one byte later", Binary(1), 0},
  };
  for (auto const& c : cases) EXPECT_EQ(Recognised(c.text), c.format) << c.name;
}

TEST(DxfEntry, AsciiProbeAndLoad) {
  TempPath path("entry.dxf");
  WriteText(path.path(), InEntities(Dxf().Line(0, 0, 1, 1).text));
  auto probe = LoadFile(path.path(), 1);
  EXPECT_EQ(probe->result, 1);
  EXPECT_EQ(probe->options.fileType, FileLoaderTypeDXFAscii);
  // The callback has its own numbering: ASCII is fileFormat 1 but 4 here, and binary is fileFormat
  // 4 but 5 in the callback.
  EXPECT_EQ(probe->callback.fileTypes, std::vector<int>{4});
  // A probe, with second argument 1, reports the type but reads no entities; the load with 0 below
  // brings in the line.
  EXPECT_EQ(probe->doc->GetNumEntities(VORNEntityCategoryMain), 0);
  auto load = LoadFile(path.path(), 0);
  EXPECT_EQ(load->result, 1);
  EXPECT_EQ(load->callback.fileTypes, std::vector<int>{4});
  EXPECT_EQ(load->NumEntities(), 1);
}

TEST(DxfEntry, BinaryOpensEmpty) {
  TempPath path("binary.dxf");
  WriteText(path.path(), Binary(0));
  auto load = LoadFile(path.path(), 0);
  EXPECT_EQ(load->result, 1);
  EXPECT_EQ(load->options.fileType, FileLoaderTypeDXFBinary);
  EXPECT_EQ(load->callback.fileTypes, std::vector<int>{5});
  // Binary input is recognised and reported as a success, yet nothing of it reaches the document.
  EXPECT_EQ(load->Library(), nullptr);
  EXPECT_EQ(load->doc->GetNumEntities(VORNEntityCategoryMain), 0);
}

TEST(DxfEntry, NotDxfLeavesEverythingAlone) {
  TempPath text("text.dxf");
  WriteText(text.path(), "hello world\nthis is no drawing\n");
  TempPath empty("empty.dxf");
  WriteText(empty.path(), "");
  TempPath directory("dir");
  ASSERT_EQ(::mkdir(directory.c_str(), 0700), 0);
  const std::string missing = text.path() + ".missing";
  for (std::string const& name : {text.path(), empty.path(), directory.path(), missing}) {
    auto loaded = LoadFile(name, 0);
    EXPECT_EQ(loaded->result, 0) << name;
    EXPECT_EQ(loaded->options.fileType, FileLoaderTypeNone) << name;
    EXPECT_TRUE(loaded->callback.fileTypes.empty()) << name;
  }
  ::rmdir(directory.c_str());
  EXPECT_EQ(DXFLoadFile(nullptr, 0), 0);
  SDllLoadOptions noDocument;
  noDocument.fileName = text.c_str();
  EXPECT_EQ(DXFLoadFile(&noDocument, 0), 0);
}

}  // namespace
}  // namespace dxf_test
