// A stand-in document library for the binding's tests: it exports "api_load_file" and
// "api_delete_application_interface" and records what they were handed. Its load answers 1
// for a name that starts with "ok" and writes file type 7 into the record; with create 1 it
// always puts a made-up document into the record, as the real library does whatever the
// result. Nothing it hands out may be dereferenced.

#include <cstring>

#include "recorded_load.h"
#include "vorn_options.h"

#define RECORDING_EXPORT extern "C" __attribute__((visibility("default")))

extern "C" {
__attribute__((visibility("default"))) SRecordedLoad recorded_load;
__attribute__((visibility("default"))) int recorded_deletes = 0;
__attribute__((visibility("default"))) CVORNBaseApplicationInterface* recorded_deleted = nullptr;
}

namespace {
int madeDocument;  // its address stands for a document
}

RECORDING_EXPORT CVORNBaseApplicationInterface* recording_made_document() {
  return reinterpret_cast<CVORNBaseApplicationInterface*>(&madeDocument);
}

RECORDING_EXPORT int api_load_file(SDllLoadOptions* o, int create) {
  SRecordedLoad& r = recorded_load;
  ++r.calls;
  r.create = create;
  r.nameNull = o->fileName == nullptr;
  r.namePointer = o->fileName;
  if (o->fileName != nullptr) std::strncpy(r.name, o->fileName, sizeof r.name - 1);
  r.callback = o->callback;
  r.document = o->applicationInterface;
  r.fileType = o->fileType;
  r.fileTypeGiven = o->fileTypeGiven;
  r.givenFileType = o->givenFileType;
  r.lengthUnitGiven = o->lengthUnitGiven;
  r.lengthUnit = o->lengthUnit;
  r.zeroFormatGiven = o->zeroFormatGiven;
  r.zeroFormat = o->zeroFormat;
  r.ovalApertureType = o->ovalApertureType;
  o->fileType = static_cast<enumFileLoaderType>(7);
  // An add-file load must not take a document the library writes here.
  o->applicationInterface = recording_made_document();
  return o->fileName != nullptr && std::strncmp(o->fileName, "ok", 2) == 0 ? 1 : 0;
}

RECORDING_EXPORT int api_delete_application_interface(CVORNBaseApplicationInterface** p) {
  if (p == nullptr || *p == nullptr) return 0;
  ++recorded_deletes;
  recorded_deleted = *p;
  *p = nullptr;
  return 1;
}
