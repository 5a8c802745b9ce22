#pragma once

#include <wx/bitmap.h>

// The 16 x 16 pictures of the main toolbar's tools, by tool id. Open (5000), Print (5010) and
// Preview (5013) are the toolkit's stock pictures; every other tool has a picture of its own,
// compiled into the program. An id without a picture gives an invalid bitmap.
wxBitmap GetToolbarPicture(int toolId);
