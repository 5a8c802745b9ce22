#pragma once

// Loading a file as the program does, for the test tools: libmodelapi.so beside the executable,
// a new document, a callback that asks nothing. Shared by layout-probe and layout-raster.

#include "application_callback.h"
#include "quiet_callback.h"
#include "application_interface.h"
#include "dynlib.h"
#include "vorn_entry_points.h"

namespace test_tools {

// One loaded document and the library it lives in.
struct SLoadedDocument {
  dynlib::Handle library = nullptr;
  FVORNDeleteApplicationInterface release = nullptr;
  CVORNBaseApplicationInterface* document = nullptr;
  enumFileLoaderType fileType = FileLoaderTypeNone;
  QuietCallback callback;
  // The library's word on a failed load, or empty.
  char message[256] = {};
};

// Loads the file; on failure returns what failed ("cannot open libmodelapi.so", "libmodelapi.so
// lacks its entry points", "cannot load", or the library's message), else null. Whatever was opened stays in loaded until
// Unload.
char const* Load(char* fileName, SLoadedDocument& loaded);
// Releases the document and the library.
void Unload(SLoadedDocument& loaded);

}  // namespace test_tools
