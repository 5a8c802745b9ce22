#pragma once

#include <wx/string.h>

#include "settings_record.h"

// The values of the options dialog's controls, apart from its windows: what each control shows
// for the main frame's live settings, and what an OK stores back. The dialog only moves these
// values in and out of its controls.
struct SVORNOptionsControls {
  // General page
  bool closeActiveWindow = false;  // "Close the active window before opening a new file"
  bool panModeDynamic = false;
  int magnifyGlassSize = 0;
  int magnifyGlassZoomFactor = 0;
  int magnifyWindowZoomFactor = 0;
  int entityPixelThresholdSnap = 0;
  bool inverseMouseWheelZoom = false;
  bool printForceToBlack = false;
  // Display page
  bool loadLayerSettingsAutoById = false;
  wxString layerSettingsFilenameById;
  bool loadLayerSettingsAutoByName = false;
  wxString layerSettingsFilenameByName;
  int entityPixelThreshold = 0;
  int maxStructureDepth = 0;
  int viewTypeSelection = 0;  // 0 "Outlined", 1 "Filled", 2 "Solid"
  bool displayForceToBlack = false;
  bool useTransparency = false;
  int transparencyPosition = 0;  // slider 0 to 100
  // Files page
  int gerberApertureSelection = 0;  // 0 "Obround", 1 "Oval"
};

// What the controls show for the live settings. The zoom factors are truncated toward zero;
// the transparency slider is (value + 0.0000001) x 100 truncated, so 0.29 shows as 29. A
// display mode of 1 selects "Outlined", 3 "Solid", any other "Filled"; an aperture type of 2
// selects "Oval", any other "Obround". The close box is checked when newWindowForEachFile is
// not set.
SVORNOptionsControls GetOptionsControls(SVORNLiveSettings const& live);

// The radio selections as settings: "Outlined" 1, "Filled" 2, "Solid" 3; "Obround" 1, "Oval" 2.
// A selection outside the choices counts as the middle or the first choice.
int GetDisplayModeOfSelection(int selection);
int GetGerberApertureTypeOfSelection(int selection);

// What an OK asks of the open document windows.
struct SVORNOptionsFollowUp {
  bool reload = false;  // the active window loads its automatic layer settings again
  bool redraw = false;  // the active window renders again
};

// Stores every control except the background colour and the transparency panel, in the order
// of the dialog's OK, and says what follows. An automatic layer-settings load that is switched
// on, or whose file name changes (exact comparison) while it is on, asks for a reload and a
// redraw; switching one off or renaming one that is off stores the change and asks for
// nothing. Nothing else asks for anything: a view takes up the other settings when it next
// paints or renders.
SVORNOptionsFollowUp StoreOptionsControls(SVORNOptionsControls const& controls,
                                          SVORNLiveSettings& live);
