#pragma once

#include <wx/string.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

class SVORN2DBaseStructure;

// The structure tree of the "Structure Tree" dialog without its window: a structure's items are
// its array-referenced structures, its entity-referenced structures and its element counts, and
// every referenced structure unfolds into its own items below its item.
//
// The reference graph of a hostile file unfolds into as many items as it has paths (two
// structures per level, each placing both of the next level, give 2^levels), and a cycle of
// resolved references never ends. So the tree is made lazily, an item's children only when it
// is expanded; the item of a structure that already stands on its own path from the root is
// never expandable; and a tree holds at most a budget of items (markers aside, one at most per
// expanded item): an expansion that would pass it
// gets the single child "(too many items to show)" instead.

// One item below a structure, as made from its direct children.
struct SVORNStructureItem {
  wxString text;
  // The referenced structure for a reference item, null for an element count.
  SVORN2DBaseStructure* structure = nullptr;
};

// The items of a structure in order: one per structure it places by array references (the
// number of arrays and of placed copies, counted in 64 bits), then one per structure it places
// by entity references (the number of instances), each group in the order the targets first
// appear among the children; then one per element kind with a count above 0. References whose
// target is missing or not a structure or tool are counted nowhere.
std::vector<SVORNStructureItem> StructureItems(SVORN2DBaseStructure const* structure);

// Whether a structure has at least one item (without making them).
bool HasStructureItems(SVORN2DBaseStructure const* structure);

class CVORNStructureTree {
 public:
  static constexpr int kDefaultBudget = 100000;
  static constexpr char const* kTooManyItems = "(too many items to show)";

  struct SItem {
    wxString text;
    SVORN2DBaseStructure* structure = nullptr;  // the root's and reference items' structure
    int parent = -1;
    bool expandable = false;  // shows an expand button: its children would not be empty
    bool expanded = false;    // its children have been made
  };

  explicit CVORNStructureTree(int budget = kDefaultBudget) : budget(budget) {}

  // Empties the tree and adds the root item for a structure (its name, or "Unnamed
  // Structure"); answers its index, 0, or -1 without a structure.
  int SetRoot(SVORN2DBaseStructure* root);
  // Makes the children of an expandable item once and answers their indices; empty when the
  // item is not expandable or was expanded before.
  std::vector<int> Expand(int item);

  int ItemCount() const { return static_cast<int>(items.size()); }
  SItem const& Item(int index) const { return items[static_cast<size_t>(index)]; }

 private:
  bool HasItems(SVORN2DBaseStructure const* structure);

  int budget;
  int64_t realItems = 0;  // items other than the markers
  std::vector<SItem> items;
  std::unordered_map<SVORN2DBaseStructure const*, bool> hasItems;
};
