/*
 * Saves the picture a view's canvas holds to a file the user names. The chooser installed in the
 * registry, or the local dialog one, supplies the path and the filter index; the canvas buffer is
 * copied once, and the index picks the format it is written in. When a JPEG or PNG cannot be
 * written, the user may have the same image saved as a bitmap under a fallback name.
 */
#include <wx/wx.h>

#include "child_canvas.h"
#include "export_entries.h"
#include "export_values.h"
#include "file_dialogs.h"
#include "picture_file.h"
#include "program_services.h"
#include "prompter.h"
#include "raster_surface.h"

namespace {

// The order of the filters must match the kinds table below, which the chosen index reads: index 1
// is JPEG in both.
char const kViewPictureWildcard[] =
    "Bitmap file(*.bmp)|*.bmp;*.BMP|JPEG file (*.jpg)|*.jpg;*.JPG|PNG file (*.png)|*.png;*.PNG";

void ShowBitmapFailure() {
  VORNMessageBox("Could not save a bitmap file", "Error", wxOK | wxICON_ERROR, nullptr);
}

// Answers an empty name when the conversion gives no data, because building a std::string from a
// null pointer is undefined.
std::string FileBytes(wxString const& name) {
  wxCharBuffer bytes = name.fn_str();
  return bytes.data() != nullptr ? std::string(bytes.data()) : std::string();
}

}  // namespace

void VORNSaveViewPicture(CVORNChildCanvas& canvas) {
  wxString defaultName;
  if (CVORNDocumentWindowCalls* window = VORNDocumentWindowOf(canvas.GetParent()))
    defaultName = VORNDefaultPictureName(window->GetDocumentTitle());
  CVORNProgramServices* services = GetProgramServices();
  const wxString directory = services != nullptr ? services->GetLiveSettings().lastFilePath : "";
  CVORNFileDialogChooser dialogs;
  CVORNFileChooser* chooser = VORNServiceRegistry().GetFileChooser();
  if (chooser == nullptr) chooser = &dialogs;
  wxString path;
  int filter = 0;
  if (!chooser->ChooseSaveFile(&canvas, "Save the picture of the current view", directory,
                               defaultName, kViewPictureWildcard, true, path, &filter))
    return;
  // The image is copied under the buffer lock, which is released before anything is saved or
  // asked: a drawing thread handing over meanwhile waits for nothing.
  CVORNRasterSurface image;
  canvas.CopyBufferBitmap(image);
  struct SKind {
    int bitmapType;
    char const* question;
  };
  const SKind kinds[] = {
      {wxBITMAP_TYPE_BMP, nullptr},
      {wxBITMAP_TYPE_JPEG,
       "The application was not able to save a JPEG file.\nTry to save as bitmap file ?"},
      {wxBITMAP_TYPE_PNG,
       "The application was not able to save a PNG file.\nTry to save as bitmap file ?"},
  };
  // An index outside 0 to 2 falls back to BMP, which has no question to ask on failure.
  SKind const& kind = filter >= 0 && filter < 3 ? kinds[filter] : kinds[0];
  if (VORNSaveRasterPicture(FileBytes(path), image, kind.bitmapType)) return;
  if (kind.question == nullptr) {
    ShowBitmapFailure();
    return;
  }
  if (VORNMessageBox(kind.question, "Error", wxYES_NO | wxNO_DEFAULT | wxICON_ERROR, &canvas) !=
      wxYES)
    return;
  // The image copied before the first attempt is used again, so drawing done while the question
  // was open does not alter the picture.
  if (!VORNSaveRasterPicture(FileBytes(VORNBitmapFallbackName(path)), image, wxBITMAP_TYPE_BMP))
    ShowBitmapFailure();
}
