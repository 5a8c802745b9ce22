#pragma once

#include <filesystem>
#include <string>

#include "raster_surface.h"

namespace raster_test {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBrush = 0xFF0000;  // '#'
constexpr uint32_t kPen = 0x0000FF;    // 'o'
constexpr uint32_t kThird = 0x00FF00;  // '+'

// The surface as text: '.' white, '#' brush, 'o' pen, '+' the third colour, '?' anything else.
inline std::string Picture(CVORNRasterSurface const& s) {
  std::string out;
  for (int y = 0; y < s.Height(); ++y) {
    for (int x = 0; x < s.Width(); ++x) {
      const uint32_t p = s.Pixel(x, y);
      out += p == kWhite ? '.' : p == kBrush ? '#' : p == kPen ? 'o' : p == kThird ? '+' : '?';
    }
    out += '\n';
  }
  return out;
}

inline int Count(CVORNRasterSurface const& s, uint32_t value) {
  int n = 0;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) n += s.Pixel(x, y) == value;
  return n;
}

// A white w x h surface drawing COPY with a red solid brush and no pen.
inline void Prepare(CVORNRasterSurface& s, int w, int h) {
  s.Create(w, h);
  s.Fill(kWhite);
  s.SetLogicalFunction(VORN_COPY);
  s.SetBrush(SVORNBrush::Solid(SVORNColour::FromPixel(kBrush)));
  s.SetPen({SVORNColour::FromPixel(kPen), 0, VORN_PEN_TRANSPARENT});
}

inline void WithPen(CVORNRasterSurface& s, int width = 1) {
  s.SetPen({SVORNColour::FromPixel(kPen), width, VORN_PEN_SOLID});
}

// Writes the surface for a person to look at, under build/test-output/raster.
inline void Save(CVORNRasterSurface const& s, std::string const& name) {
  std::filesystem::path dir(QUILLON_TEST_OUTPUT_DIR);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  s.WritePNG((dir / (name + ".png")).string());
}

}  // namespace raster_test
