/*
 * Turns the bound references into edges between positions in the structure list and cuts those
 * that lead back into the path being walked. An address map built first resolves each reference to
 * a position; the order of the starts is fixed next, and a depth-first walk with three states per
 * structure follows. The states are shared by all starts, so a structure reached from one of them
 * is not walked again from another.
 */
#include "reference_cycles.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

void VORNBreakReferenceCycles(std::vector<SVORN2DBaseStructure*> const& structures,
                              VORNReferenceLists const& refs) {
  const int n = static_cast<int>(structures.size());
  // With fewer lists than structures, refs[i] would be read past its end, so nothing is unbound.
  if (static_cast<int>(refs.size()) < n) return;
  std::unordered_map<SVORN2DBaseEntity const*, int> indexOf;
  for (int i = 0; i < n; ++i) {
    if (structures[i] != nullptr) indexOf[structures[i]] = i;
  }
  std::vector<bool> named(n, false);
  for (int i = 0; i < n; ++i) {
    if (structures[i] == nullptr) continue;
    for (SVORN2DBaseReference* ref : refs[i]) {
      if (ref->referencedEntity == nullptr) continue;
      const auto it = indexOf.find(ref->referencedEntity);
      if (it != indexOf.end()) named[it->second] = true;
    }
  }
  std::vector<int> roots;
  for (int i = 0; i < n; ++i) {
    if (structures[i] != nullptr && !named[i]) roots.push_back(i);
  }
  const size_t firstNamed = roots.size();
  for (int i = 0; i < n; ++i) {
    if (structures[i] != nullptr && named[i]) roots.push_back(i);
  }
  std::stable_sort(roots.begin() + static_cast<long>(firstNamed), roots.end(),
                   [&structures](int a, int b) {
                     return std::strcmp(structures[a]->name ? structures[a]->name : "",
                                        structures[b]->name ? structures[b]->name : "") < 0;
                   });

  enum : unsigned char { kUnseen = 0, kOnPath = 1, kDone = 2 };
  std::vector<unsigned char> state(n, kUnseen);
  std::vector<std::pair<int, size_t>> stack;  // structure index, next reference to look at
  for (int root : roots) {
    if (state[root] != kUnseen) continue;
    state[root] = kOnPath;
    stack.emplace_back(root, 0);
    while (!stack.empty()) {
      // Both names refer into the top of the stack; next must be advanced before emplace_back,
      // which may move the elements.
      auto& [index, next] = stack.back();
      if (next >= refs[index].size()) {
        state[index] = kDone;
        stack.pop_back();
        continue;
      }
      SVORN2DBaseReference* ref = refs[index][next++];
      if (ref->referencedEntity == nullptr) continue;
      const auto it = indexOf.find(ref->referencedEntity);
      if (it == indexOf.end()) continue;
      const int target = it->second;
      if (state[target] == kOnPath) {
        // With A naming B and B naming A, the walk starts at A and cuts B's reference; A's stays
        // bound.
        ref->referencedEntity = nullptr;
      } else if (state[target] == kUnseen) {
        state[target] = kOnPath;
        stack.emplace_back(target, 0);
      }
    }
  }
}
