/*
 * Passes calls from the loading and saving code on to the main frame or to what the service
 * registry holds at that moment; with no receiver, a call does nothing or returns false.
 */
#include "program_callback.h"

#include "format_text.h"
#include "parent_frame.h"
#include "quillon_app.h"
#include "service_registry.h"

void CVORNApplicationCallback::SetReadingStatus(int percent) {
  CVORNParentFrame* frame = GetMainFrame();
  if (percent < 0 || frame == nullptr) return;
  frame->SetStatusMessage(GetLoadingStatusText(percent));
}

bool CVORNApplicationCallback::AskForFileFormat(int& choice, enumLengthUnit& lengthUnit,
                                                enumCoordsZeroFormat& zeroFormat, int count,
                                                enumFileLoaderType* candidates,
                                                bool askZeroFormat, bool askLengthUnit) {
  if (candidates == nullptr || count < 1) return false;
  CVORNParentFrame* frame = GetMainFrame();
  // The frame clears questionsAllowed while one action opens several files, so such a load gets
  // false here instead of stopping at a dialog.
  if (frame != nullptr && !frame->questionsAllowed) return false;
  CVORNFileFormatQuestion* question =
      frame != nullptr ? VORNServiceRegistry().GetFileFormatQuestion() : nullptr;
  if (question == nullptr) return false;

  // The question writes into locals, and only what was asked for goes out.
  int chosen = choice;
  enumCoordsZeroFormat zero = zeroFormat;
  enumLengthUnit unit = lengthUnit;
  question->Ask(frame, count, candidates, askZeroFormat, askLengthUnit, chosen, zero, unit);
  // Copied without a range check: the question must keep it within 0 to count - 1, so 0 to 2 for
  // three candidates.
  choice = chosen;
  if (askZeroFormat) zeroFormat = zero;
  if (askLengthUnit) lengthUnit = unit;
  return true;
}

bool CVORNApplicationCallback::SetFileType(int type) {
  CVORNParentFrame* frame = GetMainFrame();
  if (frame == nullptr) return false;
  frame->SetActiveFileType(type);
  return true;
}

bool CVORNApplicationCallback::Report(void* context, int code, SVORNBaseEntity* entity) {
  CVORNReportSink* sink = VORNServiceRegistry().GetReportSink();
  // A context left from a replaced sink compares unequal, and its finding is dropped without the
  // pointer being dereferenced.
  if (context == nullptr || sink == nullptr || context != VORNReportContext(sink)) return false;
  return sink->OnReportEvent(code, entity);
}

void* VORNReportContext(CVORNReportSink* sink) { return sink; }
