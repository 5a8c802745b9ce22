/*
 * Compares the state a view has now with the state saved at its last rendering and returns the
 * first difference that calls for a new one. The tests run in a fixed order and stop at the first
 * hit, so later differences go unreported. Nothing is stored here; the caller keeps the saved
 * record up to date.
 */
#include "redraw_decision.h"

SVORNRedrawDecision VORNDecideRedraw(SVORNRedrawInputs const& in,
                                     SVORNViewStateRecord const& saved) {
  SVORNViewStateRecord const& now = in.now;
  auto decided = [](eVORNRedrawReason reason) { return SVORNRedrawDecision{true, reason, false}; };
  if (in.renderAgain) return decided(eVORNRedrawReason::RenderAgain);
  if (now.clientWidth != saved.clientWidth || now.clientHeight != saved.clientHeight)
    return decided(eVORNRedrawReason::ClientSize);
  if (now.canvasWidth != saved.canvasWidth || now.canvasHeight != saved.canvasHeight)
    return decided(eVORNRedrawReason::CanvasSize);
  if (now.scrollX != saved.scrollX || now.scrollY != saved.scrollY)
    return decided(eVORNRedrawReason::ScrollPosition);
  // Without a main window only the geometry counts.
  if (!in.hasSettings) return {};
  // Tested before the display settings, so when both changed the result still asks for the
  // background to be applied.
  if (!(now.background == saved.background))
    return {true, eVORNRedrawReason::Background, true};
  if (now.displayMode != saved.displayMode ||
      now.closedPolylinesFilled != saved.closedPolylinesFilled ||
      now.forceToBlack != saved.forceToBlack)
    return decided(eVORNRedrawReason::DisplaySettings);
  return {};
}
