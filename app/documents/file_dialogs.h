#pragma once

#include <wx/wx.h>

#include "application_callback.h"
#include "program_callback.h"

// The questions of opening files: which format a doubtful file has, how several files are
// opened, and which files to open. All modal, on the GUI thread.

// "File Format": which of a few candidate formats a file is and, when asked, its length unit
// and zero format. Its only button is "Ok"; the close box ends it with the Cancel id, and the
// selections shown are the answers either way. Built without a main frame or without
// candidates it has no format choice.
class CVORNFileFormatDialog : public wxDialog {
 public:
  CVORNFileFormatDialog(wxWindow* parent, int count, enumFileLoaderType const* candidates,
                        bool askCoordinateFormat, bool askLengthUnit);
  ~CVORNFileFormatDialog() override = default;

  // Shows the dialog modally; true when it ended with "Ok".
  bool ShowModalOk();
  // The index of the chosen candidate; 0 without the format choice.
  int GetFormatSelection() const;
  // 1 detect, 2 inch, 3 metric; 0 without the choice or with nothing selected.
  int GetLengthUnit() const;
  // 1 detect, 2 leading zeros, 3 trailing zeros; 0 without the choice or with nothing selected.
  int GetCoordinateFormat() const;

 private:
  wxRadioBox* formatRadio = nullptr;
  wxRadioBox* lengthUnitRadio = nullptr;
  wxRadioBox* coordinateFormatRadio = nullptr;
};

// The format question of the application callback, put to the user with the dialog above.
class CVORNFileFormatDialogQuestion : public CVORNFileFormatQuestion {
 public:
  void Ask(wxWindow* parent, int count, enumFileLoaderType const* candidates, bool askZeroFormat,
           bool askLengthUnit, int& choice, enumCoordsZeroFormat& zeroFormat,
           enumLengthUnit& lengthUnit) override;
};

// "Opening several files": each file in its own window (0) or all in one window (1). Its only
// button is "OK"; the close box ends it with the Cancel id and the choice shown still counts.
class CVORNOpenSeveralFilesDialog : public wxDialog {
 public:
  CVORNOpenSeveralFilesDialog();
  ~CVORNOpenSeveralFilesDialog() override = default;

  // Shows the dialog modally; 1 however it ended.
  int Run();
  // 0 "Each file in its own window", 1 "All files in one window"; 0 without the choice.
  int GetSelection() const;

 private:
  void OnOpenModeChanged(wxCommandEvent& event);

  wxRadioBox* openModeRadio = nullptr;

  wxDECLARE_EVENT_TABLE();
};

// Where the names of files to open come from. The program asks the user with the toolkit's
// file dialog; tests put their own answers in its place.
class CVORNFileChooser {
 public:
  virtual ~CVORNFileChooser() = default;
  // The chosen full paths in order; false (paths untouched) when the user did not accept.
  virtual bool ChooseFiles(wxWindow* parent, wxString const& message,
                           wxString const& directory, wxArrayString& paths) = 0;
  // One existing file with the given filters, defaultFile offered first (may be empty); false
  // (path untouched) when the user did not accept. The chosen path may be empty.
  virtual bool ChooseFile(wxWindow* parent, wxString const& message, wxString const& directory,
                          wxString const& defaultFile, wxString const& wildcard,
                          wxString& path) = 0;
  // The name of a file to write, defaultFile offered first, with the given filters; with
  // askOverwrite the user confirms a name that exists. False (path untouched) when the user
  // did not accept. filterIndex, when given, receives the index of the filter chosen (0 for
  // the first).
  virtual bool ChooseSaveFile(wxWindow* parent, wxString const& message,
                              wxString const& directory, wxString const& defaultFile,
                              wxString const& wildcard, bool askOverwrite, wxString& path,
                              int* filterIndex = nullptr) = 0;
};

// The toolkit's file dialogs: several existing files with the three filters of the program,
// one existing file, one file to write.
class CVORNFileDialogChooser : public CVORNFileChooser {
 public:
  bool ChooseFiles(wxWindow* parent, wxString const& message, wxString const& directory,
                   wxArrayString& paths) override;
  bool ChooseFile(wxWindow* parent, wxString const& message, wxString const& directory,
                  wxString const& defaultFile, wxString const& wildcard,
                  wxString& path) override;
  bool ChooseSaveFile(wxWindow* parent, wxString const& message, wxString const& directory,
                      wxString const& defaultFile, wxString const& wildcard, bool askOverwrite,
                      wxString& path, int* filterIndex = nullptr) override;
};

// The filters of the open dialogs, as the toolkit's wildcard text.
extern const char kOpenFilesWildcard[];
