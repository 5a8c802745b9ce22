/*
 * Walks a document's entity tree before a save, marks in each structure's node whether content
 * survived the filter, and answers from those marks which structures to write. Traverse runs
 * either the base's recursive walk or a loop over an explicit stack of frames. In the loop Begin
 * settles an entity at once or pushes a frame, NextChild hands out that frame's children, and
 * Deliver and Finish carry the answers back down the stack. These steps share depth,
 * openStructures and numEntitiesTraversed, so what a push changes must be undone or completed when
 * the frame ends. The write queries use the marks once state is done.
 */
#include "decoder_traverser.h"

#include <vector>

#include "container_guard.h"
#include "layer_info.h"
#include "vorn_options.h"
#include "reference.h"

namespace {

// Count and array are tested together, so a record that claims children but has a null array
// counts as empty, both in the walk and in the code CreateReport picks.
bool HasChildren(SVORN2DBaseStructure const& s) {
  return s.numChildren > 0 && s.children != nullptr;
}

bool HasChildren(int32_t numChildren, SVORN2DBaseEntity* const* children) {
  return numChildren > 0 && children != nullptr;
}

}  // namespace

// A container of the own-stack walk whose children are being walked. Results are named by
// index, as the frames move when the stack grows: -1 is the result the walk was asked for, k
// the result of the child in hand of frame k.
struct CVORNDecoderTraverser::Frame {
  enum class eNodeKind : uint8_t { Structure, Library, Reference, Array };
  eNodeKind kind = eNodeKind::Structure;
  // The container itself for a structure or library frame, but the referenced entity, not the
  // reference, for a reference or array frame.
  SVORN2DBaseEntity* entity = nullptr;
  // What this visit fills.
  int32_t result = -1;
  // The placement the children are walked under; null (the identity) when not placed.
  SVORN2DBaseTransformation placement;
  bool placed = false;
  // A structure (not a tool) counted in depth.
  bool entered = false;
  CVORN2DStructTreeNode* node = nullptr;
  CVORN2DStructTreeNode::SVisit visit;
  // An index into the children for structures and libraries. References and arrays have one child,
  // so for them it only tells whether that child was handed out.
  int32_t next = 0;
  // The result of the child in hand, and a reference's answer.
  SVORNTraversalResult child;
  bool childResult = false;

  // Points into the frame, so it must not be kept across a push or pop.
  T* Placement() { return placed ? &placement : nullptr; }
};

struct CVORNDecoderTraverser::Stack {
  std::vector<Frame> frames;
  SVORNTraversalResult* asked = nullptr;

  // The result may lie inside frames, so the reference is good only until the next Push; look it
  // up again by index afterwards.
  SVORNTraversalResult& Result(int32_t index) {
    return index < 0 ? *asked : frames[static_cast<size_t>(index)].child;
  }
  int32_t Top() const { return static_cast<int32_t>(frames.size()) - 1; }
  Frame& Push(Frame::eNodeKind kind, SVORN2DBaseEntity* entity, int32_t result) {
    Frame& frame = frames.emplace_back();
    frame.kind = kind;
    frame.entity = entity;
    frame.result = result;
    return frame;
  }
};

CVORNDecoderTraverser::CVORNDecoderTraverser(void* context, CVORNBaseApplicationCallback* sink)
    : reportContext(context), callback(sink), state(DecoderTraverserStateConstructed) {}

CVORNDecoderTraverser::~CVORNDecoderTraverser() = default;

bool CVORNDecoderTraverser::Traverse(int count, SVORNBaseEntity** entities, T* t) {
  state = DecoderTraverserStateTraversing;
  bool walked = IsPlacementFree() ? TraverseWithOwnStack(count, entities, t)
                                  : CVORN2DStructTreeTraverser::Traverse(count, entities, t);
  if (NestingCapReached()) {
    if (reportContext != nullptr && callback != nullptr)
      callback->Report(reportContext, kReportNestingTooDeep, nullptr);
    walked = false;
  }
  // Runs whatever the walk's result, so the structures left out are reported and the state reaches
  // done also when the answer is false.
  CreateReport();
  state = DecoderTraverserStateDone;
  return walked;
}

// A size filter whose pixelsPerUnit is 0 or less does not count as a size test, so such a filter
// still gets the own-stack walk.
bool CVORNDecoderTraverser::IsPlacementFree() const {
  return !filter.windowFilter && !(filter.sizeFilter && filter.pixelsPerUnit > 0);
}

// Only a layer listed as not visible hides an entity. With 3 mapped to false and 5 to true, layer
// 3 is hidden, while 5 and an unlisted 7 are both walked.
bool CVORNDecoderTraverser::IsLayerHidden(SVORN2DBaseEntity* entity) const {
  if (!filter.layerFilter) return false;
  const auto it = filter.layerVisibility.find(entity->qlnLayerId);
  return it != filter.layerVisibility.end() && !it->second;
}

// The base's Traverse, with the own-stack walk for each top entity.
bool CVORNDecoderTraverser::TraverseWithOwnStack(int count, SVORNBaseEntity** entities, T* t) {
  // Entries left by a walk that ended in an exception would make this one take those structures
  // for cycles and skip them.
  openStructures.clear();
  return TraverseTops(count, entities, t,
                      [this](SVORNTraversalResult& R, SVORN2DBaseEntity* e, T* p) {
                        return WalkEntity(R, e, p);
                      });
}

// Each turn of the loop starts the next child of the top frame or, when there is none, ends that
// frame. For a structure A holding a reference to a structure B, the stack grows to A, reference,
// B; B's answer is delivered to the reference, the reference's to A, and A's is returned.
bool CVORNDecoderTraverser::WalkEntity(SVORNTraversalResult& R, SVORN2DBaseEntity* entity,
                                       T* t) {
  Stack stack;
  stack.asked = &R;
  bool result = false;
  if (Begin(stack, entity, -1, t, result)) return result;
  while (!stack.frames.empty()) {
    const int32_t top = stack.Top();
    SVORN2DBaseEntity* child = nullptr;
    int32_t childR = -1;
    if (NextChild(stack, top, child, childR)) {
      bool answer = false;
      // The placement is copied: a push may move the frame.
      Frame& frame = stack.frames.back();
      T placement = frame.placement;
      const bool placed = frame.placed;
      // Only a child that is over at once is delivered here. One that pushed a frame is delivered
      // when that frame is finished and popped.
      if (Begin(stack, child, childR, placed ? &placement : nullptr, answer))
        Deliver(stack, top, answer);
      continue;
    }
    // What the frame found already sits in the result its index names, in a frame further down or
    // in asked, so the pop loses nothing and just the answer is left to hand on.
    result = Finish(stack, top);
    stack.frames.pop_back();
    if (!stack.frames.empty()) Deliver(stack, stack.Top(), result);
  }
  return result;
}

// TraverseEntity's steps 1 to 6 for the containers; every other entity goes to TraverseEntity
// itself, which does not recurse far (a point into its aperture at most).
bool CVORNDecoderTraverser::Begin(Stack& stack, SVORN2DBaseEntity* entity, int32_t resultIndex,
                                  T* t, bool& result) {
  // Set first, so that the early returns of true below mean an ended visit that found nothing.
  result = false;
  if (entity == nullptr) return true;
  const enumBaseEntityType type = entity->GetBaseEntityType();
  switch (type) {
    case BaseEntityStructure:
    case BaseEntityTool:
      return BeginStructure(stack, entity, resultIndex, t, result);
    case BaseEntityLibrary: {
      if (!CallBack() || IsLayerHidden(entity)) return true;
      auto* library = dynamic_cast<SVORN2DBaseLibrary*>(entity);
      if (library == nullptr || !HasChildren(library->numChildren, library->children)) {
        // No frame is pushed, so Finish will not count this library; it has to be counted here.
        numEntitiesTraversed += 1;
        return true;
      }
      Frame& frame = stack.Push(Frame::eNodeKind::Library, entity, resultIndex);
      const double s = LibraryScale(*library);
      frame.placement.m00 = frame.placement.m11 = s;
      frame.placement.translationOnly = s == 1.0;
      PlaceUnder(frame.placement, t);
      // Placed even when t is null, because the library's own scale must still reach its children.
      frame.placed = true;
      return false;
    }
    case BaseEntityEntityReference:
    case BaseEntityArrayReference: {
      if (!CallBack() || IsLayerHidden(entity)) return true;
      const double widthScale = t ? t->widthScale : 0.0;
      if (type == BaseEntityEntityReference) {
        auto* reference = dynamic_cast<SVORN2DBaseEntityReference*>(entity);
        // A reference this walk cannot follow itself goes to the overridable step, which also
        // supplies the answer. It is counted here, as it gets no frame.
        if (reference == nullptr || reference->numXYCoords != 2 ||
            reference->referencedEntity == nullptr) {
          result = TraverseEntity_EntityReference(stack.Result(resultIndex), entity, t);
          numEntitiesTraversed += 1;
          return true;
        }
        Frame& frame =
            stack.Push(Frame::eNodeKind::Reference, reference->referencedEntity, resultIndex);
        frame.placement = reference->Create2DBaseTransformation(widthScale);
        PlaceUnder(frame.placement, t);
        frame.placed = true;
        return false;
      }
      auto* array = dynamic_cast<SVORN2DBaseArrayReference*>(entity);
      if (array == nullptr || array->numXYCoords != 6 || array->xyData == nullptr ||
          array->numCols <= 0 || array->numRows <= 0 || array->referencedEntity == nullptr) {
        result = TraverseEntity_ArrayReference(stack.Result(resultIndex), entity, t);
        numEntitiesTraversed += 1;
        return true;
      }
      // Every element would give the same answer: the first stands for all.
      Frame& frame = stack.Push(Frame::eNodeKind::Array, array->referencedEntity, resultIndex);
      frame.placement = array->Create2DBaseTransformationForElement(0, 0, widthScale);
      PlaceUnder(frame.placement, t);
      frame.placed = true;
      return false;
    }
    default:
      result = TraverseEntity(stack.Result(resultIndex), entity, t);
      return true;
  }
}

// TraverseEntity for a structure or tool, then TraverseEntity_Structure and the node's visit.
bool CVORNDecoderTraverser::BeginStructure(Stack& stack, SVORN2DBaseEntity* entity,
                                           int32_t resultIndex, T* t, bool& result) {
  if (!CallBack()) return true;
  const bool isStructure = entity->GetBaseEntityType() == BaseEntityStructure;
  // With maxDepth 2 a structure met at depth 2 is still walked and one met at depth 3 is left out;
  // a limit below 1 is off. Tools are exempt and do not raise depth.
  if (isStructure && filter.maxDepth >= 1 && filter.maxDepth < depth) return true;
  auto* structure = dynamic_cast<SVORN2DBaseStructure*>(entity);
  // Already open on the current path: a cycle.
  if (structure != nullptr && (openStructures.count(structure) != 0 ||
                               CVORNContainerGuard::IsContainerOpen(structure)))
    return true;
  if (IsLayerHidden(entity)) return true;
  numEntitiesTraversed += 1;
  if (structure == nullptr) return true;
  // A structure first reached through a reference may have no node yet. It is made before the
  // children are tested, so that a structure without children can still be reported as empty.
  CVORN2DStructTreeNode* node = GetNode(structure);
  if (node == nullptr) {
    CreateNode(structure, false);
    node = GetNode(structure);
  }
  if (node == nullptr || !HasChildren(*structure)) return true;
  SVORNTraversalResult& R = stack.Result(resultIndex);
  CVORN2DStructTreeNode::SVisit visit;
  if (!node->BeginVisit(R, visit)) return true;
  // The node can be finished without walking the children. depth is raised around FinishVisit to
  // match the full walk, where Finish lowers depth only after that call.
  if (!visit.fullWalk) {
    if (isStructure) depth += 1;
    result = node->FinishVisit(R, visit, t);
    if (isStructure) depth -= 1;
    return true;
  }
  // The entity is counted when its visit ends, as TraverseEntity counts after the step.
  numEntitiesTraversed -= 1;
  if (isStructure) depth += 1;
  // From here until Finish erases it, meeting this structure again on the path is a cycle. The
  // same structure under a later sibling is not, since the entry is gone by then.
  openStructures.insert(structure);
  Frame& frame = stack.Push(Frame::eNodeKind::Structure, structure, resultIndex);
  frame.entered = isStructure;
  frame.node = node;
  frame.visit = std::move(visit);
  // t may point to WalkEntity's copy, which ends with the current turn of the loop, so the frame
  // needs its own.
  if (t != nullptr) {
    frame.placement = *t;
    frame.placed = true;
  }
  return false;
}

bool CVORNDecoderTraverser::NextChild(Stack& stack, int32_t index, SVORN2DBaseEntity*& child,
                                      int32_t& R) {
  Frame& frame = stack.frames[static_cast<size_t>(index)];
  switch (frame.kind) {
    case Frame::eNodeKind::Structure: {
      auto* structure = static_cast<SVORN2DBaseStructure*>(frame.entity);
      while (frame.next < structure->numChildren) {
        child = structure->children[frame.next++];
        if (child == nullptr) continue;
        // Each child gets a fresh result, so that nothing found in one sibling shows up as found
        // in the next.
        frame.child = frame.visit.local.Fresh();
        R = index;
        return true;
      }
      return false;
    }
    case Frame::eNodeKind::Library: {
      auto* library = static_cast<SVORN2DBaseLibrary*>(frame.entity);
      while (frame.next < library->numChildren) {
        child = library->children[frame.next++];
        if (child == nullptr) continue;
        auto* structure = dynamic_cast<SVORN2DBaseStructure*>(child);
        // Only the library's top structures: referenced ones are reached through references.
        if (structure != nullptr && structure->referenced) continue;
        CreateNode(structure, true);
        frame.child = stack.Result(frame.result).Fresh();
        R = index;
        return true;
      }
      return false;
    }
    case Frame::eNodeKind::Reference:
      if (frame.next++ != 0) return false;
      child = frame.entity;
      R = frame.result;  // the same result goes down
      return true;
    case Frame::eNodeKind::Array:
      if (frame.next++ != 0) return false;
      child = frame.entity;
      frame.child = stack.Result(frame.result).Fresh();
      R = index;
      return true;
  }
  return false;
}

void CVORNDecoderTraverser::Deliver(Stack& stack, int32_t index, bool childResult) {
  Frame& frame = stack.frames[static_cast<size_t>(index)];
  SVORNTraversalResult& R = stack.Result(frame.result);
  switch (frame.kind) {
    case Frame::eNodeKind::Structure:
      if (childResult) frame.node->TakeChild(R, frame.visit, frame.child);
      break;
    case Frame::eNodeKind::Library:
      if (childResult) R.Absorb(frame.child);
      break;
    case Frame::eNodeKind::Reference:
      // The referenced entity wrote straight into the reference's own result, so there is nothing
      // to absorb and just the answer is kept for Finish.
      frame.childResult = childResult;
      break;
    case Frame::eNodeKind::Array:
      if (childResult) {
        R.Absorb(frame.child);
        // The child's node fills a gap only; a node R already has is kept.
        if (R.node == nullptr) R.node = frame.child.node;
      }
      break;
  }
}

bool CVORNDecoderTraverser::Finish(Stack& stack, int32_t index) {
  Frame& frame = stack.frames[static_cast<size_t>(index)];
  SVORNTraversalResult& R = stack.Result(frame.result);
  numEntitiesTraversed += 1;
  switch (frame.kind) {
    case Frame::eNodeKind::Structure: {
      const bool result = frame.node->FinishVisit(R, frame.visit, frame.Placement());
      openStructures.erase(static_cast<SVORN2DBaseStructure*>(frame.entity));
      if (frame.entered) depth -= 1;
      return result;
    }
    // A library whose children were walked answers true even if none of them found anything,
    // unlike one without children, which Begin ends with false.
    case Frame::eNodeKind::Library: return true;
    case Frame::eNodeKind::Reference: return frame.childResult;
    case Frame::eNodeKind::Array: return R.found;
  }
  return false;
}

bool CVORNDecoderTraverser::TraverseEntity_SimpleEntity(SVORNTraversalResult&, SVORN2DBaseEntity*,
                                                        T*) {
  return true;
}

bool CVORNDecoderTraverser::CompleteReport() {
  if (reportContext == nullptr || callback == nullptr) return false;
  callback->Report(reportContext, kReportComplete, nullptr);
  return true;
}

void CVORNDecoderTraverser::SetReportTool(void* context, CVORNBaseApplicationCallback* sink) {
  reportContext = context;
  callback = sink;
}

bool CVORNDecoderTraverser::SetState(enumDecoderTraverserState value) {
  state = value;
  return true;
}

bool CVORNDecoderTraverser::CreateReport() {
  if (reportContext == nullptr || callback == nullptr) return false;
  for (auto const& [structure, node] : GetNodes()) {
    if (node == nullptr || node->nonEmpty) continue;
    // A structure with three children, all on hidden layers, gets the filtered code; one with no
    // children gets the empty code.
    const int code = HasChildren(*structure) ? kReportFilteredStructure : kReportEmptyStructure;
    callback->Report(reportContext, code, structure);
  }
  return true;
}

bool CVORNDecoderTraverser::IsToWriteStructure(SVORN2DBaseStructure* structure, unsigned long) {
  if (structure == nullptr) return false;
  if (state != DecoderTraverserStateDone) return true;
  CVORN2DStructTreeNode const* node = GetNode(structure);
  if (node != nullptr) return node->nonEmpty;
  // The walk does not pass a reference on a hidden layer, so a structure reached in no other way
  // has no node and is judged by its children alone.
  return HasChildren(*structure);
}

int CVORNDecoderTraverser::GetNumStructuresToWrite(unsigned long flags) {
  int n = 0;
  for (auto const& entry : GetNodes()) {
    if (IsToWriteStructure(entry.first, flags)) ++n;
  }
  return n;
}

bool CVORNDecoderTraverser::GetStructuresToWrite(int count, SVORN2DBaseStructure** array,
                                                 unsigned long flags) {
  // The count must come from the same flags and state as this call, as both loops apply the same
  // test; the exact match keeps i within the array. When nothing is to be written the answer is
  // false, since a count of 0 is refused.
  if (count <= 0 || array == nullptr || count != GetNumStructuresToWrite(flags)) return false;
  int i = 0;
  for (auto const& entry : GetNodes()) {
    if (IsToWriteStructure(entry.first, flags)) array[i++] = entry.first;
  }
  return true;
}

SVORN2DFilter VORNPartialSaveLayerFilter(SSavePartiallyParams const& params) {
  SVORN2DFilter filter;
  if (params.layerMapActive && params.layerCount > 0 && params.layers != nullptr) {
    // Null entries are skipped below, so a list of nothing but nulls turns the filter on with an
    // empty map, which hides no layer.
    filter.layerFilter = true;
    for (int i = 0; i < params.layerCount; ++i) {
      if (params.layers[i] != nullptr)
        filter.layerVisibility[params.layers[i]->index] = params.layers[i]->visible;
    }
  }
  return filter;
}
