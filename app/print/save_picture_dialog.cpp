/*
 * Asks for the size, range and monochrome choice of a picture export, then renders the canvas's
 * view and writes it as a BMP, JPEG, PNG or TIFF file. SavePicture drives it all: it sets the
 * controls up for the picture kind, shows the dialog and reads the choices back into a copy of the
 * view's geometry. A monochrome picture too large to render whole goes to the tiled writer; the
 * others are drawn into one raster surface and saved from there. Size and monochrome choice come
 * from the program's settings and go back there through StoreSettings.
 */
#include "save_picture_dialog.h"

#include "child_canvas.h"
#include "dialog_buttons.h"
#include "export_values.h"
#include "mono_bitmap.h"
#include "picture_file.h"
#include "program_services.h"
#include "prompter.h"
#include "raster_surface.h"

// OK and Cancel need no entries: wxDialog handles wxID_OK and wxID_CANCEL itself and ends
// ShowModal with that id.
wxBEGIN_EVENT_TABLE(CVORNSavePictureDialog, wxDialog)
  EVT_RADIOBOX(CVORNSavePictureDialog::ID_RANGE, CVORNSavePictureDialog::OnDrawingRange)
  EVT_SPINCTRL(CVORNSavePictureDialog::ID_WIDTH, CVORNSavePictureDialog::OnSizeChanged)
  EVT_SPINCTRL(CVORNSavePictureDialog::ID_HEIGHT, CVORNSavePictureDialog::OnSizeChanged)
  EVT_CHECKBOX(CVORNSavePictureDialog::ID_MONOCHROME, CVORNSavePictureDialog::OnMonochromeChanged)
wxEND_EVENT_TABLE()

namespace {

void ShowError(wxString const& message) {
  VORNMessageBox(message, "Error", wxOK | wxICON_ERROR, nullptr);
}

// Kind 10 has no case of its own and takes the default text.
wxString SaveFailureText(int kind) {
  switch (kind) {
    case 11:
      return "Could not save a JPEG file";
    case 12:
      return "Could not save a PNG file";
    case 13:
      return "Could not save a TIFF file";
    default:
      return "Could not save a bitmap file";
  }
}

// fn_str gives a null buffer when the name cannot be converted to the file system's encoding.
// Building a std::string from null is undefined, so such a name becomes an empty one.
std::string FileBytes(wxString const& name) {
  wxCharBuffer bytes = name.fn_str();
  return bytes.data() != nullptr ? std::string(bytes.data()) : std::string();
}

}  // namespace

// Reads the setting at each call, so the whole-picture writer and the tiled one both use the
// colour in force when the file is written.
SVORNColour VORNExportBackground() {
  CVORNProgramServices* services = GetProgramServices();
  if (services == nullptr) return {255, 255, 255, true};
  const SVORNColorRGB c = services->GetBackgroundColor();
  return {c.red, c.green, c.blue, true};
}

CVORNSavePictureDialog::CVORNSavePictureDialog(CVORNChildCanvas* canvasIn,
                                               CVORNBaseApplicationInterface* documentIn)
    : wxDialog(canvasIn, wxID_ANY, "Saving into picture file"),
      canvas(canvasIn),
      document(documentIn) {
  CVORNProgramServices* services = GetProgramServices();
  // Without program services the dialog opens at 1000 by 1000 pixels with monochrome off.
  SVORNPixelSize size{1000, 1000};
  bool mono = false;
  if (services != nullptr) {
    size = services->GetLiveSettings().conversionBmpSize;
    mono = services->GetLiveSettings().conversionMonoBitmap;
  }
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(new wxStaticText(this, wxID_ANY,
                            wxString::Format("Note: The picture dimensions are limited to %d by "
                                             "%d pixels\n         (%d by %d for monochrome "
                                             "bitmaps).",
                                             10000, 10000, 1000000, 1000000)),
           0, wxALIGN_CENTER | wxALL, 10);

  auto* sizeBox = new wxStaticBoxSizer(wxHORIZONTAL, this, "Picture size");
  wxWindow* sizeParent = sizeBox->GetStaticBox();
  widthSpin = new wxSpinCtrl(sizeParent, ID_WIDTH, "X", wxDefaultPosition, wxDefaultSize,
                             wxSP_ARROW_KEYS, 1, kVORNPictureColourLimit, 1);
  heightSpin = new wxSpinCtrl(sizeParent, ID_HEIGHT, "Y", wxDefaultPosition, wxDefaultSize,
                              wxSP_ARROW_KEYS, 1, kVORNPictureColourLimit, 1);
  for (wxSpinCtrl* spin : {widthSpin, heightSpin}) {
    // Room for seven digits, enough for the 1000000 that the note above allows for monochrome
    // bitmaps.
    spin->SetInitialSize(spin->GetSizeFromTextSize(spin->GetTextExtent("9999999").x));
    sizeBox->Add(spin, 1, wxEXPAND | wxALL, 5);
  }
  top->Add(sizeBox, 0, wxALIGN_CENTER | wxALL, 10);

  const wxString ranges[3] = {"Whole document", "Screen only", "Inside the box below"};
  rangeRadio = new wxRadioBox(this, ID_RANGE, "Drawing Range", wxDefaultPosition, wxDefaultSize,
                              3, ranges, 3, wxRA_SPECIFY_COLS);
  rangeRadio->SetSelection(0);
  top->Add(rangeRadio, 0, wxALIGN_CENTER | wxALL, 10);

  top->Add(boxFields.Create(this, canvas, document), 0, wxALIGN_CENTER | wxALL, 10);

  monochromeCheck =
      new wxCheckBox(this, ID_MONOCHROME, "Save as monochrome bitmap (BMP only)");
  monochromeCheck->SetValue(mono);
  top->Add(monochromeCheck, 0, wxALIGN_CENTER | wxALL, 10);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  wxButton* ok = new wxButton(this, wxID_OK, "OK");
  buttons->Add(ok, 0, wxALIGN_BOTTOM | wxALL, 10);
  buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALIGN_BOTTOM | wxALL, 10);
  top->Add(buttons, 0, wxALIGN_CENTER);
  VORNMakeDefaultButton(ok);

  // Must come after the monochrome tick is set and before the sizes are. The spin controls were
  // created with the colour limit, so a stored monochrome size above it would not fit until the
  // range is widened here.
  UpdateSizeRanges();
  widthSpin->SetValue(size.width);
  heightSpin->SetValue(size.height);
  SetSizerAndFit(top);
  top->SetSizeHints(this);
  Centre(wxBOTH);
}

// The limit depends on whether the monochrome box is enabled as well as ticked, so this has to run
// after a change to either one.
void CVORNSavePictureDialog::UpdateSizeRanges() {
  if (widthSpin == nullptr || heightSpin == nullptr || monochromeCheck == nullptr) return;
  const int32_t limit =
      VORNPictureSizeLimit(monochromeCheck->IsEnabled(), monochromeCheck->GetValue());
  widthSpin->SetRange(1, limit);
  heightSpin->SetRange(1, limit);
}

// The event carries the zero-based radio entry, where 2 is the box. It is not the geometry's
// rangeMode, where the box is 3.
void CVORNSavePictureDialog::OnDrawingRange(wxCommandEvent& event) {
  EnableBoxFields(event.GetSelection() == 2);
}

void CVORNSavePictureDialog::OnSizeChanged(wxSpinEvent& event) {
  auto* spin = wxDynamicCast(event.GetEventObject(), wxSpinCtrl);
  if (spin == nullptr) return;
  // Brings the reported value into the control's current range: with a range of 1 to 10000, 12000
  // becomes 10000 and 0 becomes 1. The control is written only when its value differs.
  const int clamped = spin->GetMin() > event.GetPosition()   ? spin->GetMin()
                      : spin->GetMax() < event.GetPosition() ? spin->GetMax()
                                                             : event.GetPosition();
  if (clamped != spin->GetValue()) spin->SetValue(clamped);
  spin->Refresh();
}

void CVORNSavePictureDialog::OnMonochromeChanged(wxCommandEvent&) { UpdateSizeRanges(); }

// Stores the tick even while the box is disabled, so exporting a PNG does not lose the user's
// monochrome preference for bitmaps.
void CVORNSavePictureDialog::StoreSettings() {
  CVORNProgramServices* services = GetProgramServices();
  if (services == nullptr) return;
  services->SetConversionPicture({widthSpin->GetValue(), heightSpin->GetValue()},
                                 monochromeCheck->GetValue());
}

bool CVORNSavePictureDialog::WriteMonochromeBitmap(wxString const& fileName,
                                                   CVORNRasterSurface const& picture) {
  return VORNWriteMonoBitmap(FileBytes(fileName), picture, VORNExportBackground());
}

// Finds the world rectangle of the whole picture, then lets the tiled writer ask for it piece by
// piece, so the full picture is never held in one raster surface here. The size is read from the
// controls, not passed in.
bool CVORNSavePictureDialog::WriteLargeMonochromeBitmap(wxString const& fileName,
                                                        SVORNViewGeometry geometry) {
  if (canvas == nullptr || document == nullptr || widthSpin == nullptr || heightSpin == nullptr)
    return false;
  const int32_t width = widthSpin->GetValue(), height = heightSpin->GetValue();
  SVORNWorldRect rect;
  // Mode 1 is the visible part of the view and mode 3 the typed box. Other modes take the
  // drawing's bounding box, and when there is none the export ends before a file is begun.
  if (geometry.rangeMode == 1) {
    canvas->GetVisibleWorldRect(rect.minX, rect.minY, rect.maxX, rect.maxY);
  } else if (geometry.rangeMode == 3) {
    rect = {geometry.boxMinX, geometry.boxMinY, geometry.boxMaxX, geometry.boxMaxY};
  } else {
    double box[4];
    if (!canvas->GetDrawingBoundingBox(4, box, true)) return false;
    rect = {box[0], box[1], box[2], box[3]};
  }
  const bool written = VORNWriteTiledMonoBitmap(
      FileBytes(fileName), width, height, rect, VORNExportBackground(),
      [&](CVORNRasterSurface& tile, SVORNWorldRect const& box) {
        // Each tile gets its own copy of the geometry with the range forced to box mode and set to
        // the tile's rectangle. Colour mode and the other view settings carry over unchanged.
        SVORNViewGeometry g = geometry;
        g.rangeMode = 3;
        g.boxMinX = box.minX;
        g.boxMinY = box.minY;
        g.boxMaxX = box.maxX;
        g.boxMaxY = box.maxY;
        // A tile the engine cannot place as asked stops the writer.
        return canvas->DrawToPicture(tile, g);
      });
  if (written) StoreSettings();
  return written;
}

// Cancel also returns true, so the caller must look at proceed to tell it from a written file.
// proceed is only ever cleared here, never set.
bool CVORNSavePictureDialog::SavePicture(bool& proceed, int pictureKind,
                                         wxString const& fileName) {
  if (canvas == nullptr || document == nullptr || widthSpin == nullptr || heightSpin == nullptr)
    return false;
  // The enabled state has to be settled before UpdateSizeRanges, which reads it to choose the
  // limit.
  if (pictureKind == 10)
    monochromeCheck->Enable(true);
  else if (pictureKind >= 11 && pictureKind <= 13)
    monochromeCheck->Enable(false);
  UpdateSizeRanges();
  if (ShowModal() != wxID_OK) {
    proceed = false;
    return true;
  }
  SVORNViewGeometry geometry = canvas->GetViewGeometry();
  geometry.rangeMode = VORNRangeModeOfEntry(rangeRadio->GetSelection());
  if (geometry.rangeMode == 3) boxFields.Read(document, geometry);
  // A disabled box keeps its tick, so the tick alone would make a JPEG count as monochrome.
  const bool mono = monochromeCheck->IsEnabled() && monochromeCheck->GetValue();
  if (pictureKind == 10 && mono) geometry.colourMode = 2;
  const int32_t width = widthSpin->GetValue(), height = heightSpin->GetValue();
  // Decided before the raster surface is created, because a picture of this size is not meant to
  // be allocated whole.
  if (mono && VORNNeedsTiles(width, height)) return WriteLargeMonochromeBitmap(fileName, geometry);

  bool result = true;
  CVORNRasterSurface picture;
  // A picture too large for memory, or one the engine cannot place as asked: the format's
  // failure, and no file.
  if (!picture.Create(width, height) || !canvas->DrawToPicture(picture, geometry)) {
    if (pictureKind >= 10 && pictureKind <= 13) ShowError(SaveFailureText(pictureKind));
    StoreSettings();
    return false;
  }
  // The choices are stored at the end whether or not the save succeeds, as they are on the failed
  // drawing above.
  const std::string name = FileBytes(fileName);
  if (pictureKind >= 11 && pictureKind <= 13) {
    if (!VORNSaveRasterPicture(name, picture, VORNBitmapTypeOfPictureKind(pictureKind))) {
      ShowError(SaveFailureText(pictureKind));
      result = false;
    }
  } else if (pictureKind == 10) {
    // done stays false when monochrome was not asked for or its writer failed. Either way the
    // regular bitmap save below runs, so a failed monochrome save still yields a BMP if that
    // second attempt works.
    bool done = false;
    if (monochromeCheck->GetValue()) {
      done = WriteMonochromeBitmap(fileName, picture);
      if (!done) ShowError("Could not save as monochrome bitmap file.\n Saving as a regular bitmap.");
    }
    if (!done && !VORNSaveRasterPicture(name, picture, VORNBitmapTypeOfPictureKind(10))) {
      ShowError(SaveFailureText(10));
      result = false;
    }
  } else {
    // A kind outside 10 to 13 writes nothing and shows no message; only the return value tells.
    result = false;
  }
  StoreSettings();
  return result;
}
