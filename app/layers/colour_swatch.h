#pragma once

#include <wx/wx.h>

// A bitmap of width x height pixels at the screen's depth, painted entirely in the colour: the
// picture on the program's colour buttons. Each call makes a new bitmap, which the caller owns.
// A size below 1 is taken as 1. GUI thread only.
wxBitmap MakeColourSwatch(int width, int height, wxColour const& colour);

class CVORNFillPattern;

// The fill pattern a pattern bitmap holds: a pixel is set exactly when it is (255, 255, 255)
// and not transparent (neither the mask colour nor alpha 0). An invalid bitmap gives the empty
// 0 x 0 pattern.
CVORNFillPattern VORNReadFillPattern(wxBitmap const& bitmap);
// The bitmap of a pattern at the screen's depth: set pixels white, clear pixels black, with a
// mask on black when the pattern is masked. An invalid pattern gives an invalid bitmap.
wxBitmap VORNMakeFillPatternBitmap(CVORNFillPattern const& pattern);

// A bitmap of width x height pixels at the screen's depth showing the pattern in the colour: a
// 1-pixel outline in the colour, inside it the pattern tiled from pixel (0, 0), set pixels in the
// colour and clear pixels in the background: the view background of the program when
// useViewBackground is set and the program runs, white otherwise. A pattern that is not a valid
// bitmap draws as the solid one. Composed pixel by pixel, so it does not depend on how the
// toolkit draws stipples. Each call makes a new bitmap; GUI thread only.
wxBitmap MakeFillSwatch(int width, int height, wxColour const& colour, wxBitmap const& pattern,
                        bool useViewBackground);
