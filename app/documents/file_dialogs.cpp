/*
 * These are the modal questions asked around opening and saving files. The two radio-box dialogs
 * build their controls in the constructor with the first choice selected, and their answers are
 * read from the controls after the modal loop ends, while the dialog object still exists. A group
 * that was not asked for leaves its pointer null, which the getters turn into 0. The file choosers
 * wrap the toolkit's file dialog and write to the caller's outputs only after the user accepts.
 */
#include "file_dialogs.h"

#include "dialog_buttons.h"
#include "opening_rules.h"
#include "parent_frame.h"
#include "quillon_app.h"

namespace {

// The event table and the radio box must share this id, or the selection event does not reach its
// handler.
constexpr int kOpenModeRadioId = 1960;

// One row of choices: as many columns as there are choices.
wxRadioBox* MakeRowRadio(wxWindow* parent, wxWindowID id, wxString const& label,
                         wxArrayString const& choices) {
  // With wxRA_SPECIFY_COLS, a major dimension of 0 stands for the number of choices.
  auto* radio = new wxRadioBox(parent, id, label, wxDefaultPosition, wxDefaultSize, choices, 0,
                               wxRA_SPECIFY_COLS, wxDefaultValidator, "radioBox");
  // Selecting the first entry gives the getters a definite answer when the user touches nothing.
  // It also means choices must not be empty.
  radio->SetSelection(0);
  return radio;
}

wxArrayString Choices(std::initializer_list<char const*> texts) {
  wxArrayString out;
  for (char const* text : texts) out.Add(text);
  return out;
}

// Call this after the last control is added, because the size is computed from the sizer's
// contents at that moment. The dialog takes ownership of the sizer, the fitted size becomes its
// minimum, and centring comes last because it depends on the final size.
void Finish(wxDialog* dialog, wxSizer* sizer) {
  dialog->SetSizer(sizer);
  sizer->Fit(dialog);
  sizer->SetSizeHints(dialog);
  dialog->Centre(wxBOTH);
}

}  // namespace

// The descriptions as the program writes them, with the patterns this platform matches.
const char kOpenFilesWildcard[] =
    "Any file (*.*)|*|GDSII file (*.gds)|*.gds;*.GDS|GERBER file (*.gbr)|*.gbr;*.GBR";

// --- file format

CVORNFileFormatDialog::CVORNFileFormatDialog(wxWindow* parent, int count,
                                             enumFileLoaderType const* candidates,
                                             bool askCoordinateFormat, bool askLengthUnit)
    : wxDialog(parent, wxID_ANY, "File Format", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, "dialog") {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  const int flags = wxALL | wxALIGN_CENTER;
  constexpr int kBorder = 10;

  if (GetMainFrame() != nullptr && count > 0 && candidates != nullptr) {
    // The candidates are expected with the likeliest first: entry 0 is named in the text as the
    // probable format and is also the button selected at the start.
    const wxString first = CVORNParentFrame::GetFileTypeName(candidates[0]);
    sizer->Add(new wxStaticText(this, wxID_ANY,
                                wxString::Format("Please select the correct file format. Most "
                                                 "probably, this is a %s file.",
                                                 first),
                                wxDefaultPosition, wxDefaultSize, 0, "staticText"),
               0, flags, kBorder);
    wxArrayString names;
    // The buttons keep the order of candidates, so the selection is directly an index into that
    // array. Choosing the third button gives 2, meaning candidates[2].
    for (int i = 0; i < count; ++i) names.Add(CVORNParentFrame::GetFileTypeName(candidates[i]));
    formatRadio = MakeRowRadio(this, wxID_ANY, "File Format", names);
    sizer->Add(formatRadio, 0, flags, kBorder);
  }
  if (askLengthUnit) {
    sizer->Add(new wxStaticText(
                   this, wxID_ANY,
                   "Please select the correct length unit if needed.\n(Sometimes, the length "
                   "unit is not set in the file and the display is incorrect.)\nNOTE: The "
                   "coordinate format (2,4) will be used for inches\nand the coordinate format "
                   "(3,3) will be used for metric units.",
                   wxDefaultPosition, wxDefaultSize, 0, "staticText"),
               0, flags, kBorder);
    // The order of these labels is tied to LengthUnitOfSelection, which works from the button's
    // index alone. "Metric" is index 2 and must come out as 3, so reordering the labels would
    // change the meaning of the answers.
    lengthUnitRadio = MakeRowRadio(this, wxID_ANY, "Length Unit",
                                   Choices({"Detect Automatically", "Inch", "Metric"}));
    sizer->Add(lengthUnitRadio, 0, flags, kBorder);
  }
  if (askCoordinateFormat) {
    sizer->Add(new wxStaticText(this, wxID_ANY,
                                "Please select the correct coordinate format if needed.\n"
                                "(Sometimes, the coordinate format is not set in the file and "
                                "the display is incorrect.)",
                                wxDefaultPosition, wxDefaultSize, 0, "staticText"),
               0, flags, kBorder);
    // The same tie holds here with CoordinateFormatOfSelection: "Leading Zeros" at index 1 must
    // come out as 2.
    coordinateFormatRadio =
        MakeRowRadio(this, wxID_ANY, "Coordinate Format",
                     Choices({"Detect Automatically", "Leading Zeros", "Trailing Zeros"}));
    sizer->Add(coordinateFormatRadio, 0, flags, kBorder);
  }
  sizer->Add(VORNMakeDefaultButton(new wxButton(this, wxID_OK, "Ok", wxDefaultPosition,
                                                wxDefaultSize, 0, wxDefaultValidator, "button")),
             0, flags, kBorder);
  Finish(this, sizer);
}

bool CVORNFileFormatDialog::ShowModalOk() { return ShowModal() == wxID_OK; }

// A radio box reports -1 when nothing is selected. Turning that into 0 lets the caller use the
// result as an index whenever it passed at least one candidate.
int CVORNFileFormatDialog::GetFormatSelection() const {
  if (formatRadio == nullptr) return 0;
  const int selection = formatRadio->GetSelection();
  return selection >= 0 ? selection : 0;
}

int CVORNFileFormatDialog::GetLengthUnit() const {
  return lengthUnitRadio != nullptr ? LengthUnitOfSelection(lengthUnitRadio->GetSelection()) : 0;
}

int CVORNFileFormatDialog::GetCoordinateFormat() const {
  return coordinateFormatRadio != nullptr
             ? CoordinateFormatOfSelection(coordinateFormatRadio->GetSelection())
             : 0;
}

// choice is written in every case, while zeroFormat and lengthUnit are written only when their
// question was asked, so otherwise the caller's values stay as they were.
void CVORNFileFormatDialogQuestion::Ask(wxWindow* parent, int count,
                                        enumFileLoaderType const* candidates,
                                        bool askZeroFormat, bool askLengthUnit, int& choice,
                                        enumCoordsZeroFormat& zeroFormat,
                                        enumLengthUnit& lengthUnit) {
  // The two flags are neighbouring bools, zero format before length unit. Swapping them would
  // still compile but show the wrong group.
  CVORNFileFormatDialog dialog(parent, count, candidates, askZeroFormat, askLengthUnit);
  // The close box takes the selections exactly as "Ok" does.
  dialog.ShowModalOk();
  choice = dialog.GetFormatSelection();
  // The cast relies on the enum using the getter's numbering, with 1 for automatic detection. The
  // length unit below relies on the same.
  if (askZeroFormat) zeroFormat = static_cast<enumCoordsZeroFormat>(dialog.GetCoordinateFormat());
  if (askLengthUnit) lengthUnit = static_cast<enumLengthUnit>(dialog.GetLengthUnit());
}

// --- several files

wxBEGIN_EVENT_TABLE(CVORNOpenSeveralFilesDialog, wxDialog)
  EVT_RADIOBOX(kOpenModeRadioId, CVORNOpenSeveralFilesDialog::OnOpenModeChanged)
wxEND_EVENT_TABLE()

CVORNOpenSeveralFilesDialog::CVORNOpenSeveralFilesDialog()
    : wxDialog(GetMainFrame(), wxID_ANY, "Opening several files", wxDefaultPosition,
               wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog") {
  openModeRadio = nullptr;
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  const int flags = wxALL | wxALIGN_CENTER;
  constexpr int kBorder = 5;
  sizer->Add(new wxStaticText(this, wxID_ANY, "How do you want your files to be opened?",
                              wxDefaultPosition, wxDefaultSize, 0, "staticText"),
             0, flags, kBorder);
  // The label is empty because the text above already asks the question. The order of the choices
  // fixes the meaning of GetSelection: 0 for separate windows, 1 for a shared one.
  openModeRadio = MakeRowRadio(this, kOpenModeRadioId, wxString(),
                               Choices({"Each file in its own window", "All files in one window"}));
  sizer->Add(openModeRadio, 0, flags, kBorder);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(VORNMakeDefaultButton(new wxButton(this, wxID_OK, "OK", wxDefaultPosition,
                                                  wxDefaultSize, 0, wxDefaultValidator,
                                                  "button")),
               0, flags, kBorder);
  sizer->Add(buttons, 0, flags, kBorder);
  Finish(this, sizer);
}

// The modal result is dropped, so a caller cannot tell "OK" from the close box here and takes the
// answer from GetSelection afterwards.
int CVORNOpenSeveralFilesDialog::Run() {
  ShowModal();
  return 1;
}

// Anything but index 1 counts as 0, so a missing selection (-1) also means separate windows.
int CVORNOpenSeveralFilesDialog::GetSelection() const {
  if (openModeRadio == nullptr) return 0;
  return openModeRadio->GetSelection() == 1 ? 1 : 0;
}

// The choice is read when the dialog has ended.
void CVORNOpenSeveralFilesDialog::OnOpenModeChanged(wxCommandEvent&) {}

// --- file names

bool CVORNFileDialogChooser::ChooseFiles(wxWindow* parent, wxString const& message,
                                         wxString const& directory, wxArrayString& paths) {
  // wxFD_MULTIPLE goes together with GetPaths below; GetPath is meant for dialogs that choose a
  // single file.
  wxFileDialog dialog(parent, message, directory, wxString(), kOpenFilesWildcard,
                      wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE, wxDefaultPosition,
                      wxDefaultSize, "filedlg");
  if (dialog.ShowModal() != wxID_OK) return false;
  wxArrayString chosen;
  dialog.GetPaths(chosen);
  // The assignment replaces whatever paths held before; the new names are not appended.
  paths = chosen;
  return true;
}

// Without wxFD_MULTIPLE the user can pick just one file, so GetPath is enough.
bool CVORNFileDialogChooser::ChooseFile(wxWindow* parent, wxString const& message,
                                        wxString const& directory, wxString const& defaultFile,
                                        wxString const& wildcard, wxString& path) {
  wxFileDialog dialog(parent, message, directory, defaultFile, wildcard,
                      wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize,
                      "filedlg");
  if (dialog.ShowModal() != wxID_OK) return false;
  path = dialog.GetPath();
  return true;
}

bool CVORNFileDialogChooser::ChooseSaveFile(wxWindow* parent, wxString const& message,
                                            wxString const& directory,
                                            wxString const& defaultFile, wxString const& wildcard,
                                            bool askOverwrite, wxString& path,
                                            int* filterIndex) {
  // The toolkit asks about overwriting before the dialog ends, so with askOverwrite an accepted
  // existing name has already been confirmed. wxFD_FILE_MUST_EXIST is left out because the name
  // may be new.
  const long style = wxFD_SAVE | (askOverwrite ? wxFD_OVERWRITE_PROMPT : 0);
  wxFileDialog dialog(parent, message, directory, defaultFile, wildcard, style,
                      wxDefaultPosition, wxDefaultSize, "filedlg");
  if (dialog.ShowModal() != wxID_OK) return false;
  path = dialog.GetPath();
  // The index counts the description and pattern pairs of wildcard from 0, so the second filter
  // gives 1. After a cancel it is not written, just like path.
  if (filterIndex != nullptr) *filterIndex = dialog.GetFilterIndex();
  return true;
}
