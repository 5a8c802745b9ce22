/*
 * Sets up the strip as a horizontal layout window docked at the top and keeps the canvas pointer
 * last attached, without using it.
 */
#include "sash_window_top.h"

#include "parent_frame.h"

CVORNSashWindowTop::CVORNSashWindowTop(CVORNParentFrame* frame)
    : wxSashLayoutWindow(frame, 1900, wxDefaultPosition, wxDefaultSize,
                         wxSW_3D | wxNO_BORDER | wxCLIP_CHILDREN, "layoutWindow"),
      parentFrame(frame) {
  SetAlignment(wxLAYOUT_TOP);
  SetOrientation(wxLAYOUT_HORIZONTAL);
  SetDefaultSize(wxSize(0, 0));
}

bool CVORNSashWindowTop::AttachCanvas(CVORNChildCanvas* canvas) {
  currentCanvas = canvas;
  return true;
}
