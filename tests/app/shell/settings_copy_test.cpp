/*
 * Copies settings from the stored record to the live ones and back, and checks that nothing is
 * lost or mixed up. The window geometry is not part of the live settings: it comes from an
 * SVORNWindowState when CopyLiveToSettings fills the record. The caller keeps the
 * maximizedRecorded flag between passes, and it decides whether the maximized state is still to be
 * taken.
 */
#include <gtest/gtest.h>

#include <string>

#include "app_test_support.h"
#include "ini_file.h"
#include "settings_copy.h"
#include "settings_fixtures.h"

namespace {

TEST(SettingsCopy, EveryLiveFieldSurvivesCopyInAndBack) {
  const SVORNAppSettings original = NonDefaultSettings();
  SVORNLiveSettings live;
  CopySettingsToLive(original, live);
  // The cast leaves the live part of the record, so the geometry does not enter this comparison.
  EXPECT_EQ(live, static_cast<SVORNLiveSettings const&>(original));

  SVORNAppSettings back;
  SVORNWindowState window;
  // The geometry is handed over separately, since live does not carry it and back would otherwise
  // keep its defaults.
  window.maximized = original.mainWindowMaximized;
  window.normalPosition = original.mainWindowPosition;
  window.normalSize = original.mainWindowSize;
  bool maximizedRecorded = false;
  CopyLiveToSettings(live, window, maximizedRecorded, back);
  EXPECT_EQ(back, original);
  EXPECT_TRUE(maximizedRecorded);
}

TEST(SettingsCopy, CopyInLeavesTheWindowToTheRecord) {
  SVORNAppSettings settings = NonDefaultSettings();
  SVORNLiveSettings live;
  CopySettingsToLive(settings, live);
  // Changing only the geometry changes nothing that the frame keeps.
  settings.mainWindowSize = {100, 100};
  SVORNLiveSettings again;
  CopySettingsToLive(settings, again);
  EXPECT_EQ(again, live);
}

TEST(SettingsCopy, MaximisedStateIsRecordedOnTheFirstPassOnly) {
  SVORNAppSettings settings;
  SVORNLiveSettings live;
  live.displayMode = 3;
  SVORNWindowState window;
  window.maximized = true;
  window.normalPosition = {30, 40};
  window.normalSize = {800, 600};
  bool maximizedRecorded = false;
  CopyLiveToSettings(live, window, maximizedRecorded, settings);
  EXPECT_TRUE(settings.mainWindowMaximized);
  EXPECT_EQ(settings.mainWindowPosition, (SVORNPixelPoint{30, 40}));
  EXPECT_EQ(settings.mainWindowSize, (SVORNPixelSize{800, 600}));

  // The second pass (the destructor's) finds the window restored and keeps the first answer.
  window.maximized = false;
  // The flag holds back the maximized state alone: the display mode still goes from 3 to 1 in the
  // second pass.
  live.displayMode = 1;
  CopyLiveToSettings(live, window, maximizedRecorded, settings);
  EXPECT_TRUE(settings.mainWindowMaximized);
  EXPECT_EQ(settings.mainWindowPosition, (SVORNPixelPoint{30, 40}));
  EXPECT_EQ(settings.mainWindowSize, (SVORNPixelSize{800, 600}));
  EXPECT_EQ(settings.displayMode, 1);

  CTempDirectory dir;
  CVORNIniFile file(dir.File("quillon.ini"));
  ASSERT_TRUE(file.Write(&settings));
  const std::string bytes = ReadBytes(dir.File("quillon.ini"));
  // Follows the result of both passes into the file, where each line must end in CR LF.
  for (char const* line : {"MAIN_WINDOW_POSITION=30,40\r\n", "MAIN_WINDOW_SIZE=800,600\r\n",
                           "MAIN_WINDOW_MAXIMIZED=1\r\n", "DISPLAY_MODE=1\r\n"}) {
    EXPECT_NE(bytes.find(line), std::string::npos) << line;
  }
}

}  // namespace
