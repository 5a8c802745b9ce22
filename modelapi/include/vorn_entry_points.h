#pragma once

#include "vorn_options.h"

class CVORN2DApplicationInterface;

// The plain C functions that libraries find in each other by name, as function types. A caller
// looks the name up in the library it opened and calls through the pointer; nothing links
// against these names, so the document library's "api_load_file" and a format library's
// "api_load_file" never meet.

// The document library (libmodelapi.so).
//   "api_create_application_interface_2d": stores a new empty document in *out; 1 when made.
using FVORNCreateApplicationInterface2D = int (*)(CVORN2DApplicationInterface** out);
//   "api_delete_application_interface": deletes *p and clears it; 0 when there is none.
using FVORNDeleteApplicationInterface = int (*)(CVORNBaseApplicationInterface** p);
//   "api_load_file": loads o->fileName through the format libraries; with create 1 into a new
//   document stored in the record. 1 when some library loaded the file.
using FVORNLoadFile = int (*)(SDllLoadOptions* o, int create);
//   "api_check_file": 1 when some library recognises the file; its type is then in *type.
using FVORNCheckFile = int (*)(char const* name, int* type);

// Every format library.
//   "api_load_file": with checkOnly 1 only decides whether it takes the file; with 0 reads it
//   into the record's document. 1 when it took the file.
using FVORNCodecLoadFile = int (*)(SDllLoadOptions* o, int checkOnly);
//   "api_save_file": writes the record's document into the record's file; 1 on success.
using FVORNCodecSaveFile = int (*)(SDllSaveOptions* o);
