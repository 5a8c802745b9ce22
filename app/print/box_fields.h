#pragma once

#include <wx/wx.h>

class CVORNBaseApplicationInterface;
class CVORNChildCanvas;
struct SVORNViewGeometry;

// The "Define the drawing box" group of the export dialogs: four labelled fields, Min X, Min Y,
// Max X, Max Y, showing the extents of what the view draws (no margin) in the document's
// units, read-only and disabled until enabled.
class CVORNBoxFields {
 public:
  // Adds the group to the parent's sizer.
  wxSizer* Create(wxWindow* parent, CVORNChildCanvas* canvas,
                  CVORNBaseApplicationInterface* document);
  // Each field editable and enabled, or read-only and disabled.
  void Enable(bool on);
  // Reads the four fields into the record's box (fields that do not read keep its value).
  void Read(CVORNBaseApplicationInterface* document, SVORNViewGeometry& geometry) const;
  wxTextCtrl* Field(int i) const { return fields[i]; }

 private:
  wxTextCtrl* fields[4] = {nullptr, nullptr, nullptr, nullptr};
};
