#pragma once

#include <string>

class CVORNRasterSurface;
class wxImage;

// Pictures saved through the toolkit's image handlers (BMP 1, JPEG 17, PNG 15, TIFF 11), from
// a raster surface's pixels.

// The picture kinds of the save record (10 BMP, 11 JPEG, 12 PNG, 13 TIFF) and the toolkit's
// bitmap type of each; 0 for any other kind.
int VORNBitmapTypeOfPictureKind(int kind);

// The surface's pixels as an RGB image; false (image unchanged) for an inert surface or when
// the image cannot be made.
bool VORNImageFromRaster(CVORNRasterSurface const& surface, wxImage& image);

// Saves the surface as a file of the toolkit's bitmap type. The file is written beside its
// target and replaces it only when the handler succeeded: false, with an existing file
// untouched and nothing left behind, for an inert surface, a type without a handler, a target
// that is not a regular file, or a failed write.
bool VORNSaveRasterPicture(std::string const& fileName, CVORNRasterSurface const& surface,
                           int bitmapType);
