// The main frame makes the document windows: each with its icon and its own menu bar, which
// replaces the frame's menus while the window is active, and its canvas.

#include "child_canvas.h"
#include "child_frame.h"
#include "parent_frame.h"
#include "program_callback.h"
#include "save_dispatcher.h"
#include "vorn_options.h"

#include "pictures/qln_ico.xpm.h"

namespace {

// One entry of a document window's menu: an item, a separator (id 0) or a submenu.
struct SMenuEntry {
  // Decides how BuildMenu treats the entry, and otherwise becomes the command id of the item.
  int id;
  // May be null for a separator, which never reads it. "&" marks the mnemonic and a tab starts the
  // shortcut.
  char const* label;
  // Used for plain items; an entry with a submenu ignores it.
  wxItemKind kind = wxITEM_NORMAL;
  // The list does not own its entries: they live until the end of the full expression that calls
  // BuildMenu. Keeping such a list for later use would leave it dangling.
  std::initializer_list<SMenuEntry> submenu = {};
};

constexpr int kSeparator = 0;
// This id makes BuildMenu generate the submenu itself, with item ids from 1021, so the entry needs
// no list of its own.
constexpr int kRecentFilesMenu = 1020;

// Builds the menu in list order and calls itself for submenus: entry 1130 "&Text" yields a nested
// menu with 1131, 1132, a separator and 1133. The caller owns the result until it is attached to a
// bar or another menu.
wxMenu* BuildMenu(std::initializer_list<SMenuEntry> entries,
                  CVORNParentFrame const& frame) {
  auto* menu = new wxMenu;
  for (SMenuEntry const& entry : entries) {
    // Tested first, because a separator has no label to pass on.
    if (entry.id == kSeparator) {
      menu->AppendSeparator();
    } else if (entry.id == kRecentFilesMenu) {
      auto* recent = new wxMenu;
      for (int i = 0; i < kRecentFileCount; ++i) {
        // The labels are taken from the frame as they are now, so a new window starts with the
        // current recent files.
        recent->Append(1021 + i, frame.GetRecentFileLabel(i), wxString());
      }
      menu->Append(entry.id, entry.label, recent, wxString());
    } else if (entry.submenu.size() > 0) {
      menu->Append(entry.id, entry.label, BuildMenu(entry.submenu, frame), wxString());
    } else {
      // The empty string is the help text, which comes before the kind in this overload.
      menu->Append(entry.id, entry.label, wxString(), entry.kind);
    }
  }
  return menu;
}

}  // namespace

// Makes a fresh bar on each call, since a menu bar belongs to a single frame. The check marks are
// set from the frame's present flags; later changes have to be carried into the existing bars
// separately.
wxMenuBar* CVORNParentFrame::CreateDocumentMenuBar() {
  wxMenu* file = BuildMenu({{5000, "&Open...\tCtrl-X"},
                            {1060, "&Add Files...\tCtrl-F"},
                            {kSeparator, nullptr},
                            {1002, "Load &Layer Settings..."},
                            {1008, "Save La&yer Settings..."},
                            {1005, "&Edit Layer Settings..."},
                            {kSeparator, nullptr},
                            {1009, "Save P&icture..."},
                            {kSeparator, nullptr},
                            {5010, "&Print...\tCtrl-P"},
                            {5011, "Print &Setup..."},
                            {5013, "Print Pre&view...\tCtrl-V"},
                            {kSeparator, nullptr},
                            {kRecentFilesMenu, "Recent &Files"},
                            {kSeparator, nullptr},
                            {1330, "Co&nvert..."},
                            {kSeparator, nullptr},
                            {5006, "E&xit\tAlt-X"}},
                           *this);
  // The zoom, text and grid ids are those of the toolbar, so menu and toolbar reach the same
  // commands.
  wxMenu* view = BuildMenu({{1100, "&Refresh\tCtrl-R"},
                            {kSeparator, nullptr},
                            {1110, "Zoom &Fit\tCtrl-Z"},
                            {1111, "Zoom &X2\t+"},
                            {1112, "&Zoom 1/2\t-"},
                            {kSeparator, nullptr},
                            {1114, "Zoom &Initial"},
                            {1115, "Zoom &Previous"},
                            {1116, "Zoom &Next"},
                            {1117, "Zoom &Last"},
                            {kSeparator, nullptr},
                            {1130,
                             "&Text",
                             wxITEM_NORMAL,
                             {{1131, "&Hide Text", wxITEM_CHECK},
                              {1132, "&Ignore Rotation", wxITEM_CHECK},
                              {kSeparator, nullptr},
                              {1133, "&Restore Default"}}},
                            {kSeparator, nullptr},
                            {1135,
                             "&Grid",
                             wxITEM_NORMAL,
                             {{1136, "&Enable\tCtrl-G", wxITEM_CHECK}, {1137, "&Options..."}}}},
                           *this);
  // Check searches submenus as well, and the items must be of kind wxITEM_CHECK, as 1131 and 1132
  // are under "&Text".
  view->Check(1131, hideText);
  view->Check(1132, displayIgnoreTextTransformations);
  {
    // The grid switch is program-wide: a window made while the grid shows starts checked.
    wxCriticalSectionLocker lock(gridLock);
    // OnGridEnable flips the flag and updates the open windows' menus under the same lock. The
    // block releases it before the rest of the bar is built.
    view->Check(1136, gridShown);
  }
  // The mouse modes are plain items without check marks; the current mode shows in the main
  // toolbar's radio tools.
  wxMenu* tools = BuildMenu({{1155, "&Options...\tCtrl-O"},
                             {kSeparator, nullptr},
                             {1150, "&Structures/Blocks...\tCtrl-S"},
                             {1160, "&Layers...\tCtrl-L"},
                             {kSeparator, nullptr},
                             {1123, "&Bird's Eye...\tCtrl-B"},
                             {kSeparator, nullptr},
                             {1180,
                              "M&ouse Modes",
                              wxITEM_NORMAL,
                              {{1120, "&Zoom Mode"},
                               {1121, "&Pan Mode"},
                               {1122, "Magnifying &Glass Mode"},
                               {1124, "Magnifying &Window Mode"},
                               {1126, "&Tool Mode"},
                               {1125, "&Markup Mode"}}},
                             {kSeparator, nullptr},
                             {1200,
                              "&Measure",
                              wxITEM_NORMAL,
                              {{1210, "&Distance...\tCtrl-D"},
                               {1240, "&Angle...\tCtrl-A"},
                               {1260, "Fill Ra&tio...\tCtrl-T"},
                               {1270, "&Entity Info...\tCtrl-E"},
                               {1275, "Entity &Counter..."}}},
                             {kSeparator, nullptr},
                             {1330, "&Convert..."},
                             {kSeparator, nullptr},
                             {1360, "GDS Boo&lean..."},
                             {1361, "GDS Com&pare..."}},
                            *this);
  // The view keeps no zoom history, and the program has no tools of these kinds.
  for (int id : {1114, 1115, 1116, 1117}) view->Enable(id, false);
  // There is no FindItem test here, so every id in the list needs an item in this menu, including
  // those under "&Measure".
  for (int id : kUnspecifiedTools) tools->Enable(id, false);
  wxMenu* window = BuildMenu({{1500, "Cl&ose"},
                              {1501, "Close &All"},
                              {kSeparator, nullptr},
                              {1502, "&Next"},
                              {1503, "&Previous"},
                              {kSeparator, nullptr},
                              {1504, "&Windows..."}},
                             *this);
  wxMenu* help = BuildMenu({{5014, "&About...\tF1"}}, *this);

  // The bar takes ownership of the menus appended to it.
  auto* bar = new wxMenuBar;
  bar->Append(file, "&File");
  // The grid switch finds this menu by the title "&View"; under another title, item 1136 would no
  // longer follow the flag.
  bar->Append(view, "&View");
  bar->Append(tools, "&Tools");
  bar->Append(window, "&Window");
  bar->Append(help, "&Help");
  return bar;
}

// Returns null without a parent. Otherwise the new window belongs to the parent frame, so the
// caller must not delete it; the canvas is made separately by CreateCanvas.
CVORNChildFrame* CVORNParentFrame::CreateDocumentWindow(CVORNParentFrame* parent,
                                                        wxString const& title) {
  if (parent == nullptr) return nullptr;
  auto* window = new CVORNChildFrame(parent, title, wxPoint(0, 0), parent->GetClientSize(),
                                     wxDEFAULT_FRAME_STYLE);
  window->SetIcon(wxICON(qln_ico));
  window->SetTitle(title);
  // The window takes over the bar, so it can't be shared with another window.
  window->SetMenuBar(parent->CreateDocumentMenuBar());
  return window;
}

// Returns null without a window. The canvas is a child of the window and is destroyed with it.
CVORNChildCanvas* CVORNParentFrame::CreateCanvas(CVORNChildFrame* window) {
  if (window == nullptr) return nullptr;
  auto* canvas = new CVORNChildCanvas(window, wxPoint(0, 0), window->GetClientSize());
  const wxSize client = canvas->GetClientSize();
  // One scroll unit is 10 pixels. A client area of 805x600 gives 80x60 units, or 800x600 pixels,
  // so the scrolled area starts no larger than what is visible.
  canvas->SetScrollbars(10, 10, client.x / 10, client.y / 10, 0, 0);
  canvas->FitInside();
  // Incremented before use, so canvases made one after another get different ids; closing a window
  // does not hand its id back here.
  canvas->SetViewId(++viewCounter);
  return canvas;
}

bool CVORNParentFrame::SaveConverted(bool& proceed, SDllSaveOptions* options, wxWindow* parent) {
  // The null canvas makes the other overload look for the view that belongs to the options'
  // source.
  return SaveConverted(proceed, options, parent, nullptr);
}

bool CVORNParentFrame::SaveConverted(bool& proceed, SDllSaveOptions* options, wxWindow* parent,
                                     CVORNChildCanvas* canvas) {
  // A canvas passed by the caller is kept. The search needs a source interface to compare with;
  // otherwise the canvas stays null.
  if (canvas == nullptr && options != nullptr && options->sourceInterface != nullptr) {
    for (CVORNChildFrame* window : documentWindows) {
      CVORNChildCanvas* view = window->GetCanvas();
      // Windows without a canvas are passed over, and the first view showing the same interface is
      // taken.
      if (view != nullptr && view->GetApplicationInterface() == options->sourceInterface) {
        canvas = view;
        break;
      }
    }
  }
  // The canvas may still be null here, when no open window shows the source.
  return VORNSaveConverted(proceed, options, parent, canvas, applicationCallback);
}
