// The main frame's construction, document state, command states and shutdown.

#include "parent_frame.h"

#include <wx/laywin.h>

#include "child_canvas.h"
#include "child_frame.h"
#include "command_states.h"
#include "convert_dialog.h"
#include "dynlib.h"
#include "export_entries.h"
#include "file_dialogs.h"
#include "format_text.h"
#include "grid.h"
#include "layer_info_arrays.h"
#include "markup_helper_window.h"
#include "measure_distance_dialog.h"
#include "program_callback.h"
#include "quillon_app.h"
#include "sash_window_top.h"
#include "select_structure_dialog.h"
#include "structure_view_calls.h"

namespace {

constexpr long kNoWindowMenu = wxFRAME_NO_WINDOW_MENU;
constexpr int kStatusFieldProgress = 0;
constexpr int kStatusFieldFileType = 2;
constexpr int kStatusFieldPosition = 3;

}  // namespace

wxBEGIN_EVENT_TABLE(CVORNParentFrame, wxMDIParentFrame)
  EVT_ACTIVATE(CVORNParentFrame::OnActivate)
  EVT_CLOSE(CVORNParentFrame::OnCloseWindow)
  EVT_MENU(5000, CVORNParentFrame::OnOpen)
  EVT_MENU(5006, CVORNParentFrame::OnFileExit)
  EVT_SIZE(CVORNParentFrame::OnSize)
  EVT_MOVE(CVORNParentFrame::OnMove)
  EVT_SASH_DRAGGED(1900, CVORNParentFrame::OnSashDrag)
  EVT_SASH_DRAGGED(1910, CVORNParentFrame::OnSashDrag)
  EVT_MENU(1060, CVORNParentFrame::OnAddFiles)
  EVT_MENU(1021, CVORNParentFrame::OnRecentFile1)
  EVT_MENU(1022, CVORNParentFrame::OnRecentFile2)
  EVT_MENU(1023, CVORNParentFrame::OnRecentFile3)
  EVT_MENU(1024, CVORNParentFrame::OnRecentFile4)
  EVT_MENU(1002, CVORNParentFrame::OnLoadLayerSettings)
  EVT_MENU(1008, CVORNParentFrame::OnSaveLayerSettings)
  EVT_MENU(1005, CVORNParentFrame::OnEditLayerSettings)
  EVT_MENU(1009, CVORNParentFrame::OnSavePicture)
  EVT_MENU(1040, CVORNParentFrame::OnOutlined)
  EVT_MENU(1041, CVORNParentFrame::OnFilled)
  EVT_MENU(1042, CVORNParentFrame::OnSolid)
  EVT_MENU(1045, CVORNParentFrame::OnColorDisplay)
  EVT_MENU(1046, CVORNParentFrame::OnBlackDisplay)
  EVT_MENU(1131, CVORNParentFrame::OnHideText)
  EVT_MENU(1132, CVORNParentFrame::OnIgnoreRotation)
  EVT_MENU(1133, CVORNParentFrame::OnRestoreTextDefault)
  EVT_MENU(1134, CVORNParentFrame::OnTextParameters)
  EVT_MENU(1136, CVORNParentFrame::OnGridEnable)
  EVT_MENU(1500, CVORNParentFrame::OnWindowClose)
  EVT_MENU(1501, CVORNParentFrame::OnWindowCloseAll)
  EVT_MENU(1502, CVORNParentFrame::OnWindowNext)
  EVT_MENU(1503, CVORNParentFrame::OnWindowPrevious)
  EVT_MENU(1504, CVORNParentFrame::OnWindowList)
  EVT_MENU(1700, CVORNParentFrame::OnEmptyCommand)
  EVT_MENU(5014, CVORNParentFrame::OnAbout)
  EVT_MENU(5010, CVORNParentFrame::OnPrint)
  EVT_MENU(5011, CVORNParentFrame::OnPrintSetup)
  EVT_MENU(5013, CVORNParentFrame::OnPrintPreview)
  EVT_MENU(1150, CVORNParentFrame::OnStructures)
  EVT_MENU(1160, CVORNParentFrame::OnLayers)
  EVT_MENU(1660, CVORNParentFrame::OnEnablePauseTool)
  EVT_MENU(1661, CVORNParentFrame::OnDisablePauseTool)
  EVT_MENU(1662, CVORNParentFrame::OnPressPauseTool)
  EVT_MENU(1663, CVORNParentFrame::OnReleasePauseTool)
  EVT_MENU(1664, CVORNParentFrame::OnEnableStopTool)
  EVT_MENU(1665, CVORNParentFrame::OnDisableStopTool)
  EVT_MENU(1666, CVORNParentFrame::OnPressStopTool)
  EVT_MENU(1667, CVORNParentFrame::OnReleaseStopTool)
  EVT_MENU(1220, CVORNParentFrame::OnMeasureToolVariant)
  EVT_MENU(1210, CVORNParentFrame::OnDistance)
  EVT_MENU(1240, CVORNParentFrame::OnUnspecifiedTool)
  EVT_MENU(1260, CVORNParentFrame::OnUnspecifiedTool)
  EVT_MENU(1270, CVORNParentFrame::OnUnspecifiedTool)
  EVT_MENU(1275, CVORNParentFrame::OnUnspecifiedTool)
  EVT_MENU(1330, CVORNParentFrame::OnConvert)
  EVT_MENU(1360, CVORNParentFrame::OnUnspecifiedTool)
  EVT_MENU(1361, CVORNParentFrame::OnUnspecifiedTool)
  EVT_MENU(1370, CVORNParentFrame::OnStartMarkup)
  EVT_MENU(1100, CVORNParentFrame::OnRefresh)
  EVT_MENU(1105, CVORNParentFrame::OnPauseRefreshing)
  EVT_MENU(1106, CVORNParentFrame::OnStopRefreshing)
  EVT_MENU(1110, CVORNParentFrame::OnZoomFit)
  EVT_MENU(1111, CVORNParentFrame::OnZoomX2)
  EVT_MENU(1112, CVORNParentFrame::OnZoomHalf)
  EVT_MENU(1114, CVORNParentFrame::OnZoomInitial)
  EVT_MENU(1115, CVORNParentFrame::OnZoomPrevious)
  EVT_MENU(1116, CVORNParentFrame::OnZoomNext)
  EVT_MENU(1117, CVORNParentFrame::OnZoomLast)
  EVT_MENU(1120, CVORNParentFrame::OnZoomMode)
  EVT_MENU(1121, CVORNParentFrame::OnPanMode)
  EVT_MENU(1122, CVORNParentFrame::OnMagnifyingGlassMode)
  EVT_MENU(1126, CVORNParentFrame::OnToolMode)
  EVT_MENU(1123, CVORNParentFrame::OnBirdsEye)
  EVT_MENU(1124, CVORNParentFrame::OnMagnifyingWindowMode)
  EVT_MENU(1125, CVORNParentFrame::OnMarkupMode)
  EVT_MENU(1905, CVORNParentFrame::OnShowHideFilters)
  EVT_COMBOBOX(1127, CVORNParentFrame::OnMeasureToolChoice)
  EVT_MENU(1650, CVORNParentFrame::OnUpdateCommandStates)
  EVT_MENU(1137, CVORNParentFrame::OnGridOptions)
  EVT_MENU(1155, CVORNParentFrame::OnOptions)
  EVT_DROP_FILES(CVORNParentFrame::OnDropFiles)
wxEND_EVENT_TABLE()

CVORNParentFrame::CVORNParentFrame(wxWindow* parent, wxWindowID id, wxString const& title,
                                   wxPoint const& pos, wxSize const& size, long style)
    : wxMDIParentFrame(parent, id, title, pos, size, style | wxCLIP_CHILDREN | kNoWindowMenu,
                       "frame") {
  lastNormalRect = GetRect();
#ifdef __WXGTK__
  // wxGTK would hold the first show back until the window manager reports its decorations and
  // then show the frame through a pass only a few pixels wide, which makes GTK warn about every
  // toolbar, spin button and scroll bar. Shown at once, the frame learns the decorations later
  // and SetOuterSize keeps its size.
  m_deferShow = false;
#endif
  // An absolute path beside the executable; a library that is missing leaves the frame
  // without one, and nothing is shown.
  appInterfaceLibrary = dynlib::LoadBesideExecutable("libmodelapi.so");
  printData = new wxPrintData;
  printData->SetPaperId(wxPAPER_LETTER);
  CreateFiltersPanel();
  // After a GDSII file opened into a new window: which of several TOP structures to show.
  InstallCanvasStructureViewCalls();
  // The view's Distance tool (1210, 1126 and the toolbar's choice).
  VORNInstallDistanceToolFactory();
  // The view's Layers dialog (1160).
  // The markup of the document views (1125, 1370 and the markup toolbar).
  VORNInstallMarkupControllerFactory();
  // The view's convert window (1330).
  VORNInstallConvertToolFactory();
  // Where a conversion to a picture (9) or to PostScript (14) goes: the exports, unless a test
  // put its own in place.
  if (!VORNServiceRegistry().GetSavePicture()) VORNServiceRegistry().SetSavePicture(&::SavePicture);
  if (!VORNServiceRegistry().GetSavePostScript())
    VORNServiceRegistry().SetSavePostScript(&::SavePostScript);
  VORNServiceRegistry().SetTopStructureChooser(
      [](CVORNChildCanvas* canvas) { AskForTopStructure(canvas, 1); });
  CreateSideLayoutWindow();
  applicationCallback = new CVORNApplicationCallback;
  ownFileFormatQuestion = std::make_unique<CVORNFileFormatDialogQuestion>();
  VORNServiceRegistry().SetFileFormatQuestion(ownFileFormatQuestion.get());
  SetFileChooser(std::make_unique<CVORNFileDialogChooser>());
  if (SVORNAppSettings* settings = GetAppSettings()) CopySettingsToLive(*settings, *this);
  DragAcceptFiles(true);
  SetDrawingHost(this);
  SetProgramServices(this);
}

CVORNParentFrame::~CVORNParentFrame() {
  Shutdown(false);
  delete printData;
  printData = nullptr;
  if (appInterfaceLibrary != nullptr) {
    dynlib::Free(appInterfaceLibrary);
    appInterfaceLibrary = nullptr;
  }
  delete applicationCallback;
  applicationCallback = nullptr;
  if (GetDrawingHost() == this) SetDrawingHost(nullptr);
  if (GetProgramServices() == this) SetProgramServices(nullptr);
  RemoveOwnRegistryEntries();
  // The windows the toolkit destroys with the frame must not reach it any more.
  ForgetMainFrame(this);
}

// --- the drawing host

SVORNDrawingSettings CVORNParentFrame::GetDrawingSettings() {
  SVORNDrawingSettings s;
  s.backgroundColor = {backgroundColor.red, backgroundColor.green, backgroundColor.blue, true};
  s.displayMode = displayMode;
  s.closedPolylinesFilled = closedPolylinesFilled;
  s.displayForceToBlack = displayForceToBlack;
  s.displayUseTransparency = displayUseTransparency;
  s.displayTransparencyValue = displayTransparencyValue;
  s.hideText = hideText;
  s.displayIgnoreTextTransformations = displayIgnoreTextTransformations;
  s.entityPixelThreshold = entityPixelThreshold;
  s.maxStructureDepth = maxStructureDepth;
  s.magnifyGlassZoomFactor = magnifyGlassZoomFactor;
  {
    wxCriticalSectionLocker lock(gridLock);
    s.gridShown = gridShown;
  }
  return s;
}

void CVORNParentFrame::SetStatusMessage(std::string const& text) {
  const wxString shown = wxString::From8BitData(text.data(), text.size());
  if (wxIsMainThread()) {
    SetStatusMessage(shown);
    return;
  }
  // A drawer thread may not touch the status bar; the frame outlives every drawing thread.
  CallAfter([this, shown] { SetStatusMessage(shown); });
}

void CVORNParentFrame::PostCommand(int id) {
  wxQueueEvent(this, new wxCommandEvent(wxEVT_MENU, id));
}

bool CVORNParentFrame::IsHiddenBehindMaximizedWindow(wxWindow* documentWindow) {
  wxMDIChildFrame* active = GetActiveChild();
  return active != nullptr && active != documentWindow && active->IsMaximized();
}

int CVORNParentFrame::SetupCanvasGrid(CVORNChildCanvas* canvas) {
  if (canvas == nullptr) return 0;
  SVORN2DBaseGrid grid;
  grid.SetGridSize(1.0, 1.0);
  grid.SetDisplayedStep(0.0, 0.0);
  grid.SetAttribute(0);
  canvas->SetGridEntity(&grid);
  return 1;
}

// --- layer information

bool CVORNParentFrame::GetLayerInfos(CVORNBaseApplicationInterface* document, int16_t& count,
                                     CVORNLayerInfo**& array, bool byId,
                                     unsigned long kindMask) {
  return ::GetLayerInfos(layerInfoLock, document, count, array, byId, kindMask);
}

bool CVORNParentFrame::FreeLayerInfos(int16_t& count, CVORNLayerInfo**& array) {
  return ::FreeLayerInfos(layerInfoLock, count, array);
}

bool CVORNParentFrame::CopyLayerInfos(int16_t& count, CVORNLayerInfo**& array,
                                      int16_t sourceCount, CVORNLayerInfo* const* source) {
  return ::CopyLayerInfos(count, array, sourceCount, source);
}

// --- texts

void CVORNParentFrame::SetStatusMessage(wxString const& text) {
  if (wxStatusBar* bar = GetStatusBar()) bar->SetStatusText(text, kStatusFieldProgress);
}

wxString CVORNParentFrame::GetFileTypeName(int type) { return ::GetFileTypeName(type); }

wxString CVORNParentFrame::FormatCoordinate(double value,
                                            CVORNBaseApplicationInterface* document) {
  return ::FormatCoordinate(value, document);
}

wxString CVORNParentFrame::GetLayerLabel(CVORNLayerInfo const* layer, int fileCount) {
  return ::GetLayerLabel(layer, fileCount);
}

void CVORNParentFrame::UpdateFileTypeStatus() {
  wxStatusBar* bar = GetStatusBar();
  if (bar == nullptr) return;
  CVORNChildFrame* window = GetActiveDocumentWindow();
  bar->SetStatusText(window != nullptr ? GetFileTypeName(window->GetFileType())
                                       : wxString("No file"),
                     kStatusFieldFileType);
}

void CVORNParentFrame::SetActiveFileType(int type) {
  // A group load reports types before its window exists; another window must not take them.
  if (!groupLoadRunning) {
    if (CVORNChildFrame* window = GetActiveDocumentWindow()) window->SetFileType(type);
  }
  if (wxStatusBar* bar = GetStatusBar()) bar->SetStatusText(GetFileTypeName(type), kStatusFieldFileType);
}

void CVORNParentFrame::ShowCursorPosition(double x, double y,
                                          CVORNBaseApplicationInterface* document) {
  if (wxStatusBar* bar = GetStatusBar()) {
    bar->SetStatusText(GetPositionText(x, y, document), kStatusFieldPosition);
  }
  UpdateFileTypeStatus();
}

void CVORNParentFrame::UpdateFilterStatus() {
  if (wxStatusBar* bar = GetStatusBar()) {
    bar->SetStatusText(GetFilterStatusText(entityPixelThreshold, maxStructureDepth), 1);
  }
}

void CVORNParentFrame::SetLayerSettingsAutoLoad(bool enable, wxString const& fileName, bool byId) {
  if (byId) {
    loadLayerSettingsAutoById = enable;
    layerSettingsFilenameById = fileName;
  } else {
    loadLayerSettingsAutoByName = enable;
    layerSettingsFilenameByName = fileName;
  }
}

// --- document windows

CVORNChildCanvas* CVORNParentFrame::GetActiveDocumentView(int* fileType) {
  CVORNChildFrame* window = GetActiveDocumentWindow();
  if (window == nullptr) return nullptr;
  if (fileType != nullptr) *fileType = window->GetFileType();
  return window->GetCanvas();
}

CVORNChildFrame* CVORNParentFrame::GetActiveDocumentWindow() {
  // A checked cast: wxDynamicCast converts before it checks the class.
  return dynamic_cast<CVORNChildFrame*>(GetActiveChild());
}

void CVORNParentFrame::RegisterDocumentWindow(CVORNChildFrame* window) {
  documentWindows.push_back(window);
}

void CVORNParentFrame::UnregisterDocumentWindow(CVORNChildFrame* window) {
  std::erase(documentWindows, window);
}

// --- command states

void CVORNParentFrame::UpdateCommandStates() {
  wxToolBar* toolBar = GetToolBar();
  if (toolBar == nullptr) return;

  SVORNCommandStateInput input;
  input.displayMode = displayMode;
  input.displayForceToBlack = displayForceToBlack;
  input.mouseMode = mouseMode;
  input.hideText = hideText;
  input.displayIgnoreTextTransformations = displayIgnoreTextTransformations;
  CVORNChildFrame* window = GetActiveDocumentWindow();
  if (window != nullptr) {
    input.documentWindowActive = true;
    input.isDrawing = window->IsDrawing();
    input.isDrawingPaused = window->IsDrawingPaused();
    input.canZoomPrevious = window->CanZoomPrevious();
    input.canZoomNext = window->CanZoomNext();
  }
  SVORNCommandStates const states = ComputeCommandStates(input);

  for (SVORNToolState const& tool : states.tools) {
    // The rules name 1125 (markup mode), which the main toolbar does not have.
    if (toolBar->FindById(tool.id) == nullptr) continue;
    if (tool.enabled) toolBar->EnableTool(tool.id, *tool.enabled);
    if (tool.pressed) toolBar->ToggleTool(tool.id, *tool.pressed);
  }
  if (measureToolCombo != nullptr) measureToolCombo->Enable(states.measureComboEnabled);

  if (window != nullptr && !states.viewMenu.empty()) {
    if (wxMenuBar* menuBar = window->GetMenuBar()) {
      const int viewIndex = menuBar->FindMenu("&View");
      wxMenu* view = viewIndex != wxNOT_FOUND ? menuBar->GetMenu(viewIndex) : nullptr;
      for (SVORNMenuItemState const& item : states.viewMenu) {
        wxMenuItem* menuItem = view != nullptr ? view->FindItem(item.id) : nullptr;
        if (menuItem == nullptr) continue;
        if (item.enabled) menuItem->Enable(*item.enabled);
        if (item.checked && menuItem->IsCheckable()) menuItem->Check(*item.checked);
      }
    }
  }

  UpdateFileTypeStatus();
  UpdateFiltersPanel(false);
}

bool CVORNParentFrame::UpdateFiltersPanel(bool detach) {
  if (filtersPanel == nullptr) return false;
  CVORNChildFrame* window = detach ? nullptr : GetActiveDocumentWindow();
  filtersPanel->AttachCanvas(window != nullptr ? window->GetCanvas() : nullptr);
  return true;
}

// --- handlers

void CVORNParentFrame::OnActivate(wxActivateEvent& event) {
  UpdateFileTypeStatus();
  // The toolkit still restores the focus.
  event.Skip();
}

void CVORNParentFrame::OnCloseWindow(wxCloseEvent& event) {
  if (Shutdown(true)) return;
  // A document window refused to close: the frame stays.
  if (event.CanVeto()) {
    event.Veto();
    return;
  }
  // The session ends and the frame must go whatever a window says.
  closing = true;
  Destroy();
}

void CVORNParentFrame::OnFileExit(wxCommandEvent&) { Shutdown(true); }

void CVORNParentFrame::OnUpdateCommandStates(wxCommandEvent&) { UpdateCommandStates(); }

void CVORNParentFrame::OnEnablePauseTool(wxCommandEvent&) { EnableToolBarTool(1105, true); }
void CVORNParentFrame::OnDisablePauseTool(wxCommandEvent&) { EnableToolBarTool(1105, false); }
void CVORNParentFrame::OnPressPauseTool(wxCommandEvent&) { ToggleToolBarTool(1105, true); }
void CVORNParentFrame::OnReleasePauseTool(wxCommandEvent&) { ToggleToolBarTool(1105, false); }
void CVORNParentFrame::OnEnableStopTool(wxCommandEvent&) { EnableToolBarTool(1106, true); }
void CVORNParentFrame::OnDisableStopTool(wxCommandEvent&) { EnableToolBarTool(1106, false); }
void CVORNParentFrame::OnPressStopTool(wxCommandEvent&) { ToggleToolBarTool(1106, true); }
void CVORNParentFrame::OnReleaseStopTool(wxCommandEvent&) { ToggleToolBarTool(1106, false); }

// --- shutdown

bool CVORNParentFrame::Shutdown(bool destroy) {
  closing = true;
  if (!CloseDocumentWindows()) {
    // Later windows that close must post their follow-up again.
    closing = false;
    return false;
  }
  if (applicationCallback != nullptr) {
    delete applicationCallback;
    applicationCallback = nullptr;
  }
  // Every view has joined its threads and deleted its document through the host by now.
  if (GetDrawingHost() == this) SetDrawingHost(nullptr);
  if (GetProgramServices() == this) SetProgramServices(nullptr);
  RemoveOwnRegistryEntries();
  if (appInterfaceLibrary != nullptr) {
    dynlib::Free(appInterfaceLibrary);
    appInterfaceLibrary = nullptr;
  }
  CopyBackSettings();
  if (destroy) Destroy();
  return true;
}

void CVORNParentFrame::RemoveOwnRegistryEntries() {
  CVORNServiceRegistry& registry = VORNServiceRegistry();
  if (registry.GetFileChooser() == fileChooser.get()) registry.SetFileChooser(nullptr);
  if (registry.GetFileFormatQuestion() == ownFileFormatQuestion.get())
    registry.SetFileFormatQuestion(nullptr);
  // The chooser of this frame, or a test's in its place: it asks nothing once the frame goes.
  registry.SetTopStructureChooser(nullptr);
}

bool CVORNParentFrame::CloseDocumentWindows() {
  while (!documentWindows.empty()) {
    // The active window first, else the oldest, so the loop ends only when none is left.
    CVORNChildFrame* window = GetActiveDocumentWindow();
    if (window == nullptr || std::find(documentWindows.begin(), documentWindows.end(), window) ==
                                 documentWindows.end()) {
      window = documentWindows.front();
    }
    // A document window is not top-level here: closing it deletes it at once. Only a window
    // that still exists may be destroyed, and nothing is deleted twice.
    wxWeakRef<CVORNChildFrame> alive(window);
    if (!window->Close(false)) return false;
    if (alive) alive->Destroy();
    if (alive) return false;
  }
  return true;
}

void CVORNParentFrame::CopyBackSettings() {
  SVORNAppSettings* settings = GetAppSettings();
  if (settings == nullptr) return;
  SVORNWindowState window;
  window.maximized = IsMaximized();
  // Restoring is asynchronous: the geometry comes from the last normal rectangle.
  if (IsMaximized() || IsIconized()) Restore();
  window.normalPosition = {lastNormalRect.x, lastNormalRect.y};
  window.normalSize = {lastNormalRect.width, lastNormalRect.height};
  CopyLiveToSettings(*this, window, maximizedRecorded, *settings);
}
