#pragma once

// A callback that shows nothing and asks nothing: every format question is refused. For the
// test tools and benchmarks that load files as the program does.

#include "application_callback.h"

class QuietCallback : public CVORNBaseApplicationCallback {
 public:
  void SetReadingStatus(int) override {}
  bool AskForFileFormat(int&, enumLengthUnit&, enumCoordsZeroFormat&, int, enumFileLoaderType*,
                        bool, bool) override {
    return false;
  }
  bool SetFileType(int) override { return true; }
  bool Report(void*, int, SVORNBaseEntity*) override { return true; }
};
