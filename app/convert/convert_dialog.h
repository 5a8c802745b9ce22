#pragma once

#include <wx/wx.h>

#include "base_tool.h"
#include "convert_rules.h"

class CVORNCheckBoxSpinControl;
class CVORNLayersControl;
class CVORNStructuresControl;

// "Convert": the modeless window in which the document of one view is converted into another
// format. It offers the output format, the compression, the options of each format with a
// help button each, a layer filter with remapping and a structure filter; "Save File" asks for
// the file, fills a save record and hands it to the program's SaveConverted. The window starts
// from the live conversion settings and writes nothing back; it closes after the file dialog,
// saved or cancelled. The rules are convert_rules.h's. GUI thread only.
class CVORNConvertDialog : public CVORNBaseTool {
 public:
  // Window ids.
  static constexpr int kFormatId = 1332;
  static constexpr int kCompressionId = 1333;
  static constexpr int kUnionId = 1335;
  static constexpr int kConnectId = 1336;
  static constexpr int kDisconnectId = 1337;
  static constexpr int kSaveId = 1331;
  static constexpr int kFirstHelpId = 1340;
  static constexpr int kLastHelpId = 1356;

  // For the toolkit's dynamic creation: no view, no document; never shown.
  CVORNConvertDialog();
  CVORNConvertDialog(CVORNChildCanvas* canvas, CVORNBaseApplicationInterface* document,
                     int dimension);
  ~CVORNConvertDialog() override = default;

  // Shows the window when it has a document; otherwise destroys it (deferred) and answers false.
  bool ShowTool() override;
  // False while closing or without a view; else the base's step and true.
  bool UpdateOverlay(bool viewDrawn) override;
  // The base's step, then the document and both panels forget the view; the handlers then do
  // nothing.
  void DetachCanvas() override;
  // Every control member to none.
  void ClearControls();

  // The controls' state, and the enabled state of each, as the rules name them.
  SVORNConvertChoices GetChoices() const;
  SVORNConvertEnabled GetEnabledStates() const;

  wxComboBox* GetFormatChoice() const { return formatChoice; }
  wxComboBox* GetCompressionChoice() const { return compressionChoice; }
  CVORNLayersControl* GetLayersPanel() const { return layersPanel; }
  CVORNStructuresControl* GetStructuresPanel() const { return structuresPanel; }
  CVORNCheckBoxSpinControl* GetArcControl() const { return arcControl; }

 private:
  void BuildControls();
  wxSizer* BuildOptionGroup(wxString const& label, std::initializer_list<std::pair<wxWindow*, int>> rows);
  wxCheckBox* NewBox(wxString const& label, int id);
  void ApplyEnabled(SVORNConvertEnabled const& enabled);
  // The DXF boxes (polygons, circles, connect, disconnect, flatten, extra point, no Z, union).
  void EnableDxfBoxes(SVORNConvertEnabled const& enabled);
  void PostFormatChanged();
  void SaveFile();

  void OnFormatChanged(wxCommandEvent& event);
  void OnCompressionChanged(wxCommandEvent& event);
  void OnExclusiveClicked(wxCommandEvent& event);
  void OnHelp(wxCommandEvent& event);
  void OnSaveFile(wxCommandEvent& event);

  wxComboBox* formatChoice = nullptr;
  wxComboBox* compressionChoice = nullptr;
  wxCheckBox* createPolygonsBox = nullptr;
  wxCheckBox* circlesBox = nullptr;
  wxCheckBox* connectBox = nullptr;
  wxCheckBox* disconnectBox = nullptr;
  wxCheckBox* flattenBox = nullptr;
  wxCheckBox* extraPointBox = nullptr;
  wxCheckBox* noZBox = nullptr;
  wxCheckBox* unionBox = nullptr;
  wxCheckBox* noTextBox = nullptr;
  CVORNCheckBoxSpinControl* arcControl = nullptr;
  wxCheckBox* stepRepeatBox = nullptr;
  wxCheckBox* squaresBox = nullptr;
  CVORNLayersControl* layersPanel = nullptr;
  CVORNStructuresControl* structuresPanel = nullptr;

  wxDECLARE_DYNAMIC_CLASS(CVORNConvertDialog);
  wxDECLARE_EVENT_TABLE();
};

// Installs the view's convert window as the registry's convert-tool factory, unless one is
// installed already.
void VORNInstallConvertToolFactory();
