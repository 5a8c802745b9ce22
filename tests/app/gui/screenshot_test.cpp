// Screenshots for a person to look at: the File menu opened by the mouse, with "Recent &Files"
// expanded from the keyboard, as a user would do it; three document windows with the markup
// toolbar open in the active one; the two questions of opening files. The screen is saved with
// ImageMagick's import (the toolkit's screen device context gives stale images here).

#include <cstdlib>
#include <filesystem>
#include <vector>

#include <wx/uiaction.h>

#include "app_fixture.h"
#include "open_fixture.h"

namespace {

void SaveScreen(const char* name) {
  EXPECT_TRUE(quillon_test::SaveScreen(QUILLON_SCREENSHOT_DIR, name)) << name;
}

TEST_F(CAppRunTest, FileMenuWithRecentFilesExpanded) {
  SVORNAppSettings settings;
  settings.lastLoadedFiles[0] = {"a.gds", "/data/"};
  settings.lastLoadedFiles[1] = {"b&c.gbr", "/data/"};
  WriteIni(SettingsFileBytes(settings));
  ASSERT_NE(Start(), nullptr);

  std::vector<wxMenu*> opened;
  frame->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
    opened.push_back(event.GetMenu());
    event.Skip();
  });
  wxMenuBar* bar = frame->GetMenuBar();
  wxMenu* file = bar->GetMenu(0);
  wxMenu* recent = file->FindItem(1020)->GetSubMenu();
  auto isOpen = [&](wxMenu* menu) {
    return std::find(opened.begin(), opened.end(), menu) != opened.end();
  };

  wxUIActionSimulator user;
  // "File" is the first title of the menu bar, at its left.
  const wxPoint fileTitle = bar->GetScreenPosition() + wxPoint(15, bar->GetSize().y / 2);
  user.MouseMove(fileTitle);
  quillon_test::PumpFor(std::chrono::milliseconds(50));
  user.MouseClick();
  ASSERT_TRUE(Pump([&] { return isOpen(file); })) << "the File menu did not open";
  // Down to "&Open...", down past the disabled item to "Recent &Files", right into it.
  for (int key : {WXK_DOWN, WXK_DOWN, WXK_RIGHT}) {
    user.Char(key);
    quillon_test::PumpFor(std::chrono::milliseconds(40));
  }
  ASSERT_TRUE(Pump([&] { return isOpen(recent); })) << "Recent Files did not open";
  quillon_test::PumpFor(std::chrono::milliseconds(300));

  SaveScreen("quillon-file-menu.png");

  for (int i = 0; i < 3; ++i) {
    user.Char(WXK_ESCAPE);
    quillon_test::PumpFor(std::chrono::milliseconds(30));
  }
}

// With a document window (no document yet) and the markup mouse mode, which has no tool on the
// main toolbar: the toolkit's state of all five mouse-mode radio tools is released.
TEST_F(CAppRunTest, DocumentWindowWithEveryMouseModeToolReleased) {
  ASSERT_NE(Start(), nullptr);
  MakeDocumentWindow("reference.gds");
  frame->mouseMode = 6;
  frame->UpdateCommandStates();
  wxToolBar* toolBar = frame->GetToolBar();
  for (int id : {1120, 1121, 1122, 1124, 1126}) {
    EXPECT_FALSE(toolBar->GetToolState(id)) << id;
    EXPECT_TRUE(toolBar->GetToolEnabled(id)) << id;
  }
  quillon_test::PumpFor(std::chrono::milliseconds(300));
  SaveScreen("quillon-document-markup-mode.png");
}

TEST_F(COpenTest, ScreenThreeTabsWithTheMarkupToolbar) {
  if (!HaveCorpus()) GTEST_SKIP() << "no shared corpus";
  CFakeMarkup::SLog log;
  VORNServiceRegistry().SetMarkupControllerFactory(
      [&](CVORNChildCanvas*, CVORNBaseApplicationInterface*) { return new CFakeMarkup(log); });
  ASSERT_NE(StartOnWholeFiles(), nullptr);
  size_t n = 0;
  for (char const* file : {"synthetic/features.gds", "gdspy/photonics.gds", "klayout/gds/t10.gds"}) {
    ASSERT_TRUE(OpenByCommand({CorpusFile(file)}, ++n));
  }
  Windows().back()->SetMarkupMode();
  quillon_test::PumpFor(std::chrono::milliseconds(400));
  // What the picture shows: three windows, the markup tools open beside the last one only,
  // with Free Style pressed, and the markup mouse mode.
  const std::vector<CVORNChildFrame*> windows = Windows();
  ASSERT_EQ(windows.size(), 3u);
  EXPECT_EQ(windows[0]->GetMarkupToolBar(), nullptr);
  EXPECT_EQ(windows[1]->GetMarkupToolBar(), nullptr);
  wxToolBar* bar = windows[2]->GetMarkupToolBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->IsShown());
  EXPECT_TRUE(bar->GetToolState(1381));
  EXPECT_EQ(frame->mouseMode, 6);
  SaveScreen("quillon-three-tabs-markup.png");
  Finish();
  VORNServiceRegistry().SetMarkupControllerFactory(nullptr);
}

TEST_F(COpenTest, ScreenTheOpeningQuestions) {
  ASSERT_NE(Start(), nullptr);
  const enumFileLoaderType candidates[] = {FileLoaderTypeGerber, FileLoaderTypeExcellon};
  {
    CVORNFileFormatDialog format(frame, 2, candidates, true, true);
    format.Show();
    quillon_test::PumpFor(std::chrono::milliseconds(400));
    // The two candidates, the first chosen, and both questions at "Detect Automatically".
    EXPECT_TRUE(format.IsShown());
    wxRadioBox* formats = FindRadio(&format, "File Format");
    ASSERT_NE(formats, nullptr);
    ASSERT_EQ(formats->GetCount(), 2u);
    EXPECT_EQ(formats->GetString(0), CVORNParentFrame::GetFileTypeName(FileLoaderTypeGerber));
    EXPECT_EQ(formats->GetString(1), "Excellon drill");
    EXPECT_EQ(formats->GetSelection(), 0);
    for (char const* label : {"Length Unit", "Coordinate Format"}) {
      wxRadioBox* radio = FindRadio(&format, label);
      ASSERT_NE(radio, nullptr) << label;
      EXPECT_EQ(radio->GetStringSelection(), "Detect Automatically") << label;
    }
    SaveScreen("quillon-file-format-dialog.png");
  }
  {
    CVORNOpenSeveralFilesDialog several;
    several.Show();
    quillon_test::PumpFor(std::chrono::milliseconds(400));
    EXPECT_TRUE(several.IsShown());
    wxRadioBox* mode = FindRadio(&several, "");
    ASSERT_NE(mode, nullptr);
    ASSERT_EQ(mode->GetCount(), 2u);
    EXPECT_EQ(mode->GetStringSelection(), "Each file in its own window");
    EXPECT_EQ(several.GetSelection(), 0);
    SaveScreen("quillon-open-several-dialog.png");
  }
}

}  // namespace
