#pragma once

#include <cstdint>

// Plain 32-bit values that cross the libraries: the document interface, the callback and the
// option records carry them. A value outside the named ones is still a valid value of the type.

// Type of a file to load or to write; chooses the format library.
enum enumFileLoaderType : int32_t {
  FileLoaderTypeNone = 0,
  FileLoaderTypeGDSIIBinary = 1,
  FileLoaderTypeGerber = 2,
  FileLoaderTypeDXF = 3,
  FileLoaderTypeDXFAscii = 4,
  FileLoaderTypeDXFBinary = 5,
  FileLoaderTypeOASIS = 6,
  FileLoaderTypeMarkup = 7,
  FileLoaderTypeText = 8,         // has no library
  FileLoaderTypePicture = 9,      // handled by the program, never by the document library
  FileLoaderTypePostScript = 14,  // handled by the program, never by the document library
  FileLoaderTypeOrCAD = 15,
  FileLoaderTypeOrCADCapture = 16,
  FileLoaderTypeExcellon = 17,
};

// Length unit of a Gerber or Excellon file.
enum enumLengthUnit : int32_t {
  LengthUnitDetect = 1,
  LengthUnitInch = 2,
  LengthUnitMetric = 3,
};

// Zero suppression of a Gerber or Excellon file.
enum enumCoordsZeroFormat : int32_t {
  CoordsZeroFormatDetect = 1,
  CoordsZeroFormatLeadingKept = 2,
  CoordsZeroFormatTrailingKept = 3,
};

// Kind of output stream a writer opens.
enum enumCompression : int32_t {
  CompressionPlain = 1,
  CompressionGzip = 2,
  CompressionDiscard = 3,
};

// The two units of a document: the size of one coordinate step in user units, and in meters.
enum eVORNUnitType : int32_t {
  VORNUnitUser = 1,
  VORNUnitMetersPerUnit = 2,
};

// The entity list of a document: 2 is the markup list, every other value the main list.
enum eVORNUEntityCategoryType : int32_t {
  VORNEntityCategoryMain = 1,
  VORNEntityCategoryMarkup = 2,
};

// How a layer came to be.
enum enumLayerInfoType : int32_t {
  LayerInfoImplicit = -1,  // made by InsertEntityIntoLayer for an entity on a missing layer
  LayerInfoFile = 0,       // the file layer that StartReadingFile makes for every file
  LayerInfoCodec = 1,      // made by a codec with CreateLayer
  LayerInfoStatus = 2,     // made by the id form of SetLayerStatus
};
