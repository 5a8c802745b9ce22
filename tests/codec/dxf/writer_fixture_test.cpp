// The written file as a whole: a fixture document written byte for byte, and what the
// compression kinds and output types change about it.

#include <zlib.h>

#include "dxf_writer_support.h"
#include "sha256.h"

namespace dxf_test {
namespace {

// Reads the file back through zlib in chunks of up to 4096 bytes. gzread returns 0 at the end and
// a negative number on an error, so the loop stops on both and keeps what came before. A file that
// can't be opened gives an empty string.
std::string Unzip(std::string const& path) {
  gzFile gz = gzopen(path.c_str(), "rb");
  std::string out;
  char buffer[4096];
  int n = 0;
  while (gz != nullptr && (n = gzread(gz, buffer, sizeof buffer)) > 0) out.append(buffer, n);
  if (gz != nullptr) gzclose(gz);
  return out;
}

// The digest covers saved.text as a whole, so a change of any byte, a line ending included, needs
// a new value here and perhaps a new size below.
constexpr char kFixtureSha256[] =
    "23d99f93e0bc769674d3949f822896d8130f36c80b8626de9cc4110655238e95";

TEST(DxfWriterFixture, WrittenByteForByte) {
  Doc d;
  BuildFixture(d);
  Saved saved = SaveWith(d.doc, FixtureSetup().options);
  ASSERT_EQ(saved.result, 1);
  EXPECT_EQ(saved.text.size(), 1573u);
  // EXPECT rather than ASSERT, so that after a mismatch the pair comparison below still runs and
  // shows which records differ.
  EXPECT_EQ(test_support::Sha256Hex(saved.text), kFixtureSha256) << saved.text;
  // The same records are expected twice: inside the block TOP and again in ENTITIES.
  const std::string top =
      "0 LINE|8 B|10 0.0|20 0.0|30 0.0|11 10.0|21 5.0|31 0.0|"
      "0 INSERT|2 CELL|8 DEFAULT_LAYER|10 20.0|20 0.0|30 0.0|50 90.0|"
      "0 CIRCLE|8 METAL_1|10 5.0|20 5.0|30 0.0|40 2.0|"
      "0 TEXT|8 B|10 1.0|20 2.0|30 0.0|40 2.5|1 Hi|11 1.0|21 2.0|31 0.0";
  std::string vertices;
  for (char const* xy : {"10 0.0|20 0.0", "10 1.0|20 0.0", "10 1.0|20 1.0", "10 0.0|20 1.0"})
    vertices += std::string("0 VERTEX|8 METAL_1|") + xy + "|30 0.0|";
  // Colour -3 marks layer B as switched off, since DXF uses the sign of group 62 for that; 70 3 is
  // the number of entries in the table.
  EXPECT_EQ(Join(saved.pairs),
            "0 SECTION|2 HEADER|9 $ACADVER|1 AC1009|0 ENDSEC|0 SECTION|2 TABLES|0 TABLE|2 LAYER|"
            "70 3|0 LAYER|2 METAL_1|70 0|62 2|6 CONTINUOUS|0 LAYER|2 B|70 0|62 -3|6 CONTINUOUS|"
            "0 LAYER|2 DEFAULT_LAYER|70 0|62 255|6 CONTINUOUS|0 ENDTAB|0 ENDSEC|0 SECTION|"
            "2 BLOCKS|0 BLOCK|2 CELL|70 64|10 0.0|20 0.0|30 0.0|3 CELL|0 POLYLINE|8 METAL_1|66 1|"
            "10 0.0|20 0.0|30 0.0|70 1|" +
                vertices + "0 SEQEND|0 ENDBLK|0 BLOCK|2 TOP|70 64|10 0.0|20 0.0|30 0.0|3 TOP|" +
                top + "|0 ENDBLK|0 ENDSEC|0 SECTION|2 ENTITIES|" + top + "|0 ENDSEC|0 EOF");
}

TEST(DxfWriterFixture, CompressionAndOutputType) {
  Doc d;
  BuildFixture(d);
  const std::string plain = SaveWith(d.doc, FixtureSetup().options).text;
  // Without this check, the comparisons with plain below could pass on two empty strings.
  ASSERT_FALSE(plain.empty());
  {
    // The save is called directly here because the result has to be unzipped before it can be
    // compared.
    SaveSetup setup = FixtureSetup();
    setup.options.compression = CompressionGzip;
    TempPath path("fixture.dxf.gz");
    setup.options.fileName = const_cast<char*>(path.c_str());
    setup.options.sourceInterface = &d.doc;
    EXPECT_EQ(DXFSaveFile(&setup.options), 1);
    EXPECT_EQ(Unzip(path.path()), plain);
  }
  {
    SaveSetup setup = FixtureSetup();
    // Discarding still counts as a success and still creates the file, but with nothing in it.
    setup.options.compression = CompressionDiscard;
    Saved saved = SaveWith(d.doc, setup.options);
    EXPECT_EQ(saved.result, 1);
    EXPECT_TRUE(saved.exists);
    EXPECT_TRUE(saved.text.empty());
  }
  {
    SaveSetup setup = FixtureSetup();
    // Asking for binary DXF changes nothing: the text comes out the same.
    setup.options.outputFileType = FileLoaderTypeDXFBinary;
    EXPECT_EQ(SaveWith(d.doc, setup.options).text, plain);
  }
}

}  // namespace
}  // namespace dxf_test
