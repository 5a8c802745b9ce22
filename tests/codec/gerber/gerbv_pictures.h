#pragma once

// Pictures for comparisons with gerbv: shell command lines run and read back, PNG files read as
// dark and light pixels, the window layout-raster fits around a file, its pictures and gerbv's
// in that window, and the comparison rule (at most 1 % of gerbv's dark pixels, and at least 100
// pixels, may find no pixel of their value within one pixel in the other picture).

#include <cairo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "gerber_test_support.h"
#include "probe_runner.h"
#include "run_at_once.h"

namespace gerbv_pictures {

inline constexpr char kGerbv[] = "/usr/bin/gerbv";

inline std::string Corpus() { return std::string(QUILLON_SOURCE_DIR) + "/../shared/corpus"; }

// Why a check against an outside program cannot run here: the sanitizer build (it checks
// pictures, not memory), the program missing, or no corpus; empty when it can.
inline std::string MissingOracle(char const* program) {
#ifdef QUILLON_SANITIZED_BUILD
  return "not in the sanitizer build";
#endif
  if (::access(program, X_OK) != 0) return std::string(program) + " is not installed";
  if (::access((Corpus() + "/README.md").c_str(), R_OK) != 0) return "no shared corpus";
  return std::string();
}

using test_support::RunAtOnce;

using gerber_test::RunCapture;
using gerber_test::RunCaptureErrors;

// Dark pixels of a PNG, row by row; empty when it cannot be read.
struct SPicture {
  int width = 0, height = 0;
  std::vector<unsigned char> dark;
  bool At(int c, int r) const { return dark[static_cast<size_t>(r) * width + c] != 0; }
};

inline SPicture ReadPicture(std::string const& path) {
  SPicture p;
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(s);
    p.width = cairo_image_surface_get_width(s);
    p.height = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    unsigned char const* data = cairo_image_surface_get_data(s);
    const bool alpha = cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
    p.dark.resize(static_cast<size_t>(p.width) * p.height);
    for (int r = 0; r < p.height; ++r) {
      for (int c = 0; c < p.width; ++c) {
        uint32_t px;
        std::memcpy(&px, data + static_cast<size_t>(r) * stride + 4 * c, 4);
        const int red = (px >> 16) & 0xff, green = (px >> 8) & 0xff, blue = px & 0xff;
        const int a = alpha ? (px >> 24) & 0xff : 255;
        // Premultiplied: a transparent pixel counts as the white background.
        const int lum = (red + green + blue) / 3 + (255 - a);
        p.dark[static_cast<size_t>(r) * p.width + c] = lum < 128 ? 1 : 0;
      }
    }
  }
  cairo_surface_destroy(s);
  return p;
}

// Pixels of a whose value no pixel of its 3 x 3 neighbourhood in b has.
inline long long Unmatched(SPicture const& a, SPicture const& b) {
  long long n = 0;
  for (int r = 0; r < a.height; ++r) {
    for (int c = 0; c < a.width; ++c) {
      const bool v = a.At(c, r);
      bool found = false;
      for (int dr = -1; dr <= 1 && !found; ++dr) {
        for (int dc = -1; dc <= 1 && !found; ++dc) {
          const int rr = r + dr, cc = c + dc;
          if (rr >= 0 && rr < b.height && cc >= 0 && cc < b.width && b.At(cc, rr) == v)
            found = true;
        }
      }
      if (!found) ++n;
    }
  }
  return n;
}

struct SComparison {
  bool ran = false;
  long long differing = 0, gerbvDark = 0;
  double Ratio() const { return gerbvDark > 0 ? double(differing) / gerbvDark : 0; }
  bool Passes() const {
    const long long allowed = std::max<long long>(100, gerbvDark / 100);
    return ran && differing <= allowed;
  }
};

// The window layout-raster fits around a file: resolution, origin and size in pixels.
struct SWindow {
  std::string dpi, x, y;
  int width = 0, height = 0;
  bool ok = false;
  std::string Size() const { return std::to_string(width) + "x" + std::to_string(height); }
};

inline SWindow FitWindow(std::string const& file) {
  SWindow w;
  const std::string raster = gdsii_test::ExecutableDirectory() + "/layout-raster";
  int status = 0;
  const std::string fit =
      RunCapture(gdsii_test::Quoted(raster) + " " + gdsii_test::Quoted(file) + " --fit", status);
  std::istringstream in(fit);
  std::string w1, w2, w3;
  in >> w1 >> w.dpi >> w2 >> w.x >> w.y >> w3 >> w.width >> w.height;
  w.ok = status == 0 && w1 == "dpi" && w.width > 0 && w.height > 0;
  // gerbv refuses an origin argument longer than about 20 characters ("-14.657480x-10.427480"),
  // so both programs get the origin rounded to 0.1 mil.
  auto shorter = [](std::string const& v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", std::strtod(v.c_str(), nullptr));
    return std::string(text);
  };
  if (w.ok) {
    w.x = shorter(w.x);
    w.y = shorter(w.y);
  }
  return w;
}

// layout-raster's picture of a file in the window; false when it did not run.
inline bool RasterPicture(std::string const& file, SWindow const& w, std::string const& png) {
  const std::string raster = gdsii_test::ExecutableDirectory() + "/layout-raster";
  int status = 0;
  RunCapture(gdsii_test::Quoted(raster) + " " + gdsii_test::Quoted(file) + " " + png + " --dpi " +
                 w.dpi + " --origin " + w.x + "," + w.y + " --size " + w.Size(),
             status);
  return status == 0;
}

// gerbv's picture of a file in the window; what gerbv wrote to its error output.
inline std::string GerbvPicture(std::string const& file, SWindow const& w, std::string const& png) {
  int status = 0;
  return RunCaptureErrors(std::string(kGerbv) + " -x png -D " + w.dpi + " -O " + w.x + "x" + w.y +
                              " -w " + w.Size() + " -B 0 -b '#ffffff' -f '#000000ff' -o " + png +
                              " " + gdsii_test::Quoted(file),
                          status);
}

// Two pictures of the same window.
inline SComparison ComparePictures(std::string const& first, std::string const& second) {
  SComparison out;
  const SPicture a = ReadPicture(first), b = ReadPicture(second);
  if (a.dark.empty() || b.dark.empty() || a.width != b.width || a.height != b.height) return out;
  out.ran = true;
  out.differing = Unmatched(a, b) + Unmatched(b, a);
  for (unsigned char d : b.dark) out.gerbvDark += d;
  return out;
}

// layout-raster's picture of a file beside gerbv's, in the window layout-raster fits.
inline SComparison Compare(std::string const& file, std::string const& tag) {
  const SWindow w = FitWindow(file);
  if (!w.ok) return SComparison();
  gerber_test::TempPath ours(tag + "_ours.png"), theirs(tag + "_gerbv.png");
  if (!RasterPicture(file, w, ours.str())) return SComparison();
  GerbvPicture(file, w, theirs.str());
  return ComparePictures(ours.str(), theirs.str());
}

}  // namespace gerbv_pictures
