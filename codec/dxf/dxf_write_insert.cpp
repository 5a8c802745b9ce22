// Writing references and flashes: one INSERT, one INSERT per element of an array that DXF's
// column and row spacing cannot express, or the target's content placed in full (with
// referenceMode, or when the target is no block of the file). An array of more columns or rows
// than groups 70 and 71 hold is written as several INSERTs, each a tile of it. Flattening
// refuses a structure already open on the current path and nesting past
// SDXF_SaveState::kMaxFlattenDepth; what the whole save writes is counted before its first
// byte (CDXF_File::OutputFits).

#include <algorithm>
#include <cmath>
#include <limits>

#include "aperture.h"
#include "dxf_entity_records.h"
#include "dxf_file.h"
#include "dxf_section_records.h"
#include "dxf_write_support.h"
#include "output_count.h"
#include "point.h"
#include "reference.h"
#include "saturate.h"
#include "structure.h"
#include "math_constants.h"

namespace {

// Turns references, arrays and flashed points into DXF INSERT entities or into the target's own
// content. CDXF_Record_INSERT::WriteData picks the way. The INSERT paths end in WriteInsert or
// WriteDataPointWithAperture; the in-place paths combine the reference's placement with the
// transformation in the options and pass the children or the aperture on. Two scope objects guard
// the state shared on that way, the options' transformation and the save's set of open structures
// with its depth. CDXF_OutputCount repeats the same choices to estimate the size, so a change to
// one side needs the same change on the other.
constexpr int32_t kMaxArrayCount = CDECODER_OutputCount::kMaxArrayCount;

// Gives the structure behind a referenced entity, or null when there is none or it is of another
// type. Null is not an error by itself: WriteDataReference can still write such a reference under
// its own name.
SVORN2DBaseStructure* TargetStructure(SVORN2DBaseEntity* e) {
  if (e == nullptr) return nullptr;
  const int type = e->GetBaseEntityType();
  if (type != BaseEntityStructure && type != BaseEntityTool) return nullptr;
  return dynamic_cast<SVORN2DBaseStructure*>(e);
}

// A null structure, a missing child list and a count below 1 give the same answer, so callers can
// pass the result of TargetStructure without testing it first.
bool HasChildren(SVORN2DBaseStructure const* s) {
  return s != nullptr && s->children != nullptr && s->numChildren >= 1;
}

bool IsReferenceMode(SDllSaveOptions const* options) {
  return options != nullptr && options->referenceMode;
}

// T placed first, then O: T becomes O after T.
void Compose(SVORN2DBaseTransformation const* O, SVORN2DBaseTransformation& T) {
  if (O == nullptr) return;
  // A pure shift leaves T's matrix and flag as they are: T at (5, 0) under a shift of (10, 2) ends
  // at (15, 2).
  if (O->translationOnly) {
    T.tx += O->tx;
    T.ty += O->ty;
    return;
  }
  // T's translation is sent through O as a point. With O scaling by 2 and shifting by (1, 0), T at
  // (5, 0) ends at (11, 0).
  double tx = T.tx, ty = T.ty;
  O->ApplyTransformationToPoint(tx, ty);
  if (!T.translationOnly) {
    // All four products are formed before T is changed, because m10 still needs the old m00 and
    // m11 the old m01.
    const double m00 = O->m00 * T.m00 + O->m01 * T.m10;
    const double m01 = O->m00 * T.m01 + O->m01 * T.m11;
    const double m10 = O->m10 * T.m00 + O->m11 * T.m10;
    const double m11 = O->m10 * T.m01 + O->m11 * T.m11;
    T.m00 = m00;
    T.m01 = m01;
    T.m10 = m10;
    T.m11 = m11;
  } else {
    // T was a pure shift, so its matrix counts as the identity and the product is O's matrix. T's
    // own matrix fields are not read here.
    T.m00 = O->m00;
    T.m01 = O->m01;
    T.m10 = O->m10;
    T.m11 = O->m11;
  }
  T.tx = tx;
  T.ty = ty;
  // Cleared last, as the branch above needs the old flag. Left set, code that goes by it, such as
  // Compose and IsRegularArray, would ignore the matrix.
  T.translationOnly = false;
}

// Sets the options' transformation for nested writes and puts it back when it goes.
class CPlacementScope {
 public:
  // Keeps the pointer and not a copy, so the placement must outlive the scope; callers declare
  // their T before it. The options must not be null.
  CPlacementScope(SDllSaveOptions* options, SVORN2DBaseTransformation* placement)
      : options(options), use(options->useTransformation), previous(options->transformation) {
    options->useTransformation = true;
    options->transformation = placement;
  }
  // Runs on every way out, so a failed nested write cannot leave the options pointing to a local
  // that is gone. Nested scopes each restore what their own constructor found.
  ~CPlacementScope() {
    options->useTransformation = use;
    options->transformation = previous;
  }
  CPlacementScope(CPlacementScope const&) = delete;
  CPlacementScope& operator=(CPlacementScope const&) = delete;

 private:
  SDllSaveOptions* options;
  bool use;
  SVORN2DBaseTransformation* previous;
};

// Marks a structure open on the flattening path while its content is written.
class COpenScope {
 public:
  // FlattenTarget must have accepted s first: s is then not in the set, and the destructor's erase
  // removes this scope's mark and not that of an outer level. The same target placed twice side by
  // side is fine, since the first mark is gone by then.
  COpenScope(SDXF_SaveState& save, SVORN2DBaseStructure const* s) : save(save), s(s) {
    save.openStructures.insert(s);
    ++save.flattenDepth;
  }
  ~COpenScope() {
    save.openStructures.erase(s);
    --save.flattenDepth;
  }
  COpenScope(COpenScope const&) = delete;
  COpenScope& operator=(COpenScope const&) = delete;

 private:
  SDXF_SaveState& save;
  SVORN2DBaseStructure const* s;
};

}  // namespace

// Decides whether INSERTs with column and row groups can stand for the array. The column and row
// vectors are taken back into the reference's own frame and must point along its +x and +y. Origin
// (0, 0), column end (30, 0) and row end (0, 20) pass; a column end of (30, 5) fails, and
// WriteDataReference then writes one INSERT per element.
bool CDXF_Record_INSERT::IsRegularArray(SVORN2DBaseArrayReference* array,
                                        SDllSaveOptions* options) {
  // An array without a grid to judge counts as regular; WriteDataReference_Regular writes it as a
  // single INSERT without column and row groups.
  if (array == nullptr || array->numCols < 1 || array->numRows < 1 || array->numXYCoords != 6)
    return true;
  SVORN2DBaseTransformation const* O = VORNTransformationOf(options);
  SVORN2DBaseTransformation T = array->Create2DBaseTransformation(O != nullptr ? O->widthScale : 0.0);
  const double m00 = T.translationOnly ? 1.0 : T.m00, m01 = T.translationOnly ? 0.0 : T.m01;
  const double m10 = T.translationOnly ? 0.0 : T.m10, m11 = T.translationOnly ? 1.0 : T.m11;
  const double det = m00 * m11 - m10 * m01;
  // A singular matrix has no inverse to take the points back with.
  if (det == 0.0) return true;
  double q[3][2];
  for (int i = 0; i < 3; ++i) {
    const double x = array->GetXYCoord(2 * i) - T.tx, y = array->GetXYCoord(2 * i + 1) - T.ty;
    // The inverse of the 2x2 matrix, applied after the translation is removed. With a matrix that
    // scales by 2, det is 4, and a point 30 to the right of the origin lands at 2 * 30 / 4 = 15.
    q[i][0] = (m11 * x - m01 * y) / det;
    q[i][1] = (-m10 * x + m00 * y) / det;
  }
  // These vectors span the whole grid and not one step, which makes no difference to a test of
  // direction.
  const double ax = q[1][0] - q[0][0], ay = q[1][1] - q[0][1];
  const double bx = q[2][0] - q[0][0], by = q[2][1] - q[0][1];
  const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
  // The column run along +x and the row run along +y of the reference's frame: DXF's
  // spacings 44 and 45 are distances along those axes.
  const bool columns = la == 0.0 || (std::fabs(ay) <= 1e-10 * la && ax > 0.0);
  // The tolerance is relative to the vector's length, so it does not depend on the drawing's
  // scale. A vector pointing backwards fails because WriteInsert writes the spacings as lengths,
  // which have no sign.
  const bool rows = lb == 0.0 || (std::fabs(bx) <= 1e-10 * lb && by > 0.0);
  // A rotated or reflected array is irregular even when its grid follows its own turned axes.
  return columns && rows && array->reflectionFlags == 0 && array->angle == 0.0;
}

// Chooses between an INSERT and content in place, first by referenceMode and then by the blocks
// the file has. Entities other than references, arrays and points return false.
bool CDXF_Record_INSERT::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (entity == nullptr || writer == nullptr || file == nullptr) return false;
  const int type = entity->GetBaseEntityType();
  if (IsReferenceMode(options)) {
    if (type == BaseEntityEntityReference || type == BaseEntityArrayReference) {
      auto* reference = static_cast<SVORN2DBaseReference*>(entity);
      SVORN2DBaseStructure* s = TargetStructure(reference->referencedEntity);
      // Only a structure with entities is placed in full; anything else (a tool among them)
      // is written as an INSERT all the same.
      if (s != nullptr && s->GetBaseEntityType() == BaseEntityStructure && HasChildren(s))
        return WriteDataNoInsert(entity, options);
    } else if (type == BaseEntityPoint) {
      auto* point = static_cast<SVORN2DBasePoint*>(entity);
      if (point->flashAperture != nullptr && point->numXYCoords == 2)
        return WriteDataNoInsert(entity, options);
    }
  }
  if (type == BaseEntityEntityReference || type == BaseEntityArrayReference) {
    auto* reference = dynamic_cast<SVORN2DBaseReference*>(entity);
    if (reference == nullptr) return false;
    // A target that is not to be written is a wanted omission, so the skip counts as success.
    if (!file->IsToWriteStructure(reference->referencedEntity)) return true;
    // An INSERT names a block of the file, or its target is written in place.
    SVORN2DBaseStructure* s = TargetStructure(reference->referencedEntity);
    // A target that is neither structure nor tool gives null and goes on to WriteDataReference.
    if (s != nullptr && file->GetBlockName(s) == nullptr) return WriteDataNoInsert(entity, options);
    return WriteDataReference(reference, options);
  }
  if (type == BaseEntityPoint) {
    auto* point = dynamic_cast<SVORN2DBasePoint*>(entity);
    if (point == nullptr) return false;
    SVORN2DBaseAperture* aperture = point->flashAperture;
    // The name passes through CreateValidName just as it does for group 2 of the INSERT; otherwise
    // the test would be about another name than the one written. A point without an aperture goes
    // on and is refused by WriteDataPointWithAperture.
    if (aperture != nullptr && !file->IsWrittenBlockName(file->CreateValidName(aperture->name)))
      return WriteDataNoInsert(entity, options);
    return WriteDataPointWithAperture(point, options);
  }
  return false;
}

bool CDXF_Record_INSERT::WriteDataReference(SVORN2DBaseReference* reference,
                                            SDllSaveOptions* options) {
  if (reference == nullptr || writer == nullptr || file == nullptr ||
      reference->referencedEntity == nullptr)
    return false;
  SVORN2DBaseStructure* s = TargetStructure(reference->referencedEntity);
  // An empty structure or tool is refused, while a target of another type passes with s null.
  if (s != nullptr && !HasChildren(s)) return false;
  if (reference->GetBaseEntityType() == BaseEntityArrayReference) {
    auto* array = static_cast<SVORN2DBaseArrayReference*>(reference);
    // The tests before IsRegularArray are those WriteDataReference_Irregular demands; an array
    // that misses one goes the regular way.
    if (array->numCols >= 1 && array->numRows >= 1 && array->numXYCoords == 6 &&
        !IsRegularArray(array, options))
      return WriteDataReference_Irregular(array, options);
  }
  return WriteDataReference_Regular(reference, options);
}

namespace {

// The columns and rows of one INSERT of an array, or none (0) for an INSERT without them.
struct STile {
  int32_t columns = 0;
  int32_t rows = 0;
};

// One INSERT of the reference at (x, y) (untransformed, before the unit), with the tile's
// column and row groups when it has them; the spacings are the array's own.
bool WriteInsert(CDXF_Record const& record, SVORN2DBaseReference* reference,
                 SDllSaveOptions* options, double x, double y, STile tile) {
  CDXF_File* file = record.file;
  CDXF_Out out(record, options);
  out.Name(eDXF_INSERT);
  std::string name;
  SVORN2DBaseStructure* s = TargetStructure(reference->referencedEntity);
  // The block name held by the file comes first, since group 2 has to match a block. The
  // reference's own name and then the structure's are the fallbacks.
  if (std::string const* planned = s != nullptr ? file->GetBlockName(s) : nullptr)
    name = *planned;
  else if (reference->referenceName != nullptr && reference->referenceName[0] != '\0')
    name = file->CreateValidName(reference->referenceName);
  else if (s != nullptr && s->name != nullptr)
    name = file->CreateValidName(s->name);
  // Without a name there is no block to refer to; group 2 is left out and the failure reaches the
  // caller through out.ok.
  if (name.empty())
    out.Fold(false);
  else
    out.Text(eDXF_GROUP_2, name);
  out.Layer(reference);
  out.Coord(eDXF_GROUP_10, x);
  out.Coord(eDXF_GROUP_20, y);
  out.Z(eDXF_GROUP_30, reference->numZCoords > 0, reference->GetZCoord(0));
  const double scale = reference->scale;
  // The three factors are written together or not at all, and DXF takes missing ones as 1. Scale 2
  // with reflectionFlags 2 gives -2, 2, 2.
  if (scale != 1.0 || reference->reflectionFlags != 0) {
    out.Real(eDXF_GROUP_41, (reference->reflectionFlags & 2) != 0 ? -scale : scale, 0.0);
    out.Real(eDXF_GROUP_42, (reference->reflectionFlags & 1) != 0 ? -scale : scale, 0.0);
    out.Real(eDXF_GROUP_43, scale, 0.0);
  }
  // The angle is held in radians and DXF wants degrees: pi / 2 becomes 90.
  if (reference->angle != 0.0) out.Real(eDXF_GROUP_50, reference->angle * 180.0 / kPi, 0.0);
  if (tile.columns >= 1 && tile.rows >= 1 &&
      reference->GetBaseEntityType() == BaseEntityArrayReference) {
    auto* array = static_cast<SVORN2DBaseArrayReference*>(reference);
    if (array->numCols >= 1 && array->numRows >= 1 && array->numXYCoords == 6) {
      // The second and third points lie a full count of steps away from the first, so the distance
      // is divided by the array's counts and not by the tile's. A column end 30 away with 3
      // columns gives a spacing of 10 in each tile, before out.u.
      const double x0 = array->GetXYCoord(0), y0 = array->GetXYCoord(1);
      out.Int(eDXF_GROUP_70, tile.columns);
      out.Int(eDXF_GROUP_71, tile.rows);
      out.Real(eDXF_GROUP_44,
               std::hypot(array->GetXYCoord(2) - x0, array->GetXYCoord(3) - y0) / array->numCols *
                   out.u,
               0.0);
      out.Real(eDXF_GROUP_45,
               std::hypot(array->GetXYCoord(4) - x0, array->GetXYCoord(5) - y0) / array->numRows *
                   out.u,
               0.0);
    }
  }
  return out.ok;
}

// Coordinates are tested after multiplication by u, since a finite value can overflow there: 1e300
// times 1e10 is infinite.
bool PlacementFinite(SVORN2DBaseReference const& reference, double u) {
  for (int i = 0; i < reference.numXYCoords; ++i) {
    if (!std::isfinite(reference.GetXYCoord(i) * u)) return false;
  }
  for (int i = 0; i < reference.numZCoords; ++i) {
    if (!std::isfinite(reference.GetZCoord(i) * u)) return false;
  }
  return std::isfinite(reference.scale) && std::isfinite(reference.angle);
}

}  // namespace

bool CDXF_Record_INSERT::WriteDataReference_Regular(SVORN2DBaseReference* reference,
                                                    SDllSaveOptions* options) {
  if (reference == nullptr || writer == nullptr || file == nullptr ||
      reference->referencedEntity == nullptr)
    return false;
  const double u = options != nullptr ? options->userUnit : 1.0;
  // Tested before the first group goes out, so a bad placement leaves no half-written entity.
  if (!PlacementFinite(*reference, u)) return false;
  auto* array = reference->GetBaseEntityType() == BaseEntityArrayReference
                    ? static_cast<SVORN2DBaseArrayReference*>(reference)
                    : nullptr;
  // A plain reference or an array without a usable grid is one INSERT at its first point; the
  // empty STile keeps groups 70, 71, 44 and 45 out.
  if (array == nullptr || array->numCols < 1 || array->numRows < 1 || array->numXYCoords != 6)
    return WriteInsert(*this, reference, options, reference->GetXYCoord(0),
                       reference->GetXYCoord(1), STile{});
  // Groups 70 and 71 hold at most kMaxArrayCount: a larger array is written as tiles, each an
  // INSERT at the place of its first element.
  const SVORN2DBaseTransformation last =
      array->Create2DBaseTransformationForElement(array->numCols - 1, array->numRows - 1, 0.0);
  // PlacementFinite has seen only the stored points. The far element adds the column and row
  // vectors, and two finite vectors can overflow together.
  if (!std::isfinite(last.tx * u) || !std::isfinite(last.ty * u)) return false;
  bool ok = true;
  // The step is the tile's own size, so c ends exactly on numCols and cannot overflow near the top
  // of int32_t. With a limit L and 2L + 5 columns, c takes 0, L and 2L, and the tiles are L, L and
  // 5 columns wide.
  for (int32_t c = 0; c < array->numCols; c += std::min(kMaxArrayCount, array->numCols - c)) {
    for (int32_t r = 0; r < array->numRows; r += std::min(kMaxArrayCount, array->numRows - r)) {
      const STile tile{std::min(kMaxArrayCount, array->numCols - c),
                       std::min(kMaxArrayCount, array->numRows - r)};
      double x = array->GetXYCoord(0), y = array->GetXYCoord(1);
      // The first tile uses the stored origin unchanged; later ones take the position of element
      // (c, r).
      if (c != 0 || r != 0) {
        const SVORN2DBaseTransformation first =
            array->Create2DBaseTransformationForElement(c, r, 0.0);
        x = first.tx;
        y = first.ty;
      }
      // The write stands before "&& ok" so that a failed tile does not keep the later ones from
      // being written.
      ok = WriteInsert(*this, array, options, x, y, tile) && ok;
    }
  }
  return ok;
}

bool CDXF_Record_INSERT::WriteDataReference_Irregular(SVORN2DBaseArrayReference* array,
                                                      SDllSaveOptions* options) {
  if (array == nullptr || writer == nullptr || file == nullptr ||
      array->referencedEntity == nullptr || array->numCols < 1 || array->numRows < 1 ||
      array->numXYCoords != 6)
    return false;
  const double u = options != nullptr ? options->userUnit : 1.0;
  if (!PlacementFinite(*array, u)) return false;
  bool ok = true;
  // Each element repeats the array's name, layer, scale and angle, and only the position changes:
  // 3 columns and 4 rows give 12 INSERTs. The empty STile matters, because with counts each of
  // them would be an array again.
  for (int c = 0; c < array->numCols; ++c) {
    for (int r = 0; r < array->numRows; ++r) {
      const SVORN2DBaseTransformation element = array->Create2DBaseTransformationForElement(c, r, 0.0);
      ok = WriteInsert(*this, array, options, element.tx, element.ty, STile{}) && ok;
    }
  }
  return ok;
}

// Places the aperture's block at the flash point. No scale or rotation groups are written, so
// DXF's defaults of 1 and 0 hold.
bool CDXF_Record_INSERT::WriteDataPointWithAperture(SVORN2DBasePoint* point,
                                                    SDllSaveOptions* options) {
  if (point == nullptr || writer == nullptr || file == nullptr || point->numXYCoords != 2 ||
      point->flashAperture == nullptr)
    return false;
  CDXF_Out out(*this, options);
  out.Name(eDXF_INSERT);
  out.Text(eDXF_GROUP_2, file->CreateValidName(point->flashAperture->name));
  out.Layer(point);
  out.Coord(eDXF_GROUP_10, point->GetXYCoord(0));
  out.Coord(eDXF_GROUP_20, point->GetXYCoord(1));
  out.Z(eDXF_GROUP_30, point->numZCoords > 0, point->GetZCoord(0));
  return out.ok;
}

// Repeats the IsToWriteStructure test because WriteData can come here under referenceMode before
// making it.
bool CDXF_Record_INSERT::WriteDataNoInsert(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (entity == nullptr || writer == nullptr || file == nullptr) return false;
  switch (entity->GetBaseEntityType()) {
    case BaseEntityEntityReference: {
      auto* reference = dynamic_cast<SVORN2DBaseEntityReference*>(entity);
      if (reference == nullptr) return false;
      if (!file->IsToWriteStructure(reference->referencedEntity)) return true;
      return WriteDataNoInsert_EntityReference(reference, options);
    }
    case BaseEntityArrayReference: {
      auto* array = dynamic_cast<SVORN2DBaseArrayReference*>(entity);
      if (array == nullptr) return false;
      if (!file->IsToWriteStructure(array->referencedEntity)) return true;
      return WriteDataNoInsert_ArrayReference(array, options);
    }
    case BaseEntityPoint: {
      auto* point = dynamic_cast<SVORN2DBasePoint*>(entity);
      return point != nullptr && WriteDataNoInsert_PointWithAperture(point, options);
    }
    default:
      return false;
  }
}

namespace {

// The checks every flattening of a reference makes before it writes: a target with children,
// not open on the path, within the nesting limit.
SVORN2DBaseStructure* FlattenTarget(CDXF_File& file, SVORN2DBaseReference* reference,
                                    SDllSaveOptions* options) {
  SVORN2DBaseStructure* s = TargetStructure(reference->referencedEntity);
  // Null options are refused too, since the placement for the children has to be stored in them.
  if (!HasChildren(s) || options == nullptr) return nullptr;
  // With A holding B and B holding A, flattening A marks A, then B, and the reference back to A
  // stops here. The depth limit bounds long chains that have no cycle.
  if (file.save.openStructures.count(s) != 0 ||
      file.save.flattenDepth >= SDXF_SaveState::kMaxFlattenDepth)
    return nullptr;
  return s;
}

}  // namespace

bool CDXF_Record_INSERT::WriteDataNoInsert_EntityReference(SVORN2DBaseEntityReference* reference,
                                                           SDllSaveOptions* options) {
  if (reference == nullptr || writer == nullptr || file == nullptr || options == nullptr)
    return false;
  const double u = options->userUnit;
  if (!PlacementFinite(*reference, u)) return false;
  SVORN2DBaseStructure* s = FlattenTarget(*file, reference, options);
  if (s == nullptr) return false;
  SVORN2DBaseTransformation const* O = VORNTransformationOf(options);
  // The reference's own placement comes first and the one already in force is put after it, so
  // children at any depth end in the outermost coordinates.
  SVORN2DBaseTransformation T = reference->Create2DBaseTransformation(O != nullptr ? O->widthScale : 0.0);
  Compose(O, T);
  // Destruction runs backwards: the options are restored first, then the structure is unmarked,
  // and T outlives both.
  COpenScope open(file->save, s);
  CPlacementScope placed(options, &T);
  return CDXF_Record_SECTION::WriteChildren(*this, s, options, false);
}

bool CDXF_Record_INSERT::WriteDataNoInsert_ArrayReference(SVORN2DBaseArrayReference* array,
                                                          SDllSaveOptions* options) {
  if (array == nullptr || writer == nullptr || file == nullptr || options == nullptr)
    return false;
  if (!PlacementFinite(*array, options->userUnit)) return false;
  SVORN2DBaseStructure* s = FlattenTarget(*file, array, options);
  if (s == nullptr) return false;
  SVORN2DBaseTransformation const* O = VORNTransformationOf(options);
  const double w = O != nullptr ? O->widthScale : 0.0;
  // One mark covers the whole array. The elements are siblings, so the depth rises by one and not
  // by one per element.
  COpenScope open(file->save, s);
  bool ok = true;
  for (int c = 0; c < array->numCols; ++c) {
    for (int r = 0; r < array->numRows; ++r) {
      // Each element starts again from O, read before the loops. The scope restores the options
      // after each pass, so placements do not pile up.
      SVORN2DBaseTransformation T = array->Create2DBaseTransformationForElement(c, r, w);
      Compose(O, T);
      CPlacementScope placed(options, &T);
      ok = CDXF_Record_SECTION::WriteChildren(*this, s, options, false) && ok;
    }
  }
  return ok;
}

bool CDXF_Record_INSERT::WriteDataNoInsert_PointWithAperture(SVORN2DBasePoint* point,
                                                             SDllSaveOptions* options) {
  if (point == nullptr || writer == nullptr || file == nullptr || options == nullptr ||
      point->numXYCoords != 2 || point->flashAperture == nullptr)
    return false;
  SVORN2DBaseTransformation const* O = VORNTransformationOf(options);
  // The aperture is written through the record creator under the flash's placement followed by the
  // outer one, with the result returned as it is.
  SVORN2DBaseTransformation T = point->Create2DBaseTransformation(O != nullptr ? O->widthScale : 0.0);
  Compose(O, T);
  CPlacementScope placed(options, &T);
  CDXF_RecordCreator creator(nullptr, writer, file);
  return creator.CreateRecordAndWriteRecordData(point->flashAperture, options);
}

namespace {

// The bytes this writer takes for an entity, a vertex of it (a VERTEX entity of three
// coordinates of up to 17 digits), an approximated curve's vertices and an INSERT (group-code
// and value lines with their line ends), taken on the large side.
constexpr int64_t kEntityBytes = 256;
constexpr int64_t kVertexBytes = 160;
constexpr int64_t kCurvePoints = 64;
constexpr int64_t kInsertBytes = 256;

// What a DXF save writes, with the writer's own choices: a reference is placed in full with
// referenceMode or when its target is no block of the file, an irregular array is one INSERT
// per element, a regular one an INSERT per tile.
class CDXF_OutputCount : public CDECODER_OutputCount {
 public:
  CDXF_OutputCount(CDXF_File& file, SDllSaveOptions* options) : file(file), options(options) {}

 protected:
  // The sections, the header and the tables.
  int64_t FileBytes() override { return 16384; }
  int64_t StructureBytes(SVORN2DBaseStructure&) override { return kInsertBytes; }

  // The cost of the entity alone. A reference or flash placed in full costs nothing here because
  // Placements and FlashPlacements account for its content; charging both would count it twice.
  int64_t OwnBytes(SVORN2DBaseEntity& entity) override {
    const int type = entity.GetBaseEntityType();
    if (type == BaseEntityArrayReference || type == BaseEntityEntityReference) {
      auto& reference = static_cast<SVORN2DBaseReference&>(entity);
      if (!file.IsToWriteStructure(reference.referencedEntity) || IsPlacedInFull(reference))
        return 0;
      if (type == BaseEntityArrayReference &&
          !CDXF_Record_INSERT::IsRegularArray(static_cast<SVORN2DBaseArrayReference*>(&entity),
                                              options))
        return Multiply(Elements(reference), kInsertBytes);
      return Multiply(Tiles(reference), kInsertBytes);
    }
    if (type == BaseEntityPoint) {
      auto& point = static_cast<SVORN2DBasePoint&>(entity);
      if (point.flashAperture != nullptr) return IsFlashPlacedInFull(point) ? 0 : kInsertBytes;
    }
    // An entity for which Points gives 2 costs 256 + 2 * 160 = 576 bytes. One that IsCurve accepts
    // is charged 256 + 64 * 160 = 10496.
    return Add(kEntityBytes,
               Multiply(IsCurve(type) ? kCurvePoints : Points(entity), kVertexBytes));
  }

  // How often the target's content is written out: not at all when the reference is left out or
  // becomes INSERTs, else once per element.
  int64_t Placements(SVORN2DBaseReference& reference, bool) override {
    if (!file.IsToWriteStructure(reference.referencedEntity) || !IsPlacedInFull(reference))
      return 0;
    return Elements(reference);
  }

  int64_t FlashPlacements(SVORN2DBasePoint& point) override {
    return IsFlashPlacedInFull(point) ? 1 : 0;
  }

 private:
  // Has to agree with CDXF_Record_INSERT::WriteData. A target without children has no content to
  // count, so the answer is no.
  bool IsPlacedInFull(SVORN2DBaseReference& reference) {
    SVORN2DBaseStructure* s = TargetStructure(reference.referencedEntity);
    if (!HasChildren(s)) return false;
    if (IsReferenceMode(options) && s->GetBaseEntityType() == BaseEntityStructure) return true;
    return file.GetBlockName(s) == nullptr;
  }

  bool IsFlashPlacedInFull(SVORN2DBasePoint& point) {
    if (point.flashAperture == nullptr) return false;
    if (IsReferenceMode(options) && point.numXYCoords == 2) return true;
    return !file.IsWrittenBlockName(file.CreateValidName(point.flashAperture->name));
  }

  CDXF_File& file;
  SDllSaveOptions* options;
};

}  // namespace

// Block names must be settled before this runs, since GetBlockName and IsWrittenBlockName decide
// which targets are counted in full.
bool CDXF_File::OutputFits(SVORN2DBaseLibrary* library, SDllSaveOptions* options) {
  CDXF_OutputCount count(*this, options);
  const std::vector<SVORNBaseEntity*> top{library};
  return count.Fits(top, options);
}
