#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "modelapi_enums.h"
#include "vorn_export.h"

class SVORNBaseEntity;
class CVORNLayerInfo;
class CVORNBaseApplicationCallback;
class CVORNBaseApplicationInterface;
struct SVORN2DBaseTransformation;

// The option records that cross the libraries: the program fills them, the document library
// hands them to the format libraries, and the format libraries read and write them. Each is
// owned by its caller for the length of one call. The field order is part of the interface.

// Shape made for an oval aperture of a Gerber file: 2 oval, 3 ellipse, any other value obround.
enum enumGerberOvalApertureType : int32_t {
  GerberOvalApertureObround = 0,
  GerberOvalApertureOval = 2,
  GerberOvalApertureEllipse = 3,
};

// One load (or probe) of a file. The same record goes to every probe and to the load that
// follows a successful probe, so what a probe writes is seen by the later calls.
struct VORN_EXPORT SDllLoadOptions {
  // File to load; owned by the caller. A null name fails the call.
  char* fileName = nullptr;
  // The program's callback, handed to the document; the libraries call its SetFileType.
  CVORNBaseApplicationCallback* callback = nullptr;
  // In: the document to load into when the load does not create one. Out: the new document
  // when it does; the caller owns it from the moment the call returns, whatever the result.
  CVORNBaseApplicationInterface* applicationInterface = nullptr;
  // Out: the type of the file that was loaded.
  enumFileLoaderType fileType = FileLoaderTypeNone;
  // Set by the Gerber probe: givenFileType holds the type it fixed (2 or 17), for its load.
  bool fileTypeGiven = false;
  int32_t givenFileType = 0;
  // lengthUnit holds a preselected length unit of a Gerber or Excellon file.
  bool lengthUnitGiven = false;
  enumLengthUnit lengthUnit = LengthUnitDetect;
  // zeroFormat holds a preselected zero suppression of a Gerber or Excellon file.
  bool zeroFormatGiven = false;
  enumCoordsZeroFormat zeroFormat = CoordsZeroFormatDetect;
  enumGerberOvalApertureType ovalApertureType = GerberOvalApertureObround;
  // Out: why the load failed, one line for the user ("not a regular file: NAME"), when the
  // library that refused the file said so; else empty. Always zero-terminated.
  char message[256] = {};

  // Writes the message (printf form), cut to fit.
  void SetMessage(char const* format, ...) __attribute__((format(printf, 2, 3))) {
    va_list arguments;
    va_start(arguments, format);
    if (std::vsnprintf(message, sizeof message, format, arguments) < 0) message[0] = '\0';
    va_end(arguments);
  }
};

// What a partial save writes and how its layers are selected and renumbered. Embedded in
// SDllSaveOptions; the arrays are the caller's.
struct VORN_EXPORT SSavePartiallyParams {
  virtual ~SSavePartiallyParams() = default;

  // The entities to write while the save record's savePartially is set.
  int32_t entityCount = 0;
  SVORNBaseEntity** entities = nullptr;
  // Layer selection and remapping are active: layers holds the selected layers (the
  // converter's layer filter uses them) and targetLayers the output layer number of each
  // (GDSII writer). Both have layerCount entries.
  bool layerMapActive = false;
  int16_t layerCount = 0;
  CVORNLayerInfo** layers = nullptr;
  int16_t* targetLayers = nullptr;
};

// One save of a document. The writers of the format libraries read the fields that concern
// them; each field says which writer reads it.
struct VORN_EXPORT SDllSaveOptions {
  // Output file; owned by the caller. A null name fails the save.
  char* fileName = nullptr;
  // Expected output size in bytes, handed to the writer's output buffer. It stays a 32-bit
  // signed value in the record; writers widen it before they use it.
  int32_t sizeGuess = 0;
  // Sink of the writers' Report calls, and the first argument of every such call.
  CVORNBaseApplicationCallback* callback = nullptr;
  void* reportContext = nullptr;
  // The document to write; a null document fails the save.
  CVORNBaseApplicationInterface* sourceInterface = nullptr;
  // Write only what partialParams names.
  bool savePartially = false;
  SSavePartiallyParams partialParams;
  // Type of the file the document came from, and type to write (chooses the library).
  enumFileLoaderType sourceFileType = FileLoaderTypeNone;
  enumFileLoaderType outputFileType = FileLoaderTypeNone;
  // Read only by the program's own picture export; pictures never reach the libraries.
  int32_t pictureKind = 0;
  // Time of the save, filled by the program; the GDSII writer puts it into its header as it
  // stands. month runs 1..12 with 1 for January (the program adds 1 to the 0-based month of
  // the broken-down time).
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  // userUnit and metersPerUnit were set by the caller: the size of one coordinate step in
  // user units (the document's unit 1) and in meters (its unit 2).
  bool unitsGiven = false;
  double userUnit = 1.0;
  double metersPerUnit = 1.0;
  // DXF writer: rounding step of the coordinates.
  double dxfPrecision = 0.0;
  // GDSII writer: the named top-level structures of a library are written as themselves, and
  // the children of all unnamed top-level structures are gathered into one structure written
  // once; when clear every top-level structure is written as itself.
  bool gdsiiMergeUnnamedTops = false;
  // The layer table: layerNameCount entries of a layer number, a visible flag and a name
  // buffer of layerNameLength bytes. layerNamesOwned says the record's creator allocated the
  // arrays and frees them after the save; the document's SaveIntoFile clears it, because it
  // fills and frees the table itself.
  bool layerNamesOwned = false;
  int16_t layerNameCount = 0;
  int16_t* layerIds = nullptr;
  bool* layerFlags = nullptr;
  int16_t layerNameLength = 0;
  char** layerNames = nullptr;
  // Output stream kind.
  enumCompression compression = CompressionPlain;
  // Gerber writer: lines, arcs, circles, ellipses, flashes and points, obrounds and ovals are
  // written only when set (as straight draws or regions: no circular interpolation is ever
  // written); polygons are always written. DXF writer: polylines with a width are written as
  // their outline polygons.
  bool writeNativeShapes = false;
  // DXF writer: circles without pen width are written as polylines instead of CIRCLE entities.
  bool circlesAsPolylines = false;
  // Convert with connected polylines before saving; the DXF writer also reads it for tools.
  bool connectPolylines = false;
  // DXF writer: outline polygons are written as sets of LINE entities.
  bool outlinesAsLines = false;
  // Gerber writer: array references go to its step-and-repeat writer only when set. DXF
  // writer: references and flashed points are written expanded instead of as INSERT
  // entities. Forced on while an Excellon-sourced document is saved as DXF.
  bool referenceMode = false;
  // DXF writer: a last vertex that repeats the first is written too; when clear it is left out.
  bool dxfClosedOutlines = false;
  // DXF writer: no Z coordinates are written.
  bool dxfIgnoreZCoords = false;
  // Convert with a Boolean union of polygons before saving.
  bool booleanUnion = false;
  // GDSII writer: TEXT elements are not written.
  bool gdsiiSkipTexts = false;
  // GDSII writer: a flush-ended path, and a path without an end type, gets path type 1 (round
  // ends); when clear a path without an end type gets no path type.
  bool gdsiiRoundPathEnds = false;
  // GDSII writer: polylines of zero length are left out, and a three-point polyline whose last
  // point equals its first is written as its first two points.
  bool gdsiiCleanPolylines = false;
  // GDSII writer: arcs and circles are approximated with arcAngleStep (radians).
  bool approximateArcs = false;
  double arcAngleStep = 3.14159265358979323846 / 16.0;
  // Gerber writer, while referenceMode is set: an outermost array reference of more than one
  // column or row, without rotation or mirroring, under no transformation or a rotation-free
  // uniform scale, is written as one step-and-repeat block; any other element by element.
  bool gerberStepRepeatOption = false;
  // Gerber format digits; used when both are 1 to 6.
  int32_t gerberIntegerDigits = 0;
  int32_t gerberDecimalDigits = 0;
  // Excellon writer: square flashes are written as drills.
  bool squaresToDrills = false;
  // Transformation of the output, owned by the caller. It counts only while useTransformation
  // is set; a set flag with a null pointer means no transformation.
  bool useTransformation = false;
  SVORN2DBaseTransformation* transformation = nullptr;
  // DXF writer, while referenceMode is clear: every top-level structure with children is
  // written as a block placed by an INSERT of scale 1; when clear the children of the
  // top-level structures are written straight into the entities section.
  bool dxfTopStructuresAsBlocks = false;
  // Gerber writer: write a default round aperture of defaultApertureSize (used only when
  // greater than 0).
  bool writeDefaultAperture = false;
  double defaultApertureSize = 0.0;
  // Set by the document library for the call of a format library: an open descriptor of the
  // reserved output file, which the writer writes through (a duplicate of it) instead of
  // opening fileName; -1 opens fileName.
  int32_t outputDescriptor = -1;
  // Largest output in bytes that a writer writes: every writer that places references in full
  // or splits arrays counts its whole output first and refuses, before its first byte, a save
  // that would pass it. A guard rather than a setting: the program keeps the default (2 GiB).
  int64_t outputByteLimit = int64_t{1} << 31;
  // Out: why a writer refused the save (the size the output would reach and the reference that
  // causes it, or a reference that the format cannot place), zero-terminated; empty while
  // nothing was refused.
  char refusal[512] = {};
};
