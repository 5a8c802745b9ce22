/*
 * Estimates the size of a save before it starts and refuses one past the limit, with the format's
 * own costs supplied through virtual methods. Fits sorts the entities into structures and loose
 * items, CountStructure and CountOutermost add them to a running total, and Weight supplies the
 * cost of content that references place in full. Weights are kept by structure pointer, so shared
 * content is walked once and then multiplied by its placements. Contribution expects the weight
 * that Needed names to be known already; otherwise its call to Weight would start a walk inside a
 * walk. The largest single reference is remembered along the way for the refusal text.
 */
#include "output_count.h"

#include <cstdio>
#include <limits>

#include "aperture.h"
#include "point.h"
#include "reference.h"
#include "structure.h"
#include "vorn_options.h"

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

bool IsReference(int type) {
  return type == BaseEntityArrayReference || type == BaseEntityEntityReference;
}

// A byte count for a person: "2.0 GiB", "512 bytes".
void HumanSize(int64_t n, char* out, size_t size) {
  static char const* const units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  if (n < 1024) {
    std::snprintf(out, size, "%lld bytes", static_cast<long long>(n));
    return;
  }
  double v = static_cast<double>(n) / 1024.0;
  int unit = 0;
  // 2147483648 enters as 2097152.0 KiB and is divided twice more, giving "2.0 GiB". The bound on
  // unit keeps the index within the six names.
  while (v >= 1024.0 && unit < 5) {
    v /= 1024.0;
    ++unit;
  }
  std::snprintf(out, size, "%.1f %s", v, units[unit]);
}

}  // namespace

CDECODER_OutputCount::~CDECODER_OutputCount() = default;

int64_t CDECODER_OutputCount::Add(int64_t a, int64_t b) {
  if (a <= 0) return b > 0 ? b : 0;
  if (b <= 0) return a;
  // Both values are positive here, so kMax - b cannot overflow, whereas testing a + b afterwards
  // would come too late.
  return a > kMax - b ? kMax : a + b;
}

int64_t CDECODER_OutputCount::Multiply(int64_t a, int64_t b) {
  if (a <= 0 || b <= 0) return 0;
  // The division rounds down, so whenever a is at most kMax / b the product still fits.
  return a > kMax / b ? kMax : a * b;
}

int64_t CDECODER_OutputCount::Elements(SVORN2DBaseReference const& reference) {
  if (reference.GetBaseEntityType() != BaseEntityArrayReference) return 1;
  auto const& array = static_cast<SVORN2DBaseArrayReference const&>(reference);
  return Multiply(array.numCols, array.numRows);
}

int64_t CDECODER_OutputCount::Tiles(SVORN2DBaseReference const& reference) {
  if (reference.GetBaseEntityType() != BaseEntityArrayReference) return 1;
  auto const& array = static_cast<SVORN2DBaseArrayReference const&>(reference);
  if (array.numCols < 1 || array.numRows < 1) return 0;
  // Division rounded up: 32767 columns give 1 tile across, 32768 give 2. Widening before the
  // addition keeps a count near the int limit from overflowing, and even two such counts give a
  // product far below the int64_t limit.
  const int64_t across = (int64_t{array.numCols} + kMaxArrayCount - 1) / kMaxArrayCount;
  const int64_t down = (int64_t{array.numRows} + kMaxArrayCount - 1) / kMaxArrayCount;
  return across * down;
}

SVORN2DBaseStructure* CDECODER_OutputCount::Content(SVORN2DBaseEntity* entity) {
  if (entity == nullptr) return nullptr;
  // Follows one reference only: if the target is itself a reference, the type test below returns
  // null. An unresolved reference leaves entity null, hence the second null check.
  if (IsReference(entity->GetBaseEntityType()))
    entity = static_cast<SVORN2DBaseReference*>(entity)->referencedEntity;
  if (entity == nullptr) return nullptr;
  const int type = entity->GetBaseEntityType();
  if (type != BaseEntityStructure && type != BaseEntityTool) return nullptr;
  auto* s = dynamic_cast<SVORN2DBaseStructure*>(entity);
  return s != nullptr && s->children != nullptr && s->numChildren > 0 ? s : nullptr;
}

int64_t CDECODER_OutputCount::Points(SVORN2DBaseEntity const& entity) {
  return entity.numXYCoords > 0 ? entity.numXYCoords / 2 : 0;
}

bool CDECODER_OutputCount::IsCurve(int type) {
  return type == BaseEntityArc || type == BaseEntityCircle || type == BaseEntityEllipse ||
         type == BaseEntityEllipticArc || type == BaseEntityObround || type == BaseEntityOval;
}

char const* CDECODER_OutputCount::ReferenceName(SVORN2DBaseReference const& reference) {
  if (reference.referenceName != nullptr && reference.referenceName[0] != '\0')
    return reference.referenceName;
  // The cast of a null target gives null, so an unresolved reference without a name ends up as
  // "(unnamed)".
  auto const* s = dynamic_cast<SVORN2DBaseStructure const*>(reference.referencedEntity);
  return s != nullptr && s->name != nullptr && s->name[0] != '\0' ? s->name : "(unnamed)";
}

void CDECODER_OutputCount::RefuseReference(SDllSaveOptions* options,
                                           SVORN2DBaseReference const& reference,
                                           char const* why) {
  // An empty refusal means none is recorded yet, so the first reason is the one that stays.
  if (options == nullptr || options->refusal[0] != '\0') return;
  std::snprintf(options->refusal, sizeof options->refusal, "the reference to \"%s\" %s",
                ReferenceName(reference), why);
}

int64_t CDECODER_OutputCount::FileBytes() { return 0; }

bool CDECODER_OutputCount::IsWrittenAsItself(SVORN2DBaseStructure&) { return true; }

int64_t CDECODER_OutputCount::StructureBytes(SVORN2DBaseStructure&) { return 0; }

int64_t CDECODER_OutputCount::FlashPlacements(SVORN2DBasePoint&) { return 0; }

// A reference with no placements costs just its own record, so its target need not be walked. The
// conditions must match those in Contribution, which asks for the weight of the same content.
SVORN2DBaseStructure* CDECODER_OutputCount::Needed(SVORN2DBaseEntity& entity, bool outermost) {
  const int type = entity.GetBaseEntityType();
  if (type == BaseEntityTool) return Content(&entity);
  if (!IsReference(type)) return nullptr;
  auto& reference = static_cast<SVORN2DBaseReference&>(entity);
  return Placements(reference, outermost) > 0 ? Content(&entity) : nullptr;
}

int64_t CDECODER_OutputCount::Contribution(SVORN2DBaseEntity& entity, bool outermost) {
  const int type = entity.GetBaseEntityType();
  // A tool counts as its content alone; OwnBytes is not asked.
  if (type == BaseEntityTool) {
    SVORN2DBaseStructure* tool = Content(&entity);
    return tool != nullptr ? Weight(tool) : 0;
  }
  int64_t own = OwnBytes(entity);
  if (IsReference(type)) {
    auto& reference = static_cast<SVORN2DBaseReference&>(entity);
    const int64_t placements = Placements(reference, outermost);
    SVORN2DBaseStructure* content = placements > 0 ? Content(&entity) : nullptr;
    if (content != nullptr) own = Add(own, Multiply(placements, Weight(content)));
    return own;
  }
  if (type == BaseEntityPoint) {
    auto& point = static_cast<SVORN2DBasePoint&>(entity);
    SVORN2DBaseAperture* aperture = point.flashAperture;
    const int64_t placements = aperture != nullptr ? FlashPlacements(point) : 0;
    // Placements above 0 imply an aperture, since a null one sets them to 0 above. Each shape is
    // costed by OwnBytes alone, without a walk into it.
    if (placements > 0 && aperture->shapes != nullptr) {
      int64_t shapes = 0;
      for (int i = 0; i < aperture->numShapes; ++i) {
        if (aperture->shapes[i] != nullptr) shapes = Add(shapes, OwnBytes(*aperture->shapes[i]));
      }
      own = Add(own, Multiply(placements, shapes));
    }
  }
  return own;
}

// Depth-first walk that finishes a structure after everything it places. With two shapes of 100
// bytes and an array placed 100 times whose content weighs 50, the sum is 200 + 5000, plus the
// array's own bytes.
int64_t CDECODER_OutputCount::Weight(SVORN2DBaseStructure* structure) {
  if (structure == nullptr) return 0;
  const auto known = weights.find(structure);
  if (known != weights.end()) return known->second;
  if (open.count(structure) != 0) return 0;
  struct SFrame {
    SVORN2DBaseStructure* s;
    int next;
    int64_t sum;
  };
  std::vector<SFrame> stack;
  stack.push_back({structure, 0, 0});
  open.insert(structure);
  while (!stack.empty()) {
    SFrame& f = stack.back();
    if (f.s->children == nullptr || f.next >= f.s->numChildren) {
      // All uses of f come before pop_back, which destroys the frame it refers to.
      weights[f.s] = f.sum;
      open.erase(f.s);
      stack.pop_back();
      continue;
    }
    SVORN2DBaseEntity* child = f.s->children[f.next];
    if (child == nullptr) {
      ++f.next;
      continue;
    }
    // Content reached here is being placed inside something else, so outermost is false throughout
    // the walk.
    SVORN2DBaseStructure* inner = Needed(*child, false);
    // The open test ends cycles: if A places B and B places A, B finds A open and adds just the
    // own bytes of that reference.
    if (inner != nullptr && weights.count(inner) == 0 && open.count(inner) == 0) {
      // Its weight first; this child is counted when the walk comes back to it.
      open.insert(inner);
      // push_back may move the frames and leave f dangling, so the loop restarts at once. next was
      // not advanced, so the same child is looked at again once inner has its weight.
      stack.push_back({inner, 0, 0});
      continue;
    }
    f.sum = Add(f.sum, Contribution(*child, false));
    ++f.next;
  }
  return weights[structure];
}

void CDECODER_OutputCount::CountOutermost(SVORN2DBaseEntity& entity,
                                          SVORN2DBaseStructure* holder) {
  SVORN2DBaseStructure* inner = Needed(entity, true);
  // The result is dropped; the call stores the weight that Contribution then looks up.
  if (inner != nullptr) Weight(inner);
  const int64_t n = Contribution(entity, true);
  bytes = Add(bytes, n);
  // The strict comparison keeps the first of equal references, which makes the order of counting
  // in Fits matter.
  if (IsReference(entity.GetBaseEntityType()) && n > culpritBytes) {
    culpritBytes = n;
    culprit = static_cast<SVORN2DBaseReference*>(&entity);
    culpritHolder = holder;
  }
}

// Children are counted afresh with outermost true instead of through Weight, because Placements
// may answer differently there. A structure that is also placed elsewhere is therefore counted in
// both roles.
void CDECODER_OutputCount::CountStructure(SVORN2DBaseStructure& structure) {
  bytes = Add(bytes, StructureBytes(structure));
  if (structure.children == nullptr) return;
  for (int i = 0; i < structure.numChildren; ++i) {
    if (structure.children[i] != nullptr) CountOutermost(*structure.children[i], &structure);
  }
}

bool CDECODER_OutputCount::Fits(std::vector<SVORNBaseEntity*> const& entities,
                                SDllSaveOptions* options) {
  bytes = FileBytes();
  culpritBytes = -1;
  culprit = nullptr;
  culpritHolder = nullptr;
  // The top structures first, so that of two references that both reach the largest count
  // the outermost one is named.
  std::vector<SVORN2DBaseStructure*> structures[2];
  for (SVORNBaseEntity* e : entities) {
    auto* entity = dynamic_cast<SVORN2DBaseEntity*>(e);
    if (entity == nullptr) continue;
    const int type = entity->GetBaseEntityType();
    if (type == BaseEntityLibrary) {
      auto* library = dynamic_cast<SVORN2DBaseLibrary*>(entity);
      if (library == nullptr || library->children == nullptr) continue;
      for (int i = 0; i < library->numChildren; ++i) {
        SVORN2DBaseEntity* child = library->children[i];
        if (child == nullptr) continue;
        const int childType = child->GetBaseEntityType();
        if (childType != BaseEntityStructure && childType != BaseEntityTool) continue;
        auto* s = dynamic_cast<SVORN2DBaseStructure*>(child);
        // Structures that nothing references go to list 0, which is counted first.
        if (s != nullptr && IsWrittenAsItself(*s)) structures[s->referenced ? 1 : 0].push_back(s);
      }
    } else if (type == BaseEntityStructure || type == BaseEntityTool) {
      if (auto* s = dynamic_cast<SVORN2DBaseStructure*>(entity)) structures[0].push_back(s);
    } else {
      // Loose entities are counted at once, ahead of the collected structures, and have no holder
      // to name.
      CountOutermost(*entity, nullptr);
    }
  }
  for (auto const& list : structures) {
    for (SVORN2DBaseStructure* s : list) CountStructure(*s);
  }
  // A count equal to the limit fits. Bytes and Culprit are already set by now, even with null
  // options.
  if (options == nullptr || bytes <= options->outputByteLimit) return true;

  char size[32], limit[32];
  HumanSize(bytes, size, sizeof size);
  HumanSize(options->outputByteLimit, limit, sizeof limit);
  // A saturated count is just a lower bound, and the message says so.
  char const* more = bytes == kMax ? "at least " : "";
  int n = std::snprintf(options->refusal, sizeof options->refusal,
                        "the output would be %s%s (%lld bytes), past the %s limit", more, size,
                        static_cast<long long>(bytes), limit);
  // snprintf returns the length the full text needs, so n at or above the buffer size means the
  // text was cut and nothing can follow. Otherwise n is the index of the terminator, where the
  // next part is written.
  if (culprit != nullptr && n > 0 && static_cast<size_t>(n) < sizeof options->refusal) {
    char extent[48] = "";
    if (culprit->GetBaseEntityType() == BaseEntityArrayReference) {
      auto const* array = static_cast<SVORN2DBaseArrayReference const*>(culprit);
      std::snprintf(extent, sizeof extent, " (%d x %d)", array->numCols, array->numRows);
    }
    char holder[300] = "";
    if (culpritHolder != nullptr && culpritHolder->name != nullptr && culpritHolder->name[0] != '\0')
      std::snprintf(holder, sizeof holder, " in \"%s\"", culpritHolder->name);
    std::snprintf(options->refusal + n, sizeof options->refusal - static_cast<size_t>(n),
                  ", through the reference to \"%s\"%s%s", ReferenceName(*culprit), extent, holder);
  }
  return false;
}
