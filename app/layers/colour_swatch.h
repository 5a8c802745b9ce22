#pragma once

#include <wx/wx.h>

// A bitmap of width x height pixels at the screen's depth, painted entirely in the colour: the
// picture on the program's colour buttons. Each call makes a new bitmap, which the caller owns.
// A size below 1 is taken as 1. GUI thread only (it draws through a memory device context).
wxBitmap MakeColourSwatch(int width, int height, wxColour const& colour);
