/*
 * Turns a document's entities into the texts, lists and numbers the structure windows show.
 * CVORNStructureChoiceList::Fill walks the main list through its libraries and keeps pointers and
 * labels in step, so entry k stands for structures[k - 1]. CollectStructures applies the same
 * library walk to a view's top entities, while CountElements and StructureExtents sum up one
 * structure. The structure pointers are borrowed: nothing here frees them, so a list must be
 * cleared or refilled before its entities go away.
 */
#include "structure_lists.h"

#include <new>

#include "application_interface.h"
#include "format_text.h"
#include "point.h"
#include "structure.h"

namespace {

constexpr char const* kUnnamed = "Unnamed Structure";

bool HasName(SVORN2DBaseStructure const* structure) {
  return structure != nullptr && structure->name != nullptr && structure->name[0] != '\0';
}

// The caller must have checked that the name is not null. Each byte becomes the character of the
// same code, so bytes above 127 need no valid UTF-8.
wxString NameOf(SVORN2DBaseStructure const* structure) {
  return wxString::From8BitData(structure->name);
}

// The library of an entity of the main list, or null: type code 24 and of the library class.
SVORN2DBaseLibrary* AsLibrary(SVORNBaseEntity* entity) {
  if (entity == nullptr || entity->GetBaseEntityType() != BaseEntityLibrary) return nullptr;
  return dynamic_cast<SVORN2DBaseLibrary*>(entity);
}

// The document's main list; empty when it has none or cannot give it.
std::vector<SVORNBaseEntity*> MainList(CVORNBaseApplicationInterface* document) {
  std::vector<SVORNBaseEntity*> list;
  const int n = document->GetNumEntities(VORNEntityCategoryMain);
  if (n <= 0) return list;
  try {
    // The size comes from the document, so a count too large for memory ends as an empty list
    // instead of an exception in the caller.
    list.assign(static_cast<size_t>(n), nullptr);
  } catch (std::bad_alloc const&) {
    return {};
  }
  // After a failed call the slots may still be null or only partly filled, so they are all
  // dropped.
  if (!document->GetEntities(n, list.data(), VORNEntityCategoryMain)) list.clear();
  return list;
}

// Appends the structure children of a library (TOP ones only when asked) to out.
void AppendLibraryStructures(SVORN2DBaseLibrary const* library, bool topOnly,
                             std::vector<SVORN2DBaseStructure*>& out) {
  if (library->numChildren <= 0 || library->children == nullptr) return;
  for (int32_t i = 0; i < library->numChildren; ++i) {
    SVORN2DBaseStructure* s = AsStructure(library->children[i]);
    if (s != nullptr && (!topOnly || !s->referenced)) out.push_back(s);
  }
}

}  // namespace

wxString StructureDisplayName(SVORN2DBaseStructure const* structure) {
  return HasName(structure) ? NameOf(structure) : wxString(kUnnamed);
}

wxString StructureChoiceLabel(SVORN2DBaseStructure const* structure) {
  const bool top = structure != nullptr && !structure->referenced;
  const wxString name = StructureDisplayName(structure);
  return top ? wxString::Format("%s   (TOP)", name) : name;
}

wxString StructureListLabel(SVORN2DBaseStructure const* structure) {
  // Takes null and unnamed structures out before the dereference below. An unnamed TOP one
  // therefore reads "Unnamed Structure   (TOP)", with three blanks.
  if (!HasName(structure)) return StructureChoiceLabel(structure);
  return structure->referenced ? NameOf(structure) : wxString::Format("%s (TOP)", NameOf(structure));
}

SVORN2DBaseStructure* AsStructure(SVORNBaseEntity* entity) {
  if (entity == nullptr || entity->GetBaseEntityType() != BaseEntityStructure) return nullptr;
  return dynamic_cast<SVORN2DBaseStructure*>(entity);
}

SVORNChildren ChildrenOf(SVORN2DBaseStructure const* structure) {
  if (structure == nullptr || structure->numChildren <= 0 || structure->children == nullptr)
    return {};
  return {structure->children, structure->numChildren};
}

// --- the entries of a structures control

bool CVORNStructureChoiceList::Fill(CVORNBaseApplicationInterface* document, bool topOnly) {
  // Clearing first means that each early return below leaves an empty list rather than the entries
  // of the previous document.
  Clear();
  if (document == nullptr) return false;
  const std::vector<SVORNBaseEntity*> list = MainList(document);
  if (list.empty()) return false;
  try {
    for (SVORNBaseEntity* e : list) {
      if (SVORN2DBaseLibrary* library = AsLibrary(e))
        AppendLibraryStructures(library, topOnly, structures);
    }
    // The labels are built aside and swapped in last. If memory runs out on the way, the handler
    // also drops the structures already gathered, so the two lists never differ in length by more
    // than the "<Whole File>" entry.
    wxArrayString entries;
    entries.reserve(structures.size() + 1);
    entries.Add("<Whole File>");
    for (SVORN2DBaseStructure* s : structures) entries.Add(StructureChoiceLabel(s));
    labels.swap(entries);
  } catch (std::bad_alloc const&) {
    Clear();
    return false;
  }
  return true;
}

void CVORNStructureChoiceList::Clear() {
  structures.clear();
  // clear() alone keeps the capacity; this asks for the memory back as well.
  structures.shrink_to_fit();
  labels.Clear();
}

int CVORNStructureChoiceList::ClampPosition(int p) const {
  if (IsEmpty()) return -1;
  // A position past the end goes to "<Whole File>", not to the last entry: with 3 structures there
  // are 4 entries, 3 stays 3 and 4 becomes 0.
  if (p < 0 || p >= EntryCount()) return 0;
  return p;
}

SVORN2DBaseStructure* CVORNStructureChoiceList::StructureAt(int s) const {
  // Entry 0 is "<Whole File>" and has no structure. The test for s < 1 comes first because a
  // negative s would turn into a huge size_t; with 3 structures, entry 3 gives structures[2].
  if (s < 1 || static_cast<size_t>(s) > structures.size()) return nullptr;
  return structures[static_cast<size_t>(s) - 1];
}

int CVORNStructureChoiceList::EntryOf(SVORN2DBaseStructure const* structure) const {
  if (structure == nullptr) return -1;
  for (size_t i = 0; i < structures.size(); ++i)
    if (structures[i] == structure) return static_cast<int>(i) + 1;
  return -1;
}

int CVORNStructureChoiceList::CountStructures(bool topOnly) const {
  int n = 0;
  for (SVORN2DBaseStructure* s : structures)
    if (s != nullptr && (!topOnly || !s->referenced)) ++n;
  return n;
}

// --- the Structures dialog

std::vector<SVORN2DBaseStructure*> CollectStructures(int count, SVORNBaseEntity* const* top) {
  std::vector<SVORN2DBaseStructure*> out;
  if (top == nullptr || count <= 0) return out;
  try {
    // Set by any library that has children, even when none of them is a structure. In that case
    // the fallback below is not taken and the result is empty.
    bool libraryWithChildren = false;
    for (int i = 0; i < count; ++i) {
      SVORN2DBaseLibrary* library = AsLibrary(top[i]);
      if (library == nullptr || library->numChildren <= 0 || library->children == nullptr)
        continue;
      libraryWithChildren = true;
      AppendLibraryStructures(library, false, out);
    }
    if (!libraryWithChildren && out.empty()) {
      for (int i = 0; i < count; ++i)
        if (SVORN2DBaseStructure* s = AsStructure(top[i])) out.push_back(s);
    }
  } catch (std::bad_alloc const&) {
    // A partly gathered list would look complete to the caller, so running out of memory gives
    // none at all.
    out.clear();
  }
  return out;
}

bool CountElement(SVORN2DBaseEntity* child, SVORNStructureCounts& counts) {
  if (child == nullptr) return false;
  switch (child->GetBaseEntityType()) {
    case BaseEntityArc: ++counts.arcs; return true;
    case BaseEntityCircle: ++counts.circles; return true;
    case BaseEntityEllipse: ++counts.ellipses; return true;
    case BaseEntityEllipticArc: ++counts.ellipticArcs; return true;
    case BaseEntityPolygon: ++counts.polygons; return true;
    case BaseEntityPolyline: ++counts.polylines; return true;
    case BaseEntityPoint: {
      // A flashed point is counted with the apertures, as it shows one; a point whose cast fails
      // stays a plain point.
      auto* point = dynamic_cast<SVORN2DBasePoint*>(child);
      if (point != nullptr && point->flashAperture != nullptr)
        ++counts.apertures;
      else
        ++counts.points;
      return true;
    }
    case BaseEntityAperture: ++counts.apertures; return true;
    case BaseEntityText: ++counts.texts; return true;
    case BaseEntityArrayReference:
    case BaseEntityEntityReference: ++counts.references; return true;
    default: return false;
  }
}

SVORNStructureCounts CountElements(SVORN2DBaseStructure const* structure) {
  SVORNStructureCounts counts;
  // The answer is ignored: null children and kinds without a counter simply add nothing.
  for (SVORN2DBaseEntity* child : ChildrenOf(structure)) CountElement(child, counts);
  return counts;
}

SVORNExtents StructureExtents(SVORN2DBaseStructure* structure) {
  SVORNExtents extents;
  if (structure == nullptr || ChildrenOf(structure).count == 0) return extents;
  double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
  // The box goes through locals, so a failed call cannot leave half-written extents; the result
  // then stays all 0.
  if (structure->GetBoundingBox(x0, y0, x1, y1, 1, nullptr)) extents = {x0, y0, x1, y1};
  return extents;
}

wxString CoordinatePairText(double x, double y, CVORNBaseApplicationInterface* document) {
  return "(" + FormatCoordinate(x, document) + ", " + FormatCoordinate(y, document) + ")";
}

wxString StructureInfoTitle(SVORN2DBaseStructure const* structure) {
  if (structure == nullptr || structure->name == nullptr)
    return wxString::Format("Structure: %s", kUnnamed);
  return wxString::Format("Structure: %s", NameOf(structure));
}

// --- the Select Structure chooser

int ValidPreselection(int setting) {
  // The cast lets one comparison cover both ends: -1 becomes the largest unsigned value, fails the
  // test and gives 0.
  return static_cast<unsigned>(setting) <= 2u ? setting : 0;
}

// The result is an entry position, where 0 is "<Whole File>". With numTop 4, setting 1 gives 1 and
// setting 2 gives 4, which is the last entry when the list holds TOP structures only.
int PreselectionPosition(int setting, int numTop) {
  if (numTop <= 0) return -1;
  switch (ValidPreselection(setting)) {
    case 1: return 1;
    case 2: return numTop;
    default: return 0;
  }
}
