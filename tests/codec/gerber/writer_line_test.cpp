// The line writer of the Gerber and Excellon saves: the bytes of each kind of write, in the "C"
// locale and under a comma-decimal one, and the discard stream.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "comma_locale.h"
#include "excellon_tool.h"
#include "gerber_file.h"
#include "gerber_test_support.h"
#include "gerber_writer.h"

namespace {

using gerber_test::TempPath;

// Binary mode keeps the CR LF pairs as written, so byte comparisons hold on platforms that
// translate line ends. A file that cannot be opened reads as an empty text, just like an empty
// file.
std::string ReadAll(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One row of the table: `write` runs against a freshly opened writer, `bytes` is the whole file
// afterwards and `result` the call's return value. The two are checked separately because a call
// can return false and still leave bytes behind, as the "no command text" row does.
struct SWriteCase {
  char const* name;
  std::function<bool(CGERBER_Writer&)> write;
  char const* bytes;
  bool result;
};

// Each call alone into a fresh file.
std::vector<SWriteCase> Cases() {
  std::vector<SWriteCase> cases;
  // With the flag set, a number is filled with leading zeros to six digits and then loses its
  // trailing zeros: 1230 becomes 001230, then 00123. Numbers that already have six digits keep
  // their zeros (100000 stays), the sign stands outside the six digits (-5 gives -000005), and 0
  // stays a single digit.
  const int padded[] = {12345, 1230, 12300, 100, 123000, 1234567, -1230, 0, 100000, 10000, 999999, -5};
  char const* paddedText[] = {"012345", "00123", "0123",   "0001", "123000", "1234567",
                              "-00123", "0",     "100000", "01",   "999999", "-000005"};
  // The count 12 must match both arrays, which pair up by index. The lambda takes `v` by value
  // because it runs after this function has returned.
  for (int i = 0; i < 12; ++i) {
    const int v = padded[i];
    cases.push_back({"padded", [v](CGERBER_Writer& w) { return w.WriteInt(v, true, 6); },
                     paddedText[i], true});
  }
  cases.push_back({"plain 0", [](CGERBER_Writer& w) { return w.WriteInt(0, false, 6); }, "0", true});
  cases.push_back({"plain -7", [](CGERBER_Writer& w) { return w.WriteInt(-7, false, 6); }, "-7", true});
  // The lowest int is spelled as a difference because 2147483648 does not fit an int as a literal.
  cases.push_back({"int min", [](CGERBER_Writer& w) { return w.WriteInt(-2147483647 - 1, false, 0); },
                   "-2147483648", true});
  cases.push_back({"fixed 2.4", [](CGERBER_Writer& w) { return w.WriteDouble(0.0394, true, 2, 4); },
                   "0.0394", true});
  cases.push_back({"fixed 3.3", [](CGERBER_Writer& w) { return w.WriteDouble(1.5, true, 3, 3); },
                   "1.500", true});
  // The third argument is a minimum width filled with blanks: 0.5 with one decimal takes three
  // characters, so three blanks precede it. In the 3.3 case 1.500 is already wider than 3 and is
  // not cut.
  cases.push_back({"width 6", [](CGERBER_Writer& w) { return w.WriteDouble(0.5, true, 6, 1); },
                   "   0.5", true});
  // Zero decimals do not round to a whole number: the value comes out in the general form, without
  // the blanks of the width.
  cases.push_back({"no decimals", [](CGERBER_Writer& w) { return w.WriteDouble(0.5, true, 6, 0); },
                   "0.5", true});
  // The general form has to spell out small and large values in full, with no exponent.
  cases.push_back({"general 1e-5", [](CGERBER_Writer& w) { return w.WriteDouble(1e-5, false, 0, 0); },
                   "0.00001", true});
  cases.push_back({"general 1e20", [](CGERBER_Writer& w) { return w.WriteDouble(1e20, false, 0, 0); },
                   "100000000000000000000", true});
  cases.push_back({"flash",
                   [](CGERBER_Writer& w) {
                     return w.WriteCoords(1500, -250, GerberRecordD03, false, 6, true, true);
                   },
                   "X1500Y-250D03*\r\n", true});
  // A plain coordinate record has no D code, and the last two flags govern the star and the line
  // end separately. Each axis is padded by itself: 12300 gives 0123 and 4567 gives 004567.
  cases.push_back({"drill hit",
                   [](CGERBER_Writer& w) {
                     return w.WriteCoords(12300, 4567, GerberRecordCoordinates, true, 6, false, true);
                   },
                   "X0123Y004567\r\n", true});
  cases.push_back({"M48", [](CGERBER_Writer& w) { return w.WriteCommand(ExcellonRecordM48, false, true); },
                   "M48\r\n", true});
  cases.push_back({"percent",
                   [](CGERBER_Writer& w) { return w.WriteCommand(ExcellonRecordM95, false, true); },
                   "%\r\n", true});
  cases.push_back({"coordinates alone",
                   [](CGERBER_Writer& w) { return w.WriteCommand(GerberRecordCoordinates, true, true); },
                   "*\r\n", true});
  // A record without command text makes the call return false, yet the star and line end are still
  // written.
  cases.push_back({"no command text",
                   [](CGERBER_Writer& w) { return w.WriteCommand(GerberRecordAM, true, true); },
                   "*\r\n", false});
  // A record that cannot carry coordinates is refused before anything reaches the file.
  cases.push_back({"coords of G01",
                   [](CGERBER_Writer& w) {
                     return w.WriteCoords(1, 2, GerberRecordG01, false, 6, true, true);
                   },
                   "", false});
  cases.push_back({"line", [](CGERBER_Writer& w) { return w.WriteLine("G01*"); }, "G01*\r\n", true});
  // Drill tool lines in the inch and the metric format.
  for (bool inch : {true, false}) {
    cases.push_back({inch ? "tool 2.4" : "tool 3.3",
                     [inch](CGERBER_Writer& w) {
                       CGERBER_File file;
                       // The decimals of the tool diameter follow the format set on the file: four
                       // give 0.0394, three give 0.800. The tool number is filled to two digits,
                       // so 1 becomes T01.
                       file.SetCurCoordFormat(inch ? 2 : 3, inch ? 4 : 3, inch ? 2 : 3,
                                              inch ? 4 : 3, false);
                       CEXCELLON_Record_Tool tool(CGERBER_RecordCreator::WriteInfo(ExcellonRecordT),
                                                  nullptr, &w, &file);
                       return tool.WriteData_ToolDefinition(inch ? 1 : 12, inch ? 0.0394 : 0.8);
                     },
                     inch ? "T01C0.0394\r\n" : "T12C0.800\r\n", true});
  }
  return cases;
}

void RunCases() {
  for (SWriteCase const& c : Cases()) {
    TempPath path("line.gbr");
    CGERBER_Writer writer(path.c_str(), CompressionPlain);
    ASSERT_TRUE(writer.OpenFile()) << c.name;
    EXPECT_EQ(c.write(writer), c.result) << c.name;
    // Holds for the refused calls too: a false return for an unsuitable record must not put the
    // writer into its failed state.
    EXPECT_FALSE(writer.HasFailed()) << c.name;
    // The close comes before the read, since buffered bytes need not be in the file until then.
    ASSERT_TRUE(writer.CloseFile()) << c.name;
    EXPECT_EQ(ReadAll(path.str()), c.bytes) << c.name;
  }
}

TEST(GerberLineWriter, EachWriteGivesItsBytes) { RunCases(); }

TEST(GerberLineWriter, ACommaDecimalLocaleChangesNothing) {
  // Declared ahead of the cases so that it lives until they have all run.
  test_support::CCommaDecimalLocale comma;
  ASSERT_TRUE(comma.Entered()) << comma.Why();
  RunCases();
}

// Integers at each change of digit count and at both ends of int, written plainly, padded and
// in coordinate lines, against the standard library's decimal text.
TEST(GerberLineWriter, NumbersOfEveryLengthMatchTheirDecimalText) {
  std::vector<int> values = {0, -2147483647 - 1, 2147483647, -2147483647};
  for (long long p = 1; p <= 1000000000LL; p *= 10) {
    // For p = 10 this gives 9, 10, 11, 20 and 99. The arithmetic needs long long: at p =
    // 1000000000 the last value is 9999999999, which the next line drops.
    for (long long v : {p - 1, p, p + 1, 2 * p, 9 * p + (p - 1)}) {
      if (v > 2147483647LL) continue;
      values.push_back(static_cast<int>(v));
      values.push_back(static_cast<int>(-v));
    }
  }
  // And a spread over the whole range, so that every digit place sees every digit.
  for (long long v = 7; v <= 2147483647LL; v += 214749) {
    values.push_back(static_cast<int>(v));
    values.push_back(static_cast<int>(-v));
  }
  TempPath path("numbers.gbr");
  CGERBER_Writer writer(path.c_str(), CompressionPlain);
  ASSERT_TRUE(writer.OpenFile());
  std::string expected;
  for (size_t i = 0; i < values.size(); ++i) {
    // Pairing each value with its mirror from the other end of the list gives X and Y different
    // lengths and signs; the first line is X0Y-2147275258D02*.
    const int v = values[i], w = values[values.size() - 1 - i];
    ASSERT_TRUE(writer.WriteInt(v, false, 6));
    ASSERT_TRUE(writer.WriteString(" ", 1));
    expected += std::to_string(v) + " ";
    ASSERT_TRUE(writer.WriteCoords(v, w, GerberRecordD02, false, 6, true, true));
    expected += "X" + std::to_string(v) + "Y" + std::to_string(w) + "D02*\r\n";
    // Six digits or more stay as they are when padded.
    if (v >= 100000 || v <= -100000) {
      // Written without star or line end, so the next number follows directly and a stray byte
      // would show in the comparison.
      ASSERT_TRUE(writer.WriteCoords(v, v, GerberRecordCoordinates, true, 6, false, false));
      expected += "X" + std::to_string(v) + "Y" + std::to_string(v);
    }
  }
  ASSERT_TRUE(writer.CloseFile());
  EXPECT_EQ(ReadAll(path.str()), expected);
}

// Draw runs long enough to cross many buffer flushes: D02 first, D01 after, and every line
// whole on both sides of a flush.
TEST(GerberLineWriter, DrawRunsAcrossBufferFlushesKeepEveryLine) {
  std::vector<int> xy;
  // X runs from -20000000 to 19587081 and Y from 0 down to -523540271, both within int. The
  // changing digit counts vary the line lengths, so flushes fall at different places within a
  // line.
  for (int i = 0; i < 5000; ++i) {
    xy.push_back(i * 7919 - 20000000);
    xy.push_back(-i * 104729);
  }
  TempPath path("runs.gbr");
  CGERBER_Writer writer(path.c_str(), CompressionPlain);
  ASSERT_TRUE(writer.OpenFile());
  std::string expected;
  for (int run = 0; run < 3; ++run) {
    ASSERT_TRUE(writer.WriteDrawRun(xy.data(), xy.size() / 2));
    for (size_t i = 0; i < xy.size() / 2; ++i) {
      expected += "X" + std::to_string(xy[2 * i]) + "Y" + std::to_string(xy[2 * i + 1]) +
                  (i == 0 ? "D02*\r\n" : "D01*\r\n");
    }
    ASSERT_TRUE(writer.WriteCommand(GerberRecordG37, true, true));
    expected += "G37*\r\n";
  }
  // An empty run succeeds and adds nothing, hence no addition to the expected text.
  EXPECT_TRUE(writer.WriteDrawRun(xy.data(), 0));
  EXPECT_FALSE(writer.HasFailed());
  ASSERT_TRUE(writer.CloseFile());
  // Guards the test itself: with shorter runs the output might no longer cross enough flushes to
  // prove anything.
  ASSERT_GT(expected.size(), 4u * 16384u);
  EXPECT_EQ(ReadAll(path.str()), expected);
  EXPECT_FALSE(writer.WriteDrawRun(xy.data(), 1)) << "after the close";
}

TEST(GerberLineWriter, TheDiscardStreamCreatesAnEmptyFile) {
  TempPath path("discard.gbr");
  CGERBER_Writer writer(path.c_str(), CompressionDiscard);
  ASSERT_TRUE(writer.OpenFile());
  EXPECT_TRUE(writer.WriteLine("%FSLAX24Y24*%"));
  EXPECT_TRUE(writer.WriteCoords(1, 2, GerberRecordD01, false, 6, true, true));
  EXPECT_TRUE(writer.WriteDouble(0.5, true, 2, 4));
  // Far more than the buffer holds, which the discard sink never empties.
  const std::vector<int> xy(2 * 2000, -123456789);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(writer.WriteDrawRun(xy.data(), xy.size() / 2));
  EXPECT_FALSE(writer.HasFailed());
  EXPECT_TRUE(writer.CloseFile());
  std::ifstream in(path.str(), std::ios::binary);
  // Tells an empty file from a missing one, which the text comparison below cannot do.
  EXPECT_TRUE(in.good());
  EXPECT_EQ(ReadAll(path.str()), "");
}

TEST(GerberLineWriter, WritesFailWithoutAnOpenFile) {
  TempPath path("closed.gbr");
  CGERBER_Writer writer(path.c_str(), CompressionPlain);
  EXPECT_FALSE(writer.WriteLine("x"));
  EXPECT_FALSE(writer.WriteInt(1, false, 0));
  EXPECT_FALSE(writer.WriteCommand(GerberRecordM02, true, true));
  // After a failed open the writer must behave like one never opened.
  CGERBER_Writer nowhere("/nonexistent-directory/x.gbr", CompressionPlain);
  EXPECT_FALSE(nowhere.OpenFile());
  EXPECT_FALSE(nowhere.WriteString("x", 1));
}

}  // namespace
