#pragma once

#include <wx/wx.h>
#include <wx/laywin.h>

class CVORNChildCanvas;
class CVORNParentFrame;

// The strip across the top of the main frame's client area that will hold the Filters panel.
// For now it is an empty sash layout window of height 0, so the document area keeps the whole
// client area; attaching a canvas is accepted and changes nothing.
class CVORNSashWindowTop : public wxSashLayoutWindow {
 public:
  explicit CVORNSashWindowTop(CVORNParentFrame* frame);
  ~CVORNSashWindowTop() override = default;

  // Attaches the strip to a view, or detaches it with null; always true.
  bool AttachCanvas(CVORNChildCanvas* canvas);

 private:
  CVORNParentFrame* parentFrame = nullptr;
  CVORNChildCanvas* currentCanvas = nullptr;
};
