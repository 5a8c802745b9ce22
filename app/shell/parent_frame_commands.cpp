// The main frame's commands: display modes and text options, the grid switch, the forwards
// to the active document window, the mouse modes and the measure tools, the window commands,
// Add Files, printing, About.
//
// Most handlers act on the active document window (the toolkit's active MDI child when it is
// a CVORNChildFrame) and do nothing without one.

#include <wx/choicdlg.h>
#include <wx/printdlg.h>
#include <wx/weakref.h>

#include <algorithm>

#include "child_canvas.h"
#include "child_frame.h"
#include "command_states.h"
#include "file_dialogs.h"
#include "layer_settings_wizard.h"
#include "opening_rules.h"
#include "parent_frame.h"
#include "quillon_version.h"
#include "sash_window_top.h"

namespace {

constexpr int kTextParametersTool = 1134;
constexpr int kGridTool = 1136;
constexpr int kToolModeCommand = 1126;
constexpr int kDistanceChoice = 0;

// Item 1136 of a document window's "&View" menu, or null.
wxMenuItem* GridMenuItem(CVORNChildFrame* window) {
  wxMenuBar* bar = window->GetMenuBar();
  if (bar == nullptr) return nullptr;
  const int index = bar->FindMenu("&View");
  if (index == wxNOT_FOUND) return nullptr;
  return bar->GetMenu(index)->FindItem(kGridTool);
}

}  // namespace

// --- helpers

void CVORNParentFrame::SetToolMode() {
  mouseMode = kToolMouseMode;
  ShowMouseModeTool();
  if (CVORNChildFrame* window = GetActiveDocumentWindow()) window->SetToolMode();
}

void CVORNParentFrame::SetMarkupMode() {
  mouseMode = kMarkupMouseMode;
  ShowMouseModeTool();
  if (CVORNChildFrame* window = GetActiveDocumentWindow()) window->SetMarkupMode();
}

bool CVORNParentFrame::CloseAllDocuments() { return CloseDocumentWindows(); }

void CVORNParentFrame::ApplyDisplayChange() {
  UpdateCommandStates();
  if (CVORNChildFrame* window = GetActiveDocumentWindow()) window->RefreshDisplay(true);
}

void CVORNParentFrame::ShowMouseModeTool() {
  // A mode chosen from a menu or by another window leaves the radio tools as they were.
  wxToolBar* toolBar = GetToolBar();
  if (toolBar == nullptr) return;
  const int pressed = GetMouseModeTool(mouseMode);
  for (int id : kMouseModeTools) {
    if (toolBar->FindById(id) != nullptr) toolBar->ToggleTool(id, id == pressed);
  }
}

void CVORNParentFrame::OpenMeasureTool(CVORNChildFrame* window, int selection) {
  // "Angle", "Fill Ratio" and "Entity Info" name tools the program does not have: they open
  // nothing, as any other value does.
  if (selection == kDistanceChoice) window->ShowDistanceTool();
}

// --- display changes

void CVORNParentFrame::OnOutlined(wxCommandEvent&) {
  displayMode = 1;
  ApplyDisplayChange();
}

void CVORNParentFrame::OnFilled(wxCommandEvent&) {
  displayMode = 2;
  ApplyDisplayChange();
}

void CVORNParentFrame::OnSolid(wxCommandEvent&) {
  displayMode = 3;
  ApplyDisplayChange();
}

void CVORNParentFrame::OnColorDisplay(wxCommandEvent&) {
  displayForceToBlack = false;
  ApplyDisplayChange();
}

void CVORNParentFrame::OnBlackDisplay(wxCommandEvent&) {
  displayForceToBlack = true;
  ApplyDisplayChange();
}

void CVORNParentFrame::OnHideText(wxCommandEvent&) {
  hideText = !hideText;
  ApplyDisplayChange();
}

void CVORNParentFrame::OnIgnoreRotation(wxCommandEvent&) {
  displayIgnoreTextTransformations = !displayIgnoreTextTransformations;
  ApplyDisplayChange();
}

void CVORNParentFrame::OnRestoreTextDefault(wxCommandEvent&) {
  if (!hideText && !displayIgnoreTextTransformations) return;
  hideText = false;
  displayIgnoreTextTransformations = false;
  ApplyDisplayChange();
}

wxMenu* CVORNParentFrame::CreateTextParametersMenu() const {
  auto* menu = new wxMenu;
  menu->AppendCheckItem(1131, "&Hide Text", wxString());
  menu->AppendCheckItem(1132, "&Ignore Rotation", wxString());
  menu->AppendSeparator();
  menu->Append(1133, "&Restore Default", wxString());
  menu->Check(1131, hideText);
  menu->Check(1132, displayIgnoreTextTransformations);
  menu->Enable(1132, !hideText);
  return menu;
}

void CVORNParentFrame::OnTextParameters(wxCommandEvent&) {
  std::unique_ptr<wxMenu> menu(CreateTextParametersMenu());
  // A chosen item comes back to this frame as its ordinary command.
  if (textParametersPopup) {
    textParametersPopup(*menu);
  } else {
    PopupMenu(menu.get());
  }
  ToggleToolBarTool(kTextParametersTool, false);
}

// --- grid

void CVORNParentFrame::OnGridEnable(wxCommandEvent&) {
  bool shown = false;
  {
    wxCriticalSectionLocker lock(gridLock);
    gridShown = !gridShown;
    shown = gridShown;
    // The flag is program-wide: every document window's menu shows it, not only the active
    // one's.
    for (CVORNChildFrame* window : documentWindows) {
      if (wxMenuItem* item = GridMenuItem(window)) item->Check(shown);
    }
  }
  // A posted 1136 (after the grid options) does not toggle the tool, and the command states
  // never press it: the tool follows the flag here.
  ToggleToolBarTool(kGridTool, shown);
  // The repaint reads the flag under the lock; it is asked for once the lock is left.
  if (CVORNChildFrame* window = GetActiveDocumentWindow()) window->RefreshDisplay(false);
}

// --- forwards to the document window

void CVORNParentFrame::OnLoadLayerSettings(wxCommandEvent&) {
  if (CVORNChildFrame* window = GetActiveDocumentWindow()) window->LoadLayerSettings();
}

void CVORNParentFrame::OnSaveLayerSettings(wxCommandEvent&) {
  if (CVORNChildFrame* window = GetActiveDocumentWindow()) window->SaveLayerSettings();
}

void CVORNParentFrame::OnEditLayerSettings(wxCommandEvent&) {
  // The wizard is modeless and destroys itself; one stays open at a time.
  if (wxWindow* open = layerSettingsWizard.get(); open != nullptr && !open->IsBeingDeleted()) {
    open->Show();
    open->Raise();
    return;
  }
  auto* wizard = new CVORNLayerSettingsWizard(0);
  layerSettingsWizard = wizard;
  wizard->Start(1);
}

void CVORNParentFrame::OnSavePicture(wxCommandEvent&) {
  if (CVORNChildFrame* window = GetActiveDocumentWindow()) window->SavePicture();
}

void CVORNParentFrame::OnPrint(wxCommandEvent&) {
  if (CVORNChildFrame* window = GetActiveDocumentWindow()) window->PrintWithOptions();
}

void CVORNParentFrame::OnPrintPreview(wxCommandEvent&) {
  if (CVORNChildFrame* window = GetActiveDocumentWindow()) window->PrintPreview();
}

void CVORNParentFrame::OnStructures(wxCommandEvent&) {
  if (CVORNChildFrame* window = GetActiveDocumentWindow()) window->ShowStructuresWindow();
}

void CVORNParentFrame::OnLayers(wxCommandEvent&) {
  if (CVORNChildFrame* window = GetActiveDocumentWindow()) window->ShowLayersDialog();
}

void CVORNParentFrame::OnBirdsEye(wxCommandEvent&) {
  if (CVORNChildFrame* window = GetActiveDocumentWindow()) window->ShowBirdsEye();
}

void CVORNParentFrame::OnConvert(wxCommandEvent&) {
  if (CVORNChildFrame* window = GetActiveDocumentWindow()) window->ShowConvertWindow();
}

void CVORNParentFrame::OnStartMarkup(wxCommandEvent&) {
  if (CVORNChildFrame* window = GetActiveDocumentWindow()) window->StartMarkup();
}

void CVORNParentFrame::OnRefresh(wxCommandEvent&) {
  if (CVORNChildFrame* window = GetActiveDocumentWindow()) window->RefreshView();
}

void CVORNParentFrame::OnPauseRefreshing(wxCommandEvent&) {
  if (CVORNChildFrame* window = GetActiveDocumentWindow()) window->TogglePauseRefreshing();
}

void CVORNParentFrame::OnStopRefreshing(wxCommandEvent&) {
  if (CVORNChildFrame* window = GetActiveDocumentWindow()) window->StopRefreshing();
}

void CVORNParentFrame::OnZoomFit(wxCommandEvent&) {
  if (CVORNChildFrame* window = GetActiveDocumentWindow()) window->ZoomFit();
}

void CVORNParentFrame::OnZoomX2(wxCommandEvent&) {
  if (CVORNChildFrame* window = GetActiveDocumentWindow()) window->ZoomX2();
}

void CVORNParentFrame::OnZoomHalf(wxCommandEvent&) {
  if (CVORNChildFrame* window = GetActiveDocumentWindow()) window->ZoomHalf();
}

// The view keeps no zoom history: these stay disabled and do nothing.
void CVORNParentFrame::OnZoomInitial(wxCommandEvent&) {}
void CVORNParentFrame::OnZoomPrevious(wxCommandEvent&) {}
void CVORNParentFrame::OnZoomNext(wxCommandEvent&) {}
void CVORNParentFrame::OnZoomLast(wxCommandEvent&) {}

// Angle, Fill Ratio, Entity Info, Entity Counter, GDS Boolean and GDS Compare: the program has
// no such tools, so their items are disabled in every menu bar and the command does nothing.
void CVORNParentFrame::OnUnspecifiedTool(wxCommandEvent&) {}

void CVORNParentFrame::OnEmptyCommand(wxCommandEvent&) {}

// --- mouse modes and measure tools

void CVORNParentFrame::OnZoomMode(wxCommandEvent&) {
  mouseMode = kZoomMouseMode;
  ShowMouseModeTool();
  // Every view takes the zoom mode, not only the active one.
  for (CVORNChildFrame* window : std::vector<CVORNChildFrame*>(documentWindows)) {
    window->SetZoomMode();
  }
}

void CVORNParentFrame::OnPanMode(wxCommandEvent&) {
  mouseMode = kPanMouseMode;
  ShowMouseModeTool();
  if (CVORNChildFrame* window = GetActiveDocumentWindow()) window->SetPanMode();
}

void CVORNParentFrame::OnMagnifyingGlassMode(wxCommandEvent&) {
  mouseMode = kMagnifyingGlassMouseMode;
  ShowMouseModeTool();
  if (CVORNChildFrame* window = GetActiveDocumentWindow()) window->SetMagnifyingGlassMode();
}

void CVORNParentFrame::OnMagnifyingWindowMode(wxCommandEvent&) {
  mouseMode = kMagnifyingWindowMouseMode;
  ShowMouseModeTool();
  if (CVORNChildFrame* window = GetActiveDocumentWindow()) window->SetMagnifyingWindowMode();
}

void CVORNParentFrame::OnMarkupMode(wxCommandEvent&) { SetMarkupMode(); }

void CVORNParentFrame::OnToolMode(wxCommandEvent&) {
  CVORNChildFrame* window = GetActiveDocumentWindow();
  if (measureToolCombo == nullptr || window == nullptr) return;
  OpenMeasureTool(window, measureToolCombo->GetSelection());
  SetToolMode();
}

void CVORNParentFrame::OnMeasureToolChoice(wxCommandEvent&) {
  CVORNChildFrame* window = GetActiveDocumentWindow();
  if (measureToolCombo == nullptr || window == nullptr) return;
  OpenMeasureTool(window, measureToolCombo->GetSelection());
  SetToolMode();
  wxQueueEvent(this, new wxCommandEvent(wxEVT_MENU, kToolModeCommand));
}

void CVORNParentFrame::StartDistanceTool(bool variant) {
  if (measureToolCombo != nullptr) {
    measureToolCombo->SetSelection(kDistanceChoice);
    measureToolCombo->Refresh();
  }
  if (CVORNChildFrame* window = GetActiveDocumentWindow()) {
    if (variant) {
      window->ShowMeasureToolVariant();
    } else {
      window->ShowDistanceTool();
    }
  }
  SetToolMode();
  wxQueueEvent(this, new wxCommandEvent(wxEVT_MENU, kToolModeCommand));
}

void CVORNParentFrame::OnDistance(wxCommandEvent&) { StartDistanceTool(false); }

void CVORNParentFrame::OnMeasureToolVariant(wxCommandEvent&) { StartDistanceTool(true); }

// --- Filters strip

void CVORNParentFrame::OnShowHideFilters(wxCommandEvent&) {
  if (filtersPanel == nullptr) return;
  filtersPanel->ToggleShown(filtersShown);
  if (wxMDIClientWindowBase* client = GetClientWindow()) client->Refresh(true);
}

// --- windows

void CVORNParentFrame::OnWindowClose(wxCommandEvent&) {
  wxMDIChildFrame* active = GetActiveChild();
  if (active == nullptr) return;
  // On GTK closing an MDI child deletes it at once; only a window that still exists may be
  // destroyed, so nothing is freed twice.
  wxWeakRef<wxMDIChildFrame> alive(active);
  if (!active->Close(false)) return;
  if (alive) alive->Destroy();
  if (CVORNChildFrame* window = GetActiveDocumentWindow()) window->ApplyMouseMode();
}

void CVORNParentFrame::OnWindowCloseAll(wxCommandEvent&) { CloseAllDocuments(); }

void CVORNParentFrame::ActivateNeighbour(int step) {
  // The document windows are the pages of the client notebook in creation order; the step
  // goes round from the last to the first and back, as the MDI commands do.
  const std::vector<CVORNChildFrame*>& windows = documentWindows;
  if (windows.empty()) return;
  auto found = std::find(windows.begin(), windows.end(), GetActiveDocumentWindow());
  const int count = static_cast<int>(windows.size());
  const int current = found != windows.end() ? static_cast<int>(found - windows.begin()) : 0;
  CVORNChildFrame* next = windows[static_cast<size_t>((current + step + count) % count)];
  next->Activate();
  next->ApplyMouseMode();
}

void CVORNParentFrame::OnWindowNext(wxCommandEvent&) { ActivateNeighbour(1); }

void CVORNParentFrame::OnWindowPrevious(wxCommandEvent&) { ActivateNeighbour(-1); }

void CVORNParentFrame::OnWindowList(wxCommandEvent&) {
  // With no document window there is nothing to choose (the toolkit refuses to preselect an
  // entry of an empty list).
  if (documentWindows.empty()) return;
  const std::vector<CVORNChildFrame*> windows = documentWindows;
  wxArrayString titles;
  for (CVORNChildFrame* window : windows) titles.Add(window->GetTitle());
  auto found = std::find(windows.begin(), windows.end(), GetActiveDocumentWindow());
  const bool activeFound = found != windows.end();
  const int activeIndex = activeFound ? static_cast<int>(found - windows.begin()) : 0;

  wxSingleChoiceDialog dialog(this, "Select window:", "Windows", titles,
                              static_cast<void**>(nullptr), wxCHOICEDLG_STYLE);
  dialog.SetSelection(activeIndex);
  if (dialog.ShowModal() != wxID_OK) return;
  const int chosen = dialog.GetSelection();
  if (!activeFound || chosen == activeIndex || chosen < 0 ||
      chosen >= static_cast<int>(windows.size())) {
    return;
  }
  // A window may have gone while the list was shown.
  CVORNChildFrame* window = windows[static_cast<size_t>(chosen)];
  if (std::find(documentWindows.begin(), documentWindows.end(), window) == documentWindows.end()) {
    return;
  }
  window->Activate();
  window->ApplyMouseMode();
}

// --- files

void CVORNParentFrame::OnAddFiles(wxCommandEvent&) {
  CVORNChildFrame* active = GetActiveDocumentWindow();
  CVORNFileChooser* chooser = GetFileChooser();
  if (active == nullptr || chooser == nullptr) return;
  wxArrayString paths;
  if (!chooser->ChooseFiles(this, "Add files", lastFilePath, paths)) return;
  wxWeakRef<CVORNChildFrame> window(active);
  for (wxString const& path : paths) {
    // A load may ask the user; the window may not outlive the question.
    if (!window) return;
    const wxFileName file(path);
    // A failed file says nothing here; the next one follows.
    if (window->AddFile(file.GetFullPath())) lastFilePath = GetLastFilePathOf(file);
  }
}

// --- printing

void CVORNParentFrame::OnPrintSetup(wxCommandEvent&) {
  if (printData == nullptr) return;
  wxPageSetupDialogData data(*printData);
  wxPageSetupDialog dialog(this, &data);
  if (dialog.ShowModal() != wxID_OK) return;
  SetPrintData(dialog.GetPageSetupDialogData().GetPrintData());
}

void CVORNParentFrame::SetPrintData(wxPrintData const& data) {
  if (printData != nullptr) *printData = data;
}

// --- about

void CVORNParentFrame::OnAbout(wxCommandEvent&) {
  // wxMessageBox adds the information icon to a style without one.
  wxMessageBox("Quillon -- Version " QUILLON_VERSION "\n\nCorvanex, Inc.", "About Quillon",
               wxOK | wxCENTRE | wxICON_NONE, this);
}
