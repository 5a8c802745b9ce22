/*
 * A document's window in the MDI frame: it holds one canvas and turns menu, tool bar and frame
 * commands into calls on it. Commands that need the canvas do nothing or answer false without one.
 * The mouse mode lives in the main frame, shared by the document windows, and is stored there
 * before the canvas applies it. Markup adds a vertical tool bar beside the canvas, whose pressed
 * button is read back from the canvas after each choice. Layer settings travel between the view
 * and a file as a list of records. The window registers with the main frame when built and signs
 * off when destroyed.
 */
#include "child_frame.h"

#include <wx/weakref.h>

#include "child_canvas.h"
#include "command_states.h"
#include "file_dialogs.h"
#include "layer_settings_file.h"
#include "layer_settings_rules.h"
#include "layer_settings_view.h"
#include "markup_helper_window.h"
#include "markup_pictures.h"
#include "parent_frame.h"
#include "prompter.h"
#include "quillon_app.h"

// The macro creates objects through the default constructor, which builds no sizer and registers
// nothing; hence the null checks on layout and the registered flag.
wxIMPLEMENT_DYNAMIC_CLASS(CVORNChildFrame, wxMDIChildFrame);

namespace {

constexpr long kNoWindowMenu = wxFRAME_NO_WINDOW_MENU;

constexpr int kFirstRadioTool = 1380;  // tool type 1
// Type 5 gives 1384, the Polygon button, and type 11 gives 1390, so SelectMarkupTool can subtract
// this base for the Text tool as well.
constexpr int kRadioToolBase = 1379;   // a radio tool's id is this plus its tool type
constexpr int kTextTool = 1390;        // tool type 11
constexpr int kFreeStyleType = 2;

// One entry of the markup bar. CreateMarkupToolBar builds the bar from these in order, and
// UpdateMarkupToolBar uses the kind to find the radio buttons.
struct SMarkupTool {
  int id;  // 0: a separator
  wxItemKind kind;
  char const* label;  // radio tools only
  char const* tooltip;
};

// Top to bottom.
constexpr SMarkupTool kMarkupTools[] = {
    {1371, wxITEM_NORMAL, nullptr, "Close Markup"},
    {0, wxITEM_SEPARATOR, nullptr, nullptr},
    {1372, wxITEM_NORMAL, nullptr, "Open Markup"},
    {1373, wxITEM_NORMAL, nullptr, "Open and Add Markup"},
    {0, wxITEM_SEPARATOR, nullptr, nullptr},
    {1374, wxITEM_NORMAL, nullptr, "Save Markup"},
    {0, wxITEM_SEPARATOR, nullptr, nullptr},
    {1380, wxITEM_RADIO, "Select", "Select"},
    {1381, wxITEM_RADIO, "Free Style", "Free Style (default)"},
    {1382, wxITEM_RADIO, "Line", "Line"},
    {1383, wxITEM_RADIO, "Polyline", "Polyline"},
    {1384, wxITEM_RADIO, "Polygon", "Polygon"},
    {1385, wxITEM_RADIO, "Rectangle", "Rectangle"},
    {1386, wxITEM_RADIO, "Circle", "Circle"},
    {1387, wxITEM_RADIO, "Arc", "Arc"},
    {1388, wxITEM_RADIO, "Ellipse", "Ellipse"},
    {1390, wxITEM_RADIO, "Text", "Text"},
    {0, wxITEM_SEPARATOR, nullptr, nullptr},
    {1375, wxITEM_NORMAL, nullptr, "Delete Last Entity"},
    {0, wxITEM_SEPARATOR, nullptr, nullptr},
};

// The radio tool of a markup tool type, or 0 for a type without one.
int RadioToolOfType(int type) {
  // Type 10 would give 1389, which the table does not hold, so it falls through to 0.
  if (type >= 1 && type <= 9) return kRadioToolBase + type;
  if (type == 11) return kTextTool;
  return 0;
}

}  // namespace

// Clicks on the markup bar arrive as menu events, so each tool id in kMarkupTools needs an entry
// here or its button does nothing. The ids from 1783 to 1789 are not on that bar; those commands
// come from elsewhere.
wxBEGIN_EVENT_TABLE(CVORNChildFrame, wxMDIChildFrame)
  EVT_ACTIVATE(CVORNChildFrame::OnActivate)
  EVT_CLOSE(CVORNChildFrame::OnCloseWindow)
  EVT_MOUSEWHEEL(CVORNChildFrame::OnMouseWheel)
  EVT_MENU(1371, CVORNChildFrame::OnCloseMarkup)
  EVT_MENU(1372, CVORNChildFrame::OnOpenMarkup)
  EVT_MENU(1373, CVORNChildFrame::OnOpenAndAddMarkup)
  EVT_MENU(1374, CVORNChildFrame::OnSaveMarkup)
  EVT_MENU(1375, CVORNChildFrame::OnDeleteLastEntity)
  EVT_MENU(1380, CVORNChildFrame::OnMarkupTool)
  EVT_MENU(1381, CVORNChildFrame::OnMarkupTool)
  EVT_MENU(1382, CVORNChildFrame::OnMarkupLine)
  EVT_MENU(1383, CVORNChildFrame::OnMarkupPolyline)
  EVT_MENU(1384, CVORNChildFrame::OnMarkupPolygon)
  EVT_MENU_RANGE(1385, 1388, CVORNChildFrame::OnMarkupTool)
  EVT_MENU(1390, CVORNChildFrame::OnMarkupTool)
  EVT_MENU(1783, CVORNChildFrame::OnMarkupApply)
  EVT_MENU(1784, CVORNChildFrame::OnMarkupUndo)
  EVT_MENU(1785, CVORNChildFrame::OnMarkupClearEntity)
  EVT_MENU(1786, CVORNChildFrame::OnMarkupFinalize)
  EVT_MENU(1787, CVORNChildFrame::OnMarkupMove)
  EVT_MENU(1788, CVORNChildFrame::OnMarkupEdit)
  EVT_MENU(1789, CVORNChildFrame::OnMarkupDelete)
wxEND_EVENT_TABLE()

CVORNChildFrame::CVORNChildFrame() = default;

// The caller's style is extended so that the window opens maximized and without the toolkit's
// Window menu. The horizontal sizer must exist before SetCanvas or the markup bar can place
// anything in it.
CVORNChildFrame::CVORNChildFrame(wxMDIParentFrame* parent, wxString const& title,
                                 wxPoint const& pos, wxSize const& size, long style)
    : wxMDIChildFrame(parent, wxID_ANY, title, pos, size,
                      style | wxMAXIMIZE | wxCLIP_CHILDREN | kNoWindowMenu, "frame") {
  layout = new wxBoxSizer(wxHORIZONTAL);
  SetSizer(layout);
  if (CVORNParentFrame* frame = GetMainFrame()) {
    frame->RegisterDocumentWindow(this);
    // Remembered so that the destructor signs off only a window that was signed on.
    registered = true;
  }
}

// The main frame may already be gone, in which case there is nobody to tell.
CVORNChildFrame::~CVORNChildFrame() {
  CVORNParentFrame* frame = GetMainFrame();
  if (frame == nullptr) return;
  if (registered) frame->UnregisterDocumentWindow(this);
  if (!frame->closing) {
    wxCommandEvent* update = new wxCommandEvent(wxEVT_MENU, 1650);
    // The queue takes ownership of the event and delivers it from the event loop, after this
    // destructor has finished. A closing frame gets none.
    wxQueueEvent(frame, update);
  }
}

// Detach only takes the former canvas out of the sizer and does not destroy it. A null view leaves
// the window without a canvas, and the forwards below then answer false.
void CVORNChildFrame::SetCanvas(CVORNChildCanvas* view) {
  if (canvas != nullptr && layout != nullptr) layout->Detach(canvas);
  canvas = view;
  if (canvas == nullptr) return;
  if (layout != nullptr) layout->Add(canvas, 1, wxEXPAND);
  // GTK gives the wheel to the canvas, and the toolkit does not pass it up to this window.
  canvas->Bind(wxEVT_MOUSEWHEEL, &CVORNChildFrame::OnMouseWheel, this);
  Layout();
}

// Only the canvas present at this moment learns the type. SetCanvas does not hand over a stored
// one, so the canvas has to be set first.
void CVORNChildFrame::SetFileType(int type) {
  fileType = type;
  if (canvas != nullptr) canvas->SetFileType(type);
}

// --- forwards

// Runs the call on the canvas; false without one.
template <typename Call>
bool CVORNChildFrame::Forward(Call const& call) {
  // True means only that there was a canvas to call; the lambdas drop whatever the canvas method
  // answers. AddFile and Print bypass this helper because they pass the canvas's own result on.
  if (canvas == nullptr) return false;
  call(*canvas);
  return true;
}

bool CVORNChildFrame::AddFile(wxString const& fileName) {
  return canvas != nullptr && canvas->AddFile(fileName);
}

bool CVORNChildFrame::SavePicture() {
  return Forward([&](CVORNChildCanvas& view) { view.SavePicture(); });
}

// The area code becomes the range mode: the callers below use 2 for the whole document and 1 for
// the screen. With askForRange the same whole-document options are only the starting point handed
// to the canvas.
bool CVORNChildFrame::Print(int areaCode, bool askForRange) {
  if (canvas == nullptr) return false;
  // A box of zeros, filled display, layer colours, one page; the canvas replaces the two
  // modes itself.
  SVORNPrintOptions options;
  options.rangeMode = areaCode;
  options.displayMode = 2;
  options.colourMode = 1;
  options.columns = 1;
  options.rows = 1;
  return canvas->Print(askForRange, options);
}

bool CVORNChildFrame::PrintWholeDocument() { return Print(2, false); }
bool CVORNChildFrame::PrintScreen() { return Print(1, false); }
bool CVORNChildFrame::PrintWithOptions() { return Print(2, true); }

bool CVORNChildFrame::PrintPreview() {
  return Forward([&](CVORNChildCanvas& view) { view.PrintPreview(); });
}

bool CVORNChildFrame::ShowStructuresWindow() {
  return Forward([&](CVORNChildCanvas& view) { view.ShowStructuresWindow(); });
}

bool CVORNChildFrame::ShowLayersDialog() {
  return Forward([&](CVORNChildCanvas& view) { view.ShowLayersDialog(); });
}

// Needs the main frame as well as the canvas, and applies the current mouse mode before the bird's
// eye view opens.
bool CVORNChildFrame::ShowBirdsEye() {
  if (canvas == nullptr || GetMainFrame() == nullptr) return false;
  canvas->ApplyMouseMode();
  canvas->ShowBirdsEye();
  return true;
}

bool CVORNChildFrame::ShowDistanceTool() {
  return Forward([&](CVORNChildCanvas& view) { view.ShowDistanceTool(); });
}

bool CVORNChildFrame::ShowMeasureToolVariant() {
  return Forward([&](CVORNChildCanvas& view) { view.ShowMeasureToolVariant(); });
}

bool CVORNChildFrame::ShowConvertWindow() {
  return Forward([&](CVORNChildCanvas& view) { view.ShowConvertWindow(); });
}

bool CVORNChildFrame::RefreshView() { return RefreshDisplay(true); }

bool CVORNChildFrame::RefreshDisplay(bool renderAgain) {
  return Forward([&](CVORNChildCanvas& view) { view.Redraw(renderAgain); });
}

// Drawing is stopped first; the redraw then passes false so that it does not ask for the rendering
// that was just stopped.
bool CVORNChildFrame::StopRefreshing() {
  if (canvas == nullptr) return false;
  canvas->StopDrawing();
  canvas->Redraw(false);
  return true;
}

bool CVORNChildFrame::IsDrawing() const { return canvas != nullptr && canvas->IsDrawing(); }

bool CVORNChildFrame::IsDrawingPaused() const {
  return canvas != nullptr && canvas->IsDrawingPaused();
}

bool CVORNChildFrame::TogglePauseRefreshing() {
  if (canvas == nullptr) return false;
  // The state the pause button should show afterwards: pressed when this call paused the drawing,
  // released when it resumed it. Tool 1105 is set from it so that the button agrees with the
  // canvas even when the call did not come from a click.
  bool pressed = false;
  if (canvas->IsDrawingPaused()) {
    canvas->ResumeDrawing();
  } else {
    canvas->PauseDrawing();
    pressed = true;
  }
  if (CVORNParentFrame* frame = GetMainFrame()) frame->ToggleToolBarTool(1105, pressed);
  canvas->Redraw(false);
  return true;
}

bool CVORNChildFrame::ZoomFit() {
  return Forward([&](CVORNChildCanvas& view) { view.ZoomFit(true); });
}

bool CVORNChildFrame::ZoomX2() {
  return Forward([&](CVORNChildCanvas& view) { view.ZoomX2(); });
}

bool CVORNChildFrame::ZoomHalf() {
  return Forward([&](CVORNChildCanvas& view) { view.ZoomHalf(); });
}

bool CVORNChildFrame::CanZoomPrevious() const {
  return canvas != nullptr && canvas->CanZoomPrevious();
}

bool CVORNChildFrame::CanZoomNext() const { return canvas != nullptr && canvas->CanZoomNext(); }

bool CVORNChildFrame::ApplyMouseMode() {
  return Forward([&](CVORNChildCanvas& view) { view.ApplyMouseMode(); });
}

// --- mouse modes

void CVORNChildFrame::SetMouseMode(int mode) {
  // The mode is written to the frame first because ApplyMouseMode passes no mode along. Only this
  // window's canvas is told at once. Without a main frame there is nowhere to keep the mode, so
  // nothing happens.
  CVORNParentFrame* frame = GetMainFrame();
  if (frame == nullptr) return;
  frame->mouseMode = mode;
  ApplyMouseMode();
}

void CVORNChildFrame::SetZoomMode() { SetMouseMode(kZoomMouseMode); }
void CVORNChildFrame::SetPanMode() { SetMouseMode(kPanMouseMode); }
void CVORNChildFrame::SetToolMode() { SetMouseMode(kToolMouseMode); }
void CVORNChildFrame::SetMagnifyingGlassMode() { SetMouseMode(kMagnifyingGlassMouseMode); }

void CVORNChildFrame::SetMagnifyingWindowMode() {
  CVORNParentFrame* frame = GetMainFrame();
  // Checked here too, because SetMouseMode returns silently without a frame and the magnify window
  // would then open without its mode.
  if (frame == nullptr) return;
  SetMouseMode(kMagnifyingWindowMouseMode);
  if (canvas != nullptr) canvas->ShowMagnifyWindow();
}

void CVORNChildFrame::SetMarkupMode() {
  // An open markup is left alone: opening it again would put the tool back to Free Style.
  if (!markupOpen) OpenMarkupTools();
  SetMouseMode(kMarkupMouseMode);
}

void CVORNChildFrame::StartMarkup() { SetMarkupMode(); }

// --- markup

bool CVORNChildFrame::OpenMarkupTools() {
  if (canvas == nullptr) return false;
  // The bar is built only after the canvas has created its markup. CreateMarkupToolBar refuses
  // while a bar exists, so this method is meant for a window whose markup is closed, as
  // SetMarkupMode checks.
  markupOpen = canvas->CreateMarkup() && CreateMarkupToolBar();
  // Every opening of markup starts with the Free Style tool.
  canvas->SetMarkupTool(kFreeStyleType);
  // The bar was built without regard to the current tool; this presses the button of the type just
  // set, 1381 for type 2.
  UpdateMarkupToolBar();
  return markupOpen;
}

bool CVORNChildFrame::CreateMarkupToolBar() {
  // One bar per window: the pointer is non-null from here until OnCloseMarkup destroys the bar and
  // clears it.
  if (markupToolBar != nullptr) return false;
  markupToolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxTB_VERTICAL | wxTB_FLAT | wxNO_BORDER, "toolBar");
  // Has to precede Realize, which lays out the tools with this size.
  markupToolBar->SetToolBitmapSize(wxSize(16, 16));
  for (SMarkupTool const& tool : kMarkupTools) {
    if (tool.kind == wxITEM_SEPARATOR) {
      markupToolBar->AddSeparator();
      continue;
    }
    // Only the radio entries have a label; the others get an empty string and show just their
    // picture and tooltip.
    const wxString label = tool.label != nullptr ? wxString(tool.label) : wxString();
    markupToolBar->AddTool(tool.id, label, MakeMarkupToolPicture(tool.id), wxNullBitmap,
                           tool.kind, tool.tooltip, wxString());
  }
  // The toolkit requires this call once the tools are added; before it the bar is not laid out.
  markupToolBar->Realize();
  // Prepending to the horizontal sizer puts the bar left of the canvas. Proportion 0 keeps it at
  // its own width, while the canvas with proportion 1 takes the rest.
  if (layout != nullptr) layout->Prepend(markupToolBar, 0, wxEXPAND);
  Layout();
  return true;
}

// Releases every radio button and then presses the one for the canvas's current tool. For a type
// without a button, such as 10, the lookup gives 0 and none is pressed.
bool CVORNChildFrame::UpdateMarkupToolBar() {
  if (canvas == nullptr || markupToolBar == nullptr) return false;
  for (SMarkupTool const& tool : kMarkupTools) {
    if (tool.kind == wxITEM_RADIO) markupToolBar->ToggleTool(tool.id, false);
  }
  const int pressed = RadioToolOfType(canvas->GetMarkupToolType());
  if (pressed != 0) markupToolBar->ToggleTool(pressed, true);
  markupToolBar->Refresh(true);
  return true;
}

void CVORNChildFrame::SelectMarkupTool(int id) {
  if (canvas == nullptr) return;
  // The reverse of RadioToolOfType: id 1385 becomes type 6, and 1390 becomes 11.
  canvas->SetMarkupTool(id - kRadioToolBase);
  // The pressed button mirrors the tool the controller really took.
  UpdateMarkupToolBar();
}

// Ends markup in a fixed order: the canvas closes its markup first, then the bar goes, then the
// mouse returns to zoom mode. It works without a canvas or a bar too, skipping the steps that need
// them.
void CVORNChildFrame::OnCloseMarkup(wxCommandEvent&) {
  if (canvas != nullptr) canvas->CloseMarkup(true);
  if (markupToolBar != nullptr) {
    // The bar leaves the sizer before it is destroyed, and the cleared pointer lets the next
    // opening build a new one. The layout then gives its width back to the canvas.
    if (layout != nullptr) layout->Detach(markupToolBar);
    markupToolBar->Destroy();
    markupToolBar = nullptr;
    Layout();
  }
  markupOpen = false;
  // Set directly and not through SetMouseMode, so that the canvas is redrawn without the markup
  // before it applies the new mode.
  if (CVORNParentFrame* frame = GetMainFrame()) frame->mouseMode = kZoomMouseMode;
  if (canvas != nullptr) {
    canvas->Redraw(false);
    canvas->ApplyMouseMode();
  }
}

void CVORNChildFrame::OnOpenMarkup(wxCommandEvent&) {
  // The flag separates the two commands: false opens a markup file, true adds one to the markup
  // already there.
  if (canvas != nullptr) canvas->OpenMarkup(false);
}

void CVORNChildFrame::OnOpenAndAddMarkup(wxCommandEvent&) {
  if (canvas != nullptr) canvas->OpenMarkup(true);
}

void CVORNChildFrame::OnSaveMarkup(wxCommandEvent&) {
  if (canvas != nullptr) canvas->SaveMarkup();
}

void CVORNChildFrame::OnDeleteLastEntity(wxCommandEvent&) {
  if (canvas != nullptr) canvas->DeleteLastMarkupEntity();
}

// The four tool handlers do the same work: the event's id alone decides the tool, so the routing
// in the event table does not affect the result.
void CVORNChildFrame::OnMarkupTool(wxCommandEvent& event) { SelectMarkupTool(event.GetId()); }
void CVORNChildFrame::OnMarkupLine(wxCommandEvent& event) { SelectMarkupTool(event.GetId()); }
void CVORNChildFrame::OnMarkupPolyline(wxCommandEvent& event) { SelectMarkupTool(event.GetId()); }
void CVORNChildFrame::OnMarkupPolygon(wxCommandEvent& event) { SelectMarkupTool(event.GetId()); }

// These commands go straight to the canvas and leave the bar's pressed button as it is, since they
// act on markup entities and do not choose a tool.
void CVORNChildFrame::OnMarkupApply(wxCommandEvent&) {
  if (canvas != nullptr) canvas->MarkupApply();
}
void CVORNChildFrame::OnMarkupUndo(wxCommandEvent&) {
  if (canvas != nullptr) canvas->MarkupUndo();
}
void CVORNChildFrame::OnMarkupClearEntity(wxCommandEvent&) {
  if (canvas != nullptr) canvas->MarkupReset();
}
void CVORNChildFrame::OnMarkupFinalize(wxCommandEvent&) {
  if (canvas != nullptr) canvas->MarkupFinalize();
}
void CVORNChildFrame::OnMarkupMove(wxCommandEvent&) {
  if (canvas != nullptr) canvas->MarkupMove();
}
void CVORNChildFrame::OnMarkupEdit(wxCommandEvent&) {
  if (canvas != nullptr) canvas->MarkupEdit();
}
void CVORNChildFrame::OnMarkupDelete(wxCommandEvent&) {
  if (canvas != nullptr) canvas->MarkupDelete();
}

// --- layer settings

bool CVORNChildFrame::LoadLayerSettingsFile(wxString const& fileName) {
  if (canvas == nullptr) return false;
  // Read into a local list first, so a file that fails to load changes nothing in the view.
  std::vector<CVORNLayerDisplaySettings> records;
  CVORNLayerSettingsFile file(fileName);
  if (!file.Read(records)) {
    VORNMessageBox(wxString::Format("Could not load the layer settings file: \n%s\n\nPlease set "
                                    "the correct layer settings file\nor disable it in the "
                                    "Options dialog.",
                                    fileName),
                   "Failure", wxOK | wxICON_EXCLAMATION, this);
    return false;
  }
  // This window's own view: right after an open the toolkit may not yet have made this window
  // the active one, and the settings must not reach the window that was active before.
  VORNApplyLayerSettingsToView(canvas, records);
  return true;
}

// A missing chooser or a cancelled dialog ends the command without a message. A file that cannot
// be read is announced by LoadLayerSettingsFile itself, so its result is not needed here.
void CVORNChildFrame::LoadLayerSettings() {
  if (canvas == nullptr) return;
  CVORNFileChooser* chooser = VORNServiceRegistry().GetFileChooser();
  if (chooser == nullptr) return;
  wxString path;
  if (!chooser->ChooseFile(this, "Load layer settings", LayerSettingsFolder(),
                           DefaultLayerSettingsFile(), kLayerSettingsWildcard, path)) {
    return;
  }
  LoadLayerSettingsFile(path);
}

// Asks for the name first and takes the settings from the view only afterwards, so cancelling
// costs nothing.
void CVORNChildFrame::SaveLayerSettings() {
  if (canvas == nullptr) return;
  CVORNFileChooser* chooser = VORNServiceRegistry().GetFileChooser();
  if (chooser == nullptr) return;
  wxString path;
  if (!chooser->ChooseSaveFile(this, "Save layer settings", LayerSettingsFolder(),
                               DefaultLayerSettingsFile(), kLayerSettingsSaveWildcard, true,
                               path)) {
    return;
  }
  // The toolkit does not add the filter's extension to a name typed without one.
  const std::string chosen(path.fn_str());
  path = wxString(VORNLayerSettingsSavePath(chosen).c_str(), *wxConvFileName);
  std::vector<CVORNLayerDisplaySettings> records;
  // The file object is created only if the view delivered its records, so a failed take does not
  // touch an existing file. Failing to take and failing to write end in the same message below.
  bool done = GetMainFrame() != nullptr && VORNTakeLayerSettingsOfView(canvas, records);
  if (done) {
    CVORNLayerSettingsFile file(path);
    done = file.Write(records);
  }
  if (!done) {
    VORNMessageBox("Operation was completed with errors.", "Failure", wxOK | wxICON_EXCLAMATION,
                   this);
  }
}

// The folder comes from the main frame and so is shared by the document windows; without a frame
// it is an empty string.
wxString CVORNChildFrame::LayerSettingsFolder() const {
  CVORNParentFrame* frame = GetMainFrame();
  return frame != nullptr ? frame->lastFilePath : wxString();
}

// The suggested name is derived from the window title, using the same byte conversion as the save
// path.
wxString CVORNChildFrame::DefaultLayerSettingsFile() const {
  const std::string title(GetTitle().fn_str());
  return wxString(VORNDefaultLayerSettingsFileName(title).c_str(), *wxConvFileName);
}

// --- events

void CVORNChildFrame::OnActivate(wxActivateEvent&) {
  // Both activation and deactivation look at the window that is active at this moment.
  CVORNParentFrame* frame = GetMainFrame();
  if (frame == nullptr) return;
  frame->UpdateFileTypeStatus();
  frame->UpdateFiltersPanel(false);
  // GTK tells the tabs of a switch while the old one is still the active child: once the
  // switch is over, the frame looks again.
  frame->CallAfter([] {
    // Nothing is captured, because this window or the frame may be gone when the call runs. The
    // frame and its active window are looked up afresh, and without an active window the panel
    // gets a null canvas.
    if (CVORNParentFrame* later = GetMainFrame()) {
      later->UpdateFileTypeStatus();
      later->UpdateFiltersPanel(false);
      // The side window shows the markup panel of the active window's tool, or none.
      CVORNChildFrame* active = later->GetActiveDocumentWindow();
      VORNShowMarkupPanelOf(active != nullptr ? active->GetCanvas() : nullptr);
    }
  });
}

// The close is not vetoed: whatever CloseMarkup does, the window is destroyed afterwards. Destroy
// is needed because a handled close event does not remove the window by itself.
void CVORNChildFrame::OnCloseWindow(wxCloseEvent&) {
  if (CVORNParentFrame* frame = GetMainFrame()) frame->UpdateFiltersPanel(true);
  // The offer to save the markup runs here, while the window still stands; the view's
  // destructor only discards it.
  if (canvas != nullptr) canvas->CloseMarkup(true);
  Destroy();
}

// Reached in two ways: through the event table for wheel events sent to this window, and through
// the binding made in SetCanvas for those the canvas receives.
void CVORNChildFrame::OnMouseWheel(wxMouseEvent& event) {
  // Handled here: the event goes no further.
  if (canvas != nullptr) canvas->ZoomByWheel(event);
}
