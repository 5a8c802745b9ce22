#pragma once

#include <wx/wx.h>

class CVORNBaseApplicationInterface;
class CVORNChildCanvas;
class CVORNStructuresControl;
class wxRadioBox;

// "Select Structure": asked after a GDSII file with several TOP structures opened into a new
// window. It lists "<Whole File>" and the TOP structures (its structures control, flags 1: not
// live) with the entry the preselection setting names selected; OK on a structure makes the
// view draw it alone. OK on "<Whole File>" or the close box leaves the view as it is. "Options"
// (2520) chooses the preselection. Built on the stack for one use; GUI thread only.
class CVORNSelectStructureDialog : public wxDialog {
 public:
  CVORNSelectStructureDialog(wxWindow* parent, CVORNChildCanvas* canvas,
                             CVORNBaseApplicationInterface* document);
  ~CVORNSelectStructureDialog() override;

  // The number of TOP structures listed; -1 without a panel.
  int GetNumTopStructures() const;
  // Shows the dialog modally; on OK with a structure selected applies it to the view. Always 1.
  int Run();
  // Selects the entry the main frame's preselection setting names; 0 without a panel.
  int Preselect();

  CVORNStructuresControl* GetStructuresControl() const { return structuresControl; }

 private:
  void OnOptions(wxCommandEvent& event);

  CVORNStructuresControl* structuresControl = nullptr;

  wxDECLARE_EVENT_TABLE();
};

// "Preselection": which entry the Select Structure chooser selects when it opens: 0
// "<Whole File>", 1 "First TOP structure", 2 "Last TOP structure". OK stores the choice in the
// main frame (written to the settings file at exit); the close box changes nothing.
class CVORNSelectStructureOptionsDialog : public wxDialog {
 public:
  explicit CVORNSelectStructureOptionsDialog(wxWindow* parent);
  ~CVORNSelectStructureOptionsDialog() override;

  // Shows it modally; on OK stores the choice. 1, or 0 when OK was pressed without a radio box.
  int Run();
  // The choice after OK, else the initial value (0 without a radio box).
  int GetPreselection();

 private:
  wxRadioBox* radioBox = nullptr;
  int initialPreselection = 0;
  bool accepted = false;

  wxDECLARE_EVENT_TABLE();
};

// What opening a file does for a GDSII window: the chooser over the view's document, run only
// when it lists more than one TOP structure. Nothing for other file types.
void AskForTopStructure(CVORNChildCanvas* canvas, int fileType);
