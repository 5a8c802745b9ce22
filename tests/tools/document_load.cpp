/*
 * Opens libmodelapi.so beside the executable, looks up its two entry points and loads one file
 * through them, leaving library, document and message in the caller's record for Unload to give
 * back.
 */
#include "document_load.h"

#include <cstring>

#include "vorn_options.h"

namespace test_tools {

char const* Load(char* fileName, SLoadedDocument& loaded) {
  loaded.library = dynlib::LoadBesideExecutable("libmodelapi.so");
  if (loaded.library == nullptr) return "cannot open libmodelapi.so";
  auto load = reinterpret_cast<FVORNLoadFile>(dynlib::FindSymbol(loaded.library, "api_load_file"));
  loaded.release = reinterpret_cast<FVORNDeleteApplicationInterface>(
      dynlib::FindSymbol(loaded.library, "api_delete_application_interface"));
  if (load == nullptr || loaded.release == nullptr) return "libmodelapi.so lacks its entry points";
  SDllLoadOptions options;
  options.fileName = fileName;
  options.callback = &loaded.callback;
  const int result = load(&options, 1);
  // Stored before the result is tested, so that a document left by a failed load is still released
  // by Unload.
  loaded.document = options.applicationInterface;
  loaded.fileType = options.fileType;
  std::memcpy(loaded.message, options.message, sizeof loaded.message);
  loaded.message[sizeof loaded.message - 1] = '\0';
  if (result == 0 || loaded.document == nullptr) {
    // layout-probe compares the returned pointer with loaded.message to recognise the library's
    // own words, so the array itself is returned.
    return loaded.message[0] != '\0' ? loaded.message : "cannot load";
  }
  return nullptr;
}

void Unload(SLoadedDocument& loaded) {
  // The document goes first, since release is code inside the library.
  if (loaded.document != nullptr && loaded.release != nullptr) loaded.release(&loaded.document);
  loaded.document = nullptr;
  if (loaded.library != nullptr) dynlib::Free(loaded.library);
  loaded.library = nullptr;
}

}  // namespace test_tools
