#pragma once

#include <wx/wx.h>
#include <wx/mdi.h>

#include "program_services.h"

class CVORNChildCanvas;

// A document window: one MDI child of the main frame per open document (or per group of files
// opened into one document). It owns the canvas that fills it, remembers the file type of what
// it shows and carries the markup toolbar while markup is open. The main frame's commands reach
// it through the operations below, which pass them on to the canvas; without a canvas every
// one does nothing and answers false (or 0), and the steps that need the main frame are skipped
// without one.
//
// On GTK an MDI child is a notebook page with no toolbar slot of its own, so the markup
// toolbar is an ordinary vertical toolbar at the left of the window's box sizer, with the
// canvas filling the rest.
//
// Each window puts itself into the main frame's list of document windows when it is made and
// takes itself out when it goes. A window never refuses to close. Its destructor queues
// command 1650 to the main frame (re-evaluate the command states) unless the frame is closing.
// Everything runs on the GUI thread.
class CVORNChildFrame : public wxMDIChildFrame, public CVORNDocumentWindowCalls {
 public:
  // Only for the toolkit's dynamic creation: no window is made.
  CVORNChildFrame();
  // The window under parent, id -1, window name "frame"; style gets wxMAXIMIZE,
  // wxCLIP_CHILDREN and wxFRAME_NO_WINDOW_MENU added.
  CVORNChildFrame(wxMDIParentFrame* parent, wxString const& title, wxPoint const& pos,
                  wxSize const& size, long style);
  ~CVORNChildFrame() override;

  // Takes the canvas (a child window of this one) into the window's layout and gives its
  // wheel events to OnMouseWheel.
  void SetCanvas(CVORNChildCanvas* view);
  CVORNChildCanvas* GetCanvas() const { return canvas; }
  // Stores the file type and hands it to the canvas.
  void SetFileType(int type);
  int GetFileType() const { return fileType; }

  // --- forwards to the canvas
  bool AddFile(wxString const& fileName);
  bool SavePicture();
  bool PrintWholeDocument();
  bool PrintScreen();
  bool PrintWithOptions();
  bool PrintPreview();
  bool ShowStructuresWindow();
  bool ShowLayersDialog();
  bool ShowBirdsEye();
  bool ShowDistanceTool();
  bool ShowMeasureToolVariant();
  bool ShowConvertWindow();
  bool RefreshView();
  bool StopRefreshing();
  bool IsDrawing() const;
  bool IsDrawingPaused() const;
  bool TogglePauseRefreshing();
  bool ZoomFit();
  bool ZoomX2();
  bool ZoomHalf();
  bool CanZoomPrevious() const;
  bool CanZoomNext() const;
  bool ApplyMouseMode();
  // The view's calls on its document window.
  wxString GetDocumentTitle() const override { return GetTitle(); }
  void ActivateAndApplyMouseMode() override {
    Activate();
    ApplyMouseMode();
  }
  bool RefreshDisplay(bool renderAgain);

  // --- mouse modes: set the main frame's mode (1 zoom, 2 pan, 3 tool, 4 magnifying glass,
  // 5 magnifying window, 6 markup), then let the canvas apply it.
  void SetZoomMode();
  void SetPanMode();
  void SetToolMode();
  void SetMagnifyingGlassMode();
  void SetMagnifyingWindowMode();
  // Opens markup when it is not open, then mouse mode 6.
  void SetMarkupMode();
  void StartMarkup();

  // --- markup
  bool IsMarkupOpen() const { return markupOpen; }
  // The canvas's controller and the toolbar; the Free Style tool. False without a canvas or
  // when the toolbar cannot be made.
  bool OpenMarkupTools();
  // Builds the markup toolbar; false while one exists.
  bool CreateMarkupToolBar();
  // Presses the radio tool of the controller's tool type and releases the others; false
  // without a canvas or toolbar.
  bool UpdateMarkupToolBar();
  wxToolBar* GetMarkupToolBar() const { return markupToolBar; }

  // --- layer settings
  // Reads the layer-settings file and applies its records to this window's own view, which then
  // renders anew. True when the file was read, whether or not a record found a layer; false at
  // once (nothing shown) without a canvas, and false after the "Failure" message when the file
  // could not be read (the layers stay as they were).
  bool LoadLayerSettingsFile(wxString const& fileName);
  // "Load &Layer Settings...": asks for a layer-settings file and loads it as above. Nothing
  // without a canvas or on Cancel. Both dialogs start in the main frame's last folder (which
  // they leave as it is) and offer the window title's stem with ".lsm".
  void LoadLayerSettings();
  // "Save La&yer Settings...": asks for a file name, then writes one record per layer identity
  // of the view. The "Failure" message when the view gives no layers (then no file is written)
  // or the file cannot be written (an existing file keeps its content); success shows nothing.
  void SaveLayerSettings();

 private:
  void OnActivate(wxActivateEvent& event);
  void OnCloseWindow(wxCloseEvent& event);
  void OnMouseWheel(wxMouseEvent& event);
  void OnCloseMarkup(wxCommandEvent& event);
  void OnOpenMarkup(wxCommandEvent& event);
  void OnOpenAndAddMarkup(wxCommandEvent& event);
  void OnSaveMarkup(wxCommandEvent& event);
  void OnDeleteLastEntity(wxCommandEvent& event);
  void OnMarkupTool(wxCommandEvent& event);
  void OnMarkupLine(wxCommandEvent& event);
  void OnMarkupPolyline(wxCommandEvent& event);
  void OnMarkupPolygon(wxCommandEvent& event);
  void OnMarkupApply(wxCommandEvent& event);
  void OnMarkupUndo(wxCommandEvent& event);
  void OnMarkupClearEntity(wxCommandEvent& event);
  void OnMarkupFinalize(wxCommandEvent& event);
  void OnMarkupMove(wxCommandEvent& event);
  void OnMarkupEdit(wxCommandEvent& event);
  void OnMarkupDelete(wxCommandEvent& event);

  template <typename Call>
  bool Forward(Call const& call);
  void SetMouseMode(int mode);
  bool Print(int areaCode, bool askForRange);
  void SelectMarkupTool(int id);
  // The folder (the main frame's last folder, empty without one) and the file name that the
  // layer-settings dialogs offer.
  wxString LayerSettingsFolder() const;
  wxString DefaultLayerSettingsFile() const;

  CVORNChildCanvas* canvas = nullptr;
  int fileType = 0;
  bool markupOpen = false;
  wxToolBar* markupToolBar = nullptr;
  wxBoxSizer* layout = nullptr;
  // Set once the window is in the main frame's list.
  bool registered = false;

  wxDECLARE_DYNAMIC_CLASS(CVORNChildFrame);
  wxDECLARE_EVENT_TABLE();
};
