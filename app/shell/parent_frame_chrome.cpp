// The main frame's chrome: toolbar, status bar, menu bar without documents, layout and the
// tool helpers.

#include <algorithm>

#include <wx/laywin.h>

#include "format_text.h"
#include "parent_frame.h"
#include "sash_window_top.h"
#include "status_bar.h"
#include "toolbar_pictures.h"

namespace {

// Builds the main frame's toolbar, status bar, menu bar without documents and sash windows, and
// fits them together again when the frame changes size or a sash is dragged. Static tables list
// the tools and status fields, and loops turn them into controls. Placement goes through LayOut,
// which reads the default sizes stored in the sash windows, so a new size has to be stored before
// it runs. Size and move events also record the last normal rectangle. On GTK, SetOuterSize may
// leave a size pending, which OnSize applies once the window decorations are known.
struct SToolEntry {
  int id;
  wxItemKind kind;
  const char* shortHelp;
  const char* label;  // radio and check tools only; null: the short help
  bool separatorAfter;
};

// The main toolbar in order, without the combo box 1127, which stands between 1126 and 1905.
// The texts are the program's own, spelling included.
constexpr SToolEntry kTools[] = {
    {5000, wxITEM_NORMAL, "Open file", nullptr, true},
    {5010, wxITEM_NORMAL, "Print file", nullptr, false},
    {5013, wxITEM_NORMAL, "Preview file", nullptr, true},
    {1040, wxITEM_RADIO, "\"Outlined\" View", "Outlined", false},
    {1041, wxITEM_RADIO, "\"Filled\" View", "Filled", false},
    {1042, wxITEM_RADIO, "\"Solid\" View", "Solid", true},
    {1045, wxITEM_RADIO, "Color Display", nullptr, false},
    {1046, wxITEM_RADIO, "Black Display", nullptr, true},
    {1134, wxITEM_CHECK, "Text Parameters", nullptr, true},
    {1136, wxITEM_CHECK, "Show Grid", nullptr, true},
    {1110, wxITEM_NORMAL, "Zoom Fit", nullptr, false},
    {1111, wxITEM_NORMAL, "Zoom X2", nullptr, false},
    {1112, wxITEM_NORMAL, "Zoom 1/2", nullptr, true},
    {1114, wxITEM_NORMAL, "Zoom Initial", nullptr, false},
    {1115, wxITEM_NORMAL, "Zoom Previous", nullptr, false},
    {1105, wxITEM_CHECK, "Pause/Resume Refresing", nullptr, false},
    {1106, wxITEM_NORMAL, "Stop Refresing", nullptr, false},
    {1116, wxITEM_NORMAL, "Zoom Next", nullptr, false},
    {1117, wxITEM_NORMAL, "Zoom Last", nullptr, true},
    {1150, wxITEM_NORMAL, "Structures/Blocks Info", nullptr, false},
    {1160, wxITEM_NORMAL, "Layers", nullptr, true},
    {1123, wxITEM_NORMAL, "\"Bird's Eye\"", nullptr, true},
    {1120, wxITEM_RADIO, "\"Zoom\" Mode (default)", "Zoom", false},
    {1121, wxITEM_RADIO, "\"Pan\" Mode", "Pan", false},
    {1122, wxITEM_RADIO, "\"Magnifying Glass\" Mode", "Magnifying Glass", false},
    {1124, wxITEM_RADIO, "\"Magnifying Window\" Mode", "Magnifying Window", false},
    {1126, wxITEM_RADIO, "\"Tool\" Mode", "Select", false},
};
// Kept out of kTools because the combo box is added as a control between that table and this tool.
constexpr SToolEntry kLastTool = {1905, wxITEM_CHECK, "Show/Hide Filters", nullptr, true};

constexpr int kMeasureToolComboId = 1127;
// The order matters: the command handlers go by the selected index, and 0 must stay "Distance".
const char* const kMeasureToolChoices[] = {"Distance", "Angle", "Fill Ratio", "Entity Info"};

// Status fields: their nominal widths, and the longest text each must show in full.
constexpr int kStatusFieldCount = 4;
constexpr int kStatusMinimumWidths[kStatusFieldCount] = {100, 270, 150, 220};
// Paired by index with kStatusMinimumWidths; the wider of the two demands wins.
const char* const kStatusLongestTexts[kStatusFieldCount] = {
    "Loading: 100%",
    "Min. Ent. Size = 9999,  Max. Str. Level = infinite",
    "Picture (BMP, JPEG, PNG)",
    "Pos=(-123456.000000, -123456.000000)",
};
// Room around a field's text: the field's border and the status bar's text margins.
constexpr int kStatusTextPadding = 20;

// Normal tools get an empty label. The others use their own label or fall back on the short help:
// 1040 becomes "Outlined", while 1045, with a null label, becomes "Color Display".
void AddTool(wxToolBar* toolBar, SToolEntry const& entry) {
  const wxBitmap picture = GetToolbarPicture(entry.id);
  const wxString shortHelp = wxString::FromUTF8(entry.shortHelp);
  const wxString label = entry.kind == wxITEM_NORMAL
                             ? wxString()
                             : wxString::FromUTF8(entry.label != nullptr ? entry.label
                                                                         : entry.shortHelp);
  // No disabled picture is given, which leaves the greyed look to the toolkit.
  toolBar->AddTool(entry.id, label, picture, wxNullBitmap, entry.kind, shortHelp, wxString());
  if (entry.separatorAfter) toolBar->AddSeparator();
}

}  // namespace

void CVORNParentFrame::CreateMainToolBar() {
  // CreateToolBar also makes this the frame's toolbar, which is how GetToolBar finds it in the
  // helpers below.
  wxToolBar* toolBar = CreateToolBar(wxNO_BORDER | wxTB_HORIZONTAL | wxTB_FLAT, wxID_ANY, "toolBar");
  if (toolBar == nullptr) return;
  toolBar->SetToolBitmapSize(wxSize(16, 16));
  // Neighbouring radio tools form one group, so the separators matter: the one after 1042 keeps
  // the view modes 1040 to 1042 apart from the color pair 1045 and 1046.
  for (SToolEntry const& entry : kTools) AddTool(toolBar, entry);

  wxArrayString choices;
  for (const char* choice : kMeasureToolChoices) choices.Add(choice);
  measureToolCombo = new wxComboBox(toolBar, kMeasureToolComboId, wxString(), wxDefaultPosition,
                                    wxDefaultSize, choices, wxCB_DROPDOWN | wxCB_READONLY,
                                    wxDefaultValidator, "comboBox");
  // Selects "Distance" so that the tool mode has a valid choice from the start; setting it from
  // code sends no event.
  measureToolCombo->SetSelection(0);
  toolBar->AddControl(measureToolCombo);
  toolBar->AddSeparator();
  AddTool(toolBar, kLastTool);
  // Must follow the last added tool, since Realize is what makes the toolbar show its tools.
  toolBar->Realize();
}

// Called by the toolkit from within CreateStatusBar, so the frame gets its own status bar class.
// The field count set here must match the one later given to SetStatusWidths.
wxStatusBar* CVORNParentFrame::OnCreateStatusBar(int number, long style, wxWindowID id,
                                                 wxString const& name) {
  auto* bar = new CVORNStatusBar(this, id, style, name);
  bar->SetFieldsCount(number);
  return bar;
}

void CVORNParentFrame::CreateMainStatusBar() {
  wxStatusBar* bar = CreateStatusBar(kStatusFieldCount, wxSTB_DEFAULT_STYLE, wxID_ANY, "statusBar");
  if (bar == nullptr) return;
  // The nominal widths clip the texts in this platform's font, so every field is also as wide
  // as its longest text; the last field leaves room for the size grip.
  int widths[kStatusFieldCount];
  // Suppose the text of field 1 measures 240 pixels: with 20 of padding it needs 260, so the
  // minimum of 270 stands. At 300 pixels the field becomes 320 wide.
  for (int i = 0; i < kStatusFieldCount; ++i) {
    int padding = kStatusTextPadding;
    // The grip is taken to be as wide as the bar is high, but at least 20, so the last field's
    // padding is 40 or more.
    if (i == kStatusFieldCount - 1) padding += std::max(bar->GetSize().GetHeight(), 20);
    widths[i] = std::max(kStatusMinimumWidths[i],
                         bar->GetTextExtent(kStatusLongestTexts[i]).GetWidth() + padding);
  }
  // Positive widths are fixed pixel widths; negative ones would mean shares of the free space.
  bar->SetStatusWidths(kStatusFieldCount, widths);
  // Field 2 names the active document's type from the start, before the first activation.
  UpdateFileTypeStatus();
}

// The bar is returned unattached; the caller has to give it to a frame, which then owns it.
wxMenuBar* CVORNParentFrame::CreateNoDocumentMenuBar() {
  auto* recent = new wxMenu;
  for (int i = 0; i < kRecentFileCount; ++i) {
    // These are placeholders such as "&1  "; SetRecentFileLabels later replaces them by id, from
    // 1021 upwards.
    recent->Append(1021 + i, wxString::Format("&%d  ", i + 1));
  }
  auto* file = new wxMenu;
  file->Append(5000, "&Open...\tCtrl-X");
  file->AppendSeparator();
  file->Append(1005, "&Edit Layer Settings...");
  file->Enable(1005, false);
  file->AppendSeparator();
  file->Append(1020, "Recent &Files", recent);
  file->AppendSeparator();
  file->Append(5006, "E&xit\tAlt-X");

  auto* tools = new wxMenu;
  tools->Append(1155, "&Options...\tCtrl-O");
  tools->AppendSeparator();
  tools->Append(1360, "GDS Boo&lean...");
  tools->Append(1361, "GDS Com&pare...");
  for (int id : kUnspecifiedTools) {
    // The list is shared with the document windows' menu bar, and Enable expects an existing item,
    // hence the test.
    if (tools->FindItem(id) != nullptr) tools->Enable(id, false);
  }

  auto* help = new wxMenu;
  help->Append(5014, "&About...\tF1");

  auto* bar = new wxMenuBar;
  bar->Append(file, "&File");
  bar->Append(tools, "&Tools");
  bar->Append(help, "&Help");
  return bar;
}

wxString CVORNParentFrame::GetRecentFileLabel(int index) const {
  // The leading :: is needed because this member hides the free function of the same name.
  return ::GetRecentFileLabel(lastLoadedFiles, index);
}

// Returns false when there is no bar or no File menu; true does not mean that a label changed.
bool CVORNParentFrame::SetRecentFileLabels(wxMenuBar* menuBar) {
  if (menuBar == nullptr) return false;
  const int fileIndex = menuBar->FindMenu("&File");
  if (fileIndex == wxNOT_FOUND) return false;
  wxMenu* file = menuBar->GetMenu(fileIndex);
  for (int i = 0; i < kRecentFileCount; ++i) {
    // Both calls also search submenus, so the items under "Recent Files" are reached from the File
    // menu.
    if (file->FindItem(1021 + i) != nullptr) file->SetLabel(1021 + i, GetRecentFileLabel(i));
  }
  return true;
}

void CVORNParentFrame::UpdateRecentFilesMenu() { SetRecentFileLabels(GetMenuBar()); }

void CVORNParentFrame::EnableToolBarTool(int id, bool enable) {
  if (wxToolBar* toolBar = GetToolBar()) toolBar->EnableTool(id, enable);
}

// Toggling from code sends no command event, so a handler may call this without running itself
// again.
void CVORNParentFrame::ToggleToolBarTool(int id, bool pressed) {
  if (wxToolBar* toolBar = GetToolBar()) toolBar->ToggleTool(id, pressed);
}

bool CVORNParentFrame::CreateSideLayoutWindow() {
  // A repeated call replaces the window; clearing the pointer keeps the null tests elsewhere
  // meaningful.
  if (sideLayoutWindow != nullptr) {
    sideLayoutWindow->Destroy();
    sideLayoutWindow = nullptr;
  }
  sideLayoutWindow = new wxSashLayoutWindow(this, 1910, wxDefaultPosition, wxDefaultSize,
                                            wxNO_BORDER | wxCLIP_CHILDREN | wxSW_3D,
                                            "layoutWindow");
  sideLayoutWindow->SetAlignment(wxLAYOUT_RIGHT);
  // Right alignment with vertical orientation makes a strip along the right edge: the layout takes
  // its width from the default size and stretches its height.
  sideLayoutWindow->SetOrientation(wxLAYOUT_VERTICAL);
  // No width until the markup properties panel sizes it.
  sideLayoutWindow->SetDefaultSize(wxSize(0, 1000));
  return true;
}

bool CVORNParentFrame::CreateFiltersPanel() {
  if (filtersPanel != nullptr) {
    filtersPanel->Destroy();
    filtersPanel = nullptr;
  }
  filtersPanel = new CVORNSashWindowTop(this);
  return true;
}

// The algorithm serves the sash windows in creation order and gives the remaining area to the MDI
// client window.
void CVORNParentFrame::LayOut() {
  wxLayoutAlgorithm layout;
  layout.LayoutMDIFrame(this);
}

void CVORNParentFrame::TrackNormalRect() {
  // In these states the rectangle is not the one to restore, so the previous value is kept.
  if (IsMaximized() || IsIconized() || IsFullScreen()) return;
  lastNormalRect = GetRect();
}

#ifdef __WXGTK__
bool CVORNParentFrame::DecorationsKnown() const {
  // All four sides at zero count as not yet known; a single nonzero side is enough.
  return m_decorSize.left != 0 || m_decorSize.right != 0 || m_decorSize.top != 0 ||
         m_decorSize.bottom != 0;
}
#endif

void CVORNParentFrame::SetOuterSize(wxSize size) {
  SetSize(size);
#ifdef __WXGTK__
  // wxDefaultSize means nothing is pending. If 1000x700 is asked for too early and the decorations
  // make it 1000x730, OnSize sees the difference and asks for 1000x700 again.
  outerSizeAwaitingDecorations = DecorationsKnown() ? wxDefaultSize : size;
#endif
}

void CVORNParentFrame::OnSize(wxSizeEvent&) {
#ifdef __WXGTK__
  // Once the decorations are known wxGTK adds them to the frame's size: set the size again.
  if (outerSizeAwaitingDecorations != wxDefaultSize && DecorationsKnown() &&
      GetSize() != outerSizeAwaitingDecorations) {
    // Copied and cleared before the resize is queued, so the size event it causes does not queue
    // another. A maximized or full-screen frame drops the wish.
    wxSize const wanted = outerSizeAwaitingDecorations;
    outerSizeAwaitingDecorations = wxDefaultSize;
    if (!IsMaximized() && !IsFullScreen()) {
      // After the resize the toolkit has queued for the decorations.
      CallAfter([this, wanted] { SetSize(wanted); });
    }
  }
#endif
  TrackNormalRect();
  LayOut();
}

void CVORNParentFrame::OnMove(wxMoveEvent& event) {
  TrackNormalRect();
  // Skipping lets the toolkit do its own move handling too.
  event.Skip();
}

void CVORNParentFrame::OnSashDrag(wxSashEvent& event) {
  if (event.GetDragStatus() == wxSASH_STATUS_OUT_OF_RANGE) return;
  // The strip's new size is only stored here; the layout below applies it. Any other id needs the
  // side window to exist.
  if (event.GetId() == 1900) {
    if (filtersPanel != nullptr) {
      filtersPanel->SetDefaultSize(
          wxSize(event.GetDragRect().width, event.GetDragRect().height));
    }
  } else if (sideLayoutWindow == nullptr) {
    return;
  }
  LayOut();
  if (wxMDIClientWindowBase* client = GetClientWindow()) client->Refresh(true);
}

// Call after changing the side window's default size, as the layout reads it.
void CVORNParentFrame::LayoutSideWindow() {
  LayOut();
  if (wxWindow* client = GetClientWindow()) client->Refresh();
}
