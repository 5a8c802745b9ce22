// Pictures saved through the toolkit's image handlers from a raster surface.

#include "picture_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/image.h>

#include <vector>

#include "print_test_support.h"
#include "raster_surface.h"

namespace {

// Checks the picture saving by writing one small generated surface to a scratch directory and
// reading the file back with wxImage. SetUpTestSuite registers the image handlers once for the
// suite, and SetUp paints a fresh gradient before each test. The tests cover exact pixels, size
// alone for a lossy format, and failed saves that must leave the directory as it was.
class CPictureFileTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The BMP handler comes with the toolkit's start-up, which a headless test does not run.
    wxInitAllImageHandlers();
    if (wxImage::FindHandler(wxBITMAP_TYPE_BMP) == nullptr) wxImage::AddHandler(new wxBMPHandler);
  }
  void SetUp() override {
    ASSERT_TRUE(picture.Create(37, 21));
    // The largest values, 36 * 7 = 252 and 20 * 11 = 220, fit in a byte, so no channel spills into
    // the next; pixel (5, 3) is 0x232140.
    for (int32_t y = 0; y < 21; ++y)
      for (int32_t x = 0; x < 37; ++x)
        picture.Pixels()[y * 37 + x] = uint32_t(x * 7) << 16 | uint32_t(y * 11) << 8 | 0x40;
  }
  CScratch dir;
  CVORNRasterSurface picture;
};

TEST_F(CPictureFileTest, LosslessKindsReadBackPixelForPixel) {
  for (int kind : {10, 12, 13}) {
    SCOPED_TRACE(kind);
    // The name has no extension, so the format comes from the type argument alone.
    const std::string name = dir.File("p" + std::to_string(kind));
    ASSERT_TRUE(VORNSaveRasterPicture(name, picture, VORNBitmapTypeOfPictureKind(kind)));
    wxImage back;
    ASSERT_TRUE(back.LoadFile(name, wxBitmapType(VORNBitmapTypeOfPictureKind(kind))));
    ASSERT_EQ(back.GetWidth(), 37);
    ASSERT_EQ(back.GetHeight(), 21);
    int differences = 0;
    for (int y = 0; y < 21; ++y)
      for (int x = 0; x < 37; ++x) {
        const uint32_t p = picture.Pixel(x, y);
        // The casts keep one channel each and ignore the top byte; a pixel counts once however
        // many channels differ.
        differences += back.GetRed(x, y) != uint8_t(p >> 16) ||
                       back.GetGreen(x, y) != uint8_t(p >> 8) || back.GetBlue(x, y) != uint8_t(p);
      }
    EXPECT_EQ(differences, 0);
  }
}

TEST_F(CPictureFileTest, JpegReadsBackAtItsSize) {
  const std::string name = dir.File("p.jpg");
  ASSERT_TRUE(VORNSaveRasterPicture(name, picture, VORNBitmapTypeOfPictureKind(11)));
  wxImage back;
  ASSERT_TRUE(back.LoadFile(name, wxBITMAP_TYPE_JPEG));
  // JPEG is lossy, so pixel values are not compared.
  EXPECT_EQ(back.GetWidth(), 37);
  EXPECT_EQ(back.GetHeight(), 21);
}

TEST_F(CPictureFileTest, FailuresLeaveTheOldFileAndNoReservedFile) {
  const std::string old = dir.File("old.png");
  WriteWhole(old, "old bytes");
  ASSERT_EQ(::mkdir(dir.File("sub").c_str(), 0700), 0);
  // The target name is an existing directory.
  EXPECT_FALSE(VORNSaveRasterPicture(dir.File("sub"), picture, wxBITMAP_TYPE_PNG));
  EXPECT_EQ(VORNBitmapTypeOfPictureKind(14), 0);
  EXPECT_FALSE(VORNSaveRasterPicture(old, picture, 0));
  CVORNRasterSurface empty;
  EXPECT_FALSE(VORNSaveRasterPicture(old, empty, wxBITMAP_TYPE_PNG));
  // A full disk while the handler writes.
  const int answer = test_support::RunWithFileSizeLimit(
      200, [&] { return VORNSaveRasterPicture(old, picture, wxBITMAP_TYPE_BMP); });
  // The picture's 777 pixels cannot fit in 200 bytes as a BMP, so the write breaks off partway.
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(ReadWhole(old), "old bytes");
  // The exact listing would also show a leftover from any of the failed saves above.
  EXPECT_EQ(test_support::DirectoryEntries(dir.path),
            (std::vector<std::string>{"old.png", "sub"}));
}

}  // namespace
