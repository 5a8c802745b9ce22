#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

// The number rule of the coordinate entry and the angle field, in the C locale: the whole text
// must be one number (leading blanks are taken, trailing ones are not), and the number must be
// finite, so "inf", "nan" and values beyond the range of double are no numbers.
bool VORNReadEntryNumber(wxString const& text, double& value);

// factor x number truncated toward zero to a 32-bit int, saturated to the int's range; false
// (value untouched) for a product that is not a number.
bool VORNTruncateToInt(double product, int& value);

// The reading of the entry dialog's fields, given their texts in order.
// n values (0 < n <= the number of texts) become factor x number; false at the first text that
// is no number, the entries before it written; false for a bad n or a null values.
bool VORNReadEntryDoubles(wxArrayString const& texts, int n, double* values, double factor);
// The same truncated toward zero and saturated; a product that is not a number fails too.
bool VORNReadEntryInts(wxArrayString const& texts, int n, int* values, double factor);
// The index of the first text that is no number; -1 when all are (and for none).
int VORNFindInvalidEntry(wxArrayString const& texts);
