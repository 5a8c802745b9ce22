#pragma once

#include <string>

#include "application_callback.h"
#include "application_interface.h"
#include "dynlib.h"

// The program's binding of the document library (libmodelapi.so) over a library handle that
// someone else opened and keeps. Every operation looks its entry point up by name at the
// moment of the call and fails quietly, with no message, when there is no handle or the name is
// not exported. No exception leaves an operation. All run on the calling thread and hold no
// lock.
//
// The load record of each load is made on the heap, filled with a private copy of the file
// name, the given callback, the detection defaults (length unit and zero format 1) and the
// given oval-aperture preference, and freed right after the call.
class CVORNDocumentLibrary {
 public:
  explicit CVORNDocumentLibrary(dynlib::Handle library = nullptr) : library(library) {}

  void SetHandle(dynlib::Handle handle) { library = handle; }
  dynlib::Handle GetHandle() const { return library; }

  // What every load record carries besides the file name and the document.
  struct SLoadSettings {
    CVORNBaseApplicationCallback* callback = nullptr;
    int ovalApertureType = 0;
    // Out, when given: the library's message about a failed load, or empty.
    std::string* message = nullptr;
  };

  // "api_create_application_interface_2d": a new empty document, or null.
  CVORNBaseApplicationInterface* CreateApplicationInterface() const;
  // "api_delete_application_interface": true when the library deleted *document (it then
  // clears the pointer); false for a null pointer or when nothing was called.
  bool DeleteApplicationInterface(CVORNBaseApplicationInterface** document) const;
  // "api_load_file" with create 0: loads fileName (null passes as null) into *document. The
  // record's file type goes to *fileType whenever the entry point was called; *document is
  // never changed. True when the library reported success.
  bool LoadFileInto(int* fileType, char const* fileName,
                    CVORNBaseApplicationInterface** document, SLoadSettings const& settings) const;
  // "api_load_file" with create 1: on success *document receives the new document, which the
  // caller then owns, and true. On failure *document stays null; a document the library made
  // anyway is deleted here. *fileType receives the record's file type whenever the entry point
  // was called.
  bool CreateAndLoad(int* fileType, char const* fileName, CVORNBaseApplicationInterface** document,
                     SLoadSettings const& settings) const;

 private:
  int CallLoad(int* fileType, char const* fileName, CVORNBaseApplicationInterface* into,
               int create, SLoadSettings const& settings,
               CVORNBaseApplicationInterface** made) const;

  dynlib::Handle library = nullptr;
};
