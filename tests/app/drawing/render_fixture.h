#pragma once

// Entities and a drawer set-up for the renderer tests: a drawer context with its real
// renderers, a recording surface and the fit (1, 0, -1, 100).

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "arc.h"
#include "document.h"
#include "drawer.h"
#include "drawing_host.h"
#include "polygon.h"
#include "polyline.h"
#include "recording_surface.h"

namespace render_test {

inline std::unique_ptr<SVORN2DBasePolygon> MakePolygon(std::vector<double> xy,
                                                       int32_t layer = 1) {
  auto p = std::make_unique<SVORN2DBasePolygon>();
  p->qlnLayerId = layer;
  p->layer = 1;
  if (!xy.empty()) p->SetXYCoords(int(xy.size()), xy.data());
  return p;
}

inline std::unique_ptr<SVORN2DBasePolyline> MakePolyline(std::vector<double> xy, double width,
                                                         unsigned short attribute = 0,
                                                         int32_t layer = 1) {
  auto p = std::make_unique<SVORN2DBasePolyline>();
  p->qlnLayerId = layer;
  p->layer = 1;
  p->width = width;
  p->attribute = attribute;
  if (!xy.empty()) p->SetXYCoords(int(xy.size()), xy.data());
  return p;
}

// Centre, start, end.
inline std::unique_ptr<SVORN2DBaseArc> MakeArc(std::vector<double> xy, double radius,
                                               double penWidth, unsigned short attribute = 0,
                                               int32_t layer = 1) {
  auto a = std::make_unique<SVORN2DBaseArc>();
  a->qlnLayerId = layer;
  a->layer = 1;
  a->SetRadius(radius);
  a->penWidth = penWidth;
  a->attribute = attribute;
  if (!xy.empty()) a->SetXYCoords(int(xy.size()), xy.data());
  return a;
}

// A host that hands out real, empty documents, in which the polygon renderer's Booleans run;
// callable from several threads.
class CDocumentHost : public CVORNDrawingHost {
 public:
  void SetStatusMessage(std::string const&) override {}
  CVORNBaseApplicationInterface* CreateApplicationInterface() override {
    created.fetch_add(1);
    return new CVORN2DApplicationInterface();
  }
  bool DeleteApplicationInterface(CVORNBaseApplicationInterface*& doc) override {
    if (!doc) return false;
    delete doc;
    doc = nullptr;
    return true;
  }
  std::atomic<int> created{0};
};

// Installs a host for the length of a scope.
class CHostScope {
 public:
  explicit CHostScope(CVORNDrawingHost* host) { SetDrawingHost(host); }
  ~CHostScope() { SetDrawingHost(nullptr); }
};

struct SRenderFixture {
  SRenderFixture() { surface.SetSize(200, 200); }
  bool Draw(SVORNBaseEntity* e, SVORN2DBaseTransformation* t = nullptr) {
    return drawer.DrawEntity(surface, e, &fit, t);
  }
  // The drawing calls (names starting with "Draw") in order.
  std::vector<SVORNRecordedCall> Drawings() const {
    std::vector<SVORNRecordedCall> out;
    for (auto const& c : surface.Calls())
      if (c.name.rfind("Draw", 0) == 0) out.push_back(c);
    return out;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (auto const& c : surface.Calls()) out.push_back(c.name);
    return out;
  }

  CVORN2DDrawer drawer;
  CVORNRecordingSurface surface;
  SVORNFitTransform fit{1, 0, -1, 100};
};

inline std::vector<SVORNPoint> Pts(std::initializer_list<std::pair<int, int>> l) {
  std::vector<SVORNPoint> out;
  for (auto [x, y] : l) out.push_back({x, y});
  return out;
}

// The signed area of a ring of points (closed or not).
template <class P>
double RingArea(std::vector<P> const& p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    auto const& u = p[i];
    auto const& v = p[(i + 1) % p.size()];
    a += double(u.x) * double(v.y) - double(v.x) * double(u.y);
  }
  return a / 2;
}

}  // namespace render_test
