// The monochrome BMP writer: its header and row bytes, the pixel rule, the aspect match and
// the tile grid, and the tiled writer against the untiled one over a renderer of a pattern.

#include "mono_bitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "print_test_support.h"
#include "raster_surface.h"

namespace {

constexpr SVORNColour kWhite{255, 255, 255, true};
constexpr SVORNColour kBlack{0, 0, 0, true};

// Reads four bytes with the lowest first, the byte order of BMP files. The cast to uint8_t comes
// first because char may be signed, and a byte of 0x80 or more would then spread ones over the
// higher bits.
uint32_t Get32(std::string const& bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
         uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

// The buffer starts without defined content, so VORNFillMonoHeader has to write every byte of it.
// The string form suits Get32.
std::string HeaderOf(int32_t width, int32_t height, bool largeForm) {
  uint8_t header[kVORNMonoHeaderSize];
  VORNFillMonoHeader(header, width, height, largeForm);
  return std::string(reinterpret_cast<char*>(header), sizeof header);
}

// Nine pixels make the smallest picture whose rows run into a second byte: 9 bits take 2 bytes,
// padded to 4, so the file has 62 + 2 * 4 = 70 bytes.
TEST(CMonoBitmapTest, SmallPictureIsExactlyTheseBytes) {
  CScratch dir;
  CVORNRasterSurface picture;
  ASSERT_TRUE(picture.Create(9, 2));
  picture.Fill(0xFFFFFF);
  // BMP stores its rows from the bottom up, so this pixel of the top row ends up in the last row
  // of the file.
  picture.Pixels()[0] = 0x000000;  // the top-left pixel drawn
  ASSERT_TRUE(VORNWriteMonoBitmap(dir.File("a.bmp"), picture, kWhite));
  const unsigned char expected[] = {
      0x42, 0x4d, 0x46, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3e, 0x00, 0x00, 0x00,
      0x28, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00,
      0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0xff, 0xff, 0xff, 0x00, 0xff, 0x80, 0x00, 0x00, 0x7f, 0x80, 0x00, 0x00};
  EXPECT_EQ(ReadWhole(dir.File("a.bmp")),
            std::string(reinterpret_cast<char const*>(expected), sizeof expected));
}

// A file size of 2^31 bytes or more does not fit the plain header fields. The large form then
// splits the size over the fields at 2 and 6 and puts 0 into the one at 34.
TEST(CMonoBitmapTest, HeaderSizeFieldsFollowTheLargeFileRule) {
  struct SCase {
    int32_t width, height;
    bool largeForm;
    // Named after their byte positions in the header: the file size, the reserved field behind it
    // and the size of the pixel data.
    uint32_t at2, at6, at34;
  };
  const SCase cases[] = {
      // 125,000,000,062 bytes: low and high 32 bits, no pixel data size.
      {1000000, 1000000, true, 445948478u, 29u, 0u},
      // Just below 2^31: the plain form.
      {1000000, 17179, true, 2147375062u, 0u, 2147375000u},
      // Just above: the large form with a zero high word.
      {1000000, 17180, true, 2147500062u, 0u, 0u},
      // The untiled writer's form always holds the sizes.
      {10000, 10000, false, 12520062u, 0u, 12520000u},
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    const std::string h = HeaderOf(c.width, c.height, c.largeForm);
    EXPECT_EQ(Get32(h, 2), c.at2);
    EXPECT_EQ(Get32(h, 6), c.at6);
    // The pixels start after 14 bytes of file header, 40 of picture header and two palette entries
    // of 4 bytes each.
    EXPECT_EQ(Get32(h, 10), 62u);
    EXPECT_EQ(Get32(h, 18), uint32_t(c.width));
    EXPECT_EQ(Get32(h, 22), uint32_t(c.height));
    EXPECT_EQ(Get32(h, 34), c.at34);
  }
}

// Bits are rounded up to bytes and then to groups of four: 33 pixels take 5 bytes and so 8, and
// 1000 pixels take 125 and so 128.
TEST(CMonoBitmapTest, RowSizesAreWholeWords) {
  const std::pair<int64_t, uint64_t> cases[] = {{1, 4},      {8, 4},       {9, 4},
                                                {32, 4},     {33, 8},      {1000, 128},
                                                {10001, 1252}, {1000000, 125000}};
  for (auto const& [width, size] : cases) EXPECT_EQ(VORNMonoRowSize(width), size) << width;
}

TEST(CMonoBitmapTest, RowsPackFromTheTopBitWithClearTails) {
  const uint32_t bg = 0xFFFFFF;
  // Width 1, background on a light background: bit 7 of the first byte only.
  uint32_t one = bg;
  uint8_t out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  std::memset(out, 0, sizeof out);
  VORNPackMonoRow(&one, 1, bg, false, out);
  EXPECT_EQ(out[0], 0x80);
  EXPECT_EQ(out[1] | out[2] | out[3], 0);
  // Width 9: the ninth pixel is the second byte's top bit, the rest of that byte clear.
  std::vector<uint32_t> nine(9, 0x000000);
  nine[8] = bg;
  // Filled with ones beforehand, so the expected zeros prove that the packer writes whole bytes
  // and does not merely set bits in what was there.
  uint8_t two[2] = {0xFF, 0xFF};
  VORNPackMonoRow(nine.data(), 9, bg, false, two);
  EXPECT_EQ(two[0], 0x00);
  EXPECT_EQ(two[1], 0x80);
}

// The cases lie close to the border between dark and light. Added up, the channels of the dark
// ones reach at most 386 (255 + 0 + 131), and the lightest sum that counts as light is 387, as for
// 129 three times.
TEST(CMonoBitmapTest, PixelRuleByBackgroundAndItsDarkness) {
  struct SCase {
    SVORNColour background;
    bool dark;
  };
  const SCase cases[] = {{{255, 255, 255, true}, false}, {{0, 0, 0, true}, true},
                         {{128, 128, 128, true}, true},  {{129, 129, 129, true}, false},
                         {{255, 0, 132, true}, false},   {{255, 0, 131, true}, true}};
  for (SCase const& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.background.r) << "," << int(c.background.g) << ","
                                    << int(c.background.b));
    EXPECT_EQ(VORNIsDarkBackground(c.background), c.dark);
    const uint32_t bg = c.background.Pixel();
    // A pixel counts as drawn as soon as it differs from the background at all; there is no
    // tolerance for near matches.
    const uint32_t drawn = bg ^ 0x000001;  // differs in one channel by one step
    // Light: background white (1), drawing black (0); dark: the other way round.
    EXPECT_EQ(VORNMonoBit(bg, bg, c.dark), c.dark ? 0 : 1);
    EXPECT_EQ(VORNMonoBit(drawn, bg, c.dark), c.dark ? 1 : 0);
  }
}

TEST(CMonoBitmapTest, BlackAndWhiteBackgroundsInvertTheSameDrawing) {
  CScratch dir;
  CVORNRasterSurface onWhite, onBlack;
  ASSERT_TRUE(onWhite.Create(40, 3));
  ASSERT_TRUE(onBlack.Create(40, 3));
  onWhite.Fill(0xFFFFFF);
  onBlack.Fill(0x000000);
  // Index 40 + x is the middle row, where every third pixel is drawn. The same red must come out
  // as black on the white background and as white on the black one.
  for (int x = 0; x < 40; x += 3) {
    onWhite.Pixels()[40 + x] = 0xFF0000;
    onBlack.Pixels()[40 + x] = 0xFF0000;
  }
  ASSERT_TRUE(VORNWriteMonoBitmap(dir.File("w.bmp"), onWhite, kWhite));
  ASSERT_TRUE(VORNWriteMonoBitmap(dir.File("b.bmp"), onBlack, kBlack));
  const std::string w = ReadWhole(dir.File("w.bmp")), b = ReadWhole(dir.File("b.bmp"));
  // 40 pixels fill 5 bytes, padded to 8 in each of the three rows.
  ASSERT_EQ(w.size(), 62u + 3 * 8);
  ASSERT_EQ(b.size(), w.size());
  // The palette stays the same for both backgrounds; the inversion lies in the pixel bits alone.
  EXPECT_EQ(w.substr(0, 62), b.substr(0, 62));
  for (size_t row = 0; row < 3; ++row)
    for (size_t i = 0; i < 8; ++i) {
      const uint8_t pw = uint8_t(w[62 + row * 8 + i]), pb = uint8_t(b[62 + row * 8 + i]);
      // The 40 pixels fill five bytes; the padding stays clear in both.
      if (i < 5)
        EXPECT_EQ(pw, uint8_t(~pb)) << row << "/" << i;
      else
        EXPECT_EQ(pw | pb, 0) << row << "/" << i;
    }
}

// The picture's shape is fixed, so the world box grows to fit it and loses nothing. At 2000 x 1000
// a box 10 high needs a width of 20, laid about the centre at 5, which gives -5 to 15.
TEST(CMonoBitmapTest, AspectMatchWidensOneDirectionAboutTheCentre) {
  struct SCase {
    int32_t w, h;
    SVORNWorldRect in;
    bool ok;
    SVORNWorldRect out;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const SCase cases[] = {
      {2000, 1000, {0, 0, 10, 10}, true, {-5, 0, 15, 10}},
      {1000, 2000, {0, 0, 10, 10}, true, {0, -5, 10, 15}},
      {1000, 1000, {0, 0, 10, 10}, true, {0, 0, 10, 10}},
      {1000, 1000, {0, 0, 0, 10}, false, {}},   // empty
      {1000, 1000, {10, 0, 0, 10}, false, {}},  // inverted
      {1000, 1000, {0, nan, 10, 10}, false, {}},
      {0, 1000, {0, 0, 10, 10}, false, {}},
  };
  for (SCase const& c : cases) {
    SVORNWorldRect r = c.in;
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    ASSERT_EQ(VORNMatchAspect(c.w, c.h, r), c.ok);
    // After a refusal the content of the rectangle is not looked at.
    if (!c.ok) continue;
    EXPECT_DOUBLE_EQ(r.minX, c.out.minX);
    EXPECT_DOUBLE_EQ(r.minY, c.out.minY);
    EXPECT_DOUBLE_EQ(r.maxX, c.out.maxX);
    EXPECT_DOUBLE_EQ(r.maxY, c.out.maxY);
  }
}

// A side of exactly 10000 is still drawn whole. Tiles are 1000 pixels a side and a started tile
// counts in full: 10001 needs 11 columns and 20001 needs 21, while 3000 comes out even at 3.
TEST(CMonoBitmapTest, TileGridAndTheTiledThreshold) {
  EXPECT_FALSE(VORNNeedsTiles(10000, 10000));
  EXPECT_TRUE(VORNNeedsTiles(10001, 10));
  EXPECT_TRUE(VORNNeedsTiles(10, 10001));
  const SVORNTileGrid a = VORNMonoTileGrid(10001, 10);
  EXPECT_EQ(a.columns, 11);
  EXPECT_EQ(a.rows, 1);
  const SVORNTileGrid b = VORNMonoTileGrid(20001, 3000);
  EXPECT_EQ(b.columns, 21);
  EXPECT_EQ(b.rows, 3);
}

// A pattern of the world: pixel-sized cells on a grid of one world unit per pixel, so a tile
// and the whole picture see the same cells.
bool PatternAt(double wx, double wy) {
  // floor rounds towards lower values on both sides of zero, where a plain cast would join the two
  // cells next to zero into one.
  const long ix = long(std::floor(wx)), iy = long(std::floor(wy));
  // The blocks of 7 by 5 repeat after 21 cells across and 15 down. Neither divides the tile side
  // of 1000, so a tile written in the wrong place changes the file.
  return (ix / 7 + iy / 5) % 3 == 0 || ix == iy;
}

// Renders a box onto a surface: pixel centres mapped into the box, y upwards.
void RenderPattern(CVORNRasterSurface& s, SVORNWorldRect const& box) {
  const double px = (box.maxX - box.minX) / s.Width(), py = (box.maxY - box.minY) / s.Height();
  // Half a pixel is added to reach the centre of a cell. Sampling on the edges would leave it to
  // rounding which of two cells is met, and tile and whole picture could disagree.
  for (int32_t y = 0; y < s.Height(); ++y)
    for (int32_t x = 0; x < s.Width(); ++x)
      s.Pixels()[int64_t(y) * s.Width() + x] =
          PatternAt(box.minX + (x + 0.5) * px, box.maxY - (y + 0.5) * py) ? 0x3366CC : 0xFFFFFF;
}

// The two writers must produce the same bytes. The world has the shape of the picture, so the
// aspect match does not change it and one pixel stays one world unit.
TEST(CMonoBitmapTest, TiledFileEqualsTheUntiledFileOfTheWholePicture) {
  CScratch dir;
  const SVORNWorldRect world{0, 0, 2500, 1300};
  int tiles = 0;
  ASSERT_TRUE(VORNWriteTiledMonoBitmap(dir.File("tiled.bmp"), 2500, 1300, world, kWhite,
                                       [&](CVORNRasterSurface& tile, SVORNWorldRect const& box) {
                                         ++tiles;
                                         RenderPattern(tile, box);
                                         return true;
                                       }));
  // 2500 across needs three tiles and 1300 down needs two, the last ones being partial.
  EXPECT_EQ(tiles, 3 * 2);
  CVORNRasterSurface whole;
  ASSERT_TRUE(whole.Create(2500, 1300));
  RenderPattern(whole, world);
  ASSERT_TRUE(VORNWriteMonoBitmap(dir.File("whole.bmp"), whole, kWhite));
  const std::string tiled = ReadWhole(dir.File("tiled.bmp"));
  // 2500 bits take 313 bytes, padded to 316.
  EXPECT_EQ(tiled.size(), 62u + 1300u * 316u);
  EXPECT_TRUE(tiled == ReadWhole(dir.File("whole.bmp")));
}

TEST(CMonoBitmapTest, TiledRowsOfWholeTilesEndInPaddingOnly) {
  CScratch dir;
  // 2000 pixels: two whole tile columns of 125 bytes, then the row's 2 bytes of padding.
  ASSERT_TRUE(VORNWriteTiledMonoBitmap(dir.File("w.bmp"), 2000, 3, {0, 0, 2000, 3}, kWhite,
                                       [](CVORNRasterSurface& tile, SVORNWorldRect const&) {
                                         // Background throughout, so each pixel bit is 1 and a
                                         // zero byte can come only from the padding.
                                         tile.Fill(0xFFFFFF);
                                         return true;
                                       }));
  const std::string bytes = ReadWhole(dir.File("w.bmp"));
  ASSERT_EQ(VORNMonoRowSize(2000), 252u);
  ASSERT_EQ(bytes.size(), 62u + 3 * 252);
  for (size_t row = 0; row < 3; ++row)
    for (size_t i = 0; i < 252; ++i)
      ASSERT_EQ(uint8_t(bytes[62 + row * 252 + i]), i < 250 ? 0xFF : 0x00) << row << "/" << i;
}

// Four reasons to refuse: a side above 1000000 in either direction, an empty world box, and a
// renderer that reports failure.
TEST(CMonoBitmapTest, TiledWriterRefusesWithoutLeavingAFile) {
  CScratch dir;
  auto blank = [](CVORNRasterSurface& tile, SVORNWorldRect const&) {
    tile.Fill(0xFFFFFF);
    return true;
  };
  const SVORNWorldRect world{0, 0, 10, 10};
  EXPECT_FALSE(VORNWriteTiledMonoBitmap(dir.File("w.bmp"), 1000001, 10, world, kWhite, blank));
  EXPECT_FALSE(VORNWriteTiledMonoBitmap(dir.File("h.bmp"), 10, 1000001, world, kWhite, blank));
  EXPECT_FALSE(
      VORNWriteTiledMonoBitmap(dir.File("e.bmp"), 20000, 10, {0, 0, 0, 10}, kWhite, blank));
  // A renderer that fails half-way, as a tile that cannot be placed does.
  int calls = 0;
  // 3000 x 10 makes three tiles in one row. The renderer succeeds for the first and fails for the
  // second, so work is under way when the writer has to give up.
  EXPECT_FALSE(VORNWriteTiledMonoBitmap(dir.File("r.bmp"), 3000, 10, world, kWhite,
                                        [&](CVORNRasterSurface&, SVORNWorldRect const&) {
                                          return ++calls < 2;
                                        }));
  // Checked after the four refusals together, so it covers a leftover temporary file as well as
  // the targets.
  EXPECT_TRUE(test_support::DirectoryEntries(dir.path).empty());
}

// The old file must survive a write that breaks off. That holds only as long as the new picture
// does not touch the target before it is complete.
TEST(CMonoBitmapTest, FullDiskDuringTheSecondStripKeepsTheOldFile) {
  CScratch dir;
  const std::string target = dir.File("old.bmp");
  const std::string old = "the previous picture";
  WriteWhole(target, old);
  // Room for the header and the first strip of 1000 rows of 316 bytes, not for the second.
  const long limit = 62 + 1000 * 316 + 4096;
  const int answer = test_support::RunWithFileSizeLimit(limit, [&] {
    return VORNWriteTiledMonoBitmap(target, 2500, 1300, {0, 0, 2500, 1300}, kWhite,
                                    [](CVORNRasterSurface& tile, SVORNWorldRect const& box) {
                                      RenderPattern(tile, box);
                                      return true;
                                    });
  });
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(ReadWhole(target), old);
  // The partly written picture must be gone as well, under whatever name it was written.
  EXPECT_EQ(test_support::DirectoryEntries(dir.path), std::vector<std::string>{"old.bmp"});
}

TEST(CMonoBitmapTest, WritersRefuseADirectoryAndAnEmptyPicture) {
  CScratch dir;
  ASSERT_EQ(::mkdir(dir.File("sub").c_str(), 0700), 0);
  CVORNRasterSurface picture;
  ASSERT_TRUE(picture.Create(4, 4));
  EXPECT_FALSE(VORNWriteMonoBitmap(dir.File("sub"), picture, kWhite));
  // Create is not called on this surface, so it has no pixels to write.
  CVORNRasterSurface empty;
  EXPECT_FALSE(VORNWriteMonoBitmap(dir.File("e.bmp"), empty, kWhite));
  EXPECT_EQ(test_support::DirectoryEntries(dir.path), std::vector<std::string>{"sub"});
  // The refused directory must stay empty too, in case the writer put a file into it and not
  // beside it.
  EXPECT_TRUE(test_support::DirectoryEntries(dir.File("sub")).empty());
}

}  // namespace
