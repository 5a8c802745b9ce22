/*
 * Moves settings between the record and the live copies by assigning the whole shared base part,
 * so a field added to that base travels both ways without a change here.
 */
#include "settings_copy.h"

void CopySettingsToLive(SVORNAppSettings const& settings, SVORNLiveSettings& live) {
  live = static_cast<SVORNLiveSettings const&>(settings);
}

void CopyLiveToSettings(SVORNLiveSettings const& live, SVORNWindowState const& window,
                        bool& maximizedRecorded, SVORNAppSettings& settings) {
  static_cast<SVORNLiveSettings&>(settings) = live;
  if (!maximizedRecorded) {
    settings.mainWindowMaximized = window.maximized;
    maximizedRecorded = true;
  }
  // Unlike the maximised flag, these are overwritten on every pass.
  settings.mainWindowPosition = window.normalPosition;
  settings.mainWindowSize = window.normalSize;
}
