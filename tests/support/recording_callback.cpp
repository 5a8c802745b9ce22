/*
 * Each operation logs its kind in one shared list and its arguments in a list of its own, then
 * returns the answer the test set, so both the order across operations and the details of each can
 * be checked.
 */
#include "recording_callback.h"

void CVORNRecordingCallback::SetReadingStatus(int percent) {
  calls.push_back(Op::SetReadingStatus);
  readingStatus.push_back(percent);
}

bool CVORNRecordingCallback::AskForFileFormat(int& choice, enumLengthUnit& lengthUnit,
                                              enumCoordsZeroFormat& zeroFormat, int count,
                                              enumFileLoaderType* candidates, bool askZeroFormat,
                                              bool askLengthUnit) {
  calls.push_back(Op::AskForFileFormat);
  // Recorded before the outputs are written below; candidates stays a bare pointer into the
  // caller's array.
  asks.push_back({choice, lengthUnit, zeroFormat, count, candidates, askZeroFormat, askLengthUnit});
  if (!askAnswer) return false;
  choice = answerChoice;
  if (askZeroFormat) zeroFormat = answerZeroFormat;
  if (askLengthUnit) lengthUnit = answerLengthUnit;
  return true;
}

bool CVORNRecordingCallback::SetFileType(int type) {
  calls.push_back(Op::SetFileType);
  fileTypes.push_back(type);
  return setFileTypeAnswer;
}

bool CVORNRecordingCallback::Report(void* context, int code, SVORNBaseEntity* entity) {
  calls.push_back(Op::Report);
  reports.push_back({context, code, entity});
  return reportAnswer;
}
