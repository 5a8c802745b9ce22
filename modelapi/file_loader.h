#pragma once

#include "application_interface.h"
#include "vorn_export.h"
#include "vorn_options.h"

// Loads, checks and saves files through the format libraries; it knows no file format itself.
// Every call opens the library of one format by its name ("gdsiicodec.dll", or a format word
// followed by "codec.dll"), from the directory of the document library, calls its entry point
// and closes it again before returning, also when the entry point is missing. A missing library
// or entry point, and an exception out of an entry point, count as a 0 result.
//
// The entry points make one loader on their stack for one call.
class VORN_EXPORT CVORNFileLoader {
 public:
  // With create non-zero, makes a new empty document and stores it in the record's
  // applicationInterface; the document this loader made for an earlier probe of the same load
  // is deleted first. A document the loader did not make is never deleted. Then, when the
  // record holds one of this library's documents and a callback, hands the callback to it.
  // 0 when o is null or the new document could not be made, else 1.
  int PrepareInterface(SDllLoadOptions* o, int create);
  // One probe-and-load through the library of word: the probe (checkOnly 1) and, when the
  // library takes the file, the load (checkOnly 0), whose result is returned.
  int LoadFile(char const* word, SDllLoadOptions* o, int create);
  // The probes in the order gdsii, dxf, gerber, oasis, orcad, markup. The first library that
  // loads the file ends the search and fixes the record's fileType; 1 then, else 0. When all
  // fail with create 1, the record holds the empty document of the last probe, and the caller
  // owns it.
  int LoadFile(SDllLoadOptions* o, int create);
  // One probe without loading, with a record of its own that carries a copy of name and no
  // callback or document. The library's result; when non-zero, type is the fileType the
  // library wrote.
  int CheckFile(char const* name, char const* word, int& type);
  // The probes of a check, in the order and with the type mapping of a load; 1 after the
  // first success (type is then written), 0 when all fail.
  int CheckFile(char const* name, int& type);

  // The save dispatch by the record's outputFileType: 1 GDSII; 2 and 17 Gerber; 3, 4 and 5
  // DXF; 6 OASIS; 7 markup; any other type gives 0. The library writes the record's
  // sourceInterface; source only has to be non-null.
  int SaveIntoFile(SDllSaveOptions* o, CVORNBaseApplicationInterface* source);
  // The savers. Each gives 0 when o, source or the record's fileName is null. The library
  // writes a new file reserved beside the target, which replaces the target only when the
  // library answers 1, so a failed save leaves an existing file as it was. The result is 1
  // then, and 0 for every other answer, a missing library or entry point, or when no file
  // could be reserved or the replacement failed.
  //
  // A DXF-sourced document saved as GDSII with both units exactly 1 and unitsGiven clear is
  // written with 0.001 and 1e-9 and the record restored afterwards.
  int SaveIntoFileGDSIIBinary(SDllSaveOptions* o, CVORNBaseApplicationInterface* source);
  int SaveIntoFileGERBER(SDllSaveOptions* o, CVORNBaseApplicationInterface* source);
  // An Excellon-sourced document is written with referenceMode set, restored afterwards. A
  // GDSII-sourced document gets the dxfPrecision of its userUnit (kept after the call) when
  // userUnit is finite and greater than 0.
  int SaveIntoFileDXF(SDllSaveOptions* o, CVORNBaseApplicationInterface* source);
  int SaveIntoFileOASIS(SDllSaveOptions* o, CVORNBaseApplicationInterface* source);
  int SaveIntoFileMARKUP(SDllSaveOptions* o, CVORNBaseApplicationInterface* source);

 private:
  // One probe-and-load within the current load.
  int ProbeAndLoad(char const* word, SDllLoadOptions* o, int create);

  // The document this loader made in the current load and has not handed out yet.
  CVORNBaseApplicationInterface* createdDocument = nullptr;
};
