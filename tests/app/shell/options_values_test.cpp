// What the options dialog's controls show for the live settings, and what its OK stores and
// asks of the open windows.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "options_values.h"

namespace {

// Shows one setting in the controls and stores them back unedited, as an OK without any change
// does. This is not lossless: the zoom controls hold integers, so 2.5 is shown as 2 and stored as
// 2.0, and 7.9 becomes 7.0. Transparency is shown in hundredths and must be rounded, not cut off:
// 0.29 * 100 is slightly below 29 in binary floating point, and truncation would show 28 and store
// 0.28. The same holds for 0.57.
TEST(OptionsValues, ShownAndStoredByAnUntouchedOk) {
  struct Case {
    std::string what;
    // Plain function pointers are enough because the lambdas capture nothing.
    void (*set)(SVORNLiveSettings&);
    bool (*check)(SVORNOptionsControls const&);
    bool (*stored)(SVORNLiveSettings const&);
  } const cases[] = {
      {"new window true", [](SVORNLiveSettings& s) { s.newWindowForEachFile = true; },
       [](SVORNOptionsControls const& c) { return !c.closeActiveWindow; },
       [](SVORNLiveSettings const& s) { return s.newWindowForEachFile; }},
      {"new window false", [](SVORNLiveSettings& s) { s.newWindowForEachFile = false; },
       [](SVORNOptionsControls const& c) { return c.closeActiveWindow; },
       [](SVORNLiveSettings const& s) { return !s.newWindowForEachFile; }},
      {"glass zoom 2.5", [](SVORNLiveSettings& s) { s.magnifyGlassZoomFactor = 2.5; },
       [](SVORNOptionsControls const& c) { return c.magnifyGlassZoomFactor == 2; },
       [](SVORNLiveSettings const& s) { return s.magnifyGlassZoomFactor == 2.0; }},
      {"glass zoom 100", [](SVORNLiveSettings& s) { s.magnifyGlassZoomFactor = 100.0; },
       [](SVORNOptionsControls const& c) { return c.magnifyGlassZoomFactor == 100; },
       [](SVORNLiveSettings const& s) { return s.magnifyGlassZoomFactor == 100.0; }},
      {"window zoom 7.9", [](SVORNLiveSettings& s) { s.magnifyWindowZoomFactor = 7.9; },
       [](SVORNOptionsControls const& c) { return c.magnifyWindowZoomFactor == 7; },
       [](SVORNLiveSettings const& s) { return s.magnifyWindowZoomFactor == 7.0; }},
      {"transparency 0.29", [](SVORNLiveSettings& s) { s.displayTransparencyValue = 0.29; },
       [](SVORNOptionsControls const& c) { return c.transparencyPosition == 29; },
       [](SVORNLiveSettings const& s) { return s.displayTransparencyValue == 0.29; }},
      {"transparency 0.57", [](SVORNLiveSettings& s) { s.displayTransparencyValue = 0.57; },
       [](SVORNOptionsControls const& c) { return c.transparencyPosition == 57; },
       [](SVORNLiveSettings const& s) { return s.displayTransparencyValue == 0.57; }},
      {"transparency 1.0", [](SVORNLiveSettings& s) { s.displayTransparencyValue = 1.0; },
       [](SVORNOptionsControls const& c) { return c.transparencyPosition == 100; },
       [](SVORNLiveSettings const& s) { return s.displayTransparencyValue == 1.0; }},
  };
  // A fresh record for each case keeps one case's setting out of the next.
  for (Case const& c : cases) {
    SVORNLiveSettings live;
    c.set(live);
    const SVORNOptionsControls shown = GetOptionsControls(live);
    EXPECT_TRUE(c.check(shown)) << c.what;
    StoreOptionsControls(shown, live);
    EXPECT_TRUE(c.stored(live)) << c.what;
  }
}

// A radio group can show only the values it has a button for, so an unknown setting is shown as a
// fallback button, and an untouched OK then replaces the setting by that button's value.
TEST(OptionsValues, RadioChoices) {
  struct Case {
    int displayMode;
    int selection;  // 0 Outlined, 1 Filled, 2 Solid
    int stored;
  } const modes[] = {{1, 0, 1}, {2, 1, 2}, {3, 2, 3}, {0, 1, 2}, {7, 1, 2}, {-1, 1, 2}};
  // Display mode 7 selects button 1 and is stored as 2; 0 and -1 go the same way.
  for (Case const& c : modes) {
    SVORNLiveSettings live;
    live.displayMode = c.displayMode;
    const SVORNOptionsControls shown = GetOptionsControls(live);
    EXPECT_EQ(shown.viewTypeSelection, c.selection) << c.displayMode;
    StoreOptionsControls(shown, live);
    EXPECT_EQ(live.displayMode, c.stored) << c.displayMode;
  }
  // The struct is reused, so displayMode holds the aperture type here. Type 2 selects button 1;
  // the other types tried select button 0 and are stored as 1, so 3 turns into 1.
  const Case apertures[] = {{0, 0, 1}, {2, 1, 2}, {3, 0, 1}, {1, 0, 1}};
  for (Case const& c : apertures) {
    SVORNLiveSettings live;
    live.gerberOvalApertureType = c.displayMode;
    const SVORNOptionsControls shown = GetOptionsControls(live);
    EXPECT_EQ(shown.gerberApertureSelection, c.selection) << c.displayMode;
    StoreOptionsControls(shown, live);
    EXPECT_EQ(live.gerberOvalApertureType, c.stored) << c.displayMode;
  }
}

// Settings out of any range a spin control holds still give an integer to show.
TEST(OptionsValues, ZoomFactorsOutsideIntShowAsIntegers) {
  // Converting a double outside the range of int is undefined in C++, so such values have to be
  // caught before the conversion. Too large gives the greatest int, too small the least, and NaN,
  // which compares false with any limit, gives 0.
  SVORNLiveSettings live;
  live.magnifyGlassZoomFactor = 1e300;
  live.magnifyWindowZoomFactor = std::numeric_limits<double>::quiet_NaN();
  live.displayTransparencyValue = -1e300;
  const SVORNOptionsControls shown = GetOptionsControls(live);
  EXPECT_EQ(shown.magnifyGlassZoomFactor, std::numeric_limits<int>::max());
  EXPECT_EQ(shown.magnifyWindowZoomFactor, 0);
  EXPECT_EQ(shown.transparencyPosition, std::numeric_limits<int>::min());
}

// Every field the dialog edits goes back into its own setting.
TEST(OptionsValues, EnteredValuesAreStored) {
  SVORNLiveSettings live;
  // The controls start from the live defaults, so the fields not set below carry valid values into
  // the store.
  SVORNOptionsControls c = GetOptionsControls(live);
  c.closeActiveWindow = true;
  c.panModeDynamic = true;
  // The numbers entered here all differ, so a value stored into a neighbouring setting is noticed.
  c.magnifyGlassSize = 321;
  c.magnifyGlassZoomFactor = 9;
  c.magnifyWindowZoomFactor = 11;
  c.entityPixelThresholdSnap = 13;
  c.inverseMouseWheelZoom = true;
  c.printForceToBlack = true;
  c.entityPixelThreshold = 3;
  c.maxStructureDepth = 4;
  c.viewTypeSelection = 2;
  c.displayForceToBlack = true;
  c.gerberApertureSelection = 1;
  const SVORNOptionsFollowUp followUp = StoreOptionsControls(c, live);
  // The control has the opposite sense of the setting: closing the active window means no new
  // window for each file.
  EXPECT_FALSE(live.newWindowForEachFile);
  EXPECT_TRUE(live.panModeDynamic);
  EXPECT_EQ(live.magnifyGlassSize, 321);
  EXPECT_EQ(live.magnifyGlassZoomFactor, 9.0);
  EXPECT_EQ(live.magnifyWindowZoomFactor, 11.0);
  EXPECT_EQ(live.entityPixelThresholdSnap, 13);
  EXPECT_TRUE(live.inverseMouseWheelZoom);
  EXPECT_TRUE(live.printForceToBlack);
  EXPECT_EQ(live.entityPixelThreshold, 3);
  EXPECT_EQ(live.maxStructureDepth, 4);
  // A button index is stored plus one: selection 2 gives display mode 3, and aperture selection 1
  // gives type 2.
  EXPECT_EQ(live.displayMode, 3);
  EXPECT_TRUE(live.displayForceToBlack);
  EXPECT_EQ(live.gerberOvalApertureType, 2);
  // None of these asks the views for anything: they take them up when they next paint.
  EXPECT_FALSE(followUp.reload);
  EXPECT_FALSE(followUp.redraw);
  // The transparency and the colour are the dialog's: untouched here.
  EXPECT_EQ(live.displayTransparencyValue, SVORNLiveSettings{}.displayTransparencyValue);
  EXPECT_EQ(live.backgroundColor, SVORNLiveSettings{}.backgroundColor);
}

// A reload is due when the automatic loading is on after the OK and was either off before or had
// another file name. Names that differ only in case count as different: a.lsm to A.lsm reloads.
// Switching it off, or renaming while it is off, asks for nothing, although the new values are
// stored all the same.
TEST(OptionsValues, AutomaticLayerSettingsAskForAReload) {
  struct SAuto {
    bool on;
    char const* name;
  };
  struct Case {
    char const* what;
    SAuto before, after;
    bool byName;
    bool reload;
  } const cases[] = {
      {"switched on", {false, "a.lsm"}, {true, "a.lsm"}, false, true},
      {"switched on with a new name", {false, ""}, {true, "a.lsm"}, false, true},
      {"renamed while on", {true, "a.lsm"}, {true, "b.lsm"}, false, true},
      {"renamed by case while on", {true, "a.lsm"}, {true, "A.lsm"}, false, true},
      {"unchanged", {true, "a.lsm"}, {true, "a.lsm"}, false, false},
      {"switched off", {true, "a.lsm"}, {false, "a.lsm"}, false, false},
      {"renamed while off", {false, "a.lsm"}, {false, "b.lsm"}, false, false},
      {"switched off and renamed", {true, "a.lsm"}, {false, "b.lsm"}, false, false},
      {"by name switched on", {false, ""}, {true, "n.lsm"}, true, true},
      {"by name renamed while off", {false, "n.lsm"}, {false, "m.lsm"}, true, false},
  };
  for (Case const& c : cases) {
    SVORNLiveSettings live;
    // These references point into live itself, so after the store they read the stored values.
    // Both settings pairs, by id and by name, run through the same steps this way.
    bool& on = c.byName ? live.loadLayerSettingsAutoByName : live.loadLayerSettingsAutoById;
    wxString& name = c.byName ? live.layerSettingsFilenameByName : live.layerSettingsFilenameById;
    on = c.before.on;
    name = c.before.name;
    // Taken only after the old state is in live, so that the edits below are the sole difference
    // between controls and live.
    SVORNOptionsControls controls = GetOptionsControls(live);
    (c.byName ? controls.loadLayerSettingsAutoByName : controls.loadLayerSettingsAutoById) =
        c.after.on;
    (c.byName ? controls.layerSettingsFilenameByName : controls.layerSettingsFilenameById) =
        c.after.name;
    // The old state exists only in live, so the store has to compare it with the controls before
    // overwriting it.
    const SVORNOptionsFollowUp followUp = StoreOptionsControls(controls, live);
    EXPECT_EQ(followUp.reload, c.reload) << c.what;
    // A redraw is expected exactly when a reload is, hence the same column of the table.
    EXPECT_EQ(followUp.redraw, c.reload) << c.what;
    // Stored whatever the box says.
    EXPECT_EQ(on, c.after.on) << c.what;
    EXPECT_EQ(name, c.after.name) << c.what;
  }
}

}  // namespace
