#pragma once

#include <wx/wx.h>
#include <wx/odcombo.h>

#include "structure_lists.h"

class CVORNBaseApplicationInterface;
class CVORNChildCanvas;
class SVORN2DBaseStructure;

// Construction flags of a structures control (bits of an int).
enum : int {
  // The filter box, if any, starts ticked and the choice and "Show TOP only" start enabled;
  // without it the box starts unticked and both start disabled.
  VORN_STRUCTURES_ENABLED = 1,
  // Adds the "Filter by structure/block" box.
  VORN_STRUCTURES_FILTER_BOX = 2,
  // The frame reads "Structures/Blocks/Apertures" instead of "Structures/Blocks".
  VORN_STRUCTURES_APERTURES_LABEL = 4,
  // Live: every change of the choice or of "Show TOP only" is applied to the view at once.
  VORN_STRUCTURES_LIVE = 8,
};

// A small panel that lists the structures of one document in a choice headed by
// "<Whole File>", can restrict the list to TOP structures ("Show TOP only"), can carry a
// "Filter by structure/block" box that switches the choice on and off, and switches the view
// of its document to the chosen structure (Apply). Embedded by the Filters panel (flags 13),
// the Select Structure chooser (1) and the conversion window (2).
//
// Entry 0 is "<Whole File>", entries 1 to N the listed structures; an empty choice means the
// last fill failed. The panel holds bare pointers into the document's entities: its owner
// rebinds it (SetDocument, then Fill) before a document goes or another is shown.
// GUI thread only. A live panel defers the apply after "Show TOP only" through the event queue.
class CVORNStructuresControl : public wxPanel {
 public:
  CVORNStructuresControl(wxWindow* parent, CVORNChildCanvas* canvas,
                         CVORNBaseApplicationInterface* document, int flags);
  ~CVORNStructuresControl() override;

  // Rebuilds the list (TOP structures only when asked) and selects "<Whole File>", or, when
  // the panel is not live, the structure the Filters panel shows if it is listed. 0 (an empty
  // choice, selection -1) without a document, with an empty main list or when the document's
  // list cannot be had.
  int Fill(bool topOnly);
  // Empties the choice and the list; selection -1. Always 1.
  int Clear();
  // Binds the panel to a view; with takeDocument (and a view) also to the view's document. A
  // missing view also clears the document. Does not refill.
  void SetDocument(CVORNChildCanvas* canvas, bool takeDocument);
  void SetApplicationInterface(CVORNBaseApplicationInterface* document);
  CVORNBaseApplicationInterface* GetApplicationInterface() const { return document; }
  CVORNChildCanvas* GetCanvas() const { return canvas; }

  // The filter box's state, false without it; SetFilter ticks it without an event and without
  // enabling anything.
  bool IsFilter() const;
  void SetFilter(bool filter);
  // These two hide the window's Enable(bool) and Disable() on purpose (the conversion window
  // calls them by these names); enable the panel as a window through wxPanel::Enable(bool).
  // Enable: enables the filter box, then the choice and the TOP box when it is ticked, else
  // disables them. Disable: disables all three. 0 without a filter box.
  int Enable();
  int Disable();
  // Enable or disable the choice and the TOP box. Always 1.
  int EnableSelection();
  int DisableSelection();

  bool IsTopOnly() const;
  // Ticks or unticks the TOP box without refilling; 0 without it.
  int SetTopOnly(bool topOnly);
  // Selects an entry and records it: a negative position and one beyond the list give 0;
  // answers the selected position, -1 when the choice is empty.
  int SelectStructure(int position);
  // The structure of the selected entry; null for "<Whole File>", no selection or no choice.
  SVORN2DBaseStructure* GetSelectedStructure() const;
  // The number of listed structures, only the TOP ones when asked.
  int CountStructures(bool topOnly) const;
  // Switches the view to the recorded selection: the chosen structure becomes the view's only
  // top entity ("<Whole File>": the document's whole main list again), the Filters panel
  // records the choice for the view, and the view is fitted and drawn again. 0, changing
  // nothing, without a view, without a main frame or with a selection beyond the list.
  int Apply();

 private:
  void OnFilterClicked(wxCommandEvent& event);
  void OnTopOnlyClicked(wxCommandEvent& event);
  void OnStructureSelected(wxCommandEvent& event);

 public:
  // The structure choice (2200), for the windows that embed the panel and for tests.
  wxOwnerDrawnComboBox* GetChoice() const { return choice; }

 private:

  CVORNChildCanvas* canvas = nullptr;
  CVORNBaseApplicationInterface* document = nullptr;
  bool live = false;
  CVORNStructureChoiceList list;
  wxCheckBox* filterBox = nullptr;
  // The structure choice: a read-only combo box of our own drawing, since the toolkit's
  // native choice takes minutes to take tens of thousands of entries on GTK.
  wxOwnerDrawnComboBox* choice = nullptr;
  wxCheckBox* topOnlyBox = nullptr;
  int selection = -1;

  wxDECLARE_EVENT_TABLE();
};
