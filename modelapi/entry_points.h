#pragma once

#include "application_interface.h"
#include "document.h"
#include "vorn_export.h"
#include "vorn_options.h"

// The four plain C functions of libmodelapi.so, the only names the program looks up in it
// (their function types are in vorn_entry_points.h). Each catches every exception and answers
// 0 then. Declared here for this library's own tests; nothing in the library calls them.
extern "C" {

// Stores a new empty document in *out; the caller owns it. 0 when out is null or no document
// could be made, else 1.
VORN_EXPORT int api_create_application_interface_2d(CVORN2DApplicationInterface** out);
// Deletes *p and sets it to null. 0 when p or *p is null, else 1.
VORN_EXPORT int api_delete_application_interface(CVORNBaseApplicationInterface** p);
// Loads o->fileName through the format libraries, with create 1 into a new document stored in
// the record (which the caller owns afterwards, whatever the result). 0 at once when o is
// null; 1 when some library loaded the file.
VORN_EXPORT int api_load_file(SDllLoadOptions* o, int create);
// 1 when some library recognises the file name; its type is then written to *type. 0 when name
// or type is null.
VORN_EXPORT int api_check_file(char const* name, int* type);
}
