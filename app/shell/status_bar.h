#pragma once

#include <wx/statusbr.h>

// The main frame's status bar. The toolkit's own one paints every new text at once (it forces
// the whole top-level window to paint), which shows a message before a long operation that holds
// the event loop, but also paints the window halfway through a change of its layout: right after
// a document window is added, GTK draws the tab strip before it has been given its size and warns
// about it. This one paints at once only while the program is busy (a busy cursor is up, so the
// event loop is held); otherwise it only marks the field for the next paint.
class CVORNStatusBar : public wxStatusBar {
 public:
  CVORNStatusBar(wxWindow* parent, wxWindowID id, long style, wxString const& name)
      : wxStatusBar(parent, id, style, name) {}

 protected:
  void DoUpdateStatusText(int number) override;
};
