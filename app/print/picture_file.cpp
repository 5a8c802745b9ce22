#include "picture_file.h"

#include <wx/image.h>
#include <wx/wfstream.h>

#include "file_contents.h"
#include "raster_surface.h"

int VORNBitmapTypeOfPictureKind(int kind) {
  switch (kind) {
    case 10:
      return wxBITMAP_TYPE_BMP;
    case 11:
      return wxBITMAP_TYPE_JPEG;
    case 12:
      return wxBITMAP_TYPE_PNG;
    case 13:
      return wxBITMAP_TYPE_TIFF;
    default:
      return 0;
  }
}

bool VORNImageFromRaster(CVORNRasterSurface const& surface, wxImage& image) {
  const int32_t w = surface.Width(), h = surface.Height();
  if (w <= 0 || h <= 0 || surface.Pixels() == nullptr) return false;
  wxImage made;
  if (!made.Create(w, h, false) || !made.IsOk()) return false;
  unsigned char* rgb = made.GetData();
  uint32_t const* p = surface.Pixels();
  const int64_t n = int64_t(w) * h;
  for (int64_t i = 0; i < n; ++i) {
    rgb[3 * i] = uint8_t(p[i] >> 16);
    rgb[3 * i + 1] = uint8_t(p[i] >> 8);
    rgb[3 * i + 2] = uint8_t(p[i]);
  }
  image = made;
  return true;
}

bool VORNSaveRasterPicture(std::string const& fileName, CVORNRasterSurface const& surface,
                           int bitmapType) {
  if (bitmapType == 0 || wxImage::FindHandler(wxBitmapType(bitmapType)) == nullptr) return false;
  wxImage image;
  if (!VORNImageFromRaster(surface, image)) return false;
  if (bitmapType == wxBITMAP_TYPE_PNG) {
    // Layout pictures are large flat areas: the fastest deflate level with the Sub filter
    // keeps them small and takes a fraction of the default level's time.
    image.SetOption(wxIMAGE_OPTION_PNG_COMPRESSION_LEVEL, 1);
    image.SetOption(wxIMAGE_OPTION_PNG_FILTER, 0x10);  // PNG_FILTER_SUB
  }
  return lowio::SaveThroughReservedFile(fileName.c_str(), [&](lowio::SReservedFile& file) {
    // The handler writes through the reserved file's descriptor, which stays the reservation's.
    wxFile attached(file.descriptor);
    bool saved = false;
    {
      wxFileOutputStream out(attached);
      saved = out.IsOk() && image.SaveFile(out, wxBitmapType(bitmapType));
      out.Sync();
      saved = saved && out.IsOk();
    }
    attached.Detach();
    return saved;
  });
}
