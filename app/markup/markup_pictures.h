#pragma once

#include <wx/bitmap.h>

// The 16 x 16 pictures of the markup toolbar's tools (ids 1371 to 1375, 1380 to 1388, 1390),
// drawn once per call on the GUI thread. An unknown id gives an empty frame.
wxBitmap MakeMarkupToolPicture(int id);
