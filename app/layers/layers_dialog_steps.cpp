/*
 * Moves pending marks and a changed transparency to the host, or puts the opening state back.
 * Apply and the OK end share two helpers and differ in remembering the panel and redrawing;
 * restoring compares the working entries with the opening ones. The working entries must therefore
 * follow each visibility sent to the document.
 */
#include "layers_dialog_steps.h"

#include "layer_info.h"

namespace {

bool ApplyMarks(SVORNLayersDialogState& state, std::vector<bool> const& marks,
                CVORNLayersDialogHost& host) {
  bool changed = false;
  for (int i = 0; i < state.count && static_cast<size_t>(i) < marks.size(); ++i) {
    CVORNLayerInfo* info = state.infos != nullptr ? state.infos[i] : nullptr;
    // Entries that already match are skipped, so a second Apply without new marks sends nothing.
    if (info == nullptr || info->visible == marks[i]) continue;
    changed = true;
    info->visible = marks[i];
    host.SetLayerVisibility(info->index, info->visible);
  }
  return changed;
}

bool ApplyTransparency(CVORNLayersDialogHost& host, bool remember) {
  if (!host.HasTransparency() || !host.PanelChanged()) return false;
  host.SetTransparency(host.PanelChecked(), host.PanelValue());
  if (remember) host.PanelRemember();
  return true;
}

}  // namespace

SVORNOpeningTransparency VORNOpeningTransparency(bool hasMainFrame, bool use, double value) {
  if (!hasMainFrame) return {};
  // The small addend guards against truncation: 0.29 * 100 is slightly below 29 in floating point
  // and would give 28, with it the result is 29.
  return {use, static_cast<int>((value + 0.0000001) * 100)};
}

bool VORNLayersDialogApply(SVORNLayersDialogState& state, std::vector<bool> const& marks,
                           CVORNLayersDialogHost& host) {
  const bool layers = ApplyMarks(state, marks, host);
  // Kept as a separate statement, because joining both calls with || would skip the transparency
  // whenever a layer had changed.
  const bool transparency = ApplyTransparency(host, true);
  if (layers || transparency) host.Redraw();
  return layers || transparency;
}

bool VORNLayersDialogFinishOk(SVORNLayersDialogState& state, std::vector<bool> const& marks,
                              CVORNLayersDialogHost& host) {
  const bool layers = ApplyMarks(state, marks, host);
  const bool transparency = ApplyTransparency(host, false);
  return layers || transparency;
}

bool VORNLayersDialogRestore(SVORNLayersDialogState const& state, CVORNLayersDialogHost& host) {
  bool changed = false;
  for (int i = 0; i < state.count; ++i) {
    CVORNLayerInfo const* now = state.infos != nullptr ? state.infos[i] : nullptr;
    CVORNLayerInfo const* then = state.openingInfos != nullptr ? state.openingInfos[i] : nullptr;
    if (now == nullptr || then == nullptr || now->visible == then->visible) continue;
    // Only the document is told; the working entry keeps its last applied value.
    host.SetLayerVisibility(then->index, then->visible);
    changed = true;
  }
  if (host.HasTransparency()) {
    // Must be compared before the calls below overwrite the live pair.
    const bool differed = host.UseTransparency() != state.opening.use ||
                          host.TransparencyValue() != state.opening.percent / 100.0;
    // The panel moves first, because the next line reads the fraction back from it.
    host.PanelSetPercent(state.opening.percent);
    host.SetTransparency(state.opening.use, host.PanelValue());
    if (differed) changed = true;
  }
  return changed;
}
