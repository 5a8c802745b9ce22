/*
 * Makes the pictures for colour and fill buttons and converts between wxBitmap and
 * CVORNFillPattern. Pixels are computed in memory, written into a wxImage and turned into a bitmap
 * at the end, with no device context involved. MakeFillSwatch joins the pieces:
 * VORNReadFillPattern reads the pattern, VORNComposeFillSwatch works out the colours and
 * ComposeSwatch makes the bitmap.
 */
#include "colour_swatch.h"

#include <algorithm>
#include <vector>

#include "fill_pattern.h"
#include "program_services.h"

namespace {

// The bitmap at the screen's depth of width x height pixels, pixel (x, y) from colourAt.
template <class F>
wxBitmap ComposeSwatch(int width, int height, F const& colourAt) {
  wxImage image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const SVORNColour c = colourAt(x, y);
      image.SetRGB(x, y, c.r, c.g, c.b);
    }
  return wxBitmap(image, wxBITMAP_SCREEN_DEPTH);
}

SVORNColour ColourOf(wxColour const& colour) {
  return {colour.Red(), colour.Green(), colour.Blue(), true};
}

}  // namespace

wxBitmap MakeColourSwatch(int width, int height, wxColour const& colour) {
  wxASSERT(wxIsMainThread());
  // Composed per pixel: a rectangle drawn through GTK3's cairo leaves the last column unpainted.
  const SVORNColour c = ColourOf(colour);
  return ComposeSwatch(std::max(width, 1), std::max(height, 1), [&](int, int) { return c; });
}

CVORNFillPattern VORNReadFillPattern(wxBitmap const& bitmap) {
  if (!bitmap.IsOk()) return {};
  const wxImage image = bitmap.ConvertToImage();
  if (!image.IsOk()) return {};
  const int w = image.GetWidth(), h = image.GetHeight();
  const bool masked = image.HasMask();
  std::vector<SVORNPatternPixel> pixels;
  // The cast comes before the product, so the multiplication is done in size_t and not in int.
  pixels.reserve(static_cast<size_t>(w) * h);
  // Rows are the outer loop, so pixel (x, y) lands at index y * w + x: in a bitmap 8 wide, (3, 2)
  // is entry 19.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      SVORNPatternPixel p{image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y), false};
      p.transparent = image.IsTransparent(x, y);
      pixels.push_back(p);
    }
  // The last argument is true for an image with a mask or an alpha channel, even if no pixel of it
  // is transparent.
  return CVORNFillPattern::FromPixels(w, h, pixels, masked || image.HasAlpha());
}

wxBitmap VORNMakeFillPatternBitmap(CVORNFillPattern const& pattern) {
  if (!pattern.IsValid()) return wxBitmap();
  wxImage image(pattern.Width(), pattern.Height());
  for (int y = 0; y < pattern.Height(); ++y)
    for (int x = 0; x < pattern.Width(); ++x) {
      const unsigned char v = pattern.IsSet(x, y) ? 255 : 0;
      image.SetRGB(x, y, v, v, v);
    }
  // Clear pixels were written as (0, 0, 0) and set ones as (255, 255, 255), so the mask hides
  // exactly the clear ones.
  if (pattern.IsMasked()) image.SetMaskColour(0, 0, 0);
  return wxBitmap(image, wxBITMAP_SCREEN_DEPTH);
}

wxBitmap MakeFillSwatch(int width, int height, wxColour const& colour, wxBitmap const& pattern,
                        bool useViewBackground) {
  wxASSERT(wxIsMainThread());
  // Clamped before composing, because the same width is later the row length used to index pixels.
  width = std::max(width, 1);
  height = std::max(height, 1);
  SVORNColour frameBackground;
  CVORNProgramServices const* services = GetProgramServices();
  if (services != nullptr) {
    const SVORNColorRGB c = services->GetBackgroundColor();
    frameBackground = {c.red, c.green, c.blue, true};
  }
  // A null pointer tells VORNSwatchBackground that there is no program background to use;
  // frameBackground is filled in only when the services exist.
  const SVORNColour background =
      VORNSwatchBackground(useViewBackground, services != nullptr ? &frameBackground : nullptr);
  const std::vector<SVORNColour> pixels = VORNComposeFillSwatch(
      width, height, ColourOf(colour), VORNReadFillPattern(pattern), background);
  return ComposeSwatch(width, height, [&](int x, int y) {
    // With a width of 66, pixel (2, 1) is entry 68.
    return pixels[static_cast<size_t>(y) * width + x];
  });
}
