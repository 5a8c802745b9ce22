#pragma once

// Small documents for the structure windows' tests, built from the model classes through the
// document's own factory (tests/modelapi/document_fixtures.h).

#include <wx/arrstr.h>

#include <ostream>
#include <string>
#include <vector>

#include "document_fixtures.h"
#include "structure_tree.h"

namespace structures_test {

using namespace doc_test;

inline void PrintTo(wxString const& text, std::ostream* out) { *out << text.utf8_string(); }

inline std::vector<std::string> Texts(wxArrayString const& labels) {
  std::vector<std::string> out;
  for (wxString const& l : labels) out.push_back(l.utf8_string());
  return out;
}

inline std::vector<std::string> Texts(std::vector<SVORNStructureItem> const& items) {
  std::vector<std::string> out;
  for (SVORNStructureItem const& i : items) out.push_back(i.text.utf8_string());
  return out;
}

// A named structure with no children yet; children come with SetChildren.
inline SVORN2DBaseStructure* Named(Doc& doc, char const* name) {
  return Structure(doc, {}, name);
}

inline void SetChildren(Doc& doc, SVORN2DBaseStructure* s, std::vector<E*> const& children) {
  s->children = doc.CreateArrayOf2DEntityPointers(static_cast<int>(children.size()),
                                                  BaseEntityNone);
  for (size_t i = 0; i < children.size(); ++i) s->children[i] = children[i];
  s->numChildren = static_cast<int32_t>(children.size());
}

inline SVORN2DBaseLibrary* LibraryOf(Doc& doc, std::vector<SVORN2DBaseStructure*> const& list) {
  auto* l = Library(doc, {});
  l->children = doc.CreateArrayOf2DEntityPointers(static_cast<int>(list.size()), BaseEntityNone);
  for (size_t i = 0; i < list.size(); ++i) l->children[i] = list[i];
  l->numChildren = static_cast<int32_t>(list.size());
  return l;
}

// Every item of a tree expanded, breadth first; answers the number of items below the root.
inline int ExpandEverything(CVORNStructureTree& tree) {
  for (int i = 0; i < tree.ItemCount(); ++i) tree.Expand(i);
  return tree.ItemCount() - 1;
}

}  // namespace structures_test
