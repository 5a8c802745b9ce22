// The main frame as start-up leaves it: the settings file, geometry, toolbar, menus and status
// bar.

#include <gtk/gtk.h>

#include <set>
#include <vector>

#include <wx/image.h>
#include <wx/stockitem.h>

#include "app_fixture.h"
#include "ini_file.h"

namespace {

// The tools that need a document window (the state without one disables them all).
const std::vector<int> kDocumentTools = {5010, 5013, 1136, 1110, 1111, 1112, 1105,
                                         1106, 1114, 1115, 1116, 1117, 1150, 1160,
                                         1123, 1120, 1121, 1122, 1124, 1126};

TEST_F(CAppRunTest, FirstStartWritesTheDefaultsAndOpensAtTheOrigin) {
  ASSERT_NE(Start(), nullptr);
  // The settings file exists right after start-up and holds the defaults.
  const std::string written = ReadIni();
  // The expected bytes come from the same writer as the file, so a change in the writer would
  // alter both sides alike; the fixed size of 1880 catches one that changes the length.
  EXPECT_EQ(written.size(), 1880u);
  EXPECT_EQ(written, SettingsFileBytes(SVORNAppSettings{}));

  EXPECT_EQ(frame->GetPosition(), wxPoint(0, 0));
  EXPECT_EQ(frame->GetSize(), wxSize(960, 720));
  EXPECT_EQ(frame->GetTitle(), "Quillon");
  EXPECT_EQ(frame->GetName(), "frame");
  EXPECT_TRUE(frame->IsShown());
  EXPECT_EQ(wxTheApp->GetTopWindow(), frame);
  EXPECT_EQ(wxTheApp->GetAppName(), "Quillon");
  EXPECT_EQ(wxTheApp->GetVendorName(), "Corvanex, Inc.");
  EXPECT_TRUE(frame->GetIcon().IsOk());

  wxToolBar* toolBar = frame->GetToolBar();
  ASSERT_NE(toolBar, nullptr);
  // One pressed tool per radio group: 1041 of the view styles, 1045 of the two displays and 1120
  // of the modes. The released list names the other members of those groups.
  for (int pressed : {1041, 1045, 1120}) EXPECT_TRUE(toolBar->GetToolState(pressed)) << pressed;
  for (int released : {1040, 1042, 1046, 1121, 1122, 1124, 1126}) {
    EXPECT_FALSE(toolBar->GetToolState(released)) << released;
  }
  // Tool 1120 is in this list as well as among the pressed ones: a mode can be selected while its
  // button is disabled.
  for (int id : kDocumentTools) EXPECT_FALSE(toolBar->GetToolEnabled(id)) << id;
  // Together with the list above this covers each button of the toolbar: 20 disabled and 8 enabled
  // tools make 28.
  for (int id : {5000, 1040, 1041, 1042, 1045, 1046, 1134, 1905}) {
    EXPECT_TRUE(toolBar->GetToolEnabled(id)) << id;
  }
  ASSERT_NE(frame->measureToolCombo, nullptr);
  EXPECT_FALSE(frame->measureToolCombo->IsEnabled());
  EXPECT_TRUE(frame->filtersShown);
}

// One toolbar position as the test expects it. For a separator only the id is used, and for the
// combo box the id selects a set of checks of its own, so the kind and texts of those rows are not
// compared.
struct SExpectedEntry {
  int id;  // -1 separator, 1127 the combo box
  wxItemKind kind;
  const char* shortHelp;
  const char* label;
};

constexpr int kSep = -1;
// The order matters, since row n is compared with toolbar position n. The 41 rows are 28 buttons,
// 12 separators and the combo box; adding an entry also means changing the 28 and 41 written out
// in the tests below. In wxWidgets, neighbouring radio tools form one group, so the separators
// around 1040 to 1042 and 1045 to 1046 keep these choices independent.
const SExpectedEntry kExpectedToolbar[] = {
    {5000, wxITEM_NORMAL, "Open file", ""},
    {kSep, wxITEM_SEPARATOR, "", ""},
    {5010, wxITEM_NORMAL, "Print file", ""},
    {5013, wxITEM_NORMAL, "Preview file", ""},
    {kSep, wxITEM_SEPARATOR, "", ""},
    {1040, wxITEM_RADIO, "\"Outlined\" View", "Outlined"},
    {1041, wxITEM_RADIO, "\"Filled\" View", "Filled"},
    {1042, wxITEM_RADIO, "\"Solid\" View", "Solid"},
    {kSep, wxITEM_SEPARATOR, "", ""},
    {1045, wxITEM_RADIO, "Color Display", "Color Display"},
    {1046, wxITEM_RADIO, "Black Display", "Black Display"},
    {kSep, wxITEM_SEPARATOR, "", ""},
    {1134, wxITEM_CHECK, "Text Parameters", "Text Parameters"},
    {kSep, wxITEM_SEPARATOR, "", ""},
    {1136, wxITEM_CHECK, "Show Grid", "Show Grid"},
    {kSep, wxITEM_SEPARATOR, "", ""},
    {1110, wxITEM_NORMAL, "Zoom Fit", ""},
    {1111, wxITEM_NORMAL, "Zoom X2", ""},
    {1112, wxITEM_NORMAL, "Zoom 1/2", ""},
    {kSep, wxITEM_SEPARATOR, "", ""},
    {1114, wxITEM_NORMAL, "Zoom Initial", ""},
    {1115, wxITEM_NORMAL, "Zoom Previous", ""},
    {1105, wxITEM_CHECK, "Pause/Resume Refresing", "Pause/Resume Refresing"},
    {1106, wxITEM_NORMAL, "Stop Refresing", ""},
    {1116, wxITEM_NORMAL, "Zoom Next", ""},
    {1117, wxITEM_NORMAL, "Zoom Last", ""},
    {kSep, wxITEM_SEPARATOR, "", ""},
    {1150, wxITEM_NORMAL, "Structures/Blocks Info", ""},
    {1160, wxITEM_NORMAL, "Layers", ""},
    {kSep, wxITEM_SEPARATOR, "", ""},
    {1123, wxITEM_NORMAL, "\"Bird's Eye\"", ""},
    {kSep, wxITEM_SEPARATOR, "", ""},
    {1120, wxITEM_RADIO, "\"Zoom\" Mode (default)", "Zoom"},
    {1121, wxITEM_RADIO, "\"Pan\" Mode", "Pan"},
    {1122, wxITEM_RADIO, "\"Magnifying Glass\" Mode", "Magnifying Glass"},
    {1124, wxITEM_RADIO, "\"Magnifying Window\" Mode", "Magnifying Window"},
    {1126, wxITEM_RADIO, "\"Tool\" Mode", "Select"},
    {1127, wxITEM_NORMAL, "", ""},
    {kSep, wxITEM_SEPARATOR, "", ""},
    {1905, wxITEM_CHECK, "Show/Hide Filters", "Show/Hide Filters"},
    {kSep, wxITEM_SEPARATOR, "", ""},
};

TEST_F(CAppRunTest, ToolbarHoldsTheEntriesInOrder) {
  ASSERT_NE(Start(), nullptr);
  wxToolBar* toolBar = frame->GetToolBar();
  ASSERT_NE(toolBar, nullptr);
  EXPECT_EQ(toolBar->GetName(), "toolBar");
  EXPECT_TRUE(toolBar->HasFlag(wxTB_FLAT));
  EXPECT_TRUE(toolBar->HasFlag(wxTB_HORIZONTAL));
  EXPECT_FALSE(toolBar->HasFlag(wxTB_TEXT));
  ASSERT_EQ(toolBar->GetToolsCount(), std::size(kExpectedToolbar));

  std::vector<wxImage> pictures;
  for (size_t pos = 0; pos < std::size(kExpectedToolbar); ++pos) {
    SCOPED_TRACE(testing::Message() << "position " << pos);
    SExpectedEntry const& want = kExpectedToolbar[pos];
    wxToolBarToolBase const* tool = toolBar->GetToolByPos(static_cast<int>(pos));
    ASSERT_NE(tool, nullptr);
    if (want.id == kSep) {
      EXPECT_TRUE(tool->IsSeparator());
      continue;
    }
    EXPECT_EQ(tool->GetId(), want.id);
    if (want.id == 1127) {
      ASSERT_TRUE(tool->IsControl());
      auto* combo = wxDynamicCast(tool->GetControl(), wxComboBox);
      ASSERT_NE(combo, nullptr);
      EXPECT_EQ(combo, frame->measureToolCombo);
      EXPECT_EQ(combo->GetName(), "comboBox");
      EXPECT_TRUE(combo->HasFlag(wxCB_READONLY));
      ASSERT_EQ(combo->GetCount(), 4u);
      EXPECT_EQ(combo->GetString(0), "Distance");
      EXPECT_EQ(combo->GetString(1), "Angle");
      EXPECT_EQ(combo->GetString(2), "Fill Ratio");
      EXPECT_EQ(combo->GetString(3), "Entity Info");
      EXPECT_EQ(combo->GetSelection(), 0);
      continue;
    }
    EXPECT_EQ(tool->GetKind(), want.kind);
    EXPECT_EQ(tool->GetShortHelp(), wxString::FromUTF8(want.shortHelp));
    EXPECT_EQ(tool->GetLabel(), wxString::FromUTF8(want.label));
    EXPECT_EQ(tool->GetLongHelp(), "");
    const wxBitmap picture = tool->GetNormalBitmap();
    ASSERT_TRUE(picture.IsOk());
    EXPECT_EQ(picture.GetSize(), wxSize(16, 16));
    pictures.push_back(picture.ConvertToImage());
  }
  // Every tool has a picture of its own.
  ASSERT_EQ(pictures.size(), 28u);
  std::set<std::string> distinct;
  for (wxImage const& image : pictures) {
    // The key holds the raw RGB data, 16 * 16 * 3 = 768 bytes. The length is passed explicitly
    // because pixel data may contain zero bytes, at which a plain C string would end.
    std::string key(reinterpret_cast<char const*>(image.GetData()), 16 * 16 * 3);
    // The 256 alpha bytes are added so that two pictures that differ in transparency alone count
    // as different.
    if (image.HasAlpha()) key.append(reinterpret_cast<char const*>(image.GetAlpha()), 16 * 16);
    distinct.insert(key);
  }
  EXPECT_EQ(distinct.size(), pictures.size());
}

// Searches the widget tree depth first and returns the first GTK toolbar, or null when there is
// none or the start widget is null. The search is needed because the handle of the wxWidgets
// toolbar may be a container around the real one.
GtkToolbar* FindGtkToolbar(GtkWidget* widget) {
  if (widget == nullptr) return nullptr;
  if (GTK_IS_TOOLBAR(widget)) return GTK_TOOLBAR(widget);
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkToolbar* found = nullptr;
  for (GList* child = children; child != nullptr && found == nullptr; child = child->next) {
    found = FindGtkToolbar(GTK_WIDGET(child->data));
  }
  // Frees the list nodes that the call above allocated; the widgets in it still belong to their
  // container.
  g_list_free(children);
  return found;
}

TEST_F(CAppRunTest, EveryToolbarEntryFitsAtTheDefaultWidth) {
  ASSERT_NE(Start(), nullptr);
  GtkToolbar* bar = FindGtkToolbar(static_cast<GtkWidget*>(frame->GetToolBar()->GetHandle()));
  ASSERT_NE(bar, nullptr);
  const int items = gtk_toolbar_get_n_items(bar);
  ASSERT_EQ(items, 41);
  // Before its first layout a widget has no real allocation, so the test waits for a plausible
  // width before it measures anything.
  ASSERT_TRUE(Pump([&] { return gtk_widget_get_allocated_width(GTK_WIDGET(bar)) > 100; }));
  const int barWidth = gtk_widget_get_allocated_width(GTK_WIDGET(bar));
  EXPECT_LE(barWidth, 960);
  GtkAllocation barBox;
  gtk_widget_get_allocation(GTK_WIDGET(bar), &barBox);
  for (int i = 0; i < items; ++i) {
    GtkWidget* item = GTK_WIDGET(gtk_toolbar_get_nth_item(bar, i));
    GtkAllocation box;
    gtk_widget_get_allocation(item, &box);
    // An entry in the overflow menu is not child-visible.
    EXPECT_TRUE(gtk_widget_get_child_visible(item)) << "item " << i;
    // An item's x is measured from the same origin as the bar's, not from the bar itself. With the
    // bar at 5 and an item of width 40 at 905, the right edge is 905 - 5 + 40 = 940, which fits a
    // bar 960 wide.
    EXPECT_LE(box.x - barBox.x + box.width, barWidth) << "item " << i;
  }
  // The combo box, a window of its own, lies inside the bar as well.
  wxRect combo = frame->measureToolCombo->GetRect();
  EXPECT_LE(combo.GetRight(), frame->GetToolBar()->GetClientSize().GetWidth());
}

TEST_F(CAppRunTest, MenuBarWithoutDocuments) {
  ASSERT_NE(Start(), nullptr);
  wxMenuBar* bar = frame->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->GetMenuCount(), 3u);
  EXPECT_EQ(bar->GetMenuLabel(0), "&File");
  EXPECT_EQ(bar->GetMenuLabel(1), "&Tools");
  EXPECT_EQ(bar->GetMenuLabel(2), "&Help");

  struct SItem {
    int menu;
    int id;  // -1 separator
    const char* label;
  };
  const SItem expected[] = {
      {0, 5000, "&Open...\tCtrl-X"}, {0, -1, ""}, {0, 1005, "&Edit Layer Settings..."},
      {0, -1, ""}, {0, 1020, "Recent &Files"}, {0, -1, ""}, {0, 5006, "E&xit\tAlt-X"},
      {1, 1155, "&Options...\tCtrl-O"}, {1, -1, ""}, {1, 1360, "GDS Boo&lean..."},
      {1, 1361, "GDS Com&pare..."}, {2, 5014, "&About...\tF1"},
  };
  // The next position to check in each menu. It moves on for separators too, so after the loop it
  // should hold 7, 4 and 1, the number of expected rows per menu.
  size_t position[3] = {0, 0, 0};
  for (SItem const& want : expected) {
    wxMenu* menu = bar->GetMenu(want.menu);
    SCOPED_TRACE(testing::Message() << "menu " << want.menu << " item " << position[want.menu]);
    ASSERT_LT(position[want.menu], menu->GetMenuItemCount());
    wxMenuItem* item = menu->FindItemByPosition(position[want.menu]++);
    if (want.id == -1) {
      EXPECT_TRUE(item->IsSeparator());
      continue;
    }
    EXPECT_EQ(item->GetId(), want.id);
    // The toolkit writes accelerators its own way ("Ctrl+X"); the mnemonic text and the key
    // are what the user sees.
    const wxString label = want.label;
    // The first comparison strips mnemonics and accelerator, the second keeps the ampersand:
    // "E&xit" must match as "Exit" and as "E&xit".
    EXPECT_EQ(item->GetItemLabelText(), wxMenuItem::GetLabelText(label));
    EXPECT_EQ(item->GetItemLabel().BeforeFirst('\t'), label.BeforeFirst('\t'));
    if (label.Contains("\t")) {
      ASSERT_NE(item->GetAccel(), nullptr);
      wxAcceleratorEntry const* key = item->GetAccel();
      wxAcceleratorEntry wantKey;
      // Parses the part after the tab, such as Alt-X, into a key code and modifier flags, which
      // compare equal however the toolkit spells the text.
      ASSERT_TRUE(wantKey.FromString(label));
      EXPECT_EQ(key->GetKeyCode(), wantKey.GetKeyCode());
      EXPECT_EQ(key->GetFlags(), wantKey.GetFlags());
      // GetAccel returns a new object that the caller owns.
      delete key;
    }
    // Items have no help text of their own; the toolkit gives its stock commands (open, exit,
    // about) one, and keeps it whatever the program sets.
    EXPECT_EQ(item->GetHelp(), wxIsStockID(want.id) ? wxGetStockHelpString(want.id) : wxString());
    // The wizard needs a document; GDS Boolean and Compare are tools the program does not have.
    EXPECT_EQ(item->IsEnabled(), want.id != 1005 && want.id != 1360 && want.id != 1361);
    EXPECT_EQ(item->GetKind(), wxITEM_NORMAL);
  }
  // The loop proves that the expected items are there; this proves that no menu has further ones
  // after them.
  for (size_t m = 0; m < 3; ++m) EXPECT_EQ(position[m], bar->GetMenu(m)->GetMenuItemCount());

  // The four slots exist even with no recent file: each keeps its number and two spaces, so slot 0
  // with id 1021 reads "&1  ".
  wxMenu* recent = bar->GetMenu(0)->FindItem(1020)->GetSubMenu();
  ASSERT_NE(recent, nullptr);
  ASSERT_EQ(recent->GetMenuItemCount(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(recent->FindItemByPosition(i)->GetId(), 1021 + i);
    EXPECT_EQ(recent->GetLabel(1021 + i), wxString::Format("&%d  ", i + 1));
  }
}

TEST_F(CAppRunTest, RecentItemsComeFromTheSettingsFile) {
  SVORNAppSettings settings;
  // Each record holds a file name and a directory, and the menu shows the name alone. The file has
  // to be written before Start, which reads it; the two slots left empty keep the bare number.
  settings.lastLoadedFiles[0] = {"a.gds", "/data/"};
  settings.lastLoadedFiles[1] = {"b.gbr", "/data/"};
  WriteIni(SettingsFileBytes(settings));
  ASSERT_NE(Start(), nullptr);
  wxMenuBar* bar = frame->GetMenuBar();
  EXPECT_EQ(bar->GetLabel(1021), "&1  a.gds");
  EXPECT_EQ(bar->GetLabel(1022), "&2  b.gbr");
  EXPECT_EQ(bar->GetLabel(1023), "&3  ");
  EXPECT_EQ(bar->GetLabel(1024), "&4  ");
}

TEST_F(CAppRunTest, StatusBarFieldsShowTheirLongestTextsInFull) {
  ASSERT_NE(Start(), nullptr);
  wxStatusBar* bar = frame->GetStatusBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetName(), "statusBar");
  EXPECT_TRUE(bar->HasFlag(wxSTB_SIZEGRIP));
  ASSERT_EQ(bar->GetFieldsCount(), 4);
  EXPECT_EQ(bar->GetStatusText(1), "Min. Ent. Size = 0,  Max. Str. Level = infinite");
  EXPECT_EQ(bar->GetStatusText(2), "No file");

  // Lowest accepted width in pixels for each field, beside the longest text it has to show. Both
  // are tested, since the text's extent depends on the font.
  const int minimum[4] = {100, 270, 150, 220};
  const char* longest[4] = {"Loading: 100%", "Min. Ent. Size = 9999,  Max. Str. Level = infinite",
                            "Picture (BMP, JPEG, PNG)", "Pos=(-123456.000000, -123456.000000)"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_GE(bar->GetStatusWidth(i), minimum[i]) << i;
    EXPECT_GT(bar->GetStatusWidth(i), bar->GetTextExtent(longest[i]).GetWidth()) << i;
    bar->SetStatusText(longest[i], i);
  }
  // The bar marks a field whose text it had to cut when it paints it.
  bar->Refresh();
  bar->Update();
  quillon_test::PumpFor(std::chrono::milliseconds(30));
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(bar->GetField(i).IsEllipsized()) << i;
}

}  // namespace
