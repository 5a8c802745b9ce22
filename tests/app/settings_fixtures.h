/*
 * Builds a settings record by value, starting from a default-constructed one and overwriting it
 * field by field. A field that is lost on the way through a copy or a file then shows up as a
 * default value. A field added to the record later needs a line here too, or its loss would look
 * the same as its survival.
 */
#pragma once

#include "settings_record.h"

// A record in which every field differs from its default and survives the settings file
// (values inside the reading ranges, doubles exact with six decimals).
inline SVORNAppSettings NonDefaultSettings() {
  SVORNAppSettings s;
  // The two escaped bytes are one UTF-8 letter, so the path also exercises non-ASCII text.
  s.lastFilePath = wxString::FromUTF8("/tmp/Z\xc3\xa4hler/");
  s.mainWindowPosition = {30, 40};
  s.mainWindowSize = {800, 600};
  s.mainWindowMaximized = true;
  for (int i = 0; i < kRecentFileCount; ++i) {
    // The index goes into both strings, so slot 2 holds f2.gds and /d2/, and mixed-up slots or
    // halves show.
    s.lastLoadedFiles[i] = {wxString::Format("f%d.gds", i), wxString::Format("/d%d/", i)};
  }
  s.newWindowForEachFile = false;
  s.panModeDynamic = true;
  s.magnifyGlassSize = 150;
  s.magnifyGlassZoomFactor = 2.5;
  s.magnifyWindowZoomFactor = 7.25;
  s.inverseMouseWheelZoom = true;
  s.printForceToBlack = true;
  s.loadLayerSettingsAutoById = true;
  s.layerSettingsFilenameById = "/l/by_id.lsm";
  s.loadLayerSettingsAutoByName = true;
  s.layerSettingsFilenameByName = "/l/by_name.lsm";
  s.backgroundColor = {1, 2, 3};
  s.entityPixelThreshold = 3;
  s.entityPixelThresholdSnap = 7;
  s.maxStructureDepth = 4;
  s.displayMode = 3;
  s.closedPolylinesFilled = true;
  s.displayForceToBlack = true;
  s.displayUseTransparency = true;
  s.displayTransparencyValue = 0.25;
  s.hideText = true;
  s.displayIgnoreTextTransformations = true;
  s.measureToolSnapToVertex = 1;
  // 0.125 is exact in binary and prints as 0.125000, so it reads back equal; 1/3 would not.
  s.measureToolUserCoordSystem = {true, 1.5, -2.5, 0.125};
  s.measureFillRatioBox[0] = 1.0;
  s.measureFillRatioBox[1] = 2.0;
  s.measureFillRatioBox[2] = 3.5;
  s.measureFillRatioBox[3] = -4.5;
  s.measureEntityInfoShowVertices = true;
  s.conversionFileFormatSelection = 2;
  s.conversionCompression = 1;
  s.conversionOutlineConversion = true;
  s.conversionOutlineCircles = true;
  s.conversionConnectLines = true;
  s.conversionDisconnectPolylines = true;
  s.conversionNoInserts = true;
  s.conversionExtraPointInPolygon = true;
  s.conversionIgnoreZCoords = true;
  s.conversionDoBooleanOperationUnion = true;
  s.conversionGdsNoText = true;
  s.conversionGdsArcResolution = true;
  s.conversionGdsArcResolutionValue = 64;
  s.conversionGerberLengthUnit = 2;
  s.conversionGerberCoordFormat = {3, 5};
  s.conversionGerberScale = 2.5;
  s.conversionGerberWriteApertures = true;
  s.conversionGerberDefaultApertureSize = 0.5;
  s.conversionGerberStepAndRepeat = true;
  s.conversionExcellonSquaresToDrills = true;
  s.conversionLayerFilter = true;
  s.conversionStructureFilter = true;
  s.conversionStructureFilterTopOnly = true;
  // Unequal sides, so that exchanged width and height cannot pass unnoticed.
  s.conversionBmpSize = {640, 480};
  s.conversionMonoBitmap = true;
  s.gerberOvalApertureType = 2;
  s.selectStructuresPreselection = 1;
  return s;
}
