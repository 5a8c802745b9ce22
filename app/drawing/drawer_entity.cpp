#include "drawer_entity.h"

#include <cmath>
#include <numbers>

#include "device_value.h"
#include "draw_surface.h"
#include "drawer.h"
#include "aperture.h"
#include "entity.h"
#include "point.h"
#include "render_common.h"

namespace {

// The entity as a 2-D one, or null. The type code of every class but the file's names a 2-D
// class, which the drawing's size and clip tests of each entity ask for: told by the code, as a
// cast across libraries compares type names. Another code asks the cast.
SVORN2DBaseEntity* As2DEntity(SVORNBaseEntity* entity) {
  if (!entity) return nullptr;
  switch (entity->GetBaseEntityType()) {
    case BaseEntityArc:
    case BaseEntityCircle:
    case BaseEntityEllipse:
    case BaseEntityEllipticArc:
    case BaseEntityGrid:
    case BaseEntityPoint:
    case BaseEntityPolygon:
    case BaseEntityPolyline:
    case BaseEntityObround:
    case BaseEntityOval:
    case BaseEntityText:
    case BaseEntityFont:
    case BaseEntityAperture:
    case BaseEntityLibrary:
    case BaseEntityStructure:
    case BaseEntityTool:
    case BaseEntityArrayReference:
    case BaseEntityEntityReference:
      return static_cast<SVORN2DBaseEntity*>(entity);
    default:
      return dynamic_cast<SVORN2DBaseEntity*>(entity);
  }
}

}  // namespace

CVORN2DDrawerEntity::CVORN2DDrawerEntity(CVORN2DDrawer* drawer_) : drawer(drawer_) {}

CVORN2DDrawerEntity::~CVORN2DDrawerEntity() = default;

bool CVORN2DDrawerEntity::Draw(CVORNDrawSurface&, SVORNBaseEntity*, SVORNFitTransform const*,
                               SVORN2DBaseTransformation*) {
  return false;
}

bool CVORN2DDrawerEntity::IsReservedQuery() { return false; }

bool CVORN2DDrawerEntity::ModelToDevice(double& x, double& y, SVORNFitTransform const* fit,
                                        SVORN2DBaseTransformation const* transformation) const {
  if (transformation) transformation->ApplyTransformationToPoint(x, y);
  CVORN2DDrawerParams const& p = drawer->params;
  if (p.polarView) {
    // (angle, radius) about the centre; the centre itself has angle 0.
    p.polarTransformation.CartesianToPolar(x, y, PolarAngleRangeStored, true);
  }
  const SVORNFitTransform identity;
  SVORNFitTransform const& f = fit ? *fit : identity;
  x = f.scaleX * x + f.offsetX;
  y = f.scaleY * y + f.offsetY;
  return true;
}

bool CVORN2DDrawerEntity::ModelToDevice(int32_t& x, int32_t& y, SVORNFitTransform const* fit,
                                        SVORN2DBaseTransformation const* transformation) const {
  double dx = x, dy = y;
  ModelToDevice(dx, dy, fit, transformation);
  x = VORNDeviceValue(dx);
  y = VORNDeviceValue(dy);
  return true;
}

bool CVORN2DDrawerEntity::FetchBox(bool& boxKnown, double& minX, double& minY, double& maxX,
                                   double& maxY, SVORN2DBaseEntity* entity, bool approximateBox,
                                   SVORN2DBaseTransformation* transformation) {
  if (boxKnown) return true;
  const bool ok = approximateBox
                      ? entity->GetBoundingBoxApproximation(minX, minY, maxX, maxY, transformation)
                      : entity->GetBoundingBox(minX, minY, maxX, maxY, 0, transformation);
  if (!ok) return false;
  boxKnown = true;
  return true;
}

void CVORN2DDrawerEntity::DeviceSize(double minX, double minY, double maxX, double maxY,
                                     SVORNFitTransform const* fit, double& x1, double& y1,
                                     double& x2, double& y2) const {
  x1 = minX;
  y1 = minY;
  x2 = maxX;
  y2 = maxY;
  ModelToDevice(x1, y1, fit, nullptr);
  ModelToDevice(x2, y2, fit, nullptr);
}

bool CVORN2DDrawerEntity::IsBelowPixelThreshold(bool& boxKnown, double& minX, double& minY,
                                                double& maxX, double& maxY,
                                                SVORNBaseEntity* entity,
                                                SVORNFitTransform const* fit, bool approximateBox,
                                                SVORN2DBaseTransformation* transformation) {
  const int32_t threshold = drawer->params.pixelThreshold;
  if (threshold <= 0) return false;
  auto* e = As2DEntity(entity);
  if (!e) return false;
  if (!FetchBox(boxKnown, minX, minY, maxX, maxY, e, approximateBox, transformation)) return false;
  double x1, y1, x2, y2;
  DeviceSize(minX, minY, maxX, maxY, fit, x1, y1, x2, y2);
  return std::fabs(x2 - x1) < threshold && std::fabs(y2 - y1) < threshold;
}

bool CVORN2DDrawerEntity::IsOutsideClipRectangle(bool& boxKnown, double& minX, double& minY,
                                                 double& maxX, double& maxY,
                                                 SVORNBaseEntity* entity,
                                                 SVORNFitTransform const*,
                                                 SVORN2DBaseTransformation* transformation) {
  CVORN2DDrawerParams const& p = drawer->params;
  if (!p.clipToWorldRect) return false;
  auto* e = As2DEntity(entity);
  if (!e) return false;
  if (!FetchBox(boxKnown, minX, minY, maxX, maxY, e, true, transformation)) return false;
  const double left = std::fmax(minX, p.worldRect[0]);
  const double bottom = std::fmax(minY, p.worldRect[1]);
  const double right = std::fmin(maxX, p.worldRect[2]);
  const double top = std::fmin(maxY, p.worldRect[3]);
  return right < left || top < bottom;
}

bool CVORN2DDrawerEntity::DrawAsDotIfTiny(bool& boxKnown, double& minX, double& minY,
                                          double& maxX, double& maxY, CVORNDrawSurface& surface,
                                          SVORNBaseEntity* entity, SVORNFitTransform const* fit,
                                          bool approximateBox,
                                          SVORN2DBaseTransformation* transformation) {
  auto* e = As2DEntity(entity);
  if (!e) return false;
  if (!FetchBox(boxKnown, minX, minY, maxX, maxY, e, approximateBox, transformation)) return false;
  double x1, y1, x2, y2;
  DeviceSize(minX, minY, maxX, maxY, fit, x1, y1, x2, y2);
  if (VORNDeviceValue(std::fabs(x2 - x1)) != 0 || VORNDeviceValue(std::fabs(y2 - y1)) != 0)
    return false;
  drawer->ApplyEntityPenAndBrush(surface, entity);
  surface.DrawPoint(VORNDeviceValue((x1 + x2 + 1) * 0.5), VORNDeviceValue((y1 + y2 + 1) * 0.5));
  return true;
}

bool CVORN2DDrawerEntity::IsFilteredOut(CVORNDrawSurface& surface, SVORNBaseEntity* entity,
                                        SVORNFitTransform const* fit,
                                        SVORN2DBaseTransformation* transformation) {
  if (!entity) return false;
  CVORN2DDrawerParams const& p = drawer->params;
  if (p.layerFilterEnabled && !IsLayerVisible(entity)) return true;
  const int32_t type = entity->GetBaseEntityType();
  const bool approximate = type == BaseEntityStructure || type == BaseEntityArrayReference ||
                           type == BaseEntityEntityReference;
  bool known = false;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  if (IsBelowPixelThreshold(known, minX, minY, maxX, maxY, entity, fit, approximate,
                            transformation))
    return true;
  // The clip test takes the approximate box: a container's from the threshold test, when made.
  bool clipKnown = approximate && known;
  double cMinX = minX, cMinY = minY, cMaxX = maxX, cMaxY = maxY;
  if (IsOutsideClipRectangle(clipKnown, cMinX, cMinY, cMaxX, cMaxY, entity, fit, transformation))
    return true;
  if (!p.tinyEntitiesAsDots) return false;
  if (!known && clipKnown && approximate) {
    // The dot test asks for the box the clip test has just made.
    known = true;
    minX = cMinX, minY = cMinY, maxX = cMaxX, maxY = cMaxY;
  }
  if (!known && IsSurelyNoDot(type, clipKnown, cMinX, cMinY, cMaxX, cMaxY, entity, fit,
                              transformation))
    return false;
  return DrawAsDotIfTiny(known, minX, minY, maxX, maxY, surface, entity, fit, approximate,
                         transformation);
}

bool CVORN2DDrawerEntity::IsSurelyNoDot(int32_t type, bool clipKnown, double cMinX,
                                        double cMinY, double cMaxX, double cMaxY,
                                        SVORNBaseEntity* entity, SVORNFitTransform const* fit,
                                        SVORN2DBaseTransformation* transformation) {
  // Moved only, the approximate box of a polygon, of an aperture and of a flash (its aperture's,
  // which the aperture keeps) is the exact one but for rounding and the widths the placement
  // adds: two pixels across in it are far from the dot's half pixel, and the exact box, which
  // an aperture unites shape by shape, is not made.
  if (transformation && !transformation->translationOnly) return false;
  double box[4] = {cMinX, cMinY, cMaxX, cMaxY};
  bool have = clipKnown && (type == BaseEntityPolygon || type == BaseEntityAperture);
  if (!have && type == BaseEntityAperture) {
    if (auto* aperture =
            VORNEntityAs<SVORN2DBaseAperture>(entity, BaseEntityAperture, VORN_FLAG_APERTURE))
      have = aperture->GetBoundingBoxApproximation(box[0], box[1], box[2], box[3], transformation);
  } else if (!have && type == BaseEntityPoint) {
    auto* point = VORNEntityAs<SVORN2DBasePoint>(entity, BaseEntityPoint, VORN_FLAG_POINT);
    if (point && point->flashAperture && point->numXYCoords == 2) {
      SVORN2DBaseTransformation placement = point->Create2DBaseTransformation(0);
      if (transformation) placement.MultiplyLeft(*transformation, true);
      have = point->flashAperture->GetBoundingBoxApproximation(box[0], box[1], box[2], box[3],
                                                               &placement);
    }
  }
  if (!have && (type == BaseEntityPolyline || type == BaseEntityPolygon) &&
      !drawer->params.polarView)
    return AreVerticesApart(entity, fit, transformation);
  if (!have) return false;
  double x1, y1, x2, y2;
  DeviceSize(box[0], box[1], box[2], box[3], fit, x1, y1, x2, y2);
  return std::fabs(x2 - x1) >= 2 || std::fabs(y2 - y1) >= 2;
}

bool CVORN2DDrawerEntity::AreVerticesApart(SVORNBaseEntity* entity, SVORNFitTransform const* fit,
                                           SVORN2DBaseTransformation* transformation) {
  // The exact box of a polyline or a polygon holds every vertex (a polyline's is widened, never
  // narrowed): two vertices two device pixels apart along an axis make it too wide for a dot,
  // without the decoding of every point the box needs. The first vertex and the middle one are
  // far apart for the usual track and flash shape.
  // The model's own classes only: a class of other code may answer another box.
  const int32_t type = entity->GetBaseEntityType();
  const unsigned long bit = type == BaseEntityPolygon ? VORN_FLAG_POLYGON : VORN_FLAG_POLYLINE;
  if ((type != BaseEntityPolygon && type != BaseEntityPolyline) ||
      entity->GetBaseEntity2DFlag() != bit)
    return false;
  auto* e = static_cast<SVORN2DBaseEntity*>(entity);
  if (e->numXYCoords < 4) return false;
  const int k = e->numXYCoords / 2;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (!e->GetXYCoords(0, x0, y0) || !e->GetXYCoords(2 * (k / 2), x1, y1)) return false;
  ModelToDevice(x0, y0, fit, transformation);
  ModelToDevice(x1, y1, fit, transformation);
  return std::fabs(x1 - x0) >= 2 || std::fabs(y1 - y0) >= 2;
}

bool CVORN2DDrawerEntity::IsLayerVisible(SVORNBaseEntity* entity) {
  if (!entity) return false;
  CVORN2DDrawerParams const& p = drawer->params;
  if (!p.layerFilterEnabled) return true;
  if (entity->layer < -1) return true;
  auto it = p.layerVisibility.find(entity->qlnLayerId);
  return it == p.layerVisibility.end() || it->second;
}

double CVORN2DDrawerEntity::GetSweepAngle(double x1, double y1, double x2, double y2) const {
  const double a1 = std::atan2(y1, x1);
  double a2 = std::atan2(y2, x2);
  if (a1 > a2) a2 += 2 * std::numbers::pi;
  return a2 - a1;
}
