#pragma once

#include <wx/string.h>

#include "layer_info.h"
#include "settings_record.h"

class CVORNBaseApplicationInterface;

// Texts the main frame shows: coordinates, layer labels, file-type names, the status-bar
// texts and the recent-file labels. Names that come from files cross as Latin-1 and are always
// arguments of a format, never the format.

// A coordinate (value in the document's coordinate steps) in the document's units, with its
// number of decimals N: digits beyond N are cut, not rounded. Without a document, or when the
// document gives no decimals (or fails to), value itself with "%f". More than 6 decimals format
// with 6; when the scaled value is not finite or too large for exact integer digits (|v*u|*10^N
// not below 2^53) the text is v*u with "%.Nf". Always in the C locale.
wxString FormatCoordinate(double value, CVORNBaseApplicationInterface* document);

// "Pos=(%s, %s)" with the coordinate texts of x and y.
wxString GetPositionText(double x, double y, CVORNBaseApplicationInterface* document);

// The label of a layer in lists, for a document of fileCount files. Empty for a null layer.
wxString GetLayerLabel(CVORNLayerInfo const* layer, int fileCount);

// The name of an enumFileLoaderType code, "Unknown file format" for every other code.
wxString GetFileTypeName(int type);

// Status field 1: "Min. Ent. Size = %d,  Max. Str. Level = %d", or "... = infinite" when the
// depth is below 1.
wxString GetFilterStatusText(int entityPixelThreshold, int maxStructureDepth);

// Status field 0 while a file loads: "Loading: %d%%".
wxString GetLoadingStatusText(int percent);

// The label of the recent-file menu item for index i (0 based): "&%d  %s" with i + 1 and the
// entry's file name, an "&" in the name doubled so it shows as itself; "&%d  " alone when i is
// not 0 to 3.
wxString GetRecentFileLabel(SVORNRecentFile const (&files)[kRecentFileCount], int index);
