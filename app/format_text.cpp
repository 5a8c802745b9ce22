/*
 * Gives fixed answers without reading the arguments: GetFileTypeName returns one constant string,
 * and the other functions return an empty wxString.
 */
#include "format_text.h"

wxString FormatCoordinate(double, CVORNBaseApplicationInterface*) { return {}; }
wxString GetPositionText(double, double, CVORNBaseApplicationInterface*) { return {}; }
wxString GetLayerLabel(CVORNLayerInfo const*, int) { return {}; }
wxString GetFileTypeName(int) { return "Unknown file format"; }
wxString GetFilterStatusText(int, int) { return {}; }
wxString GetLoadingStatusText(int) { return {}; }
wxString GetRecentFileLabel(SVORNRecentFile const (&)[kRecentFileCount], int) { return {}; }
