/*
 * Keeps the modal state of a Gerber or Excellon file and turns the coordinate words of the current
 * block into it. The defaults or a format statement set the digit counts and zero mode first,
 * because ReadCoords needs both to scale what it reads. Definitions then fill the macro, aperture
 * and entity tables. A file object with a parent starts from the parent's state, forwards table
 * calls to it and hands its state back on destruction, so a nested reading continues where the
 * outer one stood. The document's format and layers are touched only while isReading is set.
 */
#include "gerber_file.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <new>

#include "aperture.h"
#include "decoder_traverser.h"
#include "gerber_apertures.h"
#include "gerber_record.h"

namespace {

// The most distinct layer names a file may have: layer ids are 16-bit and never negative.
constexpr size_t kMaxLayerNames = 32767;

// Checks a 64-bit intermediate before it is narrowed to the int that holds a coordinate; both
// limits are accepted.
bool FitsInt32(int64_t v) {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

}  // namespace

CGERBER_File::CGERBER_File() { InitializeVariables(); }

// A null name becomes an empty one. With a parent, the modal state is inherited at once, with the
// parent's work zero added into the starting point. The parent is kept as a plain pointer and must
// outlive this object, because the destructor writes to it.
CGERBER_File::CGERBER_File(char const* name, CVORNBaseApplicationInterface* document,
                           CGERBER_File* parent) {
  InitializeVariables();
  SetFullFileName(name);
  applicationInterface = document;
  parentFile = parent;
  if (parentFile != nullptr) CopyStateFrom(*parentFile, true);
}

// fileName is a bare pointer into fullFileName's buffer, so it has to be set again after each
// assignment to that string, as SetFullFileName does.
void CGERBER_File::InitializeVariables() {
  fileName = fullFileName.c_str();
}

// Copies modal values only. The tables, the parser, the file type and the current aperture code
// stay with their object, so a child needs its own file type before ReadCoords can accept an A
// word.
void CGERBER_File::CopyStateFrom(CGERBER_File const& other, bool addWorkZero) {
  fileParams = other.fileParams;
  other.GetCurCoord(curCoordX, curCoordY, addWorkZero);
  other.GetCurWorkZero(curWorkZeroX, curWorkZeroY);
  other.GetCurShift(curShiftX, curShiftY);
  curCircularRadius = other.curCircularRadius;
  exposure = other.exposure;
  interpolationType = other.interpolationType;
  disable360CircularInterpolation = other.disable360CircularInterpolation;
}

CGERBER_File::~CGERBER_File() {
  // Must run before anything is torn down. The point goes back as it stands, without the work zero
  // added.
  if (parentFile != nullptr) parentFile->CopyStateFrom(*this, false);
  CloseParser();
  CloseWriter();
  // In an object with a parent these tables are empty, since the Add methods forward to the
  // parent; destroying a child therefore leaves the shared definitions alive.
  for (auto& [name, macro] : apertureMacros) delete macro;
  apertureMacros.clear();
  for (auto& [code, aperture] : apertures) delete aperture;
  apertures.clear();
  // The entities the library did not take (a probe, a reading that ended early) belong to
  // nobody else: no tool that reached the document points at them.
  for (auto& [code, entity] : baseApertures) DropApertureEntity(entity);
  baseApertures.clear();
  for (SVORN2DBaseAperture* entity : retiredBaseApertures) DropApertureEntity(entity);
  retiredBaseApertures.clear();
  delete traverser;
}

void CGERBER_File::DropApertureEntity(SVORN2DBaseAperture* entity) {
  if (entity == nullptr) return;
  SVORN2DBaseEntity* e = entity;
  if (applicationInterface != nullptr) {
    DeleteBaseEntity(e);
  } else {
    delete entity;
  }
}

void CGERBER_File::SetFullFileName(char const* name) {
  fullFileName = name != nullptr ? name : "";
  fileName = fullFileName.c_str();
}

// With addWorkZero the sum is formed in double, since adding two large ints could overflow. A
// point at 100 with a work zero of 20 gives 120.
void CGERBER_File::GetCurCoord(int& x, int& y, bool addWorkZero) const {
  if (!addWorkZero) {
    x = curCoordX, y = curCoordY;
    return;
  }
  x = GerberTrunc(static_cast<double>(curCoordX) + curWorkZeroX);
  y = GerberTrunc(static_cast<double>(curCoordY) + curWorkZeroY);
}

void CGERBER_File::SetImageJustify(bool a, bool b) {
  fileParams.imageJustifyGiven = true;
  fileParams.imageJustifyA = a;
  fileParams.imageJustifyB = b;
}

// Returns false and leaves both outputs untouched until SetImageJustify has been called, so the
// stored defaults are not mistaken for values given by the file.
bool CGERBER_File::GetImageJustify(bool& a, bool& b) const {
  if (!fileParams.imageJustifyGiven) return false;
  a = fileParams.imageJustifyA;
  b = fileParams.imageJustifyB;
  return true;
}

// ---- format

void CGERBER_File::SetCurCoordFormat(unsigned xInt, unsigned xDec, unsigned yInt, unsigned yDec,
                                     bool applyToDocument) {
  fileParams.xIntegerDigits = xInt;
  fileParams.xDecimalDigits = xDec;
  fileParams.yIntegerDigits = yInt;
  fileParams.yDecimalDigits = yDec;
  // A probe leaves the document as it was: its format reaches the document only while the
  // file is read (a second file probed into a document would otherwise change its units).
  if (!applyToDocument || applicationInterface == nullptr || !isReading) return;
  applicationInterface->SetCoordFormat2D(static_cast<short>(xInt), static_cast<short>(xDec), false);
  // With four X decimals the unit becomes 0.0001, so a stored coordinate of 15000 stands for 1.5.
  applicationInterface->SetUnit(VORNUnitUser, std::pow(10.0, -static_cast<double>(xDec)), false);
}

namespace {

void ApplyPreselectedUnit(CGERBER_File& file) {
  switch (file.GetPreselectedLengthUnit()) {
    case LengthUnitInch:
      file.SetUnitInch(true);
      file.SetCurCoordFormat(2, 4, 2, 4, true);
      break;
    case LengthUnitMetric:
      file.SetUnitInch(false);
      file.SetCurCoordFormat(3, 3, 3, 3, true);
      break;
    default: break;
  }
}

}  // namespace

// Kept leading zeros mean that trailing ones were omitted, and the reverse. With neither
// preselected, the current zero mode stays.
bool CGERBER_File::SetDefaults_GERBER() {
  if (preselectedCoordsZeroFormat == CoordsZeroFormatLeadingKept) SetOmitLeadingZeroes(false);
  if (preselectedCoordsZeroFormat == CoordsZeroFormatTrailingKept) SetOmitLeadingZeroes(true);
  ApplyPreselectedUnit(*this);
  return true;
}

// Unlike the Gerber defaults, this always sets a format and a zero mode: without a preselection of
// kept trailing zeros, words are read as having their trailing zeros omitted.
bool CGERBER_File::SetDefaults_EXCELLON() {
  SetCurCoordFormat(2, 4, 2, 4, true);
  SetOmitLeadingZeroes(preselectedCoordsZeroFormat == CoordsZeroFormatTrailingKept);
  ApplyPreselectedUnit(*this);
  excellonToolMode = 0;
  return true;
}

// A negative startPosition means the current position. After success the cursor returns to the
// start unless keepPosition is set; after a failure it is not moved back, and words already stored
// stay stored. Axes the block does not name keep their earlier values.
bool CGERBER_File::ReadCoords(int startPosition, bool keepPosition) {
  CGERBER_Parser* p = GetParser();
  if (p == nullptr) return false;
  const unsigned start = startPosition < 0 ? p->GetCurOperBufPosition()
                                           : static_cast<unsigned>(startPosition);
  auto restore = [&]() {
    if (!keepPosition) p->SetCurOperBufPosition(start);
  };
  // A block with no record at this position is not an error: the state stays as it was and the
  // result is true.
  if (p->GetRecordType(startPosition, false) == GerberRecordNone) {
    restore();
    return true;
  }
  if (startPosition >= 0) p->SetCurOperBufPosition(start);
  // One coordinate word: the integer after its letter, with omitted trailing zeros restored
  // by the axis format; the digits are counted without the sign.
  auto readWord = [&](int& target, unsigned digits) {
    const int before = static_cast<int>(p->GetCurOperBufPosition());
    int value = 0;
    if (!p->ReadInt(value, -1, true)) return false;
    // With six digits in the format, "015" has three digits and the value 15, so three zeros are
    // restored and 15000 results. Counting characters rather than using the value's size matters,
    // because the leading zero holds a place. A word with as many digits as the format, or more,
    // is left unchanged.
    if (!fileParams.omitLeadingZeroes) {
      int n = 0;
      for (int i = before; i < static_cast<int>(p->GetCurOperBufPosition()); ++i) {
        const unsigned char c = p->At(i);
        if (c >= '0' && c <= '9') ++n;
      }
      int64_t restored = value;
      for (int k = n; k < static_cast<int>(digits); ++k) {
        restored *= 10;
        // Checked after each multiplication: the value before it fits 32 bits, so ten times that
        // cannot overflow 64 bits.
        if (!FitsInt32(restored)) return false;
      }
      value = static_cast<int>(restored);
    }
    target = value;
    return true;
  };
  const unsigned xDigits = fileParams.xIntegerDigits + fileParams.xDecimalDigits;
  const unsigned yDigits = fileParams.yIntegerDigits + fileParams.yDecimalDigits;
  for (;;) {
    const unsigned before = p->GetCurOperBufPosition();
    const eGERBER_RECORDTYPE type = p->GetRecordType(-1, true);
    if (type == GerberRecordNone) break;
    switch (type) {
      case GerberRecordD01: exposure = GerberExposureOn; break;
      case GerberRecordD02: exposure = GerberExposureOff; break;
      case GerberRecordD03: exposure = GerberExposureFlash; break;
      case GerberRecordX:
        if (!readWord(curCoordX, xDigits)) return false;
        break;
      case GerberRecordY:
        if (!readWord(curCoordY, yDigits)) return false;
        break;
      case GerberRecordI:
        if (!readWord(curShiftX, xDigits)) return false;
        break;
      case GerberRecordJ:
        if (!readWord(curShiftY, yDigits)) return false;
        break;
      case ExcellonRecordA:
        if (fileType != FileLoaderTypeExcellon) return false;
        if (!readWord(curCircularRadius, yDigits)) return false;
        break;
      case ExcellonRecordM23M70:
      case ExcellonRecordM21M80:
      case ExcellonRecordM22M90:
        // Left to the caller.
        p->SetCurOperBufPosition(before);
        restore();
        return true;
      default: break;
    }
  }
  restore();
  return true;
}

bool CGERBER_File::SetUnit(eVORNUnitType type, double value, bool force) {
  if (applicationInterface == nullptr) return false;
  return applicationInterface->SetUnit(type, value, force);
}

// ---- document helpers

SVORN2DBaseEntity* CGERBER_File::CopyBaseEntity(SVORN2DBaseEntity const& entity,
                                                unsigned long mode) {
  if (applicationInterface == nullptr) return nullptr;
  return applicationInterface->Copy2DEntity(entity, mode);
}

CVORNBaseApplicationInterface* CGERBER_File::CreateNewLocalApplicationInterface() {
  if (applicationInterface == nullptr) return nullptr;
  return applicationInterface->CreateApplicationInterface2D();
}

// The local document is released through the same document that created it.
void CGERBER_File::DeleteLocalApplicationInterface(CVORNBaseApplicationInterface*& document) {
  if (applicationInterface == nullptr || document == nullptr) return;
  applicationInterface->DeleteApplicationInterface(document);
}

// ---- aperture and macro tables

CGERBER_ApertureMacroData* CGERBER_File::GetApertureMacroData(std::string const& name) {
  if (parentFile != nullptr) return parentFile->GetApertureMacroData(name);
  const auto it = apertureMacros.find(name);
  return it != apertureMacros.end() ? it->second : nullptr;
}

// On success the table owns the macro. A macro it replaces is deleted, so pointers fetched earlier
// under that name become invalid; adding the same object again is harmless.
bool CGERBER_File::AddApertureMacroData(CGERBER_ApertureMacroData* macro) {
  if (parentFile != nullptr) return parentFile->AddApertureMacroData(macro);
  if (macro == nullptr) return false;
  CGERBER_ApertureMacroData*& slot = apertureMacros[macro->GetName()];
  if (slot != macro) delete slot;
  slot = macro;
  return true;
}

CGERBER_Aperture_Base* CGERBER_File::GetAperture(int code) {
  if (parentFile != nullptr) return parentFile->GetAperture(code);
  if (code <= 0) return nullptr;
  const auto it = apertures.find(code);
  return it != apertures.end() ? it->second : nullptr;
}

// On success the table owns the aperture and the entity is registered separately under the same
// code. On failure the caller keeps ownership of the aperture.
bool CGERBER_File::AddAperture(int code, CGERBER_Aperture_Base* aperture) {
  if (parentFile != nullptr) return parentFile->AddAperture(code, aperture);
  if (aperture == nullptr || code <= 0) return false;
  CGERBER_Aperture_Base*& slot = apertures[code];
  if (slot != aperture) delete slot;
  slot = aperture;
  SVORN2DBaseAperture* entity = aperture->CreateBaseEntity(code);
  if (entity == nullptr) {
    // The aperture goes back to its definition, which may try again later.
    apertures.erase(code);
    return false;
  }
  if (entity->name == nullptr || entity->name[0] == '\0') {
    char name[32];
    // Code 12 gives "ADD12"; the buffer has room for the longest int.
    std::snprintf(name, sizeof name, "ADD%d", code);
    entity->CopyString(entity->name, name);
  }
  AddBaseAperture(code, entity);
  return true;
}

SVORN2DBaseAperture* CGERBER_File::GetBaseAperture(int code) {
  if (parentFile != nullptr) return parentFile->GetBaseAperture(code);
  if (code <= 0) return nullptr;
  const auto it = baseApertures.find(code);
  return it != baseApertures.end() ? it->second : nullptr;
}

bool CGERBER_File::AddBaseAperture(int code, SVORN2DBaseAperture* entity) {
  if (parentFile != nullptr) return parentFile->AddBaseAperture(code, entity);
  if (entity == nullptr || code <= 0) return false;
  SVORN2DBaseAperture*& slot = baseApertures[code];
  // Tools already made may point at the entity it replaces.
  if (slot != nullptr && slot != entity) retiredBaseApertures.push_back(slot);
  slot = entity;
  return true;
}

// ---- layers

bool CGERBER_File::CreateLayer(std::string const& name) {
  if (name.empty()) return false;
  const auto known = layerNamesToIds.find(name);
  // A known name still becomes the current layer, so the false returned here does not mean that
  // the switch failed.
  if (known != layerNamesToIds.end()) {
    fileParams.curLayerId = known->second;
    fileParams.curLayerName = known->first;
    return false;
  }
  if (layerNamesToIds.size() >= kMaxLayerNames) return false;
  // Taken before the insertion, so the third new name gets id 2. The limit above keeps the id
  // within a short.
  const short id = static_cast<short>(layerNamesToIds.size());
  layerNamesToIds.emplace(name, id);
  fileParams.curLayerId = id;
  fileParams.curLayerName = name;
  // Outside reading, the id is assigned and made current, but the document gets no layer and the
  // result is false.
  if (applicationInterface == nullptr || !isReading) return false;
  const short fileId = static_cast<short>(applicationInterface->GetCurrentFileId());
  return applicationInterface->CreateLayer(id, true, name.c_str(), nullptr, fileId, 0,
                                           LayerInfoCodec) >= 0;
}

// Negative ids are skipped, and a repeated id takes the last name given. A missing or empty name
// is replaced by the number as text, so id 7 becomes "7".
bool CGERBER_File::CreateMapLayerIdsToNames(int count, short* layerIds, char const** layerNames) {
  if (count <= 0 || layerIds == nullptr) return false;
  for (int i = 0; i < count; ++i) {
    const short id = layerIds[i];
    if (id < 0) continue;
    char const* name = layerNames != nullptr ? layerNames[i] : nullptr;
    mapLayerIdsToNames[id] = name != nullptr && name[0] != '\0' ? std::string(name)
                                                               : std::to_string(id);
  }
  return true;
}

std::string CGERBER_File::GetLayerNameFromMapLayerIdsToNames(short id) const {
  if (id >= 0) {
    const auto it = mapLayerIdsToNames.find(id);
    if (it != mapLayerIdsToNames.end()) return it->second;
  }
  return std::to_string(id);
}

// The number starts at 1 and is counted per file object, so names are distinct only within one
// object.
std::string CGERBER_File::CreateUniqueNameForStepAndRepeat() {
  ++stepAndRepeatBlockCount;
  return "Block_used_in_Step_and_Repeat_" + std::to_string(stepAndRepeatBlockCount);
}

// ---- parser

bool CGERBER_File::OpenParser() {
  // Closes an earlier parser first, because the pointer is overwritten below.
  CloseParser();
  if (fullFileName.empty()) return false;
  auto* opened = new (std::nothrow) CGERBER_Parser(fullFileName.c_str());
  if (opened == nullptr) return false;
  // Stored before the file is opened, so that CloseParser can dispose of it when opening fails.
  parser = opened;
  if (!opened->OpenFile()) {
    CloseParser();
    return false;
  }
  return true;
}

// The base class must be named here, or the method would call itself without end.
bool CGERBER_File::CloseParser() { return CDECODER_File::CloseParser(); }
