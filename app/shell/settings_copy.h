#pragma once

#include "settings_record.h"

// The copying of the settings between the record and the main frame's live copies: the frame's
// constructor copies in, its shutdown (and once more its destructor) copies back. One pair, so
// that no field is forgotten in one direction.

// The main window as shutdown finds it.
struct SVORNWindowState {
  bool maximized = false;
  // The last rectangle of the window while it was neither maximised nor minimised.
  SVORNPixelPoint normalPosition;
  SVORNPixelSize normalSize;
};

// Every live copy from the record; the window geometry stays with the record (the caller builds
// the window from it).
void CopySettingsToLive(SVORNAppSettings const& settings, SVORNLiveSettings& live);

// Every live copy back into the record, and the window's normal rectangle as its position and
// size. The maximised state is recorded on the first pass only: maximizedRecorded is false before
// it and set by it, so a later pass (after the window was restored) keeps the first answer.
void CopyLiveToSettings(SVORNLiveSettings const& live, SVORNWindowState const& window,
                        bool& maximizedRecorded, SVORNAppSettings& settings);
