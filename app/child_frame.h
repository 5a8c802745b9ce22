#pragma once

#include <wx/wx.h>
#include <wx/mdi.h>

class CVORNChildCanvas;

// A document window: one MDI child of the main frame per open document. It remembers the file
// type of what it shows and forwards the main frame's commands to its canvas; without a canvas
// every forwarded operation does nothing and answers false.
//
// Each window puts itself into the main frame's list of document windows when it is made and
// takes itself out when it goes. A window never refuses to close. Its destructor queues
// command 1650 to the main frame (re-evaluate the command states) unless the frame is closing.
class CVORNChildFrame : public wxMDIChildFrame {
 public:
  // Only for the toolkit's dynamic creation: no window is made.
  CVORNChildFrame();
  // The window under parent, id -1, window name "frame"; style gets wxMAXIMIZE,
  // wxCLIP_CHILDREN and wxFRAME_NO_WINDOW_MENU added.
  CVORNChildFrame(wxMDIParentFrame* parent, wxString const& title, wxPoint const& pos,
                  wxSize const& size, long style);
  ~CVORNChildFrame() override;

  void SetCanvas(CVORNChildCanvas* view) { canvas = view; }
  CVORNChildCanvas* GetCanvas() const { return canvas; }
  void SetFileType(int type);
  int GetFileType() const { return fileType; }

  bool IsDrawing() const;
  bool IsDrawingPaused() const;
  bool CanZoomPrevious() const;
  bool CanZoomNext() const;

  bool IsMarkupOpen() const { return markupOpen; }

 private:
  void OnActivate(wxActivateEvent& event);
  void OnCloseWindow(wxCloseEvent& event);

  CVORNChildCanvas* canvas = nullptr;
  int fileType = 0;
  bool markupOpen = false;
  // Set once the window is in the main frame's list.
  bool registered = false;

  wxDECLARE_DYNAMIC_CLASS(CVORNChildFrame);
  wxDECLARE_EVENT_TABLE();
};
