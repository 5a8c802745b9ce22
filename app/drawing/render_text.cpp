/*
 * Turns a text entity into calls on the drawing surface. Draw first turns away what is not to be
 * shown, then maps the anchor to the device, sizes the font from the device height and measures
 * the string. That one measurement serves both the threshold test and the justification, so the
 * font has to be set before it is taken. Upright text is placed in 64-bit integers and rotated
 * text in doubles; both pass through VORNDeviceValue just before the surface call.
 */
#include "render_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "device_value.h"
#include "draw_surface.h"
#include "drawer.h"
#include "font_codes.h"
#include "render_common.h"
#include "text.h"
#include "transformation.h"
#include "math_constants.h"

namespace {

constexpr unsigned short kDeviceHeight = 0x200;

// The font of a text of height h pixels.
SVORNFont TextFont(SVORN2DBaseText const& text, int32_t h) {
  SVORNFont font;
  font.pointSize = h;
  if (SVORN2DBaseFont const* f = text.font) {
    // A null name and an empty one both end as the empty face name, so the string is not assigned
    // from a null pointer.
    font.faceName = f->name && f->name[0] ? f->name : "";
    font.family = MarkupFontFamilyToWx(f->family);
    font.style = MarkupFontStyleToWx(f->style);
    font.weight = MarkupFontWeightToWx(f->weight);
    font.underlined = MarkupFontIsUnderlined(f->underlined);
  } else {
    font.faceName = "arial";
    font.family = 70;
    font.style = 90;
    font.weight = 90;
    font.underlined = false;
  }
  return font;
}

// The text's height on the device, in pixels.
int32_t DeviceHeight(SVORN2DBaseText const& text, SVORN2DBaseTransformation const* t,
                     SVORNFitTransform const* fit) {
  // With the kDeviceHeight bit the size already counts pixels and no scale applies. Otherwise a
  // size of 500 with fit scale 0.02, transformation scale 2 and sizeUnit 1 gives 500 * 0.02 * 2 /
  // 1 = 20 pixels.
  const double h = (text.attribute & kDeviceHeight)
                       ? text.size
                       : text.size * VORNFitScaleX(fit) * VORNScaleOf(t) / text.sizeUnit;
  const int32_t v = VORNDeviceValue(h);
  // The sign is dropped, so a negative size or scale still gives a positive point size.
  return v < 0 ? -v : v;
}

}  // namespace

bool CVORN2DDrawerText::Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity,
                             SVORNFitTransform const* fit,
                             SVORN2DBaseTransformation* transformation) {
  CVORN2DDrawerParams const& p = drawer->params;
  if (p.hideText || p.polarView) return false;
  if (p.layerFilterEnabled && !IsLayerVisible(entity)) return false;
  auto* text = dynamic_cast<SVORN2DBaseText*>(entity);
  if (!text || !text->text || text->numXYCoords != 2) return false;
  const double angle = text->angle;
  if (!std::isfinite(angle)) return false;
  drawer->ApplyEntityPenAndBrush(surface, text);
  double x = 0, y = 0;
  text->GetXYCoords(0, x, y);
  ModelToDevice(x, y, fit, transformation);
  const int32_t h = DeviceHeight(*text, transformation, fit);
  if (h == 0) return false;

  std::string rest(text->text);
  // One more than the number of "\n" bytes: "A\nB\n" counts as 3 lines, the last one empty. The
  // 64-bit type keeps count * ht from overflowing 32 bits.
  int64_t count = 1;
  if (text->subType == 1) {
    for (char c : rest)
      if (c == '\n') ++count;
  }
  surface.SetFont(TextFont(*text, h));
  int32_t w = 0, ht = 0;
  surface.GetTextExtent(rest, w, ht);
  // Both sides must be below the threshold: at 3, an extent of 2 x 2 is skipped and one of 2 x 10
  // is drawn.
  if (w < p.pixelThreshold && ht < p.pixelThreshold) return false;
  if (SVORNColour const* colour = drawer->GetLayerColour(text->qlnLayerId))
    surface.SetTextForeground(*colour);

  const uint8_t vertical = text->verticalJustification;
  const uint8_t horizontal = text->horizontalJustification;
  // The lines of a subtype 1 text, one after the other.
  size_t next = 0;
  // Returns the text up to the next "\n" and moves next past it; for "A\nBC" next goes 0, 2, 5.
  // Both std::min calls cut to the size, the second one also when find returns npos, so substr
  // cannot throw and a call past the end gives an empty line.
  auto nextLine = [&rest, &next]() {
    const size_t from = std::min(next, rest.size());
    const size_t end = std::min(rest.find('\n', from), rest.size());
    std::string line = rest.substr(from, end - from);
    next = end + 1;
    return line;
  };

  if (angle == 0 || p.ignoreTextTransformations) {
    int64_t ix = VORNDeviceValue(x);
    int64_t iy = VORNDeviceValue(y);
    // Middle wins when both bits are set. Three lines of 20 pixels at iy = 100 start at 70 for
    // middle and at 40 for bottom.
    if (vertical & 2)
      iy -= (count * ht) / 2;
    else if (vertical & 4)
      iy -= count * ht;
    if (horizontal & 2)
      ix -= w / 2;
    else if (horizontal & 4)
      ix -= w;
    const int32_t dx = VORNDeviceValue(double(ix));
    if (count == 1) {
      surface.DrawText(rest, dx, VORNDeviceValue(double(iy)));
      return true;
    }
    for (int64_t i = 0; i < count; ++i)
      surface.DrawText(nextLine(), dx, VORNDeviceValue(double(iy + i * ht)));
    return true;
  }

  // The offset from the anchor to the start of the first line, before rotation. Here dy counts
  // upwards, hence the positive signs where the upright branch subtracts.
  double dx = 0, dy = 0;
  if (horizontal & 2)
    dx = -w / 2.0;
  else if (horizontal & 4)
    dx = -w;
  if (vertical & 2)
    dy = double(count) * ht / 2.0;
  else if (vertical & 4)
    dy = double(count) * ht;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  // Rotates the offset; y is subtracted because device y grows downwards. At 90 degrees with dx =
  // 0 and dy = 10, x drops by 10 and y stays.
  x += dx * c - dy * s;
  y -= dx * s + dy * c;
  const double degrees = angle * 180.0 / kPi;
  if (count == 1) {
    surface.DrawRotatedText(rest, VORNDeviceValue(x), VORNDeviceValue(y), degrees);
    return true;
  }
  // The turned down direction: (0, -1) rotated by the angle.
  const double ux = s, uy = -c;
  for (int64_t i = 0; i < count; ++i) {
    // At 90 degrees ux is 1 and uy is 0, so with ht = 20 each further line lies 20 pixels to the
    // right.
    const double step = double(i) * ht;
    surface.DrawRotatedText(nextLine(), VORNDeviceValue(x + step * ux),
                            VORNDeviceValue(y - step * uy), degrees);
  }
  return true;
}
