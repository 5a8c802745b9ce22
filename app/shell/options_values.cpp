/*
 * Translates between the frame's live settings and the plain values of the option controls,
 * without touching a window. GetOptionsControls supplies the values to show, and
 * StoreOptionsControls writes the entered ones back and reports whether the active window must
 * reload and render. The selection mappings in the two directions must stay inverse, so that an
 * untouched choice keeps its setting.
 */
#include "options_values.h"

#include <cmath>
#include <limits>

namespace {

// Truncated toward zero and held within int; not a number gives 0.
int TruncatedToInt(double value) {
  // Not a number compares false with both bounds below and would otherwise reach the cast, which
  // is undefined for it.
  if (std::isnan(value)) return 0;
  constexpr double kLow = double(std::numeric_limits<int>::min());
  constexpr double kHigh = double(std::numeric_limits<int>::max());
  // Converting a double outside int's range is undefined, so both ends, infinities included, are
  // caught before the cast.
  if (value <= kLow) return std::numeric_limits<int>::min();
  if (value >= kHigh) return std::numeric_limits<int>::max();
  return int(std::trunc(value));
}

// The inverse of GetDisplayModeOfSelection for modes 1 to 3. Another mode, such as 7, shows as
// selection 1, and an OK then stores it as 2.
int GetViewTypeSelection(int displayMode) {
  if (displayMode == 1) return 0;
  if (displayMode == 3) return 2;
  return 1;
}

// One automatic layer-settings load: the box and the file name as entered.
bool StoreAutoLoad(bool checked, wxString const& fileName, bool& storedCheck,
                   wxString& storedFileName) {
  // Must be worked out before the assignments below, which overwrite the old values it compares
  // with. Going from on with "a" to on with "b" asks for a reload; going from on to off does not.
  const bool asksReload = (!storedCheck && checked) || (checked && fileName != storedFileName);
  storedCheck = checked;
  storedFileName = fileName;
  return asksReload;
}

}  // namespace

SVORNOptionsControls GetOptionsControls(SVORNLiveSettings const& live) {
  SVORNOptionsControls c;
  c.closeActiveWindow = !live.newWindowForEachFile;
  c.panModeDynamic = live.panModeDynamic;
  c.magnifyGlassSize = live.magnifyGlassSize;
  c.magnifyGlassZoomFactor = TruncatedToInt(live.magnifyGlassZoomFactor);
  c.magnifyWindowZoomFactor = TruncatedToInt(live.magnifyWindowZoomFactor);
  c.entityPixelThresholdSnap = live.entityPixelThresholdSnap;
  c.inverseMouseWheelZoom = live.inverseMouseWheelZoom;
  c.printForceToBlack = live.printForceToBlack;
  c.loadLayerSettingsAutoById = live.loadLayerSettingsAutoById;
  c.layerSettingsFilenameById = live.layerSettingsFilenameById;
  c.loadLayerSettingsAutoByName = live.loadLayerSettingsAutoByName;
  c.layerSettingsFilenameByName = live.layerSettingsFilenameByName;
  c.entityPixelThreshold = live.entityPixelThreshold;
  c.maxStructureDepth = live.maxStructureDepth;
  c.viewTypeSelection = GetViewTypeSelection(live.displayMode);
  c.displayForceToBlack = live.displayForceToBlack;
  c.useTransparency = live.displayUseTransparency;
  // The small addition keeps values such as 0.29 (28.999... x 100) from truncating one short.
  c.transparencyPosition = TruncatedToInt((live.displayTransparencyValue + 0.0000001) * 100.0);
  c.gerberApertureSelection = live.gerberOvalApertureType == 2 ? 1 : 0;
  return c;
}

int GetDisplayModeOfSelection(int selection) {
  if (selection == 0) return 1;
  if (selection == 2) return 3;
  return 2;
}

int GetGerberApertureTypeOfSelection(int selection) { return selection == 1 ? 2 : 1; }

SVORNOptionsFollowUp StoreOptionsControls(SVORNOptionsControls const& c,
                                          SVORNLiveSettings& live) {
  live.newWindowForEachFile = !c.closeActiveWindow;
  live.panModeDynamic = c.panModeDynamic;
  live.magnifyGlassSize = c.magnifyGlassSize;
  // The control holds whole factors, so a live 2.5 is shown as 2 and stored by an OK as 2.0.
  live.magnifyGlassZoomFactor = double(c.magnifyGlassZoomFactor);
  live.magnifyWindowZoomFactor = double(c.magnifyWindowZoomFactor);
  live.inverseMouseWheelZoom = c.inverseMouseWheelZoom;
  live.printForceToBlack = c.printForceToBlack;

  SVORNOptionsFollowUp followUp;
  if (StoreAutoLoad(c.loadLayerSettingsAutoById, c.layerSettingsFilenameById,
                    live.loadLayerSettingsAutoById, live.layerSettingsFilenameById)) {
    followUp.reload = followUp.redraw = true;
  }
  // A separate test, not joined to the first with ||, which would skip this call and leave its
  // values unstored whenever the first load already asks for a reload.
  if (StoreAutoLoad(c.loadLayerSettingsAutoByName, c.layerSettingsFilenameByName,
                    live.loadLayerSettingsAutoByName, live.layerSettingsFilenameByName)) {
    followUp.reload = followUp.redraw = true;
  }

  live.entityPixelThreshold = c.entityPixelThreshold;
  live.entityPixelThresholdSnap = c.entityPixelThresholdSnap;
  live.maxStructureDepth = c.maxStructureDepth;
  live.displayMode = GetDisplayModeOfSelection(c.viewTypeSelection);
  live.gerberOvalApertureType = GetGerberApertureTypeOfSelection(c.gerberApertureSelection);
  live.displayForceToBlack = c.displayForceToBlack;
  return followUp;
}
