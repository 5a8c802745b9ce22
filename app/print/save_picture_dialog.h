#pragma once

#include <wx/spinctrl.h>
#include <wx/wx.h>

#include "box_fields.h"
#include "drawer_params.h"

class CVORNBaseApplicationInterface;
class CVORNChildCanvas;

// "Saving into picture file": the picture size, the drawing range and the monochrome choice of
// a picture export of a view. Built, run once with SavePicture and destroyed by its caller.
class CVORNSavePictureDialog : public wxDialog {
 public:
  enum {
    ID_RANGE = 1771,
    ID_WIDTH = 1772,
    ID_HEIGHT = 1773,
    ID_MONOCHROME = 1774,
  };
  // A child of canvas. Either may be null; SavePicture then refuses.
  CVORNSavePictureDialog(CVORNChildCanvas* canvas, CVORNBaseApplicationInterface* document);
  ~CVORNSavePictureDialog() override = default;

  // Asks, draws and saves fileName as the picture kind (10 BMP, 11 JPEG, 12 PNG, 13 TIFF).
  // True when the picture was written or the user cancelled (proceed cleared); false when a
  // save failed, the kind is none of 10 to 13, or the dialog has no view or document. Every
  // file is written beside its target and replaces it only when complete.
  bool SavePicture(bool& proceed, int pictureKind, wxString const& fileName);

  // The monochrome writers: a rendered picture of at most 10,000 a side, and the tiled one of
  // the size in the controls for the prepared record, which stores the settings on success.
  static bool WriteMonochromeBitmap(wxString const& fileName, CVORNRasterSurface const& picture);
  bool WriteLargeMonochromeBitmap(wxString const& fileName, SVORNViewGeometry geometry);

  wxSpinCtrl* GetWidthSpin() const { return widthSpin; }
  wxSpinCtrl* GetHeightSpin() const { return heightSpin; }
  wxRadioBox* GetRangeRadio() const { return rangeRadio; }
  wxCheckBox* GetMonochromeCheck() const { return monochromeCheck; }
  wxTextCtrl* GetBoxField(int i) const { return boxFields.Field(i); }

 private:
  void EnableBoxFields(bool flag) { boxFields.Enable(flag); }
  void UpdateSizeRanges();
  void StoreSettings();
  void OnDrawingRange(wxCommandEvent& event);
  void OnSizeChanged(wxSpinEvent& event);
  void OnMonochromeChanged(wxCommandEvent& event);

  CVORNChildCanvas* canvas = nullptr;
  CVORNBaseApplicationInterface* document = nullptr;
  wxSpinCtrl* widthSpin = nullptr;
  wxSpinCtrl* heightSpin = nullptr;
  wxRadioBox* rangeRadio = nullptr;
  CVORNBoxFields boxFields;
  wxCheckBox* monochromeCheck = nullptr;

  wxDECLARE_EVENT_TABLE();
};

// The background colour the monochrome writers key on: the live setting, white without one.
SVORNColour VORNExportBackground();
