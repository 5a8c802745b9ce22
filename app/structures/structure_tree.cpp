/*
 * Makes the item texts of a structure and unfolds them into a tree on demand. StructureItems
 * builds one structure's items in a single pass over its children. CVORNStructureTree keeps its
 * items in one flat vector, where the index identifies an item and parent links lead back to the
 * root. SetRoot comes first; Expand then appends one item's children at the end, so indices handed
 * out earlier hold until the next SetRoot.
 */
#include "structure_tree.h"

#include <unordered_set>

#include "reference.h"
#include "structure.h"
#include "structure_lists.h"

namespace {

// The structure (or tool) a reference places, or null when it is missing or anything else.
SVORN2DBaseStructure* ReferencedStructure(SVORN2DBaseEntity* child) {
  auto* reference = dynamic_cast<SVORN2DBaseReference*>(child);
  if (reference == nullptr || reference->referencedEntity == nullptr) return nullptr;
  const int type = reference->referencedEntity->GetBaseEntityType();
  // Tools are accepted here although AsStructure refuses them, so a placed tool gets its own
  // reference item.
  if (type != BaseEntityStructure && type != BaseEntityTool) return nullptr;
  return dynamic_cast<SVORN2DBaseStructure*>(reference->referencedEntity);
}

// Placed copies of an array: columns x rows, 0 when either is below 1.
int64_t PlacedCopies(SVORN2DBaseArrayReference const* array) {
  if (array->numCols < 1 || array->numRows < 1) return 0;
  // Both factors are widened before multiplying: 100000 columns by 100000 rows is 10000000000,
  // more than 32 bits hold.
  return int64_t{array->numCols} * int64_t{array->numRows};
}

// Counters of one referenced structure, kept in the order the structures first appear.
struct STarget {
  SVORN2DBaseStructure* structure = nullptr;
  int32_t count = 0;      // arrays, or instances
  int64_t copies = 0;     // placed copies of the arrays
};

// Finds a structure's counters by pointer while keeping first-appearance order: the vector holds
// the order, the map only positions in it. The reference Of returns is good until the next Of,
// because adding a target may move the vector.
class CTargets {
 public:
  STarget& Of(SVORN2DBaseStructure* structure) {
    // The size before the push is the slot a new structure will take; a known one keeps its old
    // slot. Targets A, B, A give slots 0, 1, 0.
    auto [it, added] = index.try_emplace(structure, targets.size());
    if (added) targets.push_back({structure, 0, 0});
    return targets[it->second];
  }
  std::vector<STarget> const& InOrder() const { return targets; }

 private:
  std::vector<STarget> targets;
  std::unordered_map<SVORN2DBaseStructure*, size_t> index;
};

wxString Plural(int64_t n, char const* one, char const* many) {
  return wxString(n == 1 ? one : many);
}

wxString ArrayItemText(STarget const& t) {
  return wxString::Format("%s: \"%s\" (%d %s, %lld %s)", "ARRAY REFERENCES/INSERTIONS",
                          StructureDisplayName(t.structure), t.count,
                          Plural(t.count, "array", "arrays"), static_cast<long long>(t.copies),
                          Plural(t.copies, "structure/block", "structures/blocks"));
}

wxString InstanceItemText(STarget const& t) {
  return wxString::Format("%s: \"%s\" (%d %s)", "REFERENCES/INSERTIONS",
                          StructureDisplayName(t.structure), t.count,
                          Plural(t.count, "instance", "instances"));
}

void AddCountItem(std::vector<SVORNStructureItem>& out, char const* kind, int32_t n) {
  if (n <= 0) return;
  out.push_back({wxString::Format("%s: %d %s", kind, n, Plural(n, "instance", "instances")),
                 nullptr});
}

}  // namespace

std::vector<SVORNStructureItem> StructureItems(SVORN2DBaseStructure const* structure) {
  std::vector<SVORNStructureItem> out;
  SVORNStructureCounts counts;
  CTargets arrays, instances;
  for (SVORN2DBaseEntity* child : ChildrenOf(structure)) {
    if (child == nullptr) continue;
    const int type = child->GetBaseEntityType();
    // References are handled here and never reach CountElement, so counts.references stays 0 and
    // has no count item below.
    if (type == BaseEntityArrayReference || type == BaseEntityEntityReference) {
      SVORN2DBaseStructure* target = ReferencedStructure(child);
      if (target == nullptr) continue;
      // The class of the child, not its type code, decides between the array group and the
      // instance group.
      if (auto* array = dynamic_cast<SVORN2DBaseArrayReference*>(child)) {
        STarget& t = arrays.Of(target);
        ++t.count;
        t.copies += PlacedCopies(array);
      } else if (dynamic_cast<SVORN2DBaseEntityReference*>(child) != nullptr) {
        ++instances.Of(target).count;
      }
      continue;
    }
    CountElement(child, counts);
  }
  for (STarget const& t : arrays.InOrder()) out.push_back({ArrayItemText(t), t.structure});
  for (STarget const& t : instances.InOrder()) out.push_back({InstanceItemText(t), t.structure});
  AddCountItem(out, "APERTURES", counts.apertures);
  AddCountItem(out, "ARCS", counts.arcs);
  AddCountItem(out, "CIRCLES", counts.circles);
  AddCountItem(out, "ELLIPSES", counts.ellipses);
  AddCountItem(out, "ELLIPTIC ARCS", counts.ellipticArcs);
  AddCountItem(out, "POINTS", counts.points);
  AddCountItem(out, "POLYGONS", counts.polygons);
  AddCountItem(out, "POLYLINES", counts.polylines);
  AddCountItem(out, "TEXT", counts.texts);
  return out;
}

// Must agree with StructureItems on what yields an item; otherwise the tree would show an expand
// button with nothing below it, or hide children that exist. The counts are scratch, only
// CountElement's answer matters, and the first hit ends the search.
bool HasStructureItems(SVORN2DBaseStructure const* structure) {
  SVORNStructureCounts counts;
  for (SVORN2DBaseEntity* child : ChildrenOf(structure)) {
    if (child == nullptr) continue;
    const int type = child->GetBaseEntityType();
    if (type == BaseEntityArrayReference || type == BaseEntityEntityReference) {
      if (ReferencedStructure(child) != nullptr) return true;
    } else if (CountElement(child, counts)) {
      return true;
    }
  }
  return false;
}

// --- the lazy tree

int CVORNStructureTree::SetRoot(SVORN2DBaseStructure* root) {
  items.clear();
  realItems = 0;
  if (root == nullptr) return -1;
  realItems = 1;
  items.push_back({StructureDisplayName(root), root, -1, HasItems(root), false});
  return 0;
}

bool CVORNStructureTree::HasItems(SVORN2DBaseStructure const* structure) {
  // The answer is worked out once per structure pointer and kept for the life of the tree, across
  // SetRoot too. A structure's children must therefore not change while the tree is in use.
  auto [it, added] = hasItems.try_emplace(structure, false);
  if (added) it->second = HasStructureItems(structure);
  return it->second;
}

std::vector<int> CVORNStructureTree::Expand(int item) {
  std::vector<int> made;
  if (item < 0 || item >= ItemCount()) return made;
  if (!items[static_cast<size_t>(item)].expandable || items[static_cast<size_t>(item)].expanded)
    return made;
  // Set before anything is made, so a repeated call adds no second set of children, nor a second
  // marker. The item is reached by index each time because push_back below may move the vector.
  items[static_cast<size_t>(item)].expanded = true;
  std::vector<SVORNStructureItem> children = StructureItems(items[static_cast<size_t>(item)].structure);
  // Only real items count against the budget: a marker is at most one per expanded item.
  if (static_cast<int64_t>(children.size()) > int64_t{budget} - realItems) {
    made.push_back(ItemCount());
    items.push_back({wxString(kTooManyItems), nullptr, item, false, false});
    return made;
  }
  // The structures on the path down to this item, once for all of its children.
  std::unordered_set<SVORN2DBaseStructure const*> path;
  // Follows the parent links up to the root, whose parent is -1. The item itself is included, so a
  // structure that places itself is caught too.
  for (int i = item; i >= 0; i = items[static_cast<size_t>(i)].parent)
    path.insert(items[static_cast<size_t>(i)].structure);
  made.reserve(children.size());
  realItems += static_cast<int64_t>(children.size());
  for (SVORNStructureItem& child : children) {
    // If A places B and B places A, the inner A is still listed but cannot be expanded. The same
    // structure on a different branch can be. The null test comes first because count items have
    // no structure to look up.
    const bool expandable =
        child.structure != nullptr && path.count(child.structure) == 0 && HasItems(child.structure);
    made.push_back(ItemCount());
    items.push_back({std::move(child.text), child.structure, item, expandable, false});
  }
  return made;
}
