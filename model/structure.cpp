#include "structure.h"

#include <unordered_set>
#include <utility>
#include <vector>

#include "box.h"
#include "children_box.h"
#include "container_guard.h"
#include "point.h"
#include "reference.h"

namespace {
constexpr unsigned long kUseFastBox = 0x1;

// Fast boxes are united recursively: a structure's union asks each referenced structure for
// its own, which asks further down. Past this many unions open on one thread the structure in
// hand first fills the caches beneath it deepest first, with a stack of its own, so a
// hierarchy of any depth gets its box (not only the first thousand levels the container guard
// lets a recursion open), and ordinary hierarchies pay nothing for it.
constexpr int kOwnStackBelowDepth = 64;
thread_local int numOpenUnions = 0;
thread_local bool fillingBeneath = false;

// The structure whose fast box a child's fast box reads: a nested structure or tool, or the
// structure an entity reference places. Arrays take their box from their outline, not from the
// structure's fast box.
SVORN2DBaseStructure* FastBoxSource(SVORN2DBaseEntity* child) {
  switch (child->GetBaseEntityType()) {
    case BaseEntityStructure:
    case BaseEntityTool:
      return VORNEntityOfClass<SVORN2DBaseStructure>(child, VORN_CLASS_BITS_STRUCTURE);
    case BaseEntityEntityReference: {
      auto* reference = VORNEntityOfClass<SVORN2DBaseReference>(child, VORN_CLASS_BITS_REFERENCE);
      return reference ? VORNEntityOfClass<SVORN2DBaseStructure>(reference->referencedEntity,
                                                                 VORN_CLASS_BITS_STRUCTURE)
                       : nullptr;
    }
    default: return nullptr;
  }
}

// Fills the fast-box caches of the structures beneath top, each after those it reads (a
// post-order walk with an explicit stack; a structure open on the path, a cycle, is left to
// the union, which refuses it as before). top itself is left to the caller.
void FillFastBoxesBeneath(SVORN2DBaseStructure* top) {
  fillingBeneath = true;
  try {
    std::unordered_set<SVORN2DBaseStructure const*> onPath{top};
    std::vector<std::pair<SVORN2DBaseStructure*, int32_t>> stack{{top, 0}};
    while (!stack.empty()) {
      auto& [structure, next] = stack.back();
      SVORN2DBaseStructure* below = nullptr;
      while (below == nullptr && structure->children != nullptr && next < structure->numChildren) {
        SVORN2DBaseEntity* child = structure->children[next++];
        SVORN2DBaseStructure* source = child ? FastBoxSource(child) : nullptr;
        if (source != nullptr && !VORNCacheIsReady(source->approxBoxValid) &&
            onPath.count(source) == 0)
          below = source;
      }
      if (below != nullptr) {
        onPath.insert(below);
        stack.emplace_back(below, 0);
        continue;
      }
      SVORN2DBaseStructure* done = structure;
      stack.pop_back();
      onPath.erase(done);
      if (done != top) {
        double b[4];
        done->GetBoundingBoxApproximation(b[0], b[1], b[2], b[3], nullptr);
      }
    }
  } catch (...) {
    // Out of memory for the stack: the union below recurses as far as the guard lets it.
  }
  fillingBeneath = false;
}

// Counts the unions open on this thread while one runs.
struct SOpenUnion {
  SOpenUnion() { ++numOpenUnions; }
  ~SOpenUnion() { --numOpenUnions; }
};

void SetBox(double const b[4], double& xmin, double& ymin, double& xmax, double& ymax) {
  xmin = b[0];
  ymin = b[1];
  xmax = b[2];
  ymax = b[3];
}

// Whether the aperture's exact box is the same for any box flags: every shape is a plain shape
// of the model (whose box ignores the flags), a point without a flash, or a flash or nested
// aperture whose own aperture is so in turn (up to kFlagFreeDepth levels; deeper ones are
// worked out again). Its exact box for any flags is then the one it keeps for flags 0.
constexpr int kFlagFreeDepth = 4;

bool HasFlagFreeBox(SVORN2DBaseAperture& aperture, int depth = 0) {
  constexpr unsigned long kPlain = VORN_FLAG_ARC | VORN_FLAG_CIRCLE | VORN_FLAG_ELLIPSE |
                                   VORN_FLAG_ELLIPTIC_ARC | VORN_FLAG_POLYGON |
                                   VORN_FLAG_POLYLINE | VORN_FLAG_OBROUND | VORN_FLAG_OVAL |
                                   VORN_FLAG_TEXT;
  if (depth >= kFlagFreeDepth) return false;
  if (aperture.shapes == nullptr) return true;
  for (int32_t i = 0; i < aperture.numShapes; ++i) {
    SVORN2DBaseEntity* shape = aperture.shapes[i];
    if (shape == nullptr) continue;
    const unsigned long bit = shape->GetBaseEntity2DFlag();
    if (bit != VORNClassBitOfType(shape->GetBaseEntityType())) return false;
    if (bit & kPlain) continue;
    SVORN2DBaseAperture* inner = nullptr;
    if (bit == VORN_FLAG_POINT) {
      inner = static_cast<SVORN2DBasePoint*>(shape)->flashAperture;
      if (inner == nullptr) continue;
    } else if (bit == VORN_FLAG_APERTURE) {
      inner = static_cast<SVORN2DBaseAperture*>(shape);
    } else {
      return false;
    }
    if (!HasFlagFreeBox(*inner, depth + 1)) return false;
  }
  return true;
}

// Grows a box by half the aperture box's width in x and half its height in y on each side.
void GrowByHalfSize(double b[4], double ax0, double ay0, double ax1, double ay1) {
  const double hw = (ax1 - ax0) / 2;
  const double hh = (ay1 - ay0) / 2;
  b[0] -= hw;
  b[1] -= hh;
  b[2] += hw;
  b[3] += hh;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// SVORN2DBaseStructure

SVORN2DBaseStructure::SVORN2DBaseStructure() : SVORN2DBaseEntity(BaseEntityStructure) {}

SVORN2DBaseStructure::SVORN2DBaseStructure(enumBaseEntityType type) : SVORN2DBaseEntity(type) {}

SVORN2DBaseStructure::~SVORN2DBaseStructure() {
  CopyString(name, nullptr);
  VORNDeleteEntityArray(children, numChildren);
}

unsigned long SVORN2DBaseStructure::GetBaseEntity2DFlag() { return VORN_FLAG_STRUCTURE; }

bool SVORN2DBaseStructure::GetChildrenBox(double& xmin, double& ymin, double& xmax, double& ymax,
                                          unsigned long flags, T const* t) {
  return VORNUniteChildBoxes(this, children, numChildren, eVORNChildBox::Exact, flags, t, xmin,
                             ymin, xmax, ymax, nullptr, GetBaseEntityType() == BaseEntityTool);
}

bool SVORN2DBaseStructure::GetBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax,
                                          unsigned long flags, T const* t) {
  if (flags & kUseFastBox) return GetBoundingBoxApproximation(xmin, ymin, xmax, ymax, t);
  return GetChildrenBox(xmin, ymin, xmax, ymax, flags, t);
}

bool SVORN2DBaseStructure::GetCachedApproximation(double box[4]) {
  if (VORNCacheIsReady(approxBoxValid)) {
    for (int i = 0; i < 4; ++i) box[i] = approxBox[i];
    return true;
  }
  if (numOpenUnions >= kOwnStackBelowDepth && !fillingBeneath) FillFastBoxesBeneath(this);
  SOpenUnion open;
  const unsigned long refusals = CVORNContainerGuard::RefusalCount();
  if (!VORNUniteChildBoxes(this, children, numChildren, eVORNChildBox::Fast, 0, nullptr, box[0],
                           box[1], box[2], box[3], nullptr,
                           GetBaseEntityType() == BaseEntityTool))
    return false;
  // A union computed while a guard refused some container (a cycle, or nesting past the cap)
  // is incomplete: it answers this call but is not kept.
  if (CVORNContainerGuard::RefusalCount() == refusals && VORNCacheClaim(approxBoxValid)) {
    for (int i = 0; i < 4; ++i) approxBox[i] = box[i];
    VORNCachePublish(approxBoxValid);
  }
  return true;
}

bool SVORN2DBaseStructure::GetBoundingBoxApproximation(double& xmin, double& ymin, double& xmax,
                                                       double& ymax, T const* t) {
  double b[4];
  if (!GetCachedApproximation(b)) return false;
  VORNMapBoxCorners(b[0], b[1], b[2], b[3], t, xmin, ymin, xmax, ymax);
  return true;
}

void SVORN2DBaseStructure::CopyStaticData(SVORN2DBaseStructure const& other) {
  referenced = other.referenced;
  SVORNBaseEntity::CopyStaticData(other);
}

void SVORN2DBaseStructure::CopyDynamicData(SVORN2DBaseStructure const& other) {
  CopyString(name, other.name);
  for (int i = 0; i < 4; ++i) approxBox[i] = other.approxBox[i];
  approxBoxValid.store(VORNCacheCopiedState(other.approxBoxValid), std::memory_order_release);
  SVORN2DBaseEntity::CopyDynamicData(other);
}

// ---------------------------------------------------------------------------------------------
// SVORN2DBaseTool

SVORN2DBaseTool::SVORN2DBaseTool() : SVORN2DBaseStructure(BaseEntityTool) {}

SVORN2DBaseTool::~SVORN2DBaseTool() {
  if (ownsAperture && aperture) delete aperture;
  aperture = nullptr;
}

unsigned long SVORN2DBaseTool::GetBaseEntity2DFlag() { return VORN_FLAG_TOOL; }

bool SVORN2DBaseTool::GetBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax,
                                     unsigned long flags, T const* t) {
  double b[4];
  const bool found = (flags & kUseFastBox)
                         ? GetBoundingBoxApproximation(b[0], b[1], b[2], b[3], t)
                         : GetChildrenBox(b[0], b[1], b[2], b[3], flags, t);
  if (!found) return false;
  // The aperture's size is added untransformed; with bit 0x1 the fast box above already holds
  // it once, and it is added a second time here.
  GrowByApertureBox(b, false, flags);
  SetBox(b, xmin, ymin, xmax, ymax);
  return true;
}

bool SVORN2DBaseTool::GetBoundingBoxApproximation(double& xmin, double& ymin, double& xmax,
                                                  double& ymax, T const* t) {
  double b[4];
  if (!SVORN2DBaseStructure::GetBoundingBoxApproximation(b[0], b[1], b[2], b[3], t)) return false;
  GrowByApertureBox(b, true, 0);
  SetBox(b, xmin, ymin, xmax, ymax);
  return true;
}

void SVORN2DBaseTool::GrowByApertureBox(double b[4], bool fast, unsigned long flags) {
  double a[4];
  if (aperture == nullptr) return;
  // Where the aperture's exact box does not depend on the flags it is the box the aperture
  // keeps, which half a million tools of one aperture then read instead of each uniting the
  // shapes again.
  const bool cached = fast || HasFlagFreeBox(*aperture);
  const bool found = cached
                         ? aperture->GetBoundingBoxApproximation(a[0], a[1], a[2], a[3], nullptr)
                         : aperture->GetBoundingBox(a[0], a[1], a[2], a[3], flags, nullptr);
  if (found) GrowByHalfSize(b, a[0], a[1], a[2], a[3]);
}

void SVORN2DBaseTool::CopyStaticData(SVORN2DBaseTool const& other) {
  SVORN2DBaseStructure::CopyStaticData(other);
}

void SVORN2DBaseTool::CopyDynamicData(SVORN2DBaseTool const& other) {
  SVORN2DBaseStructure::CopyDynamicData(other);
}

// ---------------------------------------------------------------------------------------------
// SVORN2DBaseLibrary

namespace {
// Structures that another structure references are not top structures of the library.
bool IsReferencedStructure(SVORN2DBaseEntity* child) {
  auto* s = VORNEntityOfClass<SVORN2DBaseStructure>(child, VORN_CLASS_BITS_STRUCTURE);
  return s && s->referenced;
}
}  // namespace

SVORN2DBaseLibrary::SVORN2DBaseLibrary() : SVORN2DBaseEntity(BaseEntityLibrary) {}

SVORN2DBaseLibrary::~SVORN2DBaseLibrary() {
  CopyString(name, nullptr);
  VORNDeleteEntityArray(children, numChildren);
}

unsigned long SVORN2DBaseLibrary::GetBaseEntity2DFlag() { return VORN_FLAG_LIBRARY; }

bool SVORN2DBaseLibrary::GetTopChildrenBox(double& xmin, double& ymin, double& xmax, double& ymax,
                                           bool fast, unsigned long flags, T const* t) {
  return VORNUniteChildBoxes(this, children, numChildren,
                             fast ? eVORNChildBox::Fast : eVORNChildBox::Exact, flags, t, xmin,
                             ymin, xmax, ymax, IsReferencedStructure);
}

bool SVORN2DBaseLibrary::GetBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax,
                                        unsigned long flags, T const* t) {
  return GetTopChildrenBox(xmin, ymin, xmax, ymax, false, flags, t);
}

bool SVORN2DBaseLibrary::GetBoundingBoxApproximation(double& xmin, double& ymin, double& xmax,
                                                     double& ymax, T const* t) {
  return GetTopChildrenBox(xmin, ymin, xmax, ymax, true, 0, t);
}

void SVORN2DBaseLibrary::CopyStaticData(SVORN2DBaseLibrary const& other) {
  userUnit = other.userUnit;
  metersPerUnit = other.metersPerUnit;
  SVORNBaseEntity::CopyStaticData(other);
}

void SVORN2DBaseLibrary::CopyDynamicData(SVORN2DBaseLibrary const& other) {
  CopyString(name, other.name);
  SVORN2DBaseEntity::CopyDynamicData(other);
}

// ---------------------------------------------------------------------------------------------
// SVORNBaseFile

SVORNBaseFile::SVORNBaseFile() : SVORNBaseEntity(BaseEntityFile) {}

SVORNBaseFile::~SVORNBaseFile() { CopyString(name, nullptr); }

void SVORNBaseFile::CopyStaticData(SVORNBaseFile const& other) {
  shortValue1 = other.shortValue1;
  shortValue2 = other.shortValue2;
  realValue1 = other.realValue1;
  realValue2 = other.realValue2;
  SVORNBaseEntity::CopyStaticData(other);
}

void SVORNBaseFile::CopyDynamicData(SVORNBaseFile const& other) {
  CopyString(name, other.name);
  SVORNBaseEntity::CopyDynamicData(other);
}
