#pragma once

class CVORNBaseApplicationInterface;
class CVORNChildCanvas;
class SVORNBaseEntity;
class wxWindow;

// What the structure windows ask of a document view (CVORNChildCanvas), gathered in one place:
// its number, its document, its drawn top structures and the redraw after they change. The
// windows reach the view only through the installed calls; the default set answers as for a
// view that is not there (no document, nothing drawn), until the program installs the set that
// forwards to its canvas, and window tests install a fake.
//
// Every call is made on the GUI thread and takes the view, which may be null (then it does
// nothing and answers 0, null or false).
class CVORNStructureViewCalls {
 public:
  virtual ~CVORNStructureViewCalls() = default;

  // The view as a window: dialog parent, focus target. Null for a null view.
  virtual wxWindow* GetWindow(CVORNChildCanvas* canvas) = 0;
  // The number the main frame gave the view; the Filters panel keys its memory by it.
  virtual int GetViewId(CVORNChildCanvas* canvas) = 0;
  // The document the view's drawing engine holds, or null.
  virtual CVORNBaseApplicationInterface* GetApplicationInterface(CVORNChildCanvas* canvas) = 0;
  // The drawing engine's top-entity list: with replace the held list is freed first; count
  // above 0 with an array keeps a copy of those pointers, else the document's main list is
  // loaded. Without replace a held list is kept.
  virtual bool SetTopStructures(CVORNChildCanvas* canvas, bool replace, int count,
                                SVORNBaseEntity** array) = 0;
  virtual int GetTopStructureCount(CVORNChildCanvas* canvas) = 0;
  // Copies the top list into out; false unless count equals the held count.
  virtual bool GetTopStructures(CVORNChildCanvas* canvas, int count, SVORNBaseEntity** out) = 0;
  // After the top list changed, in this order: the attached tool is cleared, the zoom history
  // emptied, the view fitted without drawing, rendered again and the bird's-eye view told to
  // render again.
  virtual void ShowChangedTopStructures(CVORNChildCanvas* canvas) = 0;
};

// The registry's StructureViewCalls; the default set while none is installed. Never null.
CVORNStructureViewCalls& StructureViewCalls();
// Installs the calls on the program's document view as the registry's StructureViewCalls (the
// main frame does, when it is made).
void InstallCanvasStructureViewCalls();
