#pragma once

// The document library build/bin/libmodelapi.so, bound once for a test program as the program
// binds it: loaded beside the executable, its entry points looked up by name.

#include "dynlib.h"
#include "vorn_entry_points.h"

struct SModelApi {
  SModelApi() {
    library = dynlib::LoadBesideExecutable("libmodelapi.so");
    if (!library) return;
    load = reinterpret_cast<FVORNLoadFile>(dynlib::FindSymbol(library, "api_load_file"));
    release = reinterpret_cast<FVORNDeleteApplicationInterface>(
        dynlib::FindSymbol(library, "api_delete_application_interface"));
  }
  ~SModelApi() { dynlib::Free(library); }
  SModelApi(SModelApi const&) = delete;
  SModelApi& operator=(SModelApi const&) = delete;
  bool IsBound() const { return load != nullptr && release != nullptr; }
  static SModelApi& Get() {
    static SModelApi api;
    return api;
  }
  dynlib::Handle library = nullptr;
  FVORNLoadFile load = nullptr;
  FVORNDeleteApplicationInterface release = nullptr;
};
