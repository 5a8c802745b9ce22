/*
 * Asks for range, paper, resolution and orientation, then draws the canvas's view as a one-page
 * PostScript document. SavePostScript reads the controls once the dialog has closed with OK and
 * combines them with the view's geometry and a copy of the program's print data. The page is drawn
 * through a wxPostScriptDC into a reserved file, which becomes the target only if the callback
 * reports success. Unlike the print settings it starts from, the choices made here are not stored
 * anywhere.
 */
#include "save_postscript_dialog.h"

#include <wx/cmndata.h>
#include <wx/dcps.h>

#include "child_canvas.h"
#include "dc_surface.h"
#include "dialog_buttons.h"
#include "export_values.h"
#include "file_contents.h"
#include "program_services.h"

wxBEGIN_EVENT_TABLE(CVORNSavePostScriptDialog, wxDialog)
  EVT_RADIOBOX(CVORNSavePostScriptDialog::ID_RANGE, CVORNSavePostScriptDialog::OnDrawingRange)
  EVT_CHOICE(CVORNSavePostScriptDialog::ID_RESOLUTION, CVORNSavePostScriptDialog::OnResolution)
wxEND_EVENT_TABLE()

namespace {
// The PostScript context's own resolution; a chosen one is reached through its user scale.
constexpr double kContextDpi = 600.0;
}  // namespace

CVORNSavePostScriptDialog::CVORNSavePostScriptDialog(CVORNChildCanvas* canvasIn,
                                                     CVORNBaseApplicationInterface* documentIn)
    : wxDialog(canvasIn, wxID_ANY, "Converting into the PostScript file"),
      canvas(canvasIn),
      document(documentIn) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  const wxString ranges[3] = {"Whole document", "Screen only", "Inside the box below"};
  rangeRadio = new wxRadioBox(this, ID_RANGE, "Drawing Range", wxDefaultPosition, wxDefaultSize,
                              3, ranges, 3, wxRA_SPECIFY_COLS);
  rangeRadio->SetSelection(0);
  top->Add(rangeRadio, 0, wxALIGN_CENTER | wxALL, 10);
  top->Add(boxFields.Create(this, canvas, document), 0, wxALIGN_CENTER | wxALL, 10);

  auto* paper = new wxStaticBoxSizer(wxHORIZONTAL, this, "Paper");
  wxWindow* paperParent = paper->GetStaticBox();
  wxArrayString papers, resolutions;
  // Only the position in each list is used later, when SavePostScript translates it to a paper id
  // or a resolution. The labels must therefore stay in the order those translations expect.
  for (char const* label : kVORNPaperLabels) papers.Add(label);
  for (char const* label : kVORNResolutionLabels) resolutions.Add(label);
  paperList = new wxChoice(paperParent, ID_PAPER, wxDefaultPosition, wxDefaultSize, papers);
  paperList->SetSelection(0);
  paper->Add(paperList, 0, wxALIGN_CENTER | wxALL, 5);
  resolutionList =
      new wxChoice(paperParent, ID_RESOLUTION, wxDefaultPosition, wxDefaultSize, resolutions);
  resolutionList->SetSelection(0);
  paper->Add(resolutionList, 0, wxALIGN_CENTER | wxALL, 5);
  auto* user = new wxStaticBoxSizer(wxVERTICAL, paperParent, "User Defined Resolution");
  user->Add(new wxStaticText(user->GetStaticBox(), wxID_ANY, "Enter your resolution here:"), 0,
            wxALL, 5);
  resolutionSpin = new wxSpinCtrl(user->GetStaticBox(), wxID_ANY, "720", wxDefaultPosition,
                                  wxDefaultSize, wxSP_ARROW_KEYS, kVORNUserResolutionMin,
                                  kVORNUserResolutionMax, 720);
  resolutionSpin->SetInitialSize(
      resolutionSpin->GetSizeFromTextSize(resolutionSpin->GetTextExtent("999999").x));
  // Set by hand to match the list's opening entry, since SetSelection raises no event and
  // OnResolution does not run for it.
  resolutionSpin->Enable(false);
  user->Add(resolutionSpin, 0, wxALL, 5);
  paper->Add(user, 0, wxALIGN_CENTER | wxALL, 5);
  const wxString orientations[2] = {"Portrait", "Landscape"};
  orientationRadio = new wxRadioBox(paperParent, wxID_ANY, "Orientation", wxDefaultPosition,
                                    wxDefaultSize, 2, orientations, 2, wxRA_SPECIFY_COLS);
  orientationRadio->SetSelection(0);
  paper->Add(orientationRadio, 0, wxALIGN_CENTER | wxALL, 5);
  top->Add(paper, 0, wxALIGN_CENTER | wxALL, 10);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  wxButton* ok = new wxButton(this, wxID_OK, "OK");
  buttons->Add(ok, 0, wxALIGN_BOTTOM | wxALL, 10);
  buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALIGN_BOTTOM | wxALL, 10);
  top->Add(buttons, 0, wxALIGN_CENTER);
  VORNMakeDefaultButton(ok);
  SetSizerAndFit(top);
  top->SetSizeHints(this);
  Centre(wxBOTH);
}

// Entry 2 of the radio box is the typed box, the only range that uses the fields.
void CVORNSavePostScriptDialog::OnDrawingRange(wxCommandEvent& event) {
  EnableBoxFields(event.GetSelection() == 2);
}

void CVORNSavePostScriptDialog::OnResolution(wxCommandEvent&) {
  if (resolutionSpin != nullptr && resolutionList != nullptr)
    resolutionSpin->Enable(resolutionList->GetSelection() == kVORNUserResolutionEntry);
}

// Services and canvas are checked before the dialog appears, so the user is not asked for choices
// that cannot be carried out.
bool CVORNSavePostScriptDialog::SavePostScript(bool& showReport, wxString const& fileName) {
  CVORNProgramServices* services = GetProgramServices();
  if (services == nullptr || canvas == nullptr) return false;
  if (ShowModal() != wxID_OK) {
    showReport = false;
    return true;
  }
  // Works on a copy, so the range chosen for the export does not alter the view on screen. The box
  // fields are read only for mode 3, the typed box.
  SVORNViewGeometry geometry = canvas->GetViewGeometry();
  geometry.rangeMode = VORNRangeModeOfEntry(rangeRadio->GetSelection());
  if (geometry.rangeMode == 3) boxFields.Read(document, geometry);

  // A local copy: file mode, paper and orientation are changed for this export while the program's
  // own print data stays as it was. Without stored data the toolkit's defaults serve as the base.
  wxPrintData data;
  if (services->GetPrintData() != nullptr) data = *services->GetPrintData();
  data.SetPrintMode(wxPRINT_MODE_FILE);
  data.SetPaperId(wxPaperSize(VORNPaperIdOfEntry(paperList->GetSelection())));
  data.SetOrientation(wxPrintOrientation(VORNOrientationOfEntry(orientationRadio->GetSelection())));
  const int dpi = VORNResolutionOfEntry(resolutionList->GetSelection(),
                                        resolutionSpin != nullptr ? resolutionSpin->GetValue() : 720);
  // A name that cannot be converted to the file system's encoding gives a null buffer, and the
  // export stops before a file is reserved.
  wxCharBuffer bytes = fileName.fn_str();
  if (bytes.data() == nullptr) return false;
  // The context writes the reserved file by its name; the file takes the target's place
  // after the document has ended.
  return lowio::SaveThroughReservedFile(bytes.data(), [&](lowio::SReservedFile& file) {
    // The reserved name is held as file system bytes, so wxConvFile turns it back into a wxString.
    // It must be in data before the context is built from it.
    data.SetFilename(wxString(file.name.c_str(), wxConvFile));
    wxPostScriptDC dc(data);
    if (!dc.IsOk()) return false;
    if (!dc.StartDoc("Saving a PostScript file. Please wait.")) return false;
    dc.StartPage();
    // The toolkit turns a landscape page about the sheet's corner and leaves it off the sheet:
    // the device origin puts it back.
    if (data.GetOrientation() == wxLANDSCAPE) {
      wxCoord w = 0, h = 0;
      dc.GetSize(&w, &h);
      dc.SetDeviceOrigin(0, h);
    }
    // Makes one drawing unit equal one dot of the chosen resolution. With a context of 600 dpi and
    // 300 chosen, the scale is 2, so 300 units cover 600 device dots, one inch; with 1200 chosen
    // it is 0.5. contextDpi is a double, which keeps such fractions from being cut to zero. The
    // constant steps in when the context reports no resolution.
    const double contextDpi = dc.GetPPI().x > 0 ? dc.GetPPI().x : kContextDpi;
    const double scale = contextDpi / dpi;
    dc.SetUserScale(scale, scale);
    CVORNDCSurface surface(dc);
    // The result is kept rather than returned at once, so that the page and the document are ended
    // even after a refused drawing.
    const bool drawn = canvas->DrawToDeviceContext(surface, geometry);
    dc.EndPage();
    dc.EndDoc();
    // A drawing the engine refused (a placement beyond its range) leaves no file.
    return drawn && dc.IsOk();
  });
}
