#pragma once

// The save of the fuzz targets of the Gerber codec: a loaded document written into the discard
// stream with every option of the writer set (Gerber or Excellon by the type) and the
// document's own units, under a rotating, scaling save transformation.

#include <string>

#include "document.h"
#include "gerber_entry.h"
#include "transformation.h"

namespace fuzz {

inline void SaveDiscarded(CVORN2DApplicationInterface& document, std::string output,
                          enumFileLoaderType type) {
  SVORN2DBaseTransformation turn;
  turn.m00 = turn.m11 = 0.6;
  turn.m01 = -0.8;
  turn.m10 = 0.8;
  turn.tx = 17.0;
  turn.translationOnly = false;
  SDllSaveOptions save;
  save.fileName = output.data();
  save.sourceInterface = &document;
  save.outputFileType = type;
  save.compression = CompressionDiscard;
  save.userUnit = document.GetUnit(VORNUnitUser);
  save.metersPerUnit = document.GetUnit(VORNUnitMetersPerUnit);
  save.writeNativeShapes = true;
  save.referenceMode = true;
  save.gerberStepRepeatOption = true;
  save.writeDefaultAperture = true;
  save.defaultApertureSize = 0.01;
  save.squaresToDrills = true;
  GerberSaveFile(&save);
  if (type == FileLoaderTypeExcellon) {
    save.useTransformation = true;
    save.transformation = &turn;
    GerberSaveFile(&save);
  }
}

}  // namespace fuzz
