/*
 * Each operation fetches a function pointer from the library handle and turns the C-style result,
 * where 0 is failure, into a pointer or a bool. Both kinds of load go through CallLoad, which
 * fills a heap record, passes it to the library and copies the results out before the record is
 * freed. A document made by the library goes back to the library for deletion and is not deleted
 * with C++ delete here.
 */
#include "document_library.h"

#include <cstring>
#include <memory>
#include <new>

#include "document.h"
#include "vorn_entry_points.h"
#include "vorn_options.h"

namespace {

// F must match the exported function's real signature. The cast checks nothing, so a wrong type
// compiles and fails only at the call.
template <typename F>
F Find(dynlib::Handle library, char const* name) {
  if (library == nullptr) return nullptr;
  return reinterpret_cast<F>(dynlib::FindSymbol(library, name));
}

// The record owns its copy of the name.
struct SRecordDeleter {
  void operator()(SDllLoadOptions* record) const {
    delete[] record->fileName;
    delete record;
  }
};
using RecordPtr = std::unique_ptr<SDllLoadOptions, SRecordDeleter>;

// Gives an empty pointer when either allocation fails; the nothrow forms keep bad_alloc from
// leaving the operation.
RecordPtr MakeRecord(char const* fileName, CVORNBaseApplicationInterface* document,
                     CVORNDocumentLibrary::SLoadSettings const& settings) {
  RecordPtr record(new (std::nothrow) SDllLoadOptions);
  if (!record) return record;
  if (fileName != nullptr) {
    const size_t length = std::strlen(fileName);
    // One extra byte holds the terminator: "a.gds" has length 5, so 6 bytes are allocated and
    // copied.
    record->fileName = new (std::nothrow) char[length + 1];
    if (record->fileName == nullptr) return RecordPtr();
    std::memcpy(record->fileName, fileName, length + 1);
  }
  record->callback = settings.callback;
  record->applicationInterface = document;
  record->fileType = FileLoaderTypeNone;
  record->fileTypeGiven = false;
  record->givenFileType = 0;
  record->lengthUnitGiven = false;
  record->lengthUnit = LengthUnitDetect;
  record->zeroFormatGiven = false;
  record->zeroFormat = CoordsZeroFormatDetect;
  record->ovalApertureType = static_cast<enumGerberOvalApertureType>(settings.ovalApertureType);
  return record;
}

}  // namespace

CVORNBaseApplicationInterface* CVORNDocumentLibrary::CreateApplicationInterface() const {
  auto create = Find<FVORNCreateApplicationInterface2D>(library,
                                                        "api_create_application_interface_2d");
  if (create == nullptr) return nullptr;
  CVORN2DApplicationInterface* made = nullptr;
  if (create(&made) == 0) return nullptr;
  return made;
}

bool CVORNDocumentLibrary::DeleteApplicationInterface(
    CVORNBaseApplicationInterface** document) const {
  if (document == nullptr || *document == nullptr) return false;
  auto release = Find<FVORNDeleteApplicationInterface>(library, "api_delete_application_interface");
  if (release == nullptr) return false;
  return release(document) != 0;
}

// When the entry point or the record is unavailable it returns 0 with fileType, message and made
// untouched, so callers set their own defaults first.
int CVORNDocumentLibrary::CallLoad(int* fileType, char const* fileName,
                                   CVORNBaseApplicationInterface* into, int create,
                                   SLoadSettings const& settings,
                                   CVORNBaseApplicationInterface** made) const {
  auto load = Find<FVORNLoadFile>(library, "api_load_file");
  if (load == nullptr) return 0;
  RecordPtr record = MakeRecord(fileName, into, settings);
  if (!record) return 0;
  const int result = load(record.get(), create);
  if (fileType != nullptr) *fileType = record->fileType;
  if (settings.message != nullptr) {
    // The message is a fixed array. Ending it by force keeps the string assignment from reading
    // past it if the library filled every byte.
    record->message[sizeof record->message - 1] = '\0';
    try {
      *settings.message = record->message;
    } catch (...) {
      settings.message->clear();
    }
  }
  // This field started as into, so after a create load, where into is null, a non-null value is
  // the library's doing.
  if (made != nullptr) *made = record->applicationInterface;
  return result;
}

bool CVORNDocumentLibrary::LoadFileInto(int* fileType, char const* fileName,
                                        CVORNBaseApplicationInterface** document,
                                        SLoadSettings const& settings) const {
  // The record's document is not read back: an add-file load never replaces the caller's.
  CVORNBaseApplicationInterface* into = document != nullptr ? *document : nullptr;
  return CallLoad(fileType, fileName, into, 0, settings, nullptr) != 0;
}

bool CVORNDocumentLibrary::CreateAndLoad(int* fileType, char const* fileName,
                                         CVORNBaseApplicationInterface** document,
                                         SLoadSettings const& settings) const {
  if (document != nullptr) *document = nullptr;
  CVORNBaseApplicationInterface* made = nullptr;
  const int result = CallLoad(fileType, fileName, nullptr, 1, settings, &made);
  // With a null document there is nobody to take ownership, so even a successful load falls
  // through to the deletion below and answers false.
  if (result != 0 && made != nullptr && document != nullptr) {
    *document = made;
    return true;
  }
  // The library hands back the document it made whatever the result; a failed load must not
  // keep it.
  if (made != nullptr) DeleteApplicationInterface(&made);
  return false;
}
