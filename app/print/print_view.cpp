/*
 * Carries out a view's print and preview commands up to the point where a printout or the preview
 * frame takes over. Both first ask whether to go on beside running jobs, then set the request's
 * modes and let the user edit the options. Printing hands the record to one printout that ends
 * itself; previewing builds two printouts and gives them to a wxPrintPreview, which a frame then
 * shows.
 */
#include "print_view.h"

#include <wx/msgdlg.h>
#include <wx/print.h>

#include "application_interface.h"
#include "child_canvas.h"
#include "print_options_dialog.h"
#include "printout.h"
#include "program_services.h"
#include "prompter.h"

namespace {

// False when the user does not want a further job while one lives.
bool ContinueBesideRunningJobs(CVORNChildCanvas& canvas, wxString const& caption) {
  if (VORNRunningPrintJobs() <= 0) return true;
  // No is the default button, so pressing Enter at once starts no second job.
  return VORNMessageBox("Previous \"Print\" or \"Print Preview\" has not finished.\nDo you want "
                        "to continue?\n(Click \"Yes\" to continue, click \"No\" to cancel.)",
                        caption, wxYES_NO | wxNO_DEFAULT | wxICON_INFORMATION,
                        &canvas) == wxYES;
}

// The two modes of a request: the view's display mode, and black when the setting says so.
void SetRequestModes(CVORNChildCanvas& canvas, SVORNPrintOptions& options) {
  options.displayMode = canvas.GetViewGeometry().displayMode;
  CVORNProgramServices* services = GetProgramServices();
  // Overwrites whatever colour mode the caller's record had.
  options.colourMode =
      services != nullptr && services->GetLiveSettings().printForceToBlack ? 2 : 1;
}

}  // namespace

bool VORNPrintView(CVORNChildCanvas& canvas, bool askOptions, SVORNPrintOptions options) {
  if (canvas.GetApplicationInterface() == nullptr || GetProgramServices() == nullptr)
    return false;
  // Has to come before the printout is made: its constructor counts itself as a running job and
  // would trigger the question.
  if (!ContinueBesideRunningJobs(canvas, "Printing")) return false;
  // Set before the dialog opens, because the dialog offers its print type from the colour mode.
  SetRequestModes(canvas, options);
  if (askOptions && !VORNAskPrintOptions(canvas, options, "Print", "Print range")) return false;
  // On its own from here: it ends itself.
  auto* printout = new CVORNPrintout(&canvas, options, false);
  // On failure Start has already called Finish, which schedules the deletion, so nothing is
  // deleted here.
  return printout->Start(true);
}

bool VORNPreviewView(CVORNChildCanvas& canvas) {
  CVORNProgramServices* services = GetProgramServices();
  if (canvas.GetApplicationInterface() == nullptr || services == nullptr) return false;
  if (!ContinueBesideRunningJobs(canvas, "Previewing")) return false;
  SVORNPrintOptions options;
  SetRequestModes(canvas, options);
  if (!VORNAskPrintOptions(canvas, options, "Preview", "Preview range")) return false;
  wxPrintData* data = services->GetPrintData();
  wxPrintDialogData dialogData = data != nullptr ? wxPrintDialogData(*data) : wxPrintDialogData();
  // The preview's print dialog offers every page and the destination of the last job.
  const int pages = int(options.columns) * int(options.rows);
  // A grid of 2 columns and 3 rows offers pages 1 to 6.
  dialogData.SetMinPage(1);
  dialogData.SetMaxPage(pages);
  dialogData.SetFromPage(1);
  dialogData.SetToPage(pages);
  dialogData.SetPrintToFile(dialogData.GetPrintData().GetPrintMode() == wxPRINT_MODE_FILE);
  // The first printout draws the pages on screen. The second, made with true, prints no page
  // itself: when its document begins it starts a separate job for the chosen range.
  auto* shown = new CVORNPrintout(&canvas, options, false);
  auto* printing = new CVORNPrintout(&canvas, options, true);
  // The preview owns both printouts from here.
  auto* preview = new wxPrintPreview(shown, printing, &dialogData);
  if (!preview->IsOk()) {
    // Deletes both printouts too, and their destructors take them off the count of running jobs.
    delete preview;
    VORNMessageBox("There was a problem previewing.\nPerhaps your current printer is not set "
                   "correctly?",
                   "Previewing", wxOK | wxICON_ERROR, nullptr);
    return false;
  }
  // The frame takes over the preview and deletes it when it closes.
  auto* frame = new wxPreviewFrame(preview, services->GetWindow(), "Print Preview",
                                   wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE,
                                   "frame");
  frame->Centre(wxBOTH);
  // Builds the frame's canvas and control bar, so it has to run before Show.
  frame->Initialize();
  frame->Show();
  return true;
}

bool VORNAskPrintOptions(CVORNChildCanvas& canvas, SVORNPrintOptions& options,
                         wxString const& title, wxString const& rangeLabel) {
  CVORNBaseApplicationInterface* document = canvas.GetApplicationInterface();
  double box[4] = {0, 0, 0, 0};
  // Without a bounding box the record keeps the box it came with.
  if (document != nullptr && canvas.GetDrawingBoundingBox(4, box, false)) {
    options.boxMinX = box[0];
    options.boxMinY = box[1];
    options.boxMaxX = box[2];
    options.boxMaxY = box[3];
  }
  CVORNPrintOptionsDialog dialog(&canvas, document, title, rangeLabel, options);
  // After Cancel the record may already hold the new box, but the two commands above give up on
  // false and do not use it.
  if (!dialog.ReadOptions()) return false;
  options = dialog.GetOptions();
  return true;
}
