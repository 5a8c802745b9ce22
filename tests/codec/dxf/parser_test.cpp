// The group-code parser: line rule, typed reads and recognised names.

#include <cmath>
#include <limits>

#include "dxf_parser.h"
#include "dxf_test_support.h"

namespace dxf_test {
namespace {

// A parser open on a file holding the text.
struct OpenParser {
  // Only records whether the file opened; tests that depend on it check opened themselves.
  explicit OpenParser(std::string const& text, bool gzip = false) : path("parser.dxf") {
    if (gzip) {
      WriteGzip(path.path(), text);
    } else {
      WriteText(path.path(), text);
    }
    parser = std::make_unique<CDXF_Parser>(path.path());
    opened = parser->OpenFile();
  }
  // The parser holding the one line as its current line.
  static std::unique_ptr<OpenParser> Line(std::string const& line) {
    auto p = std::make_unique<OpenParser>(line + "\n");
    // The typed reads work on the current line, so one line must be read before any of them is
    // called.
    p->parser->ReadLineIntoBuffer();
    return p;
  }
  // Uses the reported size, not a terminator, so the result shows exactly the bytes that the
  // parser counts as the line.
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    while (parser->ReadLineIntoBuffer())
      out.emplace_back(reinterpret_cast<char const*>(parser->LineBuffer()),
                       static_cast<size_t>(parser->GetCurOperBufferSize()));
    return out;
  }
  // Declared before the parser, so it is destroyed after it and the path outlives its reader.
  TempPath path;
  std::unique_ptr<CDXF_Parser> parser;
  bool opened = false;
};

TEST(DxfParser, GroupCodes) {
  // Leading blanks are skipped but a tab is not, and digits are read up to the first other
  // character, so "1 0" gives 1. Both ends of the 32-bit range pass; one past the upper end fails.
  const struct {
    char const* line;
    bool ok;
    int value;
  } cases[] = {
      {"  10", true, 10},
      {"-5", true, -5},
      {"+7", true, 7},
      {"1 0", true, 1},
      {"", false, 0},
      {"\t5", false, 0},
      {"99999999999", false, 0},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
  };
  for (auto const& c : cases) {
    auto p = OpenParser::Line(c.line);
    int code = 12345;
    EXPECT_EQ(p->parser->ReadGroupCode(code, 0), c.ok) << '"' << c.line << '"';
    // A failed read must leave the caller's variable alone, hence the start value that no case
    // yields.
    EXPECT_EQ(code, c.ok ? c.value : 12345) << '"' << c.line << '"';
  }
}

TEST(DxfParser, Reals) {
  const double inf = std::numeric_limits<double>::infinity();
  // Text that is no number still succeeds, as 0, and an exponent too large gives infinity. Only an
  // empty or blank line fails, leaving the 99.
  const struct {
    char const* line;
    bool ok;
    double value;
  } cases[] = {
      {"  1.5", true, 1.5}, {"-2.5e3", true, -2500.0}, {".5", true, 0.5},      {"+7", true, 7.0},
      {"abc", true, 0.0},   {"1e999", true, inf},      {"-1e999", true, -inf}, {"", false, 99.0},
      {"   ", false, 99.0}, {"1e-999", true, 0.0},
  };
  for (auto const& c : cases) {
    auto p = OpenParser::Line(c.line);
    double value = 99.0;
    EXPECT_EQ(p->parser->ReadDouble(value, 0), c.ok) << '"' << c.line << '"';
    EXPECT_EQ(value, c.value) << '"' << c.line << '"';
  }
}

TEST(DxfParser, EntityNames) {
  // Names match whole and by case, after leading blanks; a trailing blank already makes LINE
  // unknown. UNSUPPORTED marks names that are recognised but have no type of their own here, and
  // these reads succeed too.
  const struct {
    char const* line;
    eDXF_RECORDTYPE type;
  } cases[] = {
      {"LINE", eDXF_LINE},
      {"   LINE", eDXF_LINE},
      {"line", eDXF_UNKNOWN},
      {"LINE ", eDXF_UNKNOWN},
      {"LINEX", eDXF_UNKNOWN},
      {"HATCH", eDXF_UNSUPPORTED},
      {"ACAD_PROXY_ENTITY", eDXF_UNSUPPORTED},
      {"LWPOLYLINE", eDXF_LWPOLYLINE},
      {"SEQEND", eDXF_SEQEND},
  };
  for (auto const& c : cases) {
    auto p = OpenParser::Line(c.line);
    eDXF_RECORDTYPE type = eDXF_EOF;
    EXPECT_TRUE(p->parser->ReadEntityType(type, 0)) << c.line;
    EXPECT_EQ(type, c.type) << c.line;
  }
  auto blank = OpenParser::Line("   ");
  eDXF_RECORDTYPE type = eDXF_EOF;
  EXPECT_FALSE(blank->parser->ReadEntityType(type, 0));
  EXPECT_EQ(type, eDXF_EOF);
}

TEST(DxfParser, LineEnds) {
  // A CR ends the content and the rest up to the LF is lost, so "cd" vanishes from the first case.
  // A NUL ends a line like an LF. Empty lines are kept, and so is a last line without an end.
  const struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {std::string("ab\rcd\nef"), {"ab", "ef"}},
      {std::string("ab\0cd", 5), {"ab", "cd"}},
      {"ab", {"ab"}},
      {"ab\r\ncd\n\nef\n", {"ab", "cd", "", "ef"}},
      {"a\tb\x01\n", {"a\tb\x01"}},
  };
  for (auto const& c : cases) {
    OpenParser p(c.text);
    ASSERT_TRUE(p.opened);
    EXPECT_EQ(p.Lines(), c.lines);
  }
}

// A line of 4096 bytes or more keeps its first 4095; the rest of it is skipped.
TEST(DxfParser, LongLinesAreCut) {
  // The other 905 letters must not come back as a line of their own: DXF alternates codes and
  // values, so one extra line would swap their roles from there on.
  OpenParser p(std::string(5000, 'A') + "\n8\n");
  const std::vector<std::string> lines = p.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(4095, 'A'));
  EXPECT_EQ(lines[1], "8");
}

TEST(DxfParser, StringsKeepLeadingBlanks) {
  auto p = OpenParser::Line("  layer A");
  std::string text = "x";
  EXPECT_TRUE(p->parser->ReadString(text, -1));
  // The text is appended to what the string already holds, not put in its place.
  EXPECT_EQ(text, "x  layer A");
  auto empty = OpenParser::Line("");
  EXPECT_FALSE(empty->parser->ReadString(text, 0));
  // The same parser that accepted -1 refuses -2.
  EXPECT_FALSE(p->parser->ReadString(text, -2));
}

TEST(DxfParser, GzipReadsLikePlain) {
  // Mixes LF and CRLF and leaves the last line open, so both readers meet each kind of line end.
  const std::string text = "  0\nSECTION\n  2\nENTITIES\r\n  0\nEOF";
  OpenParser plain(text);
  OpenParser packed(text, true);
  ASSERT_TRUE(plain.opened);
  ASSERT_TRUE(packed.opened);
  EXPECT_EQ(plain.Lines(), packed.Lines());
}

TEST(DxfParser, EndOfInputClearsTheLine) {
  OpenParser p("LINE\n");
  EXPECT_TRUE(p.parser->ReadLineIntoBuffer());
  EXPECT_FALSE(p.parser->ReadLineIntoBuffer());
  // Without the clearing, a caller that reads on after the end would find the old LINE again.
  EXPECT_EQ(p.parser->GetCurOperBufferSize(), 0);
  EXPECT_EQ(p.parser->LineBuffer()[0], 0);
  EXPECT_EQ(p.parser->GetLine(), "");
}

}  // namespace
}  // namespace dxf_test
