#pragma once

// Exact golden pictures: a picture is compared pixel for pixel with a PNG kept under
// tests/app/drawing/golden/. QUILLON_UPDATE_GOLDEN=1 writes the picture as the new golden (only
// after someone has looked at it); a mismatch leaves the picture drawn in
// build/test-output/golden/ for inspection.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "raster_surface.h"

namespace golden_test {

inline std::string GoldenPath(std::string const& name) {
  return std::string(QUILLON_SOURCE_DIR) + "/tests/app/drawing/golden/" + name + ".png";
}

inline bool UpdatingGoldens() {
  char const* v = std::getenv("QUILLON_UPDATE_GOLDEN");
  return v != nullptr && std::string(v) == "1";
}

// The number of pixels of the PNG file that differ from the picture, or -1 when the file cannot
// be read or has another size.
inline int64_t DifferingPixels(CVORNRasterSurface const& picture, std::string const& png) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  int64_t result = -1;
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS &&
      cairo_image_surface_get_width(s) == picture.Width() &&
      cairo_image_surface_get_height(s) == picture.Height()) {
    cairo_surface_flush(s);
    unsigned char const* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    result = 0;
    for (int y = 0; y < picture.Height(); ++y) {
      auto const* row = reinterpret_cast<uint32_t const*>(data + size_t(y) * size_t(stride));
      for (int x = 0; x < picture.Width(); ++x)
        if ((row[x] & 0xFFFFFFu) != picture.Pixel(x, y)) ++result;
    }
  }
  cairo_surface_destroy(s);
  return result;
}

// Compares the picture with the golden of the name (or writes it, when updating).
inline void ExpectGolden(CVORNRasterSurface const& picture, std::string const& name) {
  const std::string golden = GoldenPath(name);
  if (UpdatingGoldens()) {
    std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
    ASSERT_TRUE(picture.WritePNG(golden)) << golden;
    return;
  }
  const int64_t differing = DifferingPixels(picture, golden);
  if (differing != 0) {
    const std::string dir = std::string(QUILLON_TEST_OUTPUT_DIR) + "/golden";
    std::filesystem::create_directories(dir);
    const std::string actual = dir + "/" + name + ".png";
    picture.WritePNG(actual);
    ADD_FAILURE() << name << ": " << differing << " pixels differ from " << golden
                  << " (-1: unreadable or another size); the picture drawn is " << actual;
  }
}

// A PNG file read into a surface; false when it cannot be read.
inline bool ReadPng(std::string const& png, CVORNRasterSurface& picture) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS &&
            picture.Create(cairo_image_surface_get_width(s), cairo_image_surface_get_height(s));
  if (ok) {
    cairo_surface_flush(s);
    unsigned char const* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < picture.Height(); ++y) {
      auto const* row = reinterpret_cast<uint32_t const*>(data + size_t(y) * size_t(stride));
      for (int x = 0; x < picture.Width(); ++x)
        picture.Pixels()[size_t(y) * size_t(picture.Width()) + size_t(x)] = row[x] & 0xFFFFFFu;
    }
  }
  cairo_surface_destroy(s);
  return ok;
}

}  // namespace golden_test
