// Text through pango-cairo: one font map and context per thread, made on first use, at 96 dpi
// without anti-aliasing. The layout is filled as a path into an A8 image covering only the
// text box inside the clip; covered pixels take the text foreground with the logical function.
// Each thread keeps the sizes of the texts it measured and the covered pixels of the upright
// texts it drew whole, by text and font.

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "raster_surface.h"

namespace {

class CTextContext {
 public:
  CTextContext() {
    fontMap = pango_cairo_font_map_new();
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(fontMap), 96.0);
    context = pango_font_map_create_context(fontMap);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(context, 96.0);
  }
  ~CTextContext() {
    g_object_unref(context);
    g_object_unref(fontMap);
  }
  CTextContext(CTextContext const&) = delete;
  CTextContext& operator=(CTextContext const&) = delete;

  PangoContext* Get() { return context; }

 private:
  PangoFontMap* fontMap = nullptr;
  PangoContext* context = nullptr;
};

PangoContext* ThreadContext() {
  thread_local CTextContext context;
  return context.Get();
}

// Latin-1 to UTF-8; the C0 and C1 controls (and DEL) become spaces, so nothing breaks a line.
std::string ToLayoutText(std::string const& latin1) {
  std::string out;
  out.reserve(latin1.size() * 2);
  for (unsigned char c : latin1) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) c = ' ';
    if (c < 0x80) {
      out.push_back(char(c));
    } else {
      out.push_back(char(0xC0 | (c >> 6)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

char const* FamilyFace(int32_t family) {
  switch (family) {
    case 72: return "Serif";
    case 75: return "Monospace";
    case 73: return "Cursive";
    case 71: return "Fantasy";
    default: return "Sans";  // 70, 74 and anything else
  }
}

// A layout of the text in the font, owned by the caller; null for a size that draws nothing.
PangoLayout* MakeLayout(std::string const& text, SVORNFont const& font) {
  if (font.pointSize <= 0 || font.pointSize > CVORNRasterSurface::kMaxPointSize) return nullptr;
  PangoLayout* layout = pango_layout_new(ThreadContext());
  const std::string utf8 = ToLayoutText(text);
  pango_layout_set_text(layout, utf8.c_str(), int(utf8.size()));
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(
      desc, font.faceName.empty() ? FamilyFace(font.family) : font.faceName.c_str());
  pango_font_description_set_size(desc, font.pointSize * PANGO_SCALE);
  pango_font_description_set_style(desc, font.style == 93   ? PANGO_STYLE_ITALIC
                                         : font.style == 94 ? PANGO_STYLE_OBLIQUE
                                                            : PANGO_STYLE_NORMAL);
  pango_font_description_set_weight(desc, font.weight == 91   ? PANGO_WEIGHT_LIGHT
                                          : font.weight == 92 ? PANGO_WEIGHT_BOLD
                                                              : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  if (font.underlined) {
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  return layout;
}

// A mask value at or above this covers its pixel.
constexpr unsigned char kCoveredMask = 128;

// The layout filled without antialiasing into an 8-bit mask of w x h pixels, the layout's origin
// at (ox, oy) of the mask and turned by a radians (counter-clockwise on screen); the caller
// destroys it. Null when cairo could not make it.
cairo_surface_t* FillLayoutMask(PangoLayout* layout, int w, int h, double ox, double oy,
                                double a) {
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(mask);
    return nullptr;
  }
  cairo_t* cr = cairo_create(mask);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_translate(cr, ox, oy);
  if (a != 0.0) cairo_rotate(cr, -a);
  pango_cairo_layout_path(cr, layout);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(mask);
  return mask;
}


// The pixels an upright text covers, relative to the corner one pixel above and left of its
// position: the same pango-cairo fill of the same box as a drawing that fits in the clip
// makes, taken once. A row's covered pixels are kept as runs [x0, x1) of row y.
struct STextRun {
  int32_t y;
  int32_t x0;
  int32_t x1;
};

struct STextPicture {
  int32_t w = 0;
  int32_t h = 0;
  bool covered = false;  // runs holds the covered pixels
  std::vector<STextRun> runs;
};

// What this thread has measured and drawn, by text and font: laying a text out and filling its
// glyph outlines cost far more than painting its pixels, and a view draws the same labels at
// every repaint. Bounded: past the limits the pictures are dropped and taken again.
class CTextPictures {
 public:
  static constexpr size_t kMaxPictures = 4096;
  static constexpr size_t kMaxRuns = size_t(1) << 20;
  // A text whose box has more pixels is drawn without keeping its picture.
  static constexpr int64_t kMaxBoxPixels = int64_t(1) << 20;

  bool keep = true;

  // The picture of the text in the font, measured; null when the size draws nothing.
  STextPicture* Find(std::string const& text, SVORNFont const& font) {
    if (font.pointSize <= 0 || font.pointSize > CVORNRasterSurface::kMaxPointSize) return nullptr;
    KeyOf(text, font);
    auto found = pictures.find(key);
    if (found != pictures.end()) return &found->second;
    PangoLayout* layout = MakeLayout(text, font);
    if (!layout) return nullptr;
    STextPicture picture;
    pango_layout_get_pixel_size(layout, &picture.w, &picture.h);
    g_object_unref(layout);
    if (pictures.size() >= kMaxPictures) Drop();
    return &pictures.emplace(key, std::move(picture)).first->second;
  }

  // Takes the covered pixels of the picture; false when its box is too large to keep.
  bool Cover(STextPicture& picture, std::string const& text, SVORNFont const& font) {
    if (picture.covered) return true;
    const int64_t bw = int64_t(picture.w) + 2, bh = int64_t(picture.h) + 2;
    if (bw * bh > kMaxBoxPixels) return false;
    PangoLayout* layout = MakeLayout(text, font);
    if (!layout) return false;
    std::vector<STextRun> runs;
    cairo_surface_t* mask = FillLayoutMask(layout, int(bw), int(bh), 1.0, 1.0, 0.0);
    const bool ok = mask != nullptr;
    if (ok) {
      unsigned char const* data = cairo_image_surface_get_data(mask);
      const int stride = cairo_image_surface_get_stride(mask);
      for (int j = 0; j < int(bh); ++j) {
        unsigned char const* row = data + size_t(j) * size_t(stride);
        for (int i = 0; i < int(bw);) {
          if (row[i] < kCoveredMask) {
            ++i;
            continue;
          }
          const int from = i;
          while (i < int(bw) && row[i] >= kCoveredMask) ++i;
          runs.push_back({j, from, i});
        }
      }
      cairo_surface_destroy(mask);
    }
    g_object_unref(layout);
    if (!ok) return false;
    if (runCount + runs.size() > kMaxRuns) {
      // The picture asked for stays: the others go.
      STextPicture kept = std::move(picture);
      std::string keptKey = key;
      Drop();
      STextPicture& again = pictures.emplace(keptKey, std::move(kept)).first->second;
      return Store(again, std::move(runs));
    }
    return Store(picture, std::move(runs));
  }

 private:
  bool Store(STextPicture& picture, std::vector<STextRun> runs) {
    runCount += runs.size();
    picture.runs = std::move(runs);
    picture.covered = true;
    return true;
  }
  void Drop() {
    pictures.clear();
    runCount = 0;
  }
  // The key of the last Find: the font's fields and the text's bytes.
  void KeyOf(std::string const& text, SVORNFont const& font) {
    key.clear();
    key += font.faceName;
    key.push_back('\0');
    for (int32_t v : {font.pointSize, font.family, font.style, font.weight,
                      int32_t(font.underlined ? 1 : 0)}) {
      key.append(reinterpret_cast<char const*>(&v), sizeof v);
    }
    key += text;
  }

  std::unordered_map<std::string, STextPicture> pictures;
  size_t runCount = 0;
  std::string key;
};

CTextPictures& ThreadPictures() {
  thread_local CTextPictures pictures;
  return pictures;
}

}  // namespace

void CVORNRasterSurface::KeepTextPictures(bool keep) { ThreadPictures().keep = keep; }

void CVORNRasterSurface::GetTextExtent(std::string const& text, int32_t& w, int32_t& h) {
  w = h = 0;
  if (ThreadPictures().keep) {
    if (STextPicture const* picture = ThreadPictures().Find(text, font)) {
      w = picture->w;
      h = picture->h;
    }
    return;
  }
  PangoLayout* layout = MakeLayout(text, font);
  if (!layout) return;
  int pw = 0, ph = 0;
  pango_layout_get_pixel_size(layout, &pw, &ph);
  g_object_unref(layout);
  w = pw;
  h = ph;
}

bool CVORNRasterSurface::DrawKeptText(std::string const& text, int32_t x, int32_t y) {
  CTextPictures& pictures = ThreadPictures();
  if (!pictures.keep) return false;
  STextPicture* picture = pictures.Find(text, font);
  if (!picture) return true;  // a size that draws nothing
  // The box the drawing fills, [X - 1, X + w + 1) x [Y - 1, Y + h + 1), all inside the clip:
  // otherwise the drawing fills the clipped box itself.
  const int64_t X = DeviceX(x), Y = DeviceY(y);
  if (X - 1 < clipX0 || Y - 1 < clipY0 || X + picture->w + 1 > clipX1 ||
      Y + picture->h + 1 > clipY1)
    return false;
  if (!pictures.Cover(*picture, text, font)) return false;
  const Paint paint{textForeground.Pixel()};
  for (STextRun const& r : picture->runs) PaintSpan(Y - 1 + r.y, X - 1 + r.x0, X - 1 + r.x1, paint);
  return true;
}

void CVORNRasterSurface::DrawText(std::string const& text, int32_t x, int32_t y) {
  DrawTextAt(text, x, y, 0.0);
}

void CVORNRasterSurface::DrawRotatedText(std::string const& text, int32_t x, int32_t y,
                                         double degrees) {
  DrawTextAt(text, x, y, degrees);
}

void CVORNRasterSurface::DrawTextAt(std::string const& text, int32_t x, int32_t y,
                                    double degrees) {
  if (!pixels || text.empty() || ClipIsEmpty() || !textForeground.ok || !std::isfinite(degrees))
    return;
  const double a = std::fmod(degrees, 360.0) * M_PI / 180.0;
  if (a == 0.0 && DrawKeptText(text, x, y)) return;
  PangoLayout* layout = MakeLayout(text, font);
  if (!layout) return;
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  const double X = double(DeviceX(x)), Y = double(DeviceY(y));
  const double c = std::cos(a), s = std::sin(a);
  // Counter-clockwise on screen: local (u, v) goes to (X + u c + v s, Y - u s + v c).
  double minX = X, maxX = X, minY = Y, maxY = Y;
  const double us[4] = {0, double(w), 0, double(w)}, vs[4] = {0, 0, double(h), double(h)};
  for (int i = 0; i < 4; ++i) {
    const double px = X + us[i] * c + vs[i] * s, py = Y - us[i] * s + vs[i] * c;
    minX = std::min(minX, px);
    maxX = std::max(maxX, px);
    minY = std::min(minY, py);
    maxY = std::max(maxY, py);
  }
  const int64_t bx0 = std::max<int64_t>(int64_t(std::floor(minX)) - 1, clipX0);
  const int64_t by0 = std::max<int64_t>(int64_t(std::floor(minY)) - 1, clipY0);
  const int64_t bx1 = std::min<int64_t>(int64_t(std::ceil(maxX)) + 1, clipX1);
  const int64_t by1 = std::min<int64_t>(int64_t(std::ceil(maxY)) + 1, clipY1);
  if (bx0 >= bx1 || by0 >= by1) {
    g_object_unref(layout);
    return;
  }
  const int bw = int(bx1 - bx0), bh = int(by1 - by0);
  cairo_surface_t* mask = FillLayoutMask(layout, bw, bh, X - double(bx0), Y - double(by0), a);
  if (mask != nullptr) {
    unsigned char const* data = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    const uint32_t value = textForeground.Pixel();
    for (int j = 0; j < bh; ++j)
      for (int i = 0; i < bw; ++i)
        if (data[size_t(j) * size_t(stride) + size_t(i)] >= kCoveredMask)
          PaintPixel(bx0 + i, by0 + j, value);
    cairo_surface_destroy(mask);
  }
  g_object_unref(layout);
}
