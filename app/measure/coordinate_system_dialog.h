#pragma once

#include <wx/dialog.h>

#include "user_coord_system.h"

class CVORNBaseApplicationInterface;
class CVORNBaseTool;
class CVORNChildCanvas;
class wxButton;
class wxRadioBox;
class wxTextCtrl;

// The distance tool's user coordinate system and the modeless window "Define the coordinate
// system" that defines it: by pointing on the view where its choices say "Snap", by typing the
// centre in the entry dialog, or by typing the angle in degrees, radians or grads. A child of
// its tool, hidden until a definition starts; OK makes a system with a centre defined, Cancel
// and the close box leave it undefined; each ends the tool's definition mode.
class CVORNCoordinateSystemDefinitionDialog : public wxDialog, public CVORNUserCoordSystemDisplay {
 public:
  // For the toolkit's creation by class name: no controls, tool, view or document.
  CVORNCoordinateSystemDefinitionDialog();
  CVORNCoordinateSystemDefinitionDialog(CVORNBaseTool* tool, CVORNChildCanvas* canvas,
                                        CVORNBaseApplicationInterface* document);

  // ---- the virtual operations, in this order
  virtual void OnCloseWindow(wxCloseEvent& event);
  virtual void Cancel();
  // Clears defined, puts the tool into definition mode, shows the texts and the window.
  virtual bool StartDefinition();
  virtual bool OnPointDown(double x, double y, double z);
  virtual bool OnPointUp(double x, double y, double z);
  virtual bool OnPointDrag(double x, double y, double z);
  // The blue axes of a valid centre on the view; false without a view.
  virtual bool DrawAxes();
  virtual bool LoadFromSettings();
  virtual bool StoreToSettings();
  virtual void ClearAll();
  virtual void ClearCentre();
  virtual void ClearAxis();
  // Hides the window and ends the tool's definition mode (the tool shows its texts again).
  virtual void Finish();

  bool IsDefined() const { return system.defined; }
  void SetDefined(bool defined) { system.defined = defined; }
  SVORN2DBaseTransformation GetTransformation(bool inverse) const {
    return system.GetTransformation(inverse);
  }
  bool IsCentreSnapped() const;
  bool IsAxisSnapped() const;
  bool IsAnySnapped() const { return IsCentreSnapped() || IsAxisSnapped(); }

  // The centre's text when the centre is valid; true.
  bool ShowCentreText();
  // The angle in the chosen unit; with setText written into the angle field ("%f"), without
  // raising the field's text event. False without the field or the unit choice.
  bool ShowAngle(bool setText);

  CVORNUserCoordSystem& GetSystem() { return system; }

 private:
  // CVORNUserCoordSystemDisplay
  void ShowCentre() override { ShowCentreText(); }
  void EmptyCentre() override;
  void ShowAngleValue() override { ShowAngle(true); }
  void RepaintView() override;

  void BuildWindow();
  // The system's mirror of the two "Snap" choices.
  void SyncChoices();
  wxString ValueText(double value) const;

  void OnCentreChoice(wxCommandEvent& event);
  void OnEnterCentre(wxCommandEvent& event);
  void OnAxisChoice(wxCommandEvent& event);
  void OnAngleUnit(wxCommandEvent& event);
  void OnAngleText(wxCommandEvent& event);
  void OnClearButton(wxCommandEvent& event);
  void OnOK(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);

  CVORNBaseTool* tool = nullptr;
  CVORNChildCanvas* canvas = nullptr;
  CVORNBaseApplicationInterface* document = nullptr;
  wxRadioBox* centreChoice = nullptr;
  wxButton* enterCentreButton = nullptr;
  wxTextCtrl* centreText = nullptr;
  wxRadioBox* axisChoice = nullptr;
  wxRadioBox* angleUnitChoice = nullptr;
  wxTextCtrl* angleText = nullptr;
  CVORNUserCoordSystem system;

  wxDECLARE_DYNAMIC_CLASS(CVORNCoordinateSystemDefinitionDialog);
  wxDECLARE_EVENT_TABLE();
};
