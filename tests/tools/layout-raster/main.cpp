// layout-raster FILE --fit [--pixels N]
// layout-raster FILE OUT.png --dpi D --origin X,Y --size WxH
//
// Loads FILE as layout-probe does. With --fit it prints "dpi D origin X Y size W H": the
// document's box with 2 % added on each side, in inches, its longer side N pixels (default
// 1000, each side at most 1200); a document without a box gets 1 x 1 inch at 100 dpi. Otherwise
// it paints the window (origin in inches, size in pixels) black on white into OUT.png.
//
// Pixel (c, r), counted from the left and from the top, is dark when its centre
// (X + (c + 0.5) / D, Y + (H - r - 0.5) / D) lies inside a shape by the non-zero rule. Shapes are
// painted in tree order: a dark one sets pixels, a clear one clears them. The walk takes the
// main list's libraries, tools and structures whose referenced flag is clear, and follows
// references (at most 10,000,000 placements, 64 levels; array elements whose structure lies
// outside the window count but are not painted). Polygons fill with their polarity; a
// wide polyline fills its outline, a zero-width one is a line one pixel wide; a wide arc fills
// the outline of its approximation (as fine as a disc of its radius gets, at least 33 points)
// with round ends (a line or arc narrower than one pixel is drawn as a one-pixel line, as gerbv
// draws it); a filled circle is a disc; a point
// with a flash aperture places the aperture's shapes (nested apertures too) with its aperture
// polarity, the hole cut out of the shapes without clearing what lies under it. Any failure
// prints "layout-raster: <what failed>: <file>" on stderr and exits with 1.

#include <cairo.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "aperture.h"
#include "arc.h"
#include "document_load.h"
#include "ellipse.h"
#include "obround.h"
#include "oval.h"
#include "point.h"
#include "polygon.h"
#include "polyline.h"
#include "reference.h"
#include "structure.h"

namespace {

using T = SVORN2DBaseTransformation;

constexpr long long kMaxPlacements = 10000000;
constexpr int kMaxDepth = 64;
constexpr int kArcPoints = 33;

int Fail(char const* what, char const* file) {
  std::fprintf(stderr, "layout-raster: %s: %s\n", what, file);
  return 1;
}

bool ParseDouble(char const* text, double& out) {
  const char* end = text + std::strlen(text);
  const auto r = std::from_chars(text, end, out);
  return r.ec == std::errc() && r.ptr == end;
}

bool ParsePair(char const* text, char separator, double& a, double& b) {
  const char* mid = std::strchr(text, separator);
  if (mid == nullptr) return false;
  const std::string first(text, mid);
  return ParseDouble(first.c_str(), a) && ParseDouble(mid + 1, b);
}

// Maps document steps to device pixels of the window.
struct SWindow {
  double dpi = 100, x = 0, y = 0;
  int width = 100, height = 100;
  double inchesPerStep = 1;
  void ToDevice(double& px, double& py) const {
    const double xi = px * inchesPerStep, yi = py * inchesPerStep;
    px = (xi - x) * dpi;
    py = height - (yi - y) * dpi;
  }
};

class CPainter {
 public:
  CPainter(cairo_t* cr, SWindow const& window) : cr_(cr), window_(window) {}

  void Walk(CVORNBaseApplicationInterface& doc) {
    const int n = doc.GetNumEntities(VORNEntityCategoryMain);
    std::vector<SVORNBaseEntity*> top(n > 0 ? static_cast<size_t>(n) : 0);
    if (n > 0 && !doc.GetEntities(n, top.data(), VORNEntityCategoryMain)) return;
    T identity;
    for (SVORNBaseEntity* e : top) {
      if (e == nullptr) continue;
      const int type = e->GetBaseEntityType();
      if (type == BaseEntityLibrary) {
        auto* library = static_cast<SVORN2DBaseLibrary*>(e);
        for (int i = 0; i < library->numChildren && library->children != nullptr; ++i) {
          SVORN2DBaseEntity* child = library->children[i];
          if (child == nullptr) continue;
          const int t = child->GetBaseEntityType();
          if (t == BaseEntityTool ||
              (t == BaseEntityStructure && !static_cast<SVORN2DBaseStructure*>(child)->referenced))
            Entity(child, identity, 0);
        }
      } else {
        Entity(static_cast<SVORN2DBaseEntity*>(e), identity, 0);
      }
    }
  }

 private:
  void Entity(SVORN2DBaseEntity* e, T const& t, int depth) {
    if (e == nullptr || depth > kMaxDepth || placements_ > kMaxPlacements) return;
    switch (e->GetBaseEntityType()) {
      case BaseEntityStructure:
      case BaseEntityTool: {
        auto* s = static_cast<SVORN2DBaseStructure*>(e);
        for (int i = 0; i < s->numChildren && s->children != nullptr; ++i)
          Entity(s->children[i], t, depth + 1);
        break;
      }
      case BaseEntityEntityReference: {
        auto* r = static_cast<SVORN2DBaseEntityReference*>(e);
        T placed = r->Create2DBaseTransformation(t.widthScale);
        placed.MultiplyLeft(t, true);
        ++placements_;
        Entity(r->referencedEntity, placed, depth + 1);
        break;
      }
      case BaseEntityArrayReference: {
        auto* r = static_cast<SVORN2DBaseArrayReference*>(e);
        // Elements whose structure lies outside the window are counted but not walked.
        double box[4];
        const bool boxed = r->referencedEntity != nullptr &&
                           r->referencedEntity->GetBoundingBox(box[0], box[1], box[2], box[3], 0,
                                                               nullptr);
        for (int c = 0; c < r->numCols; ++c) {
          for (int k = 0; k < r->numRows; ++k) {
            if (++placements_ > kMaxPlacements) return;
            T placed = r->Create2DBaseTransformationForElement(c, k, t.widthScale);
            placed.MultiplyLeft(t, true);
            if (boxed && !InWindow(box, placed)) continue;
            Entity(r->referencedEntity, placed, depth + 1);
          }
        }
        break;
      }
      case BaseEntityPoint: Point(static_cast<SVORN2DBasePoint*>(e), t, depth); break;
      default: Fill(e, t, true); break;
    }
  }

  // Whether the box, placed by t, reaches into the window (with a pixel to spare).
  bool InWindow(double const box[4], T const& t) const {
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    for (int i = 0; i < 4; ++i) {
      double x = box[i & 1 ? 2 : 0], y = box[i & 2 ? 3 : 1];
      t.ApplyTransformationToPoint(x, y);
      window_.ToDevice(x, y);
      xmin = i == 0 ? x : std::min(xmin, x), xmax = i == 0 ? x : std::max(xmax, x);
      ymin = i == 0 ? y : std::min(ymin, y), ymax = i == 0 ? y : std::max(ymax, y);
    }
    return xmax >= -1 && ymax >= -1 && xmin <= window_.width + 1 && ymin <= window_.height + 1;
  }

  void Point(SVORN2DBasePoint* p, T const& t, int depth) {
    if (p->flashAperture == nullptr || p->numXYCoords < 2) return;
    T placed = p->Create2DBaseTransformation(t.widthScale);
    placed.MultiplyLeft(t, true);
    Aperture(p->flashAperture, placed, p->aperturePolarity, depth);
  }

  // The aperture's shapes, its holes cut out of them and nothing under them cleared.
  void Aperture(SVORN2DBaseAperture* a, T const& t, bool dark, int depth) {
    if (depth > kMaxDepth) return;
    cairo_push_group(cr_);
    for (int i = 0; i < a->numShapes && a->shapes != nullptr; ++i) {
      SVORN2DBaseEntity* shape = a->shapes[i];
      if (shape == nullptr) continue;
      if (shape->GetBaseEntityType() == BaseEntityAperture) {
        Aperture(static_cast<SVORN2DBaseAperture*>(shape), t, true, depth + 1);
      } else {
        Fill(shape, t, true);
      }
    }
    for (int i = 0; i < a->numHoles && a->holes != nullptr; ++i) {
      auto* hole = dynamic_cast<SVORN2DBaseCircle*>(a->holes[i]);
      if (hole == nullptr || hole->radius <= 0) continue;
      double cx = 0, cy = 0;
      if (hole->numXYCoords >= 2) cx = hole->GetXYCoord(0), cy = hole->GetXYCoord(1);
      Disc(cx, cy, hole->radius, t);
      cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
      cairo_fill(cr_);
      cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    }
    cairo_pop_group_to_source(cr_);
    if (dark) {
      cairo_paint(cr_);
    } else {
      // Clear: where the group has coverage, paint white.
      cairo_pattern_t* mask = cairo_get_source(cr_);
      cairo_pattern_reference(mask);
      cairo_set_source_rgb(cr_, 1, 1, 1);
      cairo_mask(cr_, mask);
      cairo_pattern_destroy(mask);
    }
    cairo_set_source_rgb(cr_, 0, 0, 0);
  }

  void MoveOrLine(double x, double y, T const& t, bool first) {
    t.ApplyTransformationToPoint(x, y);
    window_.ToDevice(x, y);
    if (first) {
      cairo_move_to(cr_, x, y);
    } else {
      cairo_line_to(cr_, x, y);
    }
  }

  void Ring(std::vector<double> const& v, T const& t) {
    for (size_t i = 0; i + 1 < v.size(); i += 2) MoveOrLine(v[i], v[i + 1], t, i == 0);
    cairo_close_path(cr_);
  }

  void Disc(double cx, double cy, double r, T const& t) {
    std::vector<double> v;
    // Enough points that the polygon stays within a tenth of a pixel of the circle.
    const double scale = VORNScaleOf(&t) * r * window_.inchesPerStep * window_.dpi;
    const int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(std::max(scale, 1.0)) * 8)), 16,
                             4096);
    for (int i = 0; i < n; ++i) {
      const double a = 2 * M_PI * i / n;
      v.push_back(cx + r * std::cos(a));
      v.push_back(cy + r * std::sin(a));
    }
    Ring(v, t);
  }

  int ArcPoints(SVORN2DBaseArc& a, T const& t) {
    double sweep = a.GetEndAngle() - a.GetStartAngle();
    while (sweep <= 0) sweep += 2 * M_PI;
    double probe[4];
    a.GetPolylineApproximation(4, probe);  // derives the radius when it is not set
    const double scale = VORNScaleOf(&t) * a.GetRadius() * window_.inchesPerStep * window_.dpi;
    const double full = std::ceil(std::sqrt(std::max(scale, 1.0)) * 8);
    return std::clamp(static_cast<int>(full * sweep / (2 * M_PI)) + 2, kArcPoints, 4096);
  }

  void Paint(bool dark) {
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    if (dark) {
      cairo_set_source_rgb(cr_, 0, 0, 0);
    } else {
      cairo_set_source_rgb(cr_, 1, 1, 1);
    }
    cairo_fill(cr_);
    cairo_set_source_rgb(cr_, 0, 0, 0);
  }

  void HairLine(std::vector<double> const& v, T const& t, bool dark) {
    for (size_t i = 0; i + 1 < v.size(); i += 2) MoveOrLine(v[i], v[i + 1], t, i == 0);
    cairo_set_line_width(cr_, 1.0);
    cairo_set_source_rgb(cr_, dark ? 0 : 1, dark ? 0 : 1, dark ? 0 : 1);
    cairo_stroke(cr_);
    cairo_set_source_rgb(cr_, 0, 0, 0);
  }

  bool BelowOnePixel(double width, T const& t) const {
    return width * VORNScaleOf(&t) * window_.inchesPerStep * window_.dpi < 1.0;
  }

  static std::vector<double> Values(SVORN2DBaseEntity* e) {
    std::vector<double> v(static_cast<size_t>(std::max(e->numXYCoords, 0)));
    for (int i = 0; i < e->numXYCoords; ++i) v[static_cast<size_t>(i)] = e->GetXYCoord(i);
    return v;
  }

  void WidePolyline(SVORN2DBasePolyline& line, T const& t, bool dark) {
    const int n = line.GetNumCoordsPolygonOutline(kArcPoints);
    if (n <= 0) return;
    std::vector<double> outline(static_cast<size_t>(n));
    if (!line.GetPolygonOutline(n, outline.data(), nullptr, kArcPoints)) return;
    Ring(outline, t);
    Paint(dark);
  }

  void Fill(SVORN2DBaseEntity* e, T const& t, bool dark) {
    switch (e->GetBaseEntityType()) {
      case BaseEntityPolygon: {
        auto* p = static_cast<SVORN2DBasePolygon*>(e);
        Ring(Values(p), t);
        Paint(dark && p->polarity);
        break;
      }
      case BaseEntityPolyline: {
        auto* p = static_cast<SVORN2DBasePolyline*>(e);
        if (p->width > 0 && !BelowOnePixel(p->width, t)) {
          WidePolyline(*p, t, dark);
        } else {
          HairLine(Values(p), t, dark);
        }
        break;
      }
      case BaseEntityArc: {
        auto* a = static_cast<SVORN2DBaseArc*>(e);
        // As many points as a disc of the radius gets for the arc's sweep, at least 33.
        const int n = ArcPoints(*a, t);
        std::vector<double> v(2 * static_cast<size_t>(n));
        if (!a->GetPolylineApproximation(2 * n, v.data())) break;
        if (a->penWidth > 0 && !BelowOnePixel(a->penWidth, t)) {
          SVORN2DBasePolyline line;
          line.SetXYCoords(2 * n, v.data());
          line.SetWidth(a->penWidth);
          line.SetAttribute(2);
          WidePolyline(line, t, dark);
        } else {
          HairLine(v, t, dark);
        }
        break;
      }
      case BaseEntityCircle: {
        auto* c = static_cast<SVORN2DBaseCircle*>(e);
        if (c->numXYCoords < 2 || c->radius <= 0) break;
        const double cx = c->GetXYCoord(0), cy = c->GetXYCoord(1);
        if (c->filled) {
          Disc(cx, cy, c->radius, t);
          Paint(dark);
        } else {
          Disc(cx, cy, c->radius, t);
          cairo_set_line_width(cr_, std::max(1.0, c->penWidth * VORNScaleOf(&t) *
                                                      window_.inchesPerStep * window_.dpi));
          cairo_stroke(cr_);
        }
        break;
      }
      case BaseEntityEllipse:
      case BaseEntityObround:
      case BaseEntityOval: {
        std::vector<double> v(2 * 129);
        bool ok = false;
        if (auto* el = dynamic_cast<SVORN2DBaseEllipse*>(e)) ok = el->GetPolylineApproximation(2 * 129, v.data(), nullptr);
        if (auto* ob = dynamic_cast<SVORN2DBaseObround*>(e)) ok = ob->GetPolygonApproximation(2 * 129, v.data(), nullptr);
        if (auto* ov = dynamic_cast<SVORN2DBaseOval*>(e)) ok = ov->GetPolygonApproximation(2 * 129, v.data(), nullptr);
        if (!ok) break;
        Ring(v, t);
        Paint(dark);
        break;
      }
      default: break;
    }
  }

  cairo_t* cr_;
  SWindow window_;
  long long placements_ = 0;
};

int Fit(CVORNBaseApplicationInterface& doc, int pixels) {
  double box[4];
  const double inchesPerStep = doc.GetUnit(VORNUnitMetersPerUnit) / 0.0254;
  if (!doc.Get2DBoundingBox(4, box, 0, 0, nullptr, false) || !(box[2] > box[0]) ||
      !(box[3] > box[1])) {
    std::printf("dpi 100 origin 0 0 size 100 100\n");
    return 0;
  }
  const double marginX = (box[2] - box[0]) * 0.02, marginY = (box[3] - box[1]) * 0.02;
  const double x = (box[0] - marginX) * inchesPerStep, y = (box[1] - marginY) * inchesPerStep;
  const double w = (box[2] - box[0] + 2 * marginX) * inchesPerStep;
  const double h = (box[3] - box[1] + 2 * marginY) * inchesPerStep;
  const double dpi = std::min(pixels, 1200) / std::max(w, h);
  const int width = std::clamp(static_cast<int>(std::ceil(w * dpi)), 1, 1200);
  const int height = std::clamp(static_cast<int>(std::ceil(h * dpi)), 1, 1200);
  // Six decimals: gerbv refuses longer numbers in its origin option.
  std::printf("dpi %.6f origin %.6f %.6f size %d %d\n", dpi, x, y, width, height);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: layout-raster FILE --fit [--pixels N]\n"
                 "       layout-raster FILE OUT.png --dpi D --origin X,Y --size WxH\n");
    return 1;
  }
  char* fileName = argv[1];
  const bool fit = std::strcmp(argv[2], "--fit") == 0;
  int pixels = 1000;
  SWindow window;
  char const* out = fit ? nullptr : argv[2];
  for (int i = fit ? 3 : 3; i + 1 < argc; i += 2) {
    double a = 0, b = 0;
    if (std::strcmp(argv[i], "--pixels") == 0 && ParseDouble(argv[i + 1], a) && a >= 1) {
      pixels = static_cast<int>(a);
    } else if (std::strcmp(argv[i], "--dpi") == 0 && ParseDouble(argv[i + 1], a) && a > 0) {
      window.dpi = a;
    } else if (std::strcmp(argv[i], "--origin") == 0 && ParsePair(argv[i + 1], ',', a, b)) {
      window.x = a, window.y = b;
    } else if (std::strcmp(argv[i], "--size") == 0 && ParsePair(argv[i + 1], 'x', a, b) &&
               a >= 1 && b >= 1 && a <= 20000 && b <= 20000) {
      window.width = static_cast<int>(a), window.height = static_cast<int>(b);
    } else {
      return Fail("bad argument", argv[i]);
    }
  }
  test_tools::SLoadedDocument loaded;
  if (char const* failed = test_tools::Load(fileName, loaded)) {
    test_tools::Unload(loaded);
    return Fail(failed, fileName);
  }
  int status = 0;
  if (fit) {
    status = Fit(*loaded.document, pixels);
  } else {
    window.inchesPerStep = loaded.document->GetUnit(VORNUnitMetersPerUnit) / 0.0254;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, window.width, window.height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    CPainter painter(cr, window);
    painter.Walk(*loaded.document);
    cairo_destroy(cr);
    if (cairo_surface_write_to_png(surface, out) != CAIRO_STATUS_SUCCESS)
      status = Fail("cannot write", out);
    cairo_surface_destroy(surface);
  }
  test_tools::Unload(loaded);
  return status;
}
