#pragma once

#include "base_tool.h"
#include "distance_pick.h"

class CVORNCoordinateSystemDefinitionDialog;
class wxButton;
class wxRadioBox;
class wxTextCtrl;

// The distance tool of a document view: in tool mode it picks two points (optionally the
// nearest vertices), shows them, dX, dY (dZ when its coordinate count is not 2) and the
// distance, in the user coordinate system while one is defined, and marks the points and the
// line between them on the view. It owns the definition dialog of that system and hands it the
// pointer while a definition runs.
class CVORNMeasureDistanceDialogBas : public CVORNBaseTool, private CVORNDistanceTexts {
 public:
  // For the toolkit's creation by class name: no controls and no dialog.
  CVORNMeasureDistanceDialogBas();
  CVORNMeasureDistanceDialogBas(CVORNChildCanvas* canvas, CVORNBaseApplicationInterface* document,
                                int dimension);
  ~CVORNMeasureDistanceDialogBas() override;

  void Clear() override;
  bool OnPointDown(double x, double y, double z) override;
  bool OnPointUp(double x, double y, double z) override;
  bool OnPointDrag(double x, double y, double z) override;
  bool UpdateOverlay(bool viewDrawn) override;
  bool IsSnapToVertex() override;
  // Mode 1 is the definition of the user coordinate system.
  void SetInputMode(int mode, bool apply) override;
  int GetInputMode() override;
  bool StoreSettings() override;
  // The definition dialog takes the main frame's user coordinate system.
  virtual bool LoadUserCoordinateSystem();
  // The points, their labels and the line between them over the view's picture, by inversion:
  // drawn a second time they are gone again.
  void DrawFigure();

  // ---- for tests
  CVORNDistancePick const& GetPick() const { return pick; }
  CVORNCoordinateSystemDefinitionDialog* GetDefinitionDialog() const { return definition; }
  // The texts of the first and second point, dX, dY, dZ (empty without the field), Distance.
  wxString GetFieldText(int index) const;

 private:
  // CVORNDistanceTexts
  void SetPointText(bool first, wxString const& text) override;
  void SetResultText(eResult which, wxString const& text) override;
  void EmptyTexts() override;
  void RepaintView() override;

  void BuildWindow();
  void Connect();
  // The texts again after the system changed, and a repaint.
  void RefreshAfterSystemChange();

  void OnSnapChoice(wxCommandEvent& event);
  void OnDefineCoordinateSystem(wxCommandEvent& event);
  void OnDisableCoordinateSystem(wxCommandEvent& event);

  wxRadioBox* snapChoice = nullptr;
  wxButton* disableButton = nullptr;
  wxTextCtrl* pointTexts[2] = {nullptr, nullptr};
  wxTextCtrl* resultTexts[4] = {nullptr, nullptr, nullptr, nullptr};  // dX, dY, dZ, Distance
  CVORNCoordinateSystemDefinitionDialog* definition = nullptr;
  CVORNDistancePick pick;

  wxDECLARE_DYNAMIC_CLASS(CVORNMeasureDistanceDialogBas);
  wxDECLARE_EVENT_TABLE();
};

// Installs the view's factory of distance tools in the registry, unless one is installed.
void VORNInstallDistanceToolFactory();
