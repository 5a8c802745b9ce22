#pragma once

#include <wx/wx.h>

#include "application_callback.h"

// How the document library and the codecs reach the user: loading progress into status field
// 0, the format question, the type of the file being loaded into the active document window and
// status field 2, and the findings of a save to the report. It keeps no state and looks the main
// frame up at every call. All calls come on the GUI thread.
class CVORNApplicationCallback : public CVORNBaseApplicationCallback {
 public:
  ~CVORNApplicationCallback() override = default;

  // Field 0 shows "Loading: %d%%"; a negative percent changes nothing.
  void SetReadingStatus(int percent) override;
  // False, outputs untouched, for no candidates, while questions are not allowed, or when no
  // format question is installed in the frame; otherwise the question's answers, and true.
  bool AskForFileFormat(int& choice, enumLengthUnit& lengthUnit, enumCoordsZeroFormat& zeroFormat,
                        int count, enumFileLoaderType* candidates, bool askZeroFormat,
                        bool askLengthUnit) override;
  // False without a main frame; else the frame's SetActiveFileType, and true.
  bool SetFileType(int type) override;
  // False without a context, or unless the context names the registry's ReportSink; else
  // that sink takes the finding.
  bool Report(void* context, int code, SVORNBaseEntity* entity) override;
};

// The question "which format is this file" that AskForFileFormat puts to the user; the
// file-format dialog implements it. It always answers (closing the question counts as its
// only button): choice is an index into candidates, and zeroFormat and lengthUnit are
// written only when asked for.
class CVORNFileFormatQuestion {
 public:
  virtual ~CVORNFileFormatQuestion() = default;
  virtual void Ask(wxWindow* parent, int count, enumFileLoaderType const* candidates,
                   bool askZeroFormat, bool askLengthUnit, int& choice,
                   enumCoordsZeroFormat& zeroFormat, enumLengthUnit& lengthUnit) = 0;
};

// Takes the findings of a save (the conversion report). The save that runs installs its sink
// as the registry's ReportSink and puts VORNReportContext(sink) into the save record's report
// context, which only names the sink: Report hands the findings to the installed sink itself,
// never to a pointer converted back from the context.
class CVORNReportSink {
 public:
  virtual ~CVORNReportSink() = default;
  // code: 1 end of the report (entity null), 2 empty structure or block, 3 all entities of a
  // structure or block filtered out, 8 an entity with more than 4096 XY points, 9 structures
  // or blocks nested too deeply (entity null, the file is not written), 10 entities without a
  // polygon form left out by a converted save (entity null, after 1). The answer is Report's
  // result. The conversion report (CVORNConversionReportDialog) is the program's sink.
  virtual bool OnReportEvent(int code, SVORNBaseEntity* entity) = 0;
};

// The report context that names the sink in a save record.
void* VORNReportContext(CVORNReportSink* sink);
