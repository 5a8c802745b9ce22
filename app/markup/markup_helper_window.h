#pragma once

#include <wx/wx.h>

#include "markup_panel.h"

class CVORNChildCanvas;
class wxSashLayoutWindow;

// The properties panel of the active markup tool, a window in the main window's side window
// (1910): the controls the flag bits ask for (colour swatch, line width, the buttons, the list
// box), each change stored at once as the markup defaults through the tool. It goes by itself
// when it is closed.
class CVORNMarkupHelperWindow : public wxPanel, public CVORNMarkupPanel {
 public:
  CVORNMarkupHelperWindow(CVORNMarkup* owner, CVORNMarkupBaseEntity* tool,
                          CVORNChildCanvas* canvas, int reserved, int flags);
  ~CVORNMarkupHelperWindow() override = default;

  void SetMarkupEntity(CVORNMarkupBaseEntity* tool) override { this->tool = tool; }
  // Widens the side window to the panel and lays the main window out again (true), or hides
  // the panel; false without a main window or when the panel is not in the side window.
  bool ShowPanel(bool show) override;
  void Close() override { wxWindow::Close(false); }
  void SetColour(unsigned char r, unsigned char g, unsigned char b) override {
    SetColour(wxColour(r, g, b));
  }
  void SetColour(wxColour const& colour);

  void EnableUndoButton() override { Switch(undoButton, true); }
  void DisableUndoButton() override { Switch(undoButton, false); }
  void EnableFinalizeButton() override { Switch(finalizeButton, true); }
  void DisableFinalizeButton() override { Switch(finalizeButton, false); }
  void EnableMoveButton() override { Switch(moveButton, true); }
  void DisableMoveButton() override { Switch(moveButton, false); }
  void EnableEditButton() override { Switch(editButton, true); }
  void DisableEditButton() override { Switch(editButton, false); }
  void EnableDeleteButton() override { Switch(deleteButton, true); }
  void DisableDeleteButton() override { Switch(deleteButton, false); }

  CVORNMarkupBaseEntity* GetTool() const { return tool; }

 private:
  virtual void OnClose(wxCloseEvent& event);
  virtual void OnColourButton(wxCommandEvent& event);
  virtual void OnLineWidth(wxCommandEvent& event);
  virtual void OnFontButton(wxCommandEvent& event);
  virtual void OnApply(wxCommandEvent& event);
  virtual void OnUndo(wxCommandEvent& event);
  virtual void OnFinalize(wxCommandEvent& event);
  virtual void OnMove(wxCommandEvent& event);
  virtual void OnEdit(wxCommandEvent& event);
  virtual void OnDelete(wxCommandEvent& event);
  void Switch(wxButton* button, bool enable);
  wxSashLayoutWindow* SideWindow() const;
  void Redraw();

  CVORNMarkup* owner;
  CVORNChildCanvas* canvas;
  CVORNMarkupBaseEntity* tool;
  wxBitmapButton* colourButton = nullptr;
  wxComboBox* widthChoice = nullptr;
  wxButton* fontButton = nullptr;
  wxButton* applyButton = nullptr;
  wxButton* undoButton = nullptr;
  wxButton* finalizeButton = nullptr;
  wxButton* moveButton = nullptr;
  wxButton* editButton = nullptr;
  wxButton* deleteButton = nullptr;
  wxListBox* listBox = nullptr;
  bool closing = false;

  wxDECLARE_EVENT_TABLE();
};

// Shows the panel of the view's active markup tool in the side window, the only one shown; with
// no view, or a view whose tool has no panel, the side window shows none and gets width 0.
void VORNShowMarkupPanelOf(CVORNChildCanvas* canvas);

// Installs the markup controller of the document views in the registry (once).
void VORNInstallMarkupControllerFactory();
