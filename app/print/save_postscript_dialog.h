#pragma once

#include <wx/spinctrl.h>
#include <wx/wx.h>

#include "box_fields.h"

class CVORNBaseApplicationInterface;
class CVORNChildCanvas;

// "Converting into the PostScript file": the drawing range, the paper, the resolution and the
// orientation of a PostScript export of a view. Built, run once with SavePostScript and
// destroyed by its caller.
class CVORNSavePostScriptDialog : public wxDialog {
 public:
  enum { ID_RANGE = 1775, ID_PAPER = 1776, ID_RESOLUTION = 1778 };
  // A child of canvas (not null); document may be null, and typed box values are then taken
  // as document coordinates.
  CVORNSavePostScriptDialog(CVORNChildCanvas* canvas, CVORNBaseApplicationInterface* document);
  ~CVORNSavePostScriptDialog() override = default;

  // Asks and writes fileName. True after Cancel (showReport cleared) and after a written file;
  // false without program services, when the file cannot be reserved beside its target or the
  // document cannot be started, or when the drawing fails. The file replaces its target only
  // when complete.
  bool SavePostScript(bool& showReport, wxString const& fileName);

  wxRadioBox* GetRangeRadio() const { return rangeRadio; }
  wxChoice* GetPaperList() const { return paperList; }
  wxChoice* GetResolutionList() const { return resolutionList; }
  wxSpinCtrl* GetResolutionSpin() const { return resolutionSpin; }
  wxRadioBox* GetOrientationRadio() const { return orientationRadio; }
  wxTextCtrl* GetBoxField(int i) const { return boxFields.Field(i); }

 private:
  void EnableBoxFields(bool on) { boxFields.Enable(on); }
  void OnDrawingRange(wxCommandEvent& event);
  void OnResolution(wxCommandEvent& event);

  CVORNChildCanvas* canvas = nullptr;
  CVORNBaseApplicationInterface* document = nullptr;
  wxRadioBox* rangeRadio = nullptr;
  CVORNBoxFields boxFields;
  wxChoice* paperList = nullptr;
  wxRadioBox* orientationRadio = nullptr;
  wxChoice* resolutionList = nullptr;
  wxSpinCtrl* resolutionSpin = nullptr;

  wxDECLARE_EVENT_TABLE();
};
