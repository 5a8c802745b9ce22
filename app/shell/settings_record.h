#pragma once

#include <cstdint>

#include <wx/string.h>

#include "markup_settings.h"

// The program's persistent options. SVORNAppSettings is the record read from and written to the
// settings file; SVORNLiveSettings is the part of it that the main frame keeps as live copies
// (every field except the window's position, size and maximised state). The frame derives from
// SVORNLiveSettings, so each live copy is a frame member of the same name; the record derives
// from it too, so no field can exist on one side only. Both are plain records: every member is
// public and starts at its default.

// Number of entries of the recent-file list.
inline constexpr int kRecentFileCount = 4;

// One recent file: its name and its directory (kept with its trailing separator). In use when
// both texts are non-empty.
struct SVORNRecentFile {
  wxString fileName;
  wxString directory;

  friend bool operator==(SVORNRecentFile const&, SVORNRecentFile const&) = default;
};

// A colour as three 8-bit channels.
struct SVORNColorRGB {
  uint8_t red = 255;
  uint8_t green = 255;
  uint8_t blue = 255;

  friend bool operator==(SVORNColorRGB const&, SVORNColorRGB const&) = default;
};

// A position in screen pixels.
struct SVORNPixelPoint {
  int x = 0;
  int y = 0;

  friend bool operator==(SVORNPixelPoint const&, SVORNPixelPoint const&) = default;
};

// A size in pixels.
struct SVORNPixelSize {
  int width = 0;
  int height = 0;

  friend bool operator==(SVORNPixelSize const&, SVORNPixelSize const&) = default;
};

// The distance tool's user coordinate system: its centre and its angle in radians.
struct SVORNUserCoordSystem {
  bool defined = false;
  double centerX = 0.0;
  double centerY = 0.0;
  double angle = 0.0;

  friend bool operator==(SVORNUserCoordSystem const&, SVORNUserCoordSystem const&) = default;
};

// The Gerber output's coordinate format: integer and decimal digits, each 1 to 6.
struct SVORNGerberCoordFormat {
  int integerDigits = 2;
  int decimalDigits = 4;

  friend bool operator==(SVORNGerberCoordFormat const&, SVORNGerberCoordFormat const&) = default;
};

// Every setting the main frame keeps a live copy of. Ranges are those the options dialog
// allows; the settings file clamps to them on reading.
struct SVORNLiveSettings {
  // The markup defaults, never written to the settings file (no key).
  SVORNMarkupSettings markupSettings;
  wxString lastFilePath;                              // directory last used by the file dialogs
  SVORNRecentFile lastLoadedFiles[kRecentFileCount];  // newest first
  bool newWindowForEachFile = true;
  bool panModeDynamic = false;
  int magnifyGlassSize = 200;             // pixels, 0..500
  double magnifyGlassZoomFactor = 5.0;    // 2..100
  double magnifyWindowZoomFactor = 5.0;   // 2..100
  bool inverseMouseWheelZoom = false;
  bool printForceToBlack = false;
  bool loadLayerSettingsAutoById = false;
  wxString layerSettingsFilenameById;
  bool loadLayerSettingsAutoByName = false;
  wxString layerSettingsFilenameByName;
  SVORNColorRGB backgroundColor;          // white
  int entityPixelThreshold = 0;           // pixels, 0..9999; 0 draws everything
  int entityPixelThresholdSnap = 5;       // pixels, 0..9999
  int maxStructureDepth = 0;              // 0..9999; below 1 means no limit
  int displayMode = 2;                    // 1 outlined, 2 filled, 3 solid
  bool closedPolylinesFilled = false;
  bool displayForceToBlack = false;
  bool displayUseTransparency = false;
  double displayTransparencyValue = 0.5;  // 0..1
  bool hideText = false;
  bool displayIgnoreTextTransformations = false;
  int measureToolSnapToVertex = 0;        // 0 any point, 1 vertices only
  SVORNUserCoordSystem measureToolUserCoordSystem;
  double measureFillRatioBox[4] = {0.0, 0.0, 0.0, 0.0};
  bool measureEntityInfoShowVertices = false;
  int conversionFileFormatSelection = 0;
  int conversionCompression = 0;
  bool conversionOutlineConversion = false;
  bool conversionOutlineCircles = false;
  bool conversionConnectLines = false;
  bool conversionDisconnectPolylines = false;
  bool conversionNoInserts = false;
  bool conversionExtraPointInPolygon = false;
  bool conversionIgnoreZCoords = false;
  bool conversionDoBooleanOperationUnion = false;
  bool conversionGdsNoText = false;
  bool conversionGdsArcResolution = false;
  int conversionGdsArcResolutionValue = 32;  // 6..4096
  int conversionGerberLengthUnit = 0;
  SVORNGerberCoordFormat conversionGerberCoordFormat;
  double conversionGerberScale = 1.0;
  bool conversionGerberWriteApertures = false;
  double conversionGerberDefaultApertureSize = 0.0;
  bool conversionGerberStepAndRepeat = false;
  bool conversionExcellonSquaresToDrills = false;
  bool conversionLayerFilter = false;
  bool conversionStructureFilter = false;
  bool conversionStructureFilterTopOnly = false;
  SVORNPixelSize conversionBmpSize{1000, 1000};  // both above 0
  bool conversionMonoBitmap = false;
  int gerberOvalApertureType = 0;        // 1 obround, 2 oval
  int selectStructuresPreselection = 0;  // 0 whole file, 1 first TOP structure, 2 last

  friend bool operator==(SVORNLiveSettings const&, SVORNLiveSettings const&) = default;
};

// The settings record: the live settings plus the main window's geometry, which the frame takes
// from its own window instead of keeping copies.
struct SVORNAppSettings : SVORNLiveSettings {
  SVORNPixelPoint mainWindowPosition{0, 0};
  SVORNPixelSize mainWindowSize{960, 720};
  bool mainWindowMaximized = false;

  friend bool operator==(SVORNAppSettings const&, SVORNAppSettings const&) = default;
};

// True when both texts of the entry are non-empty.
inline bool IsRecentFileInUse(SVORNRecentFile const& entry) {
  return !entry.fileName.empty() && !entry.directory.empty();
}
