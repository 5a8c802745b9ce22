#pragma once

#include <vector>

#include "application_callback.h"

// A callback that records every call, in order, and answers what the test sets. It writes
// answers into AskForFileFormat's outputs only when askAnswer is true, and then only the outputs
// that were asked for, as the program's callback does.
class CVORNRecordingCallback : public CVORNBaseApplicationCallback {
 public:
  struct AskCall {
    int choice = 0;
    enumLengthUnit lengthUnit = LengthUnitDetect;
    enumCoordsZeroFormat zeroFormat = CoordsZeroFormatDetect;
    int count = 0;
    enumFileLoaderType* candidates = nullptr;
    bool askZeroFormat = false;
    bool askLengthUnit = false;
  };
  struct ReportCall {
    void* context = nullptr;
    int code = 0;
    SVORNBaseEntity* entity = nullptr;
  };
  // Which operation a call went to, in call order.
  enum class Op { SetReadingStatus, AskForFileFormat, SetFileType, Report };

  void SetReadingStatus(int percent) override;
  bool AskForFileFormat(int& choice, enumLengthUnit& lengthUnit, enumCoordsZeroFormat& zeroFormat,
                        int count, enumFileLoaderType* candidates, bool askZeroFormat,
                        bool askLengthUnit) override;
  bool SetFileType(int type) override;
  bool Report(void* context, int code, SVORNBaseEntity* entity) override;

  // Answers.
  bool askAnswer = true;
  int answerChoice = 0;
  enumLengthUnit answerLengthUnit = LengthUnitInch;
  enumCoordsZeroFormat answerZeroFormat = CoordsZeroFormatLeadingKept;
  bool setFileTypeAnswer = true;
  bool reportAnswer = true;

  // Records: the arguments as they arrived (outputs as they were on entry).
  std::vector<Op> calls;
  std::vector<int> readingStatus;
  std::vector<AskCall> asks;
  std::vector<int> fileTypes;
  std::vector<ReportCall> reports;
};
