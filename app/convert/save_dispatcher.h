#pragma once

class CVORNBaseApplicationCallback;
class CVORNChildCanvas;
class wxWindow;
struct SDllSaveOptions;

// The conversion's save dispatcher over the program's windows: the record goes to the
// registry's picture or PostScript export (drawn as canvas shows the document) or to the
// document's save, with a conversion report as the sink of an interactive save that brings no
// context of its own; the report is shown when it has lines, and a failure is announced. The
// main frame's SaveConverted forwards here with its callback. GUI thread only.
bool VORNSaveConverted(bool& proceed, SDllSaveOptions* options, wxWindow* parent,
                       CVORNChildCanvas* canvas, CVORNBaseApplicationCallback* callback);
