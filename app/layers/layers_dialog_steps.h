#pragma once

#include <cstdint>
#include <vector>

class CVORNLayerInfo;

// What the layers dialog changes and reads, so its steps run without windows: the document's
// layer visibility, the main frame's transparency pair, the transparency panel and the view.
class CVORNLayersDialogHost {
 public:
  virtual ~CVORNLayersDialogHost() = default;
  // The document's SetLayerVisibility.
  virtual void SetLayerVisibility(int32_t index, bool visible) = 0;
  // Whether the main frame and the transparency panel both exist; the transparency steps do
  // nothing without them.
  virtual bool HasTransparency() const = 0;
  // The main frame's displayUseTransparency and displayTransparencyValue.
  virtual bool UseTransparency() const = 0;
  virtual double TransparencyValue() const = 0;
  virtual void SetTransparency(bool use, double value) = 0;
  // The panel's state: changed since it was last remembered, ticked, value (position over the
  // range), and setting its position in whole percent.
  virtual bool PanelChanged() const = 0;
  virtual bool PanelChecked() const = 0;
  virtual double PanelValue() const = 0;
  virtual void PanelRemember() = 0;
  virtual void PanelSetPercent(int percent) = 0;
  // Renders the view and its bird's eye anew.
  virtual void Redraw() = 0;
};

// The transparency the dialog opens with: the main frame's switch, or false without one; its
// fraction as trunc((value + 0.0000001) x 100), or 50 without one.
struct SVORNOpeningTransparency {
  bool use = false;
  int percent = 50;
};
SVORNOpeningTransparency VORNOpeningTransparency(bool hasMainFrame, bool use, double value);

// The layers of the dialog: count entries in each array (a null entry is an empty line, which
// every step skips); marks[i] is the mark of line i.
struct SVORNLayersDialogState {
  int count = 0;
  CVORNLayerInfo** infos = nullptr;         // working copy, follows what was applied
  CVORNLayerInfo** openingInfos = nullptr;  // as read at opening; null when that read failed
  SVORNOpeningTransparency opening;
};

// Apply: every entry whose mark differs takes the mark and the document hears it; a changed
// panel goes to the main frame and is remembered; one redraw when anything changed. True when
// anything changed.
bool VORNLayersDialogApply(SVORNLayersDialogState& state, std::vector<bool> const& marks,
                           CVORNLayersDialogHost& host);
// The end with OK: the marks and the transparency as Apply moves them, without remembering the
// panel and without a redraw; true when either changed something.
bool VORNLayersDialogFinishOk(SVORNLayersDialogState& state, std::vector<bool> const& marks,
                              CVORNLayersDialogHost& host);
// Any other end: every visibility that differs from the opening is given back, and the
// transparency of the opening (the fraction through the panel's whole percent); true when a
// visibility was given back or the transparency differed.
bool VORNLayersDialogRestore(SVORNLayersDialogState const& state, CVORNLayersDialogHost& host);
