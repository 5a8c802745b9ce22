#include "children_box.h"

#include <algorithm>
#include <new>
#include <unordered_set>
#include <vector>

#include "box.h"
#include "container_guard.h"
#include "reference.h"
#include "structure.h"

namespace {

constexpr unsigned long kUseFastBox = 0x1;

using T = SVORN2DBaseTransformation;

// The union of one container's children, the plain loop for fast boxes and for exact boxes
// asked with bit 0x1 (whose structures answer with their fast box).
bool UniteDirectly(SVORN2DBaseEntity* const* children, int32_t numChildren, eVORNChildBox which,
                   unsigned long flags, T const* t, bool (*skip)(SVORN2DBaseEntity*),
                   SVORNBoxUnion& u) {
  for (int32_t i = 0; i < numChildren; ++i) {
    SVORN2DBaseEntity* child = children[i];
    if (!child || (skip && skip(child))) continue;
    double b0, b1, b2, b3;
    const bool ok = which == eVORNChildBox::Exact
                        ? child->GetBoundingBox(b0, b1, b2, b3, flags, t)
                        : child->GetBoundingBoxApproximation(b0, b1, b2, b3, t);
    if (ok) u.Add(b0, b1, b2, b3);
  }
  return true;
}

// The structure (or tool) whose exact box a structure's GetBoundingBox would ask for next.
SVORN2DBaseStructure* AsStructureOrTool(SVORN2DBaseEntity* e) {
  if (e == nullptr) return nullptr;
  const auto type = e->GetBaseEntityType();
  return type == BaseEntityStructure || type == BaseEntityTool
             ? dynamic_cast<SVORN2DBaseStructure*>(e)
             : nullptr;
}

// The exact box of a container's children, walked with a stack of its own: nested structures,
// structures an entity reference places and the structures whose exact box an array's outline
// is made of are entered as frames rather than by recursion, so a hierarchy of any depth gets
// its box (the memory of the stack is the only limit). Each frame answers what the recursive rule of its class answers (the structure's
// union, the tool's union grown by its aperture, the array's box from its outline, kept when
// no container was refused meanwhile); every other child answers through its own
// GetBoundingBox. A container on the walk's path, or open on this thread in an outer walk, is
// refused as the container guard refuses it.
class CExactBoxWalk {
 public:
  explicit CExactBoxWalk(unsigned long walkFlags) : flags(walkFlags) {}

  bool Run(SVORN2DBaseEntity* const* children, int32_t numChildren, T const* t,
           bool (*skip)(SVORN2DBaseEntity*), SVORNBoxUnion& out) {
    frames.push_back(SFrame{nullptr, nullptr, children, numChildren, skip, t != nullptr,
                            t ? *t : T(), 0});
    frames.back().u = out;
    while (true) {
      SFrame& top = frames.back();
      if (top.next < top.count) {
        SVORN2DBaseEntity* child = top.children[top.next++];
        if (child && !(top.skip && top.skip(child))) Visit(child);
        continue;
      }
      if (frames.size() == 1) break;
      Finish();
    }
    out = frames.back().u;
    return true;
  }

 private:
  struct SFrame {
    SVORN2DBaseStructure* container;  // null for the walk's own owner
    // The array whose outline this frame's box makes; null when the box goes to the parent.
    SVORN2DBaseArrayReference* array;
    SVORN2DBaseEntity* const* children;
    int32_t count;
    bool (*skip)(SVORN2DBaseEntity*);
    bool hasT;
    T t;
    unsigned long refusalsAtStart;
    int32_t next = 0;
    SVORNBoxUnion u{};
  };

  T const* TransformOf(SFrame const& f) const { return f.hasT ? &f.t : nullptr; }

  void Visit(SVORN2DBaseEntity* child) {
    SFrame& parent = frames.back();
    T const* t = TransformOf(parent);
    const auto type = child->GetBaseEntityType();
    if (SVORN2DBaseStructure* s = AsStructureOrTool(child)) {
      Enter(s, nullptr, t);
      return;
    }
    if (type == BaseEntityEntityReference) {
      auto* reference = dynamic_cast<SVORN2DBaseReference*>(child);
      if (SVORN2DBaseStructure* s = reference ? AsStructureOrTool(reference->referencedEntity)
                                              : nullptr) {
        T p = reference->Create2DBaseTransformation(0);
        if (t) p.MultiplyLeft(*t, true);
        Enter(s, nullptr, &p);
        return;
      }
    } else if (type == BaseEntityArrayReference) {
      auto* array = dynamic_cast<SVORN2DBaseArrayReference*>(child);
      SVORN2DBaseStructure* s =
          array && array->CanHaveOutline() && !VORNCacheIsReady(array->outlineValid)
              ? AsStructureOrTool(array->referencedEntity)
              : nullptr;
      if (s != nullptr) {
        Enter(s, array, nullptr);
        return;
      }
    }
    double b0, b1, b2, b3;
    if (child->GetBoundingBox(b0, b1, b2, b3, flags, t)) parent.u.Add(b0, b1, b2, b3);
  }

  // Opens a frame for structure s under t (null: identity), or answers its failure at once
  // when it has no children or is refused.
  void Enter(SVORN2DBaseStructure* s, SVORN2DBaseArrayReference* array, T const* t) {
    if (s->children == nullptr || s->numChildren <= 0) {
      Refuse(array);
      return;
    }
    if (IsOpen(s)) {
      CVORNContainerGuard::NoteRefusal();
      Refuse(array);
      return;
    }
    frames.push_back(SFrame{s, array, s->children, s->numChildren, nullptr, t != nullptr,
                            t ? *t : T(), CVORNContainerGuard::RefusalCount()});
    frames.back().u.countsOrigin = s->GetBaseEntityType() == BaseEntityTool;
    if (frames.size() > kPathSetFrom) onPath.insert(s);
  }

  // The top frame is complete: its box goes where it was asked for.
  void Finish() {
    SFrame done = frames.back();
    frames.pop_back();
    onPath.erase(done.container);
    SVORNBox b = done.u.box;
    double box[4] = {b.xmin, b.ymin, b.xmax, b.ymax};
    if (done.container->GetBaseEntityType() == BaseEntityTool) {
      if (auto* tool = dynamic_cast<SVORN2DBaseTool*>(done.container))
        tool->GrowByApertureBox(box, false, flags);
    }
    if (done.array != nullptr) {
      double corners[8];
      done.array->OutlineOfElementBox(box, corners);
      if (CVORNContainerGuard::RefusalCount() == done.refusalsAtStart)
        done.array->KeepOutline(corners);
      AddArrayBox(done.array, corners);
      return;
    }
    frames.back().u.Add(box[0], box[1], box[2], box[3]);
  }

  // A structure without a box (no children, or refused) adds nothing; an array whose outline
  // it was to make answers with the box of its three points instead.
  void Refuse(SVORN2DBaseArrayReference* array) {
    if (array != nullptr) AddArrayBox(array, nullptr);
  }

  void AddArrayBox(SVORN2DBaseArrayReference* array, double const* corners) {
    SFrame& parent = frames.back();
    double b0, b1, b2, b3;
    if (array->BoxOfOutline(corners, b0, b1, b2, b3, TransformOf(parent)))
      parent.u.Add(b0, b1, b2, b3);
  }

  bool IsOpen(SVORN2DBaseStructure const* s) const {
    if (CVORNContainerGuard::IsContainerOpen(s)) return true;
    const size_t searched = std::min(frames.size(), kPathSetFrom);
    for (size_t i = 0; i < searched; ++i) {
      if (frames[i].container == s) return true;
    }
    return frames.size() > kPathSetFrom && onPath.count(s) != 0;
  }

  // The containers of the first frames are searched in the stack itself; those of the frames
  // above them are kept in a set.
  static constexpr size_t kPathSetFrom = 32;

  unsigned long flags;
  std::vector<SFrame> frames;
  std::unordered_set<SVORN2DBaseStructure const*> onPath;
};

}  // namespace

bool VORNUniteChildBoxes(void const* owner, SVORN2DBaseEntity* const* children,
                         int32_t numChildren, eVORNChildBox which, unsigned long flags,
                         SVORN2DBaseTransformation const* t, double& xmin, double& ymin,
                         double& xmax, double& ymax, bool (*skip)(SVORN2DBaseEntity*),
                         bool countsOrigin) {
  if (numChildren <= 0 || !children) return false;
  CVORNContainerGuard guard(owner);
  if (!guard.IsOpen()) return false;
  SVORNBoxUnion u;
  u.countsOrigin = countsOrigin;
  if (which == eVORNChildBox::Fast || (flags & kUseFastBox)) {
    UniteDirectly(children, numChildren, which, flags, t, skip, u);
  } else {
    try {
      CExactBoxWalk walk(flags);
      walk.Run(children, numChildren, t, skip, u);
    } catch (std::bad_alloc const&) {
      return false;
    }
  }
  xmin = u.box.xmin;
  ymin = u.box.ymin;
  xmax = u.box.xmax;
  ymax = u.box.ymax;
  return true;
}
