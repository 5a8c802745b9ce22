#pragma once

#include "vorn_options.h"

// What the recording stand-in of the document library (recording_modelapi.cpp) saw of the
// last load record, exported by it as "recorded_load".
struct SRecordedLoad {
  int calls = 0;
  int create = -1;
  bool nameNull = true;
  char name[512] = {};
  char const* namePointer = nullptr;
  CVORNBaseApplicationCallback* callback = nullptr;
  CVORNBaseApplicationInterface* document = nullptr;
  int fileType = -1;
  bool fileTypeGiven = true;
  int givenFileType = -1;
  bool lengthUnitGiven = true;
  int lengthUnit = -1;
  bool zeroFormatGiven = true;
  int zeroFormat = -1;
  int ovalApertureType = -1;
};
