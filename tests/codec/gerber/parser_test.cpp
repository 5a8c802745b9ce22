// The block cutter, the code classifier and the readers of the Gerber parser.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gerber_test_support.h"

namespace {

using namespace gerber_test;
using Strings = std::vector<std::string>;

// The input is a std::string so that a case can hold zero bytes, and blocks lists the whole
// expected output in order, with the line ends that stay inside a block.
struct CutCase {
  char const* name;
  std::string input;
  Strings blocks;
};

TEST(GerberBlockCutter, CutsBlocksAsTheFormatWritesThem) {
  // A star ends a block, and the closing percent stays with it when the block itself began with a
  // percent, as in "%FSLAX24Y24*%". After a macro body line the percent comes as a block of its
  // own, with the line end behind it if there is one ("%\n"). The two zero byte cases pass their
  // lengths, 9 and 15, because a string built from the bare literal would stop at the first zero.
  const CutCase cases[] = {
      {"parameter", "%FSLAX24Y24*%", {"%FSLAX24Y24*%"}},
      {"line end skipped", "G01X100Y200D01*\r\nG04 x*", {"G01X100Y200D01*", "G04 x*"}},
      {"macro body lines",
       "%AMOC8*\n5,1,8,0,0,1.08239X$1,22.5*\n%\n",
       {"%AMOC8*", "5,1,8,0,0,1.08239X$1,22.5*", "%\n"}},
      {"lone percent before the next parameter",
       "%AMX*1,1,0.5,0,0*%%ADD10C,0.1*%",
       {"%AMX*", "1,1,0.5,0,0*", "%", "%ADD10C,0.1*%"}},
      {"zero byte splits", std::string("X1Y1\0D03*", 9), {"X1Y1", "D03*"}},
      {"zero bytes between blocks", std::string("D10*\0\0\0X1Y1D03*", 15), {"D10*", "X1Y1D03*"}},
      {"line end inside a parameter before its star", "%ADD10C,\n0.1*%", {"%ADD10C,\n", "0.1*", "%"}},
      {"end of input ends the block", "X1Y2D01", {"X1Y2D01"}},
      {"only line ends", "\r\n\r\n\n", {}},
  };
  for (CutCase const& c : cases) {
    SCOPED_TRACE(c.name);
    Session session(c.input);
    EXPECT_EQ(session.Blocks(), c.blocks);
  }
}

TEST(GerberBlockCutter, ABlockThatDoesNotFitEndsTheInput) {
  // 4095 characters fit with their terminating zero; 4096 do not.
  Session fits(std::string(4094, 'G') + "*X1*");
  // 4094 letters and the star make 4095 characters, and the block after them must still come out
  // whole.
  EXPECT_EQ(fits.NextBlock().size(), 4095u);
  EXPECT_EQ(fits.NextBlock(), "X1*");
  Session longer(std::string(4096, 'G') + "*X1*");
  EXPECT_EQ(longer.NextBlock(), "");
  // To the record creator such a block is the end of the input.
  Session again(std::string(4096, 'G') + "*X1*");
  // created starts false, so the call itself has to set it. The end record is created although its
  // read reports false, which is why a caller has to look at both flags.
  bool readOk = false, created = false;
  auto record = again.NextRecord(&readOk, &created);
  EXPECT_TRUE(created);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetRecordType(), GerberRecordEOF);
  EXPECT_FALSE(readOk);
}

// consumed is the cursor position after a call that advances; it stays 0 for a code that is not
// recognised.
struct ClassifyCase {
  char const* text;
  enumGERBER_ReadMode mode;
  eGERBER_RECORDTYPE type;
  unsigned consumed;
};

TEST(GerberClassifier, NamesTheCodeAtTheCursor) {
  // A leading percent is optional and counts as consumed: "%FS" takes 3 characters, "FS" takes 2.
  // Aperture selects run from D10 to D999, so D9, D1000 and a number too large for 32 bits give no
  // type. Consumption stops where the operands begin: "T01C0.8" gives up its T alone, leaving the
  // tool number to be read next, and "VERSION" is known by its first three letters.
  const ClassifyCase cases[] = {
      {"%FSLAX24Y24*%", GerberReadModeGerber, GerberRecordFS, 3},
      {"FSLAX24Y24*", GerberReadModeGerber, GerberRecordFS, 2},
      {"%ZZ*%", GerberReadModeGerber, GerberRecordNone, 0},
      {"D03*", GerberReadModeGerber, GerberRecordD03, 3},
      {"D9*", GerberReadModeGerber, GerberRecordNone, 0},
      {"D10*", GerberReadModeGerber, GerberRecordDnn, 3},
      {"D999*", GerberReadModeGerber, GerberRecordDnn, 4},
      {"D1000*", GerberReadModeGerber, GerberRecordNone, 0},
      {"D99999999999*", GerberReadModeGerber, GerberRecordNone, 0},
      {"G1X0Y0D01*", GerberReadModeGerber, GerberRecordG01, 2},
      {"G01*", GerberReadModeGerber, GerberRecordG01, 3},
      {"G55*", GerberReadModeGerber, GerberRecordNone, 0},
      {"M02*", GerberReadModeGerber, GerberRecordM02, 3},
      {"X100*", GerberReadModeGerber, GerberRecordX, 1},
      {"I500J0*", GerberReadModeGerber, GerberRecordI, 1},
      {"N10*", GerberReadModeGerber, GerberRecordNone, 0},
      {"M30", GerberReadModeExcellon, ExcellonRecordM00M30, 3},
      {"M48", GerberReadModeExcellon, ExcellonRecordM48, 3},
      {"%", GerberReadModeExcellon, ExcellonRecordPercent, 1},
      {"%ABC", GerberReadModeExcellon, GerberRecordNone, 0},
      {"T01C0.8", GerberReadModeExcellon, ExcellonRecordT, 1},
      {"INCH,LZ", GerberReadModeExcellon, ExcellonRecordINCH, 4},
      {"CPxx", GerberReadModeExcellon, ExcellonRecordHeaderCommand, 2},
      {"VERSION", GerberReadModeExcellon, ExcellonRecordHeaderCommand, 3},
      {"R,5", GerberReadModeExcellon, ExcellonRecordRComma, 2},
      {"X100", GerberReadModeNone, GerberRecordNone, 0},
  };
  for (ClassifyCase const& c : cases) {
    SCOPED_TRACE(c.text);
    Block block(c.text, c.mode);
    // The call that does not advance must come first, since the second one moves the cursor. A
    // position of -1 means the cursor, and both calls must name the same type.
    EXPECT_EQ(block.parser().GetRecordType(-1, false), c.type);
    EXPECT_EQ(block.parser().GetCurOperBufPosition(), 0u);
    EXPECT_EQ(block.parser().GetRecordType(-1, true), c.type);
    EXPECT_EQ(block.parser().GetCurOperBufPosition(), c.consumed);
  }
}

TEST(GerberReaders, ReadNumbersWithoutTheLocale) {
  struct DoubleCase {
    char const* text;
    bool ok;
    double value;
  };
  // Values are compared exactly, so 0.0029 is written as the sum of its digits, 2 * 1e-3 + 9 *
  // 1e-4, which need not have the same last bit as the literal. "1.2.3" is refused as a whole
  // instead of being read as 1.2.
  const DoubleCase doubles[] = {
      {"-.5", true, -0.5},      {"1.2.3", false, 0},   {"+2.25", true, 2.25},
      {" 0.0029*", true, 0.0 + 2 * 1e-3 + 9 * 1e-4}, {".", false, 0},
      {"-", false, 0},          {"12", true, 12.0},
  };
  for (DoubleCase const& c : doubles) {
    SCOPED_TRACE(c.text);
    Block block(c.text);
    double v = 0;
    EXPECT_EQ(block.parser().ReadDouble(v, -1, true), c.ok);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    } else {
      // A refused number leaves the cursor where it was even though advancing was asked for, so
      // another reader can try the same text.
      EXPECT_EQ(block.parser().GetCurOperBufPosition(), 0u);
    }
  }
  struct IntCase {
    char const* text;
    bool ok;
    int value;
  };
  // The range is lopsided: -2147483648 fits and 2147483648 does not. The limit applies to the
  // value and not to the number of digits, so a long run of leading zeros before 12 still reads as
  // 12.
  const IntCase ints[] = {
      {"+7", true, 7},
      {"-", false, 0},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483647", true, 2147483647},
      {"2147483648", false, 0},
      {"99999999999", false, 0},
      {"000000000000000000000012", true, 12},
  };
  for (IntCase const& c : ints) {
    SCOPED_TRACE(c.text);
    Block block(c.text);
    // No case expects -99, so a reader that reports success without storing a value is caught.
    int v = -99;
    EXPECT_EQ(block.parser().ReadInt(v, -1, true), c.ok);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    } else {
      EXPECT_EQ(block.parser().GetCurOperBufPosition(), 0u);
    }
  }
}

TEST(GerberReaders, StringsBytesAndExcellonWords) {
  Block block("  TOP,x*");
  unsigned char c = 0;
  EXPECT_TRUE(block.parser().ReadByte(c, -1, false));
  EXPECT_EQ(c, 'T');
  std::string s;
  // Position 2 is the T after the two blanks. The string ends before the comma and leaves the
  // cursor on it, which the IsComma call below depends on.
  EXPECT_TRUE(block.parser().ReadString(s, 2, true));
  EXPECT_EQ(s, "TOP");
  EXPECT_TRUE(block.parser().IsComma(-1, true));
  // A position past the end is refused, and so is -5: a negative number other than -1 does not
  // stand for the cursor.
  EXPECT_FALSE(block.parser().ReadByte(c, 100, true));
  EXPECT_FALSE(block.parser().ReadString(s, -5, true));

  // The words follow each other without a separator, so each read must advance by exactly its own
  // word for the next one to match.
  Block words("LZOFFON");
  enumEXCELLON_ZeroMode zero;
  enumEXCELLON_CommandState state;
  EXPECT_TRUE(words.parser().ReadExcellonLZorTZ(zero, -1, true));
  EXPECT_EQ(zero, ExcellonZeroLZ);
  EXPECT_TRUE(words.parser().ReadExcellonOnOff(state, -1, true));
  EXPECT_EQ(state, ExcellonStateOff);
  EXPECT_TRUE(words.parser().ReadExcellonOnOff(state, -1, true));
  EXPECT_EQ(state, ExcellonStateOn);
  EXPECT_FALSE(words.parser().ReadExcellonLZorTZ(zero, -1, true));
  // A failed read still writes its output: the LZ from the first call is replaced by None.
  EXPECT_EQ(zero, ExcellonZeroNone);
}

TEST(GerberTrunc, ClampsAndTruncates) {
  EXPECT_EQ(GerberTrunc(28.999999999999996), 28);
  EXPECT_EQ(GerberTrunc(1e4 * 0.0029), 28);
  EXPECT_EQ(GerberTrunc(-2.7), -2);
  // Converting NaN or an out of range double to int is undefined in C++, so these values need an
  // answer before the cast: 0 for NaN, the nearest int limit for the others.
  EXPECT_EQ(GerberTrunc(0.0 / 0.0), 0);
  EXPECT_EQ(GerberTrunc(1e300), 2147483647);
  EXPECT_EQ(GerberTrunc(-1e300), -2147483647 - 1);
}

// The table must give what the power function gives, or a drill row's steps would round
// differently: every digit count of the table and the first ones past it.
TEST(GerberPowerOfTen, IsThePowerFunctionsValue) {
  for (unsigned k = 0; k < 30; ++k)
    EXPECT_EQ(GerberPowerOfTen(k), std::pow(10.0, static_cast<double>(k))) << k;
  // 10 to the 400 overflows a double to infinity, and the function must return that same infinity.
  EXPECT_EQ(GerberPowerOfTen(400), std::pow(10.0, 400.0));
}

}  // namespace
