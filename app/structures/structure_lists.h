#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

class CVORNBaseApplicationInterface;
class SVORNBaseEntity;
class SVORN2DBaseEntity;
class SVORN2DBaseStructure;

// The lists of structures the structure windows show, without any window: the entries of a
// structures control, the structures of the Structures dialog, the element counts of its
// "Info..." dialog and the preselection rule of the Select Structure chooser.
//
// A structure is an entity of type code 26 (a tool, 27, never counts); it is TOP when its
// referenced flag is clear. Names from files are Latin-1 and are only ever format arguments.

// A structure's name as the user sees it: the Latin-1 bytes of its name, or "Unnamed Structure"
// when it has none or an empty one.
wxString StructureDisplayName(SVORN2DBaseStructure const* structure);

// The entry of a structures control: "%s   (TOP)" (three blanks) for a TOP structure, else the
// name alone.
wxString StructureChoiceLabel(SVORN2DBaseStructure const* structure);

// The entry of the Structures dialog's list: "%s (TOP)" (one blank) for a named TOP structure,
// the name alone for a named referenced one; an unnamed one reads as in the control.
wxString StructureListLabel(SVORN2DBaseStructure const* structure);

// The structure of an entity, or null: type code 26 and of the structure class.
SVORN2DBaseStructure* AsStructure(SVORNBaseEntity* entity);

// The children of a structure; empty when its count is not above 0 or it has no array.
struct SVORNChildren {
  SVORN2DBaseEntity* const* begin() const { return first; }
  SVORN2DBaseEntity* const* end() const { return first + count; }
  SVORN2DBaseEntity* const* first = nullptr;
  int32_t count = 0;
};
SVORNChildren ChildrenOf(SVORN2DBaseStructure const* structure);

// The entries of a structures control: "<Whole File>" and then the structures of the libraries
// of a document's main list, library after library in child order (only TOP ones when asked).
class CVORNStructureChoiceList {
 public:
  // Rebuilds the list. False, and an empty list (not even "<Whole File>"), without a document,
  // with an empty main list or when the document's list cannot be had.
  bool Fill(CVORNBaseApplicationInterface* document, bool topOnly);
  // Empties the list: no entries at all.
  void Clear();

  // The labels of every entry, "<Whole File>" first; empty after a failed fill.
  wxArrayString const& Labels() const { return labels; }
  bool IsEmpty() const { return labels.IsEmpty(); }
  int EntryCount() const { return static_cast<int>(labels.GetCount()); }

  // The position a selection of p lands on: a negative p and one beyond the last entry give 0,
  // an empty list gives -1.
  int ClampPosition(int p) const;
  // The structure of entry s (1 to the number of structures), else null.
  SVORN2DBaseStructure* StructureAt(int s) const;
  // The entry of a structure, or -1 when it is not listed.
  int EntryOf(SVORN2DBaseStructure const* structure) const;
  // The number of listed structures, only the TOP ones when asked.
  int CountStructures(bool topOnly) const;
  std::vector<SVORN2DBaseStructure*> const& Structures() const { return structures; }

 private:
  std::vector<SVORN2DBaseStructure*> structures;
  wxArrayString labels;
};

// The structures the Structures dialog lists for a view's top entities: the structure children
// of the libraries among them, library after library, or, when they hold no library with
// children and no structure, the structures among the top entities themselves. TOP and
// referenced structures alike. Empty without top entities.
std::vector<SVORN2DBaseStructure*> CollectStructures(int count, SVORNBaseEntity* const* top);

// What "Info..." counts over a structure's direct children.
struct SVORNStructureCounts {
  int32_t arcs = 0;
  int32_t circles = 0;
  int32_t ellipses = 0;
  int32_t ellipticArcs = 0;
  int32_t polygons = 0;
  int32_t polylines = 0;
  int32_t points = 0;      // points without a flash aperture
  int32_t apertures = 0;   // apertures and flashed points
  int32_t texts = 0;
  int32_t references = 0;  // entity and array references, resolved or not
};
// Counts one child into counts; answers false when it is of no counted kind.
bool CountElement(SVORN2DBaseEntity* child, SVORNStructureCounts& counts);
SVORNStructureCounts CountElements(SVORN2DBaseStructure const* structure);

// The extents "Info..." shows: the structure's fast box, all 0 when it has none.
struct SVORNExtents {
  double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
};
SVORNExtents StructureExtents(SVORN2DBaseStructure* structure);

// An extents field of "Info...": "(%s, %s)" with x and y in the document's units and decimals,
// as the main frame writes coordinates.
wxString CoordinatePairText(double x, double y, CVORNBaseApplicationInterface* document);

// The "Info..." dialog's title: "Structure: %s" with the name, "Unnamed Structure" when the
// name is missing (an empty name leaves "Structure: ").
wxString StructureInfoTitle(SVORN2DBaseStructure const* structure);

// The entry the Select Structure chooser preselects for a preselection setting (0 whole file,
// 1 first TOP structure, 2 the entry at position numTop; any other value counts as 0) when its
// list holds numTop TOP structures; -1 (leave the selection) when it holds none.
int PreselectionPosition(int setting, int numTop);
// A stored preselection setting as the chooser reads it: 0 to 2, anything else 0.
int ValidPreselection(int setting);
