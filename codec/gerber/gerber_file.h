#pragma once

// The Gerber codec's file object: one per entry-point call (a probe or a load). It owns the
// parser, points to the document, and holds everything a Gerber file makes modal: the
// coordinate format and zero omission, units and image parameters, the current point and
// exposure, the current layer, the tables of aperture macros, apertures and aperture entities,
// the layer-name maps and the Excellon state. Records reach the document only through it.
//
// Aperture entities: baseApertures holds the entity of each D code; tools point at these
// entities and never own them. An entity replaced by a second definition of its D code is
// retired, not deleted (tools may point at it); the library gives current and retired entities
// static structures of their own when it is made, taking them out of the tables. Whatever the
// tables still hold when the file object goes (a probe, a reading that ended early) is deleted
// through the document.

#include <map>
#include <string>
#include <vector>

#include "codec_skeleton.h"
#include "gerber_flash_cache.h"
#include "gerber_parser.h"
#include "gerber_types.h"
#include "vorn_options.h"

class CGERBER_Aperture_Base;
class CGERBER_ApertureMacroData;
class CGERBER_Writer;
class CVORNDecoderTraverser;
class CVORNExcellonTraverser;
class CEXCELLON_RecordCreator;
class SVORN2DBaseAperture;

// The coordinate and image state that Gerber parameters set.
struct SGERBER_CodecParams {
  bool unitInch = true;
  bool axisSelectA = true;
  bool axisSelectB = true;
  // true: leading zeros omitted, numbers read as they stand; false: trailing zeros omitted and
  // restored on reading.
  bool omitLeadingZeroes = true;
  bool absoluteCoordValues = true;
  unsigned xIntegerDigits = 0;
  unsigned xDecimalDigits = 0;
  unsigned yIntegerDigits = 0;
  unsigned yDecimalDigits = 0;
  double scaleFactorA = 1.0;
  double scaleFactorB = 1.0;
  bool imageJustifyGiven = false;
  bool imageJustifyA = true;
  bool imageJustifyB = true;
  double imageOffsetA = 0.0;
  double imageOffsetB = 0.0;
  bool imagePolarity = true;
  double imageRotation = 0.0;
  bool curLayerPolarity = true;
  bool curMirrorImageA = false;
  bool curMirrorImageB = false;
  short curLayerId = -1;
  std::string curLayerName;
  int curToolId = -1;
};

// What the aperture-macro instances of one file may still cost (gerber_macro_data.h): the
// Boolean pass is taken only by macros of at most booleanPrimitiveLimit primitives and only
// while fewer than booleanPassLimit primitive passes have been spent; instances make no
// aperture once shapeLimit shapes have been made.
struct SGERBER_MacroBudget {
  int64_t booleanPrimitiveLimit = 256;
  int64_t booleanPassLimit = 100000;
  int64_t booleanPasses = 0;
  int64_t shapeLimit = 250000;
  int64_t shapes = 0;
};

class VORN_EXPORT CGERBER_File : public CDECODER_File {
 public:
  CGERBER_File();
  CGERBER_File(char const* fileName, CVORNBaseApplicationInterface* document,
               CGERBER_File* parentFile);
  // Copies the state back to a parent, closes parser and writer, deletes macros, apertures and
  // the aperture entities the tables still hold (see above).
  ~CGERBER_File() override;

  void SetFullFileName(char const* name);
  std::string const& GetFullFileName() const { return fullFileName; }

  // ---- state
  void SetCurCoord(int x, int y) { curCoordX = x, curCoordY = y; }
  void GetCurCoord(int& x, int& y, bool addWorkZero) const;
  void SetCurWorkZero(int x, int y) { curWorkZeroX = x, curWorkZeroY = y; }
  void GetCurWorkZero(int& x, int& y) const { x = curWorkZeroX, y = curWorkZeroY; }
  void SetCurShift(int i, int j) { curShiftX = i, curShiftY = j; }
  void GetCurShift(int& i, int& j) const { i = curShiftX, j = curShiftY; }
  void SetCurCircularRadius(int r) { curCircularRadius = r; }
  int GetCurCircularRadius() const { return curCircularRadius; }
  void SetExposure(eGERBER_EXPOSURETYPE e) { exposure = e; }
  // Blocks 'D02*' without coordinates, counted: they make no record, but inside a region they
  // end a contour, which the region learns by comparing counts.
  void CountBareMove() { ++bareMoveCount; }
  long long GetBareMoveCount() const { return bareMoveCount; }
  eGERBER_EXPOSURETYPE GetExposure() const { return exposure; }
  void SetInterpolationType(eGERBER_INTERPOLATIONTYPE t) { interpolationType = t; }
  eGERBER_INTERPOLATIONTYPE GetInterpolationType() const { return interpolationType; }
  void SetDisable360CircularInterpolation(bool v) { disable360CircularInterpolation = v; }
  bool GetDisable360CircularInterpolation() const { return disable360CircularInterpolation; }
  void SetFileType(enumFileLoaderType t) { fileType = t; }
  enumFileLoaderType GetFileType() const { return fileType; }
  static bool IsNativeFileType(enumFileLoaderType t) {
    return t == FileLoaderTypeGerber || t == FileLoaderTypeExcellon;
  }
  void SetPreselectedLengthUnit(enumLengthUnit u) { preselectedLengthUnit = u; }
  enumLengthUnit GetPreselectedLengthUnit() const { return preselectedLengthUnit; }
  void SetPreselectedCoordsZeroFormat(enumCoordsZeroFormat f) { preselectedCoordsZeroFormat = f; }
  enumCoordsZeroFormat GetPreselectedCoordsZeroFormat() const {
    return preselectedCoordsZeroFormat;
  }
  void SetOvalApertureType(enumGerberOvalApertureType t) { ovalApertureType = t; }
  enumGerberOvalApertureType GetOvalApertureType() const { return ovalApertureType; }
  void SetDeleteBaseApertures(bool v) { deleteBaseApertures = v; }
  bool GetDeleteBaseApertures() const { return deleteBaseApertures; }

  SGERBER_CodecParams GetFileParams() const { return fileParams; }
  void SetFileParams(SGERBER_CodecParams const& p) { fileParams = p; }
  void SetUnitInch(bool v) { fileParams.unitInch = v; }
  bool GetUnitInch() const { return fileParams.unitInch; }
  void SetAxisSelect(bool a, bool b) { fileParams.axisSelectA = a, fileParams.axisSelectB = b; }
  void GetAxisSelect(bool& a, bool& b) const {
    a = fileParams.axisSelectA, b = fileParams.axisSelectB;
  }
  void SetOmitLeadingZeroes(bool v) { fileParams.omitLeadingZeroes = v; }
  bool GetOmitLeadingZeroes() const { return fileParams.omitLeadingZeroes; }
  void SetAbsoluteCoordValues(bool v) { fileParams.absoluteCoordValues = v; }
  bool GetAbsoluteCoordValues() const { return fileParams.absoluteCoordValues; }
  void GetCurCoordFormat(unsigned& xInt, unsigned& xDec, unsigned& yInt, unsigned& yDec) const {
    xInt = fileParams.xIntegerDigits;
    xDec = fileParams.xDecimalDigits;
    yInt = fileParams.yIntegerDigits;
    yDec = fileParams.yDecimalDigits;
  }
  void SetScaleFactor(double a, double b) { fileParams.scaleFactorA = a, fileParams.scaleFactorB = b; }
  void GetScaleFactor(double& a, double& b) const {
    a = fileParams.scaleFactorA, b = fileParams.scaleFactorB;
  }
  void SetImageJustify(bool a, bool b);
  bool GetImageJustify(bool& a, bool& b) const;
  void SetImageOffset(double a, double b) { fileParams.imageOffsetA = a, fileParams.imageOffsetB = b; }
  void GetImageOffset(double& a, double& b) const {
    a = fileParams.imageOffsetA, b = fileParams.imageOffsetB;
  }
  void SetImagePolarity(bool v) { fileParams.imagePolarity = v; }
  bool GetImagePolarity() const { return fileParams.imagePolarity; }
  void SetImageRotation(double v) { fileParams.imageRotation = v; }
  double GetImageRotation() const { return fileParams.imageRotation; }
  void SetCurLayerPolarity(bool dark) { fileParams.curLayerPolarity = dark; }
  bool GetCurLayerPolarity() const { return fileParams.curLayerPolarity; }
  void SetCurMirrorImage(bool a, bool b) {
    fileParams.curMirrorImageA = a, fileParams.curMirrorImageB = b;
  }
  void GetCurMirrorImage(bool& a, bool& b) const {
    a = fileParams.curMirrorImageA, b = fileParams.curMirrorImageB;
  }
  void SetCurLayerID(short id) { fileParams.curLayerId = id; }
  short GetCurLayerID() const { return fileParams.curLayerId; }
  void SetCurLayerName(std::string const& name) { fileParams.curLayerName = name; }
  std::string GetCurLayerName() const { return fileParams.curLayerName; }
  void SetCurToolID(short id) { fileParams.curToolId = id; }
  short GetCurToolID() const { return static_cast<short>(fileParams.curToolId); }
  void SetCurApertureCodeNumber(int code) { curApertureCodeNumber = code; }
  int GetCurApertureCodeNumber() const { return curApertureCodeNumber; }
  void SetExcellonReadWriteStage(int v) { excellonReadWriteStage = v; }
  int GetExcellonReadWriteStage() const { return excellonReadWriteStage; }
  void SetExcellonToolMode(int v) { excellonToolMode = v; }
  int GetExcellonToolMode() const { return excellonToolMode; }
  void SetExcellonCCWDefault(int v) { excellonCCWDefault = v; }
  int GetExcellonCCWDefault() const { return excellonCCWDefault; }
  void SetExcellonCurBlockOffset(int x, int y) { excellonCurBlockOffsetX = x, excellonCurBlockOffsetY = y; }
  void GetExcellonCurBlockOffset(int& x, int& y) const {
    x = excellonCurBlockOffsetX, y = excellonCurBlockOffsetY;
  }
  void SetCurStepAndRepeatDepth(int d) { curStepAndRepeatDepth = d; }
  int GetCurStepAndRepeatDepth() const { return curStepAndRepeatDepth; }
  std::map<int, SVORN2DBaseAperture*>& GetBaseApertures() { return baseApertures; }
  // Entities replaced by a later definition of their D code, in the order they were replaced.
  std::vector<SVORN2DBaseAperture*>& GetRetiredBaseApertures() { return retiredBaseApertures; }
  std::map<double, int>& GetMapExcellonDoubleDrillDiameterToId() {
    return mapExcellonDoubleDrillDiameterToId;
  }
  std::map<int, int>& GetMapExcellonIntDrillDiameterToId() { return mapExcellonIntDrillDiameterToId; }

  // ---- format
  // Stores the four digit counts; with applyToDocument, while the file is read, also the
  // document's coordinate format (the X digits) and first unit 10^-xDec.
  void SetCurCoordFormat(unsigned xInt, unsigned xDec, unsigned yInt, unsigned yDec,
                         bool applyToDocument);
  bool SetDefaults_GERBER();
  bool SetDefaults_EXCELLON();
  // Reads the coordinate words of the current block into the state (X, Y, I, J, A and the
  // D01-D03 exposure). False without a parser, when a number cannot be read after its letter,
  // when a restored value leaves int32_t, or for A outside an Excellon file.
  bool ReadCoords(int startPosition, bool keepPosition);
  // The document's SetUnit; false without a document.
  bool SetUnit(eVORNUnitType type, double value, bool force);

  // ---- document helpers
  using CDECODER_File::CreateArrayOfEntityPointers;
  using CDECODER_File::CreateBaseEntity;
  using CDECODER_File::DeleteBaseEntity;
  using CDECODER_File::InsertEntityIntoLayer;
  SVORN2DBaseEntity* CopyBaseEntity(SVORN2DBaseEntity const& entity, unsigned long mode);
  CVORNBaseApplicationInterface* CreateNewLocalApplicationInterface();
  void DeleteLocalApplicationInterface(CVORNBaseApplicationInterface*& document);
  CVORNBaseApplicationInterface* GetDocument() const { return applicationInterface; }

  // ---- aperture and macro tables (forwarded to the parent file when there is one)
  CGERBER_ApertureMacroData* GetApertureMacroData(std::string const& name);
  bool AddApertureMacroData(CGERBER_ApertureMacroData* macro);
  SGERBER_MacroBudget& GetMacroBudget() {
    return parentFile != nullptr ? parentFile->GetMacroBudget() : macroBudget;
  }
  CGERBER_Aperture_Base* GetAperture(int code);
  // Stores the aperture under the code and registers the entity it makes (named "ADD<code>"
  // when it has no name); false, nothing stored, for a code of 0 or less or an aperture that
  // makes no entity.
  bool AddAperture(int code, CGERBER_Aperture_Base* aperture);
  SVORN2DBaseAperture* GetBaseAperture(int code);
  // Registers the entity; an entity it replaces is retired (kept for the library).
  bool AddBaseAperture(int code, SVORN2DBaseAperture* entity);

  // ---- layers
  // Makes the named layer current: ids 0, 1, 2 ... by first appearance, at most 32767 names. The
  // document layer is made only while reading. False for an empty, known or refused name.
  bool CreateLayer(std::string const& name);
  bool CreateMapLayerIdsToNames(int count, short* layerIds, char const** layerNames);
  std::string GetLayerNameFromMapLayerIdsToNames(short id) const;
  std::string CreateUniqueNameForStepAndRepeat();
  bool IsReading() const { return isReading; }
  void SetReading(bool reading) { isReading = reading; }

  // ---- parser
  bool OpenParser();
  bool CloseParser();
  CGERBER_Parser* GetParser() const { return static_cast<CGERBER_Parser*>(parser); }
  // The open writer of a save, or null.
  CGERBER_Writer* GetWriter() const;

  // ---- writing (gerber_write_drivers.cpp)
  // Closes any writer and opens a new one on the file name with the compression (2 gzip, 3
  // discard, any other value a plain file); the size guess is kept, not passed on. False, no
  // writer left, when the name is empty or the output cannot be opened.
  bool OpenWriter(enumCompression compression, long long sizeGuess);
  // Whether the document can be saved as the options ask, asked before anything is opened: a
  // list to write that is not empty and, for a whole save, exactly one library in the main
  // list. A failed save then leaves the target as it was.
  bool CheckSaveInput(SDllSaveOptions* options);
  // Counts what writing the entities as the options ask writes (references placed in full once
  // per element, an outermost step-and-repeat array once per SR block); false, with the
  // options' refusal saying why, when that passes the options' outputByteLimit. Asked before
  // anything is opened (gerber_step_repeat_writer.cpp).
  bool OutputFits(std::vector<SVORNBaseEntity*> const& entities, SDllSaveOptions* options);
  // The head (format, unit, aperture D10 selected, linear mode), the document's one library,
  // M02. The structures left out are reported (2 empty, 3 filtered) and the report completed.
  bool WriteFile_GERBER(SDllSaveOptions* options);
  // The same for the entities and the layer filter of a partial save.
  bool WriteFilePartially_GERBER(SDllSaveOptions* options);
  // An Excellon drill program: M48, the unit and zero mode, the tool table the traverser
  // collected, "%", the hits of the document's one library, M30. The walk's result does not
  // decide the save's; the structures left out are reported and the report completed.
  bool WriteFile_EXCELLON(SDllSaveOptions* options);
  // The same for the entities and the layer filter of a partial save; the walk's result counts.
  bool WriteFilePartially_EXCELLON(SDllSaveOptions* options);
  // Whether an entity passes the save's layer filter (always without a filter).
  bool ApplyFilter(SVORN2DBaseEntity* entity);

  // ---- the output state of a Gerber save
  // Rounds a document point to output coordinates: the save transformation while it is in
  // force, the division by userUnit when unitsGiven (a unit that is not a positive number
  // counts as 1), the output scale, then half away from zero. False, outputs untouched, when a
  // value is not finite or leaves int32_t.
  bool ConvertOutputPoint(double x, double y, SDllSaveOptions const* options, int& outX,
                          int& outY) const;
  // Rounds a length already in output units' steps (after userUnit and scale): false when it
  // is not finite or leaves int32_t.
  static bool RoundOutputValue(double value, int& out);
  // The factor from document steps to output steps that the format statement chose (1 unless
  // the document's step is no decimal step of the output unit).
  void SetOutputScale(double k) { outputScale = k; }
  double GetOutputScale() const { return outputScale; }
  // Writes %LPD*% or %LPC*% when the output's polarity is not dark (or not clear) already.
  bool SetOutputPolarity(bool dark);
  bool GetOutputPolarity() const { return outputDark; }
  // The polarity of what a flash writes: dark unless the flashed point is clear. Regions take
  // the opposite of a clear polygon's under it.
  void SetFlashDark(bool dark) { flashDark = dark; }
  bool GetFlashDark() const { return flashDark; }
  // Scratch space of the writers for the converted points of one element.
  std::vector<int>& OutputPoints() { return outputPoints; }
  // The approximated shapes of the apertures flashed in this save.
  CGERBER_FlashCache& FlashCache() { return flashCache; }

  // ---- reading (the read driver and the detection)
  // Reads the whole file into the document as one library. False without a parser or for a
  // file type other than Gerber and Excellon.
  bool ReadFile();
  // The detection (gerber_detection.cpp). Recognises the file: false when it is larger than
  // 512 bytes and scores 5 or less both as Gerber and as Excellon; otherwise proposes the type
  // of the higher score (Gerber on a tie), lets the user confirm it with the zero format and
  // length unit, and sets the file type (and the preselections the user answered).
  bool CheckFile();
  // The score of the first recordCount blocks read as Gerber or as Excellon: one point per
  // record that read its data, one off for reaching the end; -1 when the file cannot be read.
  int CheckFile_GERBER(int& unused1, int& unused2, int recordCount);
  int CheckFile_Excellon(int& unused1, int& unused2, int recordCount);
  // Asks the user through the document, with the proposal first; false (nothing changed)
  // without a document or when the question is refused.
  bool AskForFileFormat(enumFileLoaderType& type, enumFileLoaderType proposal);
  // Whether an Excellon file gave its number format (a ';FILE_FORMAT=' comment or a unit line
  // with a format); the unit lines then keep it.
  void SetExcellonNumberFormatGiven(bool given) { excellonNumberFormatGiven = given; }
  bool GetExcellonNumberFormatGiven() const { return excellonNumberFormatGiven; }

 private:
  void InitializeVariables();
  // The Excellon save's traverser (made, or a Gerber one replaced) with the options' report
  // sink; null when it cannot be made.
  CVORNExcellonTraverser* PrepareExcellonTraverser(SDllSaveOptions* options);
  // Sets the walk's precision, scale and squares and the hits' output scale, walks the list
  // under the transformation in force and numbers the drills into the two maps; the walk's
  // result.
  bool CollectExcellonDrills(CVORNExcellonTraverser& walker, SDllSaveOptions* options,
                             std::vector<SVORNBaseEntity*>& list);
  // Stage 0, M48, the unit and zero mode, the tool table, "%", stage 1.
  bool WriteExcellonHeader(CEXCELLON_RecordCreator& creator, SDllSaveOptions* options);
  void CopyStateFrom(CGERBER_File const& other, bool addWorkZero);
  // Deletes an aperture entity through the document (or directly without one).
  void DropApertureEntity(SVORN2DBaseAperture* entity);

  std::string fullFileName;
  bool isReading = false;
  CGERBER_File* parentFile = nullptr;
  enumFileLoaderType fileType = FileLoaderTypeNone;
  enumLengthUnit preselectedLengthUnit = static_cast<enumLengthUnit>(0);
  enumCoordsZeroFormat preselectedCoordsZeroFormat = static_cast<enumCoordsZeroFormat>(0);
  enumGerberOvalApertureType ovalApertureType = GerberOvalApertureObround;
  SGERBER_CodecParams fileParams;
  int curApertureCodeNumber = 0;
  int curCoordX = 0, curCoordY = 0;
  int curWorkZeroX = 0, curWorkZeroY = 0;
  int curShiftX = 0, curShiftY = 0;
  int curCircularRadius = 0;
  eGERBER_EXPOSURETYPE exposure = GerberExposureNone;
  eGERBER_INTERPOLATIONTYPE interpolationType = GerberInterpolationLinear;
  bool disable360CircularInterpolation = true;
  std::map<std::string, CGERBER_ApertureMacroData*> apertureMacros;
  SGERBER_MacroBudget macroBudget;
  std::map<int, CGERBER_Aperture_Base*> apertures;
  bool deleteBaseApertures = false;
  std::map<int, SVORN2DBaseAperture*> baseApertures;
  std::vector<SVORN2DBaseAperture*> retiredBaseApertures;
  std::map<std::string, short> layerNamesToIds;
  std::map<short, std::string> mapLayerIdsToNames;
  int excellonReadWriteStage = -1;
  int excellonToolMode = -1;
  int excellonCCWDefault = -1;
  std::map<double, int> mapExcellonDoubleDrillDiameterToId;
  std::map<int, int> mapExcellonIntDrillDiameterToId;
  int excellonCurBlockOffsetX = 0, excellonCurBlockOffsetY = 0;
  bool excellonNumberFormatGiven = false;
  int curStepAndRepeatDepth = 0;
  int stepAndRepeatBlockCount = 0;
  long long bareMoveCount = 0;
  CVORNDecoderTraverser* traverser = nullptr;
  double outputScale = 1.0;
  bool outputDark = true;
  bool flashDark = true;
  std::vector<int> outputPoints;
  CGERBER_FlashCache flashCache;
};
