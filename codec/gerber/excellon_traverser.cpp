/*
 * Works out which drill diameters a document needs and numbers them as tools. The free functions
 * turn circles, squares and obrounds into a diameter and quantise it to steps; the tool record's
 * writers use the same ones, so a hit can find the key that was collected. CVORNExcellonTraverser
 * walks the entities twice, through its base class and then by orientation, and puts each diameter
 * into two sets, as a length and as a step count. The CreateMap methods number those sets, so
 * Traverse has to run first. CEXCELLON_Point writes a flashed point by sending its aperture's
 * shapes through the record creator.
 */
#include "excellon_traverser.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "aperture.h"
#include "arc.h"
#include "container_guard.h"
#include "reference.h"
#include "excellon_records.h"
#include "gerber_file.h"
#include "gerber_write_support.h"
#include "obround.h"
#include "point.h"
#include "polygon.h"
#include "structure.h"
#include "transformation.h"

namespace {

// Indexed by the number of decimals, 0 to 6. Collecting and writing multiply by these same
// constants, so equal step counts give equal keys.
constexpr double kDecimalSteps[] = {1.0, 0.1, 0.01, 0.001, 0.0001, 0.00001, 0.000001};

bool IsPositive(double v) { return std::isfinite(v) && v > 0.0; }

}  // namespace

double ExcellonStep(unsigned decimals) { return decimals <= 6 ? kDecimalSteps[decimals] : 1.0; }

SEXCELLON_OutputUnits ExcellonOutputUnits(SDllSaveOptions const* options) {
  SEXCELLON_OutputUnits units;
  if (options == nullptr) {
    units.precision = ExcellonStep(units.decimalDigits);
    return units;
  }
  // Metric when one user unit comes out as a millimetre: a userUnit of 0.001 with 1e-6 m per unit
  // matches, while 2.54e-5 m is off by 2.44e-5. Whatever does not match is treated as inches.
  units.metric = std::fabs(options->metersPerUnit - options->userUnit * 0.001) < 1e-10;
  units.integerDigits = units.metric ? 3 : 2;
  units.decimalDigits = units.metric ? 3 : 4;
  units.precision = ExcellonStep(units.decimalDigits);
  // Given units take precedence over the computed factor. Below, a pair of exactly 1 and 1 leaves
  // the factor at its default, as do values that are not positive.
  if (options->unitsGiven) {
    units.factor = IsPositive(options->userUnit) ? 1.0 / options->userUnit : 1.0;
  } else if (IsPositive(options->userUnit) && IsPositive(options->metersPerUnit) &&
             !(options->userUnit == 1.0 && options->metersPerUnit == 1.0)) {
    // The factor is the number of output steps in one library unit: a metric step is 0.001 mm, or
    // 1e-6 m, so 1e-9 m per unit gives 0.001. A result within 1e-9 of 1 is snapped to 1 to keep
    // rounding noise out.
    const double stepMeters = units.precision * (units.metric ? 0.001 : 0.0254);
    const double k = options->metersPerUnit / stepMeters;
    units.factor = std::fabs(k - 1.0) <= 1e-9 ? 1.0 : k;
  }
  return units;
}

double ExcellonCircleDrill(SVORN2DBaseCircle const& circle, double scale,
                           SVORN2DBaseTransformation const* t) {
  double d = scale * 2.0 * circle.radius;
  // The length of the matrix's first row is the scale: a quarter turn gives (0, 1) and so 1, a
  // doubling gives 2. The mapping is taken to scale both axes alike.
  if (t != nullptr && !t->translationOnly) d *= std::sqrt(t->m00 * t->m00 + t->m01 * t->m01);
  return d;
}

bool ExcellonSquareDrill(SVORN2DBasePolygon& polygon, double scale, SVORN2DBaseTransformation* t,
                         double& diameter, double& cx, double& cy) {
  double x0 = 0.0, y0 = 0.0, x4 = 0.0, y4 = 0.0;
  // Ten values are five vertices; the fifth starts at index 8 and must equal the first exactly, or
  // the outline does not count as closed.
  if (polygon.numXYCoords != 10 || !polygon.GetXYCoords(0, x0, y0) ||
      !polygon.GetXYCoords(8, x4, y4) || x0 != x4 || y0 != y4)
    return false;
  const double side = polygon.GetCircleFromBoundingBox(cx, cy, t);
  // -1 marks a closed outline that is no square; callers get true and pass over the negative
  // diameter.
  diameter = side > 0.0 ? side * scale : -1.0;
  return true;
}

bool ExcellonSlotDrill(SVORN2DBaseObround& obround, double scale,
                       SVORN2DBaseTransformation const* t, double& diameter, double ends[4]) {
  const double a = obround.halfMajorAxis, b = obround.halfMinorAxis;
  SVORNAxisPlacement placement;
  if (!placement.Read(obround, a, b) || !std::isfinite(a) || !std::isfinite(b)) return false;
  // The end circles lie on the longer axis, as far from the centre as it exceeds the shorter.
  const double reach = std::fabs(a - b);
  // Half axes of 30 and 10 put the ends 20 either side of the centre along the first axis, with a
  // drill 20 steps wide; 10 and 30 put them on the second axis.
  const double u = a > b ? reach : 0.0, v = a > b ? 0.0 : reach;
  // The ends are placed without the transformation because WriteHit maps them later; doing it here
  // too would apply it twice.
  placement.Place(-u, -v, nullptr, ends[0], ends[1]);
  placement.Place(u, v, nullptr, ends[2], ends[3]);
  diameter = scale * 2.0 * std::min(a, b);
  if (t != nullptr && !t->translationOnly) diameter *= std::sqrt(t->m00 * t->m00 + t->m01 * t->m01);
  return true;
}

bool ExcellonIsDrillTool(SVORN2DBaseEntity const* entity) {
  if (entity == nullptr || entity->GetBaseEntityType() != BaseEntityTool) return false;
  SVORN2DBaseAperture const* aperture = static_cast<SVORN2DBaseTool const*>(entity)->aperture;
  return aperture != nullptr && aperture->subType == Aperture2DTypeDrillTool;
}

bool ExcellonQuantiseDrill(double diameter, double precision, double& key, int& steps) {
  if (!std::isfinite(diameter) || !IsPositive(precision)) return false;
  // Truncates after adding a tenth of a step, so 393.9999999 steps still count as 394. It does not
  // round to the nearest step: with a step of 0.0001, 0.03946 becomes 394.7 and then 394.
  const double k = std::trunc((diameter + 0.1 * precision) / precision);
  // Written as a negated range so that NaN fails too, and tested before the cast, which is
  // undefined outside the range of int.
  if (!(k >= 0.0 && k <= static_cast<double>(INT_MAX))) return false;
  steps = static_cast<int>(k);
  key = precision * k;
  return true;
}

// ---- the traverser

CVORNExcellonTraverser::CVORNExcellonTraverser(void* reportContext,
                                               CVORNBaseApplicationCallback* callback)
    : CVORNDecoderTraverser(reportContext, callback) {}

CVORNExcellonTraverser::~CVORNExcellonTraverser() = default;

bool CVORNExcellonTraverser::Traverse(int count, SVORNBaseEntity** entities, T* t) {
  // The walk of the decoder traverser scales a library whose units differ from the walk's;
  // the hit writers read raw coordinates, so the walk takes the library's own units.
  for (int i = 0; entities != nullptr && i < count; ++i) {
    auto* library = dynamic_cast<SVORN2DBaseLibrary*>(entities[i]);
    if (library == nullptr) continue;
    userUnit = library->userUnit;
    metersPerUnit = library->metersPerUnit;
    break;
  }
  // The diameter sets are not cleared here, unlike the failure flag.
  visitFailed = false;
  const bool walked = CVORNDecoderTraverser::Traverse(count, entities, t);
  // The keys hold entity addresses, which mean nothing once the entities are gone, so the set is
  // emptied before and after the second walk. That walk returns nothing and reports trouble
  // through visitFailed.
  walkedOrientations.clear();
  for (int i = 0; entities != nullptr && i < count; ++i)
    CollectOrientations(dynamic_cast<SVORN2DBaseEntity*>(entities[i]), t, 0);
  walkedOrientations.clear();
  return walked && !visitFailed;
}

bool CVORNExcellonTraverser::IsHidden(SVORN2DBaseEntity* entity) const {
  if (!filter.layerFilter) return false;
  // A layer without an entry counts as visible.
  const auto it = filter.layerVisibility.find(entity->qlnLayerId);
  return it != filter.layerVisibility.end() && !it->second;
}

// Visits a structure or tool once for each orientation it is placed in, as a scaled placement
// needs another drill than an unscaled one. The depth limit bounds the recursion through nested
// references.
void CVORNExcellonTraverser::CollectOrientations(SVORN2DBaseEntity* entity, T const* t,
                                                 int depth) {
  if (entity == nullptr || IsHidden(entity) || depth > CVORNContainerGuard::kMaxOpenContainers)
    return;
  SVORNTraversalResult R;
  switch (entity->GetBaseEntityType()) {
    case BaseEntityLibrary: {
      auto* library = static_cast<SVORN2DBaseLibrary*>(entity);
      for (int32_t i = 0; library->children != nullptr && i < library->numChildren; ++i) {
        auto* structure = dynamic_cast<SVORN2DBaseStructure*>(library->children[i]);
        // A referenced structure is reached through its references, under their transformation;
        // taking it from the top as well would add diameters at a scale that may not occur.
        if (structure == nullptr || !structure->referenced)
          CollectOrientations(library->children[i], t, depth + 1);
      }
      return;
    }
    case BaseEntityStructure:
    case BaseEntityTool: {
      const bool plain = t == nullptr || t->translationOnly;
      // The key leaves out the translation, since a position does not change a diameter: a
      // thousand shifted copies cost one visit. No transformation and a pure translation both
      // count as the identity.
      const auto key = std::make_tuple(static_cast<void const*>(entity), plain ? 1.0 : t->m00,
                                       plain ? 0.0 : t->m01, plain ? 0.0 : t->m10,
                                       plain ? 1.0 : t->m11);
      if (!walkedOrientations.insert(key).second) return;
      // The key alone would not end a cycle of references that scales on each round, as the matrix
      // is new each time, so the guard has to agree before the children are visited.
      CVORNContainerGuard guard(entity);
      if (!guard.IsOpen()) return;
      auto* structure = static_cast<SVORN2DBaseStructure*>(entity);
      const bool drillTool = ExcellonIsDrillTool(entity);
      for (int32_t i = 0; structure->children != nullptr && i < structure->numChildren; ++i) {
        SVORN2DBaseEntity* child = structure->children[i];
        // An obround counts as a slot only directly under a drill tool; elsewhere this walk takes
        // no diameter from it.
        if (drillTool && child != nullptr && child->GetBaseEntityType() == BaseEntityObround) {
          CollectSlot(child, t);
          continue;
        }
        CollectOrientations(child, t, depth + 1);
      }
      return;
    }
    case BaseEntityEntityReference:
    case BaseEntityArrayReference: {
      auto* reference = static_cast<SVORN2DBaseReference*>(entity);
      if (reference->referencedEntity == nullptr) return;
      const double widthScale = t != nullptr ? t->widthScale : 0.0;
      // Element (0, 0) stands for the whole array, because the elements' positions do not enter
      // into a diameter.
      SVORN2DBaseTransformation m =
          entity->GetBaseEntityType() == BaseEntityEntityReference
              ? reference->Create2DBaseTransformation(widthScale)
              : static_cast<SVORN2DBaseArrayReference*>(entity)
                    ->Create2DBaseTransformationForElement(0, 0, widthScale);
      PlaceUnder(m, t);
      CollectOrientations(reference->referencedEntity, &m, depth + 1);
      return;
    }
    case BaseEntityPoint: {
      auto* point = static_cast<SVORN2DBasePoint*>(entity);
      // Without an aperture, or with other than one coordinate pair, the point gives no diameter
      // and is no failure.
      if (point->flashAperture == nullptr || point->numXYCoords != 2) return;
      SVORN2DBaseTransformation m =
          point->Create2DBaseTransformation(t != nullptr ? t->widthScale : 0.0);
      // The point's own placement is combined with the outer transformation, as
      // CEXCELLON_Point::WriteData does, so that collected and written diameters agree.
      PlaceUnder(m, t);
      TraverseEntity_Aperture(R, point->flashAperture, &m);
      return;
    }
    case BaseEntityCircle:
    case BaseEntityPolygon:
      TraverseEntity_SimpleEntity(R, entity, const_cast<T*>(t));
      return;
    default: return;
  }
}

bool CVORNExcellonTraverser::TraverseEntity_Library(SVORNTraversalResult& R,
                                                    SVORN2DBaseEntity* entity, T* t) {
  // In the library's own units its scale is 1: the base's walk of its top structures under t.
  if (auto* library = dynamic_cast<SVORN2DBaseLibrary*>(entity)) {
    // Set again for each library visited, as Traverse looked at the first one only.
    userUnit = library->userUnit;
    metersPerUnit = library->metersPerUnit;
  }
  return CVORNDecoderTraverser::TraverseEntity_Library(R, entity, t);
}

bool CVORNExcellonTraverser::TraverseEntity_SimpleEntity(SVORNTraversalResult& R,
                                                         SVORN2DBaseEntity* entity, T* t) {
  if (entity == nullptr) return false;
  switch (entity->GetBaseEntityType()) {
    case BaseEntityCircle: return TraverseEntity_Circle(R, entity, t);
    case BaseEntityPolygon: return TraverseEntity_Polygon(R, entity, t);
    // Other shapes add no diameter and do not fail the walk.
    default: return true;
  }
}

bool CVORNExcellonTraverser::TraverseEntity_Circle(SVORNTraversalResult&,
                                                   SVORN2DBaseEntity* entity, T* t) {
  auto* circle = dynamic_cast<SVORN2DBaseCircle*>(entity);
  if (circle == nullptr) return false;
  return Collect(ExcellonCircleDrill(*circle, scale, t));
}

bool CVORNExcellonTraverser::TraverseEntity_Polygon(SVORNTraversalResult&,
                                                    SVORN2DBaseEntity* entity, T* t) {
  if (!squaresToDrills) return true;
  auto* polygon = dynamic_cast<SVORN2DBasePolygon*>(entity);
  if (polygon == nullptr) return false;
  double diameter = 0.0, cx = 0.0, cy = 0.0;
  if (!ExcellonSquareDrill(*polygon, scale, t, diameter, cx, cy)) {
    // Recorded in the flag as well, because CollectOrientations ignores what the visitors return.
    visitFailed = true;
    return false;
  }
  return Collect(diameter);
}

bool CVORNExcellonTraverser::TraverseEntity_Aperture(SVORNTraversalResult& R,
                                                     SVORN2DBaseEntity* entity, T* t) {
  auto* aperture = dynamic_cast<SVORN2DBaseAperture*>(entity);
  if (aperture == nullptr) return false;
  bool ok = true;
  for (int32_t i = 0; aperture->shapes != nullptr && i < aperture->numShapes; ++i) {
    SVORN2DBaseEntity* shape = aperture->shapes[i];
    if (shape == nullptr) continue;
    SVORNTraversalResult S = R.Fresh();
    // The shape is visited before ok is considered, so a failure does not hide the diameters of
    // the shapes after it.
    ok = TraverseEntity(S, shape, t) && ok;
    R.Absorb(S);
  }
  return ok;
}

void CVORNExcellonTraverser::CollectSlot(SVORN2DBaseEntity* entity, T const* t) {
  auto* obround = dynamic_cast<SVORN2DBaseObround*>(entity);
  double diameter = 0.0, ends[4] = {};
  if (obround == nullptr || IsHidden(entity) ||
      !ExcellonSlotDrill(*obround, scale, t, diameter, ends)) {
    visitFailed = true;
    return;
  }
  // Only the slot's width calls for a tool; the end points matter to the writer alone.
  Collect(diameter);
}

bool CVORNExcellonTraverser::Collect(double diameter) {
  // The same test as in WriteHit: a zero or negative diameter, such as the -1 of a polygon that is
  // no square, needs no tool, while NaN and infinity go on and fail the walk.
  if (!(diameter > 0.0) && std::isfinite(diameter)) return true;
  double key = 0.0;
  int steps = 0;
  if (!ExcellonQuantiseDrill(diameter, precision, key, steps)) {
    visitFailed = true;
    return false;
  }
  drillDiameters.insert(key);
  drillDiameterSteps.insert(steps);
  return true;
}

// Numbers start at 1, since WriteData_ToolDefinition refuses 0. The map is not emptied first, so
// it should come in empty.
bool CVORNExcellonTraverser::CreateMapDoubleDrillDiameterToId(std::map<double, int>& map) const {
  int id = 0;
  for (double d : drillDiameters) map[d] = ++id;
  return true;
}

// Has to number the drills as the double map does, because WriteHit may use either. Collect fills
// both sets together, one key for one step count, which keeps them in line while the precision
// stays the same.
bool CVORNExcellonTraverser::CreateMapIntDrillDiameterToId(std::map<int, int>& map) const {
  int id = 0;
  for (int d : drillDiameterSteps) map[d] = ++id;
  return true;
}

// ---- flashed points

CEXCELLON_Point::~CEXCELLON_Point() = default;

bool CEXCELLON_Point::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (entity == nullptr || writer == nullptr || file == nullptr ||
      entity->GetBaseEntityType() != BaseEntityPoint || entity->numXYCoords != 2)
    return false;
  auto* point = static_cast<SVORN2DBasePoint*>(entity);
  SVORN2DBaseAperture* aperture = point->flashAperture;
  if (aperture == nullptr) return true;
  // The save transformation counts only while it is in force: a stale pointer moves nothing.
  SVORN2DBaseTransformation* force = GerberTransformationInForce(options);
  SVORN2DBaseTransformation placed = GerberCompose(
      point->Create2DBaseTransformation(force != nullptr ? force->widthScale : 0.0), force);
  CGERBER_SaveTransformationScope scope(options);
  // placed is declared before the scope and so outlives it, as its address is in use until then.
  // The shapes see the point's placement as the save transformation, with the outer one already
  // composed in.
  scope.Set(&placed);
  CEXCELLON_RecordCreator creator(nullptr, writer, file);
  bool ok = true;
  // Each shape goes out as a record of its own, and a failed one does not stop the next.
  for (int32_t i = 0; aperture->shapes != nullptr && i < aperture->numShapes; ++i) {
    if (aperture->shapes[i] != nullptr)
      ok = creator.CreateRecordAndWriteRecordData(aperture->shapes[i], options) && ok;
  }
  return ok;
}
