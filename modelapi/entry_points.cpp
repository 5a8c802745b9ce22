/*
 * Gives C callers functions to create, delete, load and check documents; null arguments and caught
 * exceptions become 0, so no C++ exception crosses the C boundary.
 */
#include "entry_points.h"

#include <new>

#include "file_loader.h"

extern "C" {

// If the constructor throws, *out keeps its old value; if memory runs out, it becomes null.
VORN_EXPORT int api_create_application_interface_2d(CVORN2DApplicationInterface** out) {
  try {
    if (out == nullptr) return 0;
    *out = new (std::nothrow) CVORN2DApplicationInterface();
    return *out != nullptr ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

VORN_EXPORT int api_delete_application_interface(CVORNBaseApplicationInterface** p) {
  try {
    if (p == nullptr || *p == nullptr) return 0;
    // The caller's pointer is cleared before the delete, so a repeated call through it returns 0.
    CVORNBaseApplicationInterface* document = *p;
    *p = nullptr;
    delete document;
    return 1;
  } catch (...) {
    return 0;
  }
}

VORN_EXPORT int api_load_file(SDllLoadOptions* o, int create) {
  try {
    if (o == nullptr) return 0;
    CVORNFileLoader loader;
    return loader.LoadFile(o, create);
  } catch (...) {
    return 0;
  }
}

VORN_EXPORT int api_check_file(char const* name, int* type) {
  try {
    if (name == nullptr || type == nullptr) return 0;
    CVORNFileLoader loader;
    return loader.CheckFile(name, *type);
  } catch (...) {
    return 0;
  }
}
}
