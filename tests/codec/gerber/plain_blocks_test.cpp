// The reading takes plain blocks (X, Y, I, J and D01-D03 words, or a D code alone, or G01, G36 or
// G37 alone, closed by "*") straight from the buffer; every other block goes through the line.
// Both roads must give the same document: each text below is read as it stands and as its twin,
// in which a space before the "*" of every such block sends it down the line road (the space
// ends the words there and changes nothing else).

#include <gtest/gtest.h>

#include <string>

#include "geometry_dump.h"
#include "gerber_test_support.h"
#include "point.h"
#include "polygon.h"

namespace {

using namespace gerber_test;

// The text with a space before the "*" of each block that begins with X, Y or D or is G01, G1,
// G36 or G37 (after the line ends and zero bytes before it) outside parameter blocks.
std::string LineRoadTwin(std::string const& text) {
  std::string out;
  bool parameter = false;
  size_t blockStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      parameter = !parameter;
      out += c;
      blockStart = out.size();
      continue;
    }
    if (c == '*' && !parameter) {
      size_t k = blockStart;
      while (k < out.size() && (out[k] == '\r' || out[k] == '\n' || out[k] == '\0')) ++k;
      const std::string block = out.substr(k);
      if (k < out.size() && (out[k] == 'X' || out[k] == 'Y' || out[k] == 'D' || block == "G01" ||
                             block == "G1" || block == "G36" || block == "G37"))
        out += ' ';
      out += c;
      blockStart = out.size();
      continue;
    }
    out += c;
    if (c == '*') blockStart = out.size();
  }
  return out;
}

// The polarity of each drawn point and polygon, which the dump leaves out.
std::string PolaritiesOf(Loaded& loaded) {
  std::string out;
  for (SVORN2DBaseEntity* e : Drawn(loaded)) {
    if (e->GetBaseEntityType() == BaseEntityPoint)
      out += static_cast<SVORN2DBasePoint*>(e)->aperturePolarity ? 'P' : 'p';
    if (e->GetBaseEntityType() == BaseEntityPolygon)
      out += static_cast<SVORN2DBasePolygon*>(e)->polarity ? 'G' : 'g';
  }
  return out;
}

std::string Many(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "X" + std::to_string(i * 37 % 100000) + "Y-" + std::to_string(i * 11 % 77777) +
            (i % 3 == 0 ? "D02*\n" : i % 3 == 1 ? "D01*\r\n" : "D03*");
  }
  return text;
}

TEST(GerberPlainBlocks, ReadAsTheLineReadsThem) {
  const std::string head = "%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%%ADD11R,0.02X0.03*%";
  struct SCase {
    char const* name;
    std::string text;
  } const cases[] = {
      {"draws, moves and flashes with modal D01",
       head + "D10*X0Y0D02*X10Y0D01*Y20*X-5Y+7D01*D11*X30Y40D03*X31Y41*D03*M02*"},
      {"words in any order, repeated",
       head + "D10*D01X5Y6*Y1X2D02*X3D01Y4*X1X2Y3Y4D01*D02D01X9*M02*"},
      {"arcs with I and J, single and multi quadrant",
       head + "D10*X0Y0D02*G75*G03X10Y10I10J0D01*X0Y0I-5J-5D01*G74*G02X5Y0I5J5D01*"
              "G01X0Y0D01*M02*"},
      {"omitted trailing zeros restored",
       "%FSTAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*X1Y2D02*X105Y-3D01*X123456Y000001D01*M02*"},
      {"restored values past 32 bits left to the line",
       "%FSTAX46Y46*%%MOMM*%%ADD10C,0.01*%D10*X99Y1D02*X2Y1D01*X22Y1D01*X21Y1D01*M02*"},
      {"nine and ten digits, leading zeros",
       head + "D10*X999999999Y0D02*X0000000001Y1D01*X00012Y0000000000005D01*M02*"},
      {"other D codes and letters end the words",
       head + "D10*X1Y1D02*X2Y2D04*X3Y3D01D11*X4Y4D010*X5Y5D0001*X6G01Y6D01*M02*"},
      {"D codes alone: exposures, flashes, selects of known and unknown apertures",
       head + "D10*X1Y1D02*X2Y2*D01*X3Y3*D02*X4Y4*D03*D11*D03*D5*X6Y6D03*D0011*X7Y7D03*"
              "D12*X8Y8D01*D10*X9Y9D03*G36*X0Y0*D02*X50Y0*D01*X50Y50*D01*D02*X9Y9D01*X9Y0D01*"
              "X0Y50*D01*G37*M02*"},
      {"line ends, zero bytes and a block split by a line end",
       head + "D10*\r\n\r\nX1Y1D02*\n" + std::string(1, '\0') + "X2Y2D01*X3Y3\nD01*M02*"},
      {"clear polarity draws and flashes",
       head + "D10*X0Y0D02*%LPC*%X100Y0D01*X50Y50D03*%LPD*%X0Y100D01*M02*"},
      {"coordinates before any select and inside regions",
       head + "X5Y5D02*X6Y6D01*D10*G36*X0Y0D02*X100Y0D01*X100Y100D01*G37*X7Y7D01*M02*"},
      {"a step and repeat around selects",
       head + "%SRX2Y3I0.1J0.2*%D10*X0Y0D02*X10Y10D01*D11*X3Y3D03*%SR*%M02*"},
      {"modes and regions alone, with modal D01 and in selects",
       head + "D10*G01*X0Y0D02*X5Y5D01*G1*G01*X6Y6*G36*G1*X0Y0D02*X10Y0D01*X10Y10D01*G37*"
              "G75*G03*X20Y20I5J0D01*G01*X30Y30D01*D11*G36*X0Y0D02*X4Y0D01*X4Y4D01*G37*"
              "G36*G37*G37*M02*"},
      {"thousands of blocks over buffer refills",
       head + "D10*" + Many(6000) + "D11*" + Many(3000) + "M02*"},
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string twin = LineRoadTwin(c.text);
    ASSERT_NE(twin, c.text);
    auto plain = LoadText(c.text);
    auto line = LoadText(twin);
    ASSERT_EQ(plain->load, 1);
    ASSERT_EQ(line->load, 1);
    const std::string geometry = probe::DumpText(*plain->doc);
    EXPECT_EQ(geometry, probe::DumpText(*line->doc));
    EXPECT_EQ(PolaritiesOf(*plain), PolaritiesOf(*line));
    EXPECT_FALSE(Drawn(*plain).empty()) << geometry;
  }
}

// The scan of the buffer: the words of a plain block, or nothing for any other block, one that
// the buffer does not hold whole, and a block handed back to the line.
TEST(GerberPlainBlocks, ScanGivesTheWordsOrNothing) {
  struct SCase {
    char const* block;
    char const* letters;  // empty: refused
  } const cases[] = {
      {"X1Y2D01*", "XYD"}, {"\r\nY-3X+4*", "YX"}, {"X1I2J3D03*", "XIJD"}, {"D11*", "D"},
      {"D02*", "D"},       {"D999*", "D"},         {"D0*", ""},             {"D1000*", ""},
      {"D-1*", ""},        {"D11X1*", ""},          {"X1Y2D04*", ""},        {"X1Y2D10*", ""},
      {"X1Y2 *", ""},      {"G01X1Y2*", ""},        {"I1X1*", ""},           {"X1Y2D01", ""},
      {"X1234567890*", ""}, {"XY2*", ""},           {"X1Y2\nD01*", ""},
      {"X1Y2D01D02D03X4Y5I6J7D1*", ""}, {"X123456789Y-87654321I1234567J0D02*", "XYIJD"},
      {"X12345678Y1*", "XY"},            {"Y00000000001*", ""},
      {"G36*", "G"},  {"G1*", "G"},  {"G03*", "G"},  {"G1X1*", ""},  {"X1G01*", ""},
      {"G0001*", ""}, {"G04 note*", ""},
  };
  // Each block at the end of the data and followed by more than the longest block, where the
  // scan takes its digits eight at a time.
  const std::string tail(200, '\n');
  for (auto const& c : cases) for (std::string const& after : {std::string(), tail}) {
    SCOPED_TRACE(c.block);
    SCOPED_TRACE(after.empty() ? "at the end" : "before more");
    const std::string block = c.block;
    // A block read first fills the buffer.
    Session session("G04 first*" + block + after);
    ASSERT_EQ(session.NextBlock(), "G04 first*");
    SGERBER_PlainBlock plain;
    const bool scanned = session.parser()->PeekPlainBlock(plain);
    const std::string letters = c.letters;
    if (letters.empty()) {
      EXPECT_FALSE(scanned);
      continue;
    }
    ASSERT_TRUE(scanned);
    ASSERT_EQ(plain.count, static_cast<int>(letters.size()));
    EXPECT_EQ(plain.bytes, static_cast<int>(block.size()));
    EXPECT_EQ(plain.length, static_cast<int>(block.size() - block.find_first_not_of("\r\n")));
    std::string seen;
    for (int w = 0; w < plain.count; ++w) seen += static_cast<char>(plain.words[w].letter);
    EXPECT_EQ(seen, letters);
  }
  Session signs("G04*Y-3X+0004*X5*");
  ASSERT_EQ(signs.NextBlock(), "G04*");
  SGERBER_PlainBlock plain;
  ASSERT_TRUE(signs.parser()->PeekPlainBlock(plain));
  ASSERT_EQ(plain.count, 2);
  EXPECT_EQ(plain.words[0].value, -3);
  EXPECT_EQ(plain.words[0].digits, 1);
  EXPECT_EQ(plain.words[1].value, 4);
  EXPECT_EQ(plain.words[1].digits, 4);
  // Runs of one to nine digits give their values in either scan.
  for (std::string const& after : {std::string(), tail}) {
    for (int digits = 1; digits <= 9; ++digits) {
      const std::string number = std::string("907153824").substr(0, static_cast<size_t>(digits));
      // Y with a leading zero in place of the first digit.
      Session one("G04*X" + number + "Y-0" + number.substr(1) + "*" + after);
      ASSERT_EQ(one.NextBlock(), "G04*");
      SGERBER_PlainBlock run;
      ASSERT_TRUE(one.parser()->PeekPlainBlock(run)) << number;
      ASSERT_EQ(run.count, 2);
      EXPECT_EQ(run.words[0].value, std::stoi(number));
      EXPECT_EQ(run.words[0].digits, digits);
      EXPECT_EQ(run.words[1].value, digits > 1 ? -std::stoi(number.substr(1)) : 0) << number;
      EXPECT_EQ(run.words[1].digits, digits);
    }
  }
  // Passing over the block leaves the next one for the line.
  signs.parser()->SkipPlainBlock(plain);
  EXPECT_EQ(signs.NextBlock(), "X5*");
  // A block handed back is read again from the line, not scanned in the buffer.
  signs.parser()->UnreadLine(0);
  EXPECT_FALSE(signs.parser()->PeekPlainBlock(plain));
  EXPECT_EQ(signs.NextBlock(), "X5*");
}

}  // namespace
