#include <cmath>
#include <string>

#include "dynlib.h"
#include "file_loader.h"
#include "replace_file.h"
#include "saturate.h"
#include "vorn_entry_points.h"

namespace {

// A library's save entry point; an exception out of it counts as 0.
int CallSave(FVORNCodecSaveFile entry, SDllSaveOptions* o) {
  try {
    return entry(o);
  } catch (...) {
    return 0;
  }
}

// Calls the save entry point with the record's fileName and outputDescriptor replaced, for the
// call, by a new file reserved beside the target (the end of the target's chain of symbolic
// links): the library writes through its descriptor, so nothing done to names meanwhile can
// redirect the write. Only when the library answers 1 does that file replace the target;
// otherwise it is removed, so a failed or refused save leaves an existing file untouched and
// no file of its own. A target that is there and is not a regular file (a device node, a FIFO,
// a directory) answers 0 before anything is reserved or written. 1 on success, else 0.
int SaveIntoReservedFile(FVORNCodecSaveFile entry, SDllSaveOptions* o) {
  const std::string target = lowio::ReplacementTarget(o->fileName);
  if (target.empty() || !lowio::IsReplaceable(target)) return 0;
  lowio::SReservedFile reserved;
  if (!lowio::ReserveOutputBeside(target, reserved)) return 0;
  // From here on nothing allocates, so nothing but the library can fail half-way.
  char* callerName = o->fileName;
  const int32_t callerDescriptor = o->outputDescriptor;
  o->fileName = reserved.name.data();
  o->outputDescriptor = reserved.descriptor;
  const int result = CallSave(entry, o) == 1 ? 1 : 0;
  o->fileName = callerName;
  o->outputDescriptor = callerDescriptor;
  if (result == 1) return lowio::CommitReservedFile(target, reserved) ? 1 : 0;
  lowio::DiscardReservedFile(reserved);
  return 0;
}

// One save through the named library, which is loaded for the call and freed before returning.
int SaveThroughLibrary(char const* libraryName, SDllSaveOptions* o) {
  dynlib::Handle library = dynlib::Load(libraryName);
  if (library == nullptr) return 0;
  auto entry = reinterpret_cast<FVORNCodecSaveFile>(dynlib::FindSymbol(library, "api_save_file"));
  int result = 0;
  if (entry != nullptr) {
    try {
      result = SaveIntoReservedFile(entry, o);
    } catch (...) {  // the names could not be allocated; no file was reserved
      result = 0;
    }
  }
  dynlib::Free(library);
  return result;
}

bool IsDXFType(int type) {
  return type == FileLoaderTypeDXF || type == FileLoaderTypeDXFAscii ||
         type == FileLoaderTypeDXFBinary;
}

}  // namespace

int CVORNFileLoader::SaveIntoFile(SDllSaveOptions* o, CVORNBaseApplicationInterface* source) {
  if (o == nullptr || source == nullptr) return 0;
  switch (o->outputFileType) {
    case FileLoaderTypeGDSIIBinary: return SaveIntoFileGDSIIBinary(o, source);
    case FileLoaderTypeGerber:
    case FileLoaderTypeExcellon: return SaveIntoFileGERBER(o, source);
    case FileLoaderTypeDXF:
    case FileLoaderTypeDXFAscii:
    case FileLoaderTypeDXFBinary: return SaveIntoFileDXF(o, source);
    case FileLoaderTypeOASIS: return SaveIntoFileOASIS(o, source);
    case FileLoaderTypeMarkup: return SaveIntoFileMARKUP(o, source);
    default: return 0;
  }
}

int CVORNFileLoader::SaveIntoFileGDSIIBinary(SDllSaveOptions* o,
                                             CVORNBaseApplicationInterface* source) {
  if (o == nullptr || source == nullptr || o->fileName == nullptr) return 0;
  // A DXF drawing without units of its own gets GDSII's usual database units for the write.
  const bool adjustUnits = IsDXFType(o->sourceFileType) && !o->unitsGiven &&
                           o->userUnit == 1.0 && o->metersPerUnit == 1.0;
  if (adjustUnits) {
    o->unitsGiven = true;
    o->userUnit = 0.001;
    o->metersPerUnit = 1e-9;
  }
  const int result = SaveThroughLibrary("gdsiicodec.dll", o);
  if (adjustUnits) {
    o->unitsGiven = false;
    o->userUnit = 1.0;
    o->metersPerUnit = 1.0;
  }
  return result;
}

int CVORNFileLoader::SaveIntoFileGERBER(SDllSaveOptions* o, CVORNBaseApplicationInterface* source) {
  if (o == nullptr || source == nullptr || o->fileName == nullptr) return 0;
  return SaveThroughLibrary("gerbercodec.dll", o);
}

int CVORNFileLoader::SaveIntoFileDXF(SDllSaveOptions* o, CVORNBaseApplicationInterface* source) {
  if (o == nullptr || source == nullptr || o->fileName == nullptr) return 0;
  // An Excellon-sourced document is always written with its references expanded.
  const bool forceReferences = o->sourceFileType == FileLoaderTypeExcellon;
  const bool earlierReferenceMode = o->referenceMode;
  if (forceReferences) o->referenceMode = true;
  // The rounding step follows the GDSII user unit: 10^-n with n = 0.0001 - log10(userUnit),
  // truncated toward zero. A unit that is not a finite positive number has no logarithm, and
  // the caller's precision is kept.
  if (o->sourceFileType == FileLoaderTypeGDSIIBinary && std::isfinite(o->userUnit) &&
      o->userUnit > 0.0) {
    int32_t n = 0;
    VORNTruncateToInt32(0.0001 - std::log10(o->userUnit), n);
    o->dxfPrecision = std::pow(10.0, -static_cast<double>(n));
  }
  const int result = SaveThroughLibrary("dxfcodec.dll", o);
  if (forceReferences) o->referenceMode = earlierReferenceMode;
  return result;
}

int CVORNFileLoader::SaveIntoFileOASIS(SDllSaveOptions* o, CVORNBaseApplicationInterface* source) {
  if (o == nullptr || source == nullptr || o->fileName == nullptr) return 0;
  return SaveThroughLibrary("oasiscodec.dll", o);
}

int CVORNFileLoader::SaveIntoFileMARKUP(SDllSaveOptions* o, CVORNBaseApplicationInterface* source) {
  if (o == nullptr || source == nullptr || o->fileName == nullptr) return 0;
  return SaveThroughLibrary("markupcodec.dll", o);
}
