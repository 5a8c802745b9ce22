#pragma once

#include "modelapi_enums.h"
#include "vorn_export.h"

class SVORNBaseEntity;

// How the document library and the codecs reach the program's user interface: progress, the
// file-format question, the type of the file being loaded and the findings of a save. The
// program owns the object; the libraries keep the pointer for one call and never delete it.
// The slot order is fixed: the two destructor entries, then the four operations as declared.
class VORN_EXPORT CVORNBaseApplicationCallback {
 public:
  virtual ~CVORNBaseApplicationCallback() = default;

  // Percentage of the file read so far.
  virtual void SetReadingStatus(int percent) = 0;
  // Asks the user which of count candidate types the file is. True when answered: choice is
  // then an index into candidates, and zeroFormat and lengthUnit hold the answers asked for
  // (the others stay untouched). False when no question could be asked; nothing is written.
  virtual bool AskForFileFormat(int& choice, enumLengthUnit& lengthUnit,
                                enumCoordsZeroFormat& zeroFormat, int count,
                                enumFileLoaderType* candidates, bool askZeroFormat,
                                bool askLengthUnit) = 0;
  // The type (enumFileLoaderType) of the file being loaded; a codec calls it while probing and
  // again while reading.
  virtual bool SetFileType(int type) = 0;
  // One finding of a save: 1 end of the report, 2 empty structure or block, 3 all entities of a
  // structure or block filtered out, 8 an entity with more than 4096 XY points, 9 structures or
  // blocks nested too deeply, 10 a converted save (union, connected lines) wrote its file but
  // left out entities without a polygon form (null entity, after the writer's 1). context is
  // the save options' report context. False when the finding was not taken.
  virtual bool Report(void* context, int code, SVORNBaseEntity* entity) = 0;
};
