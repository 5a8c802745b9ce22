// The three-point placing of the Arc and Ellipse tools.

#include "markup_three_points.h"

#include <cmath>

void CVORNMarkupThreePoints::Clear() {
  for (SVORNMarkupPoint& p : points) p = {};
  placed[0] = placed[1] = placed[2] = false;
}

// Moves the first point that is not yet fixed. The very first call sets points 0 and 1 to the same
// place; with all three fixed it returns false and asks for no repaint.
bool CVORNMarkupThreePoints::OnMotion(double x, double y, double z) {
  const SVORNMarkupPoint p{x, y, z};
  if (!placed[0]) {
    points[0] = p;
    placed[0] = true;
  }
  if (!placed[1])
    points[1] = p;
  else if (!placed[2])
    points[2] = p;
  else
    return false;
  if (view != nullptr) view->Redraw(false);
  return true;
}

bool CVORNMarkupThreePoints::OnLeftDown(double x, double y, double z) {
  if (placed[0] && placed[1] && placed[2]) Clear();
  return OnMotion(x, y, z);
}

// A release fixes at most one point. Press at (1, 1) and release there: the second point stays
// open. Release at (5, 1) fixes it, and the next release at (5, 4) fixes the third.
bool CVORNMarkupThreePoints::OnLeftUp(double x, double y, double z) {
  if (!OnMotion(x, y, z)) return false;
  if (!placed[1]) {
    if (!(points[1] == points[0])) placed[1] = true;
  } else if (!placed[2]) {
    if (!(points[2] == points[0])) placed[2] = true;
  }
  return true;
}

bool CVORNMarkupThreePoints::OnRightDown(double x, double y, double) {
  if (view == nullptr) return false;
  const bool open = placed[0] && !placed[2];
  ShowMenu({{1784, "Undo", open}, {1785, "Clear Entity", open}}, x, y);
  return true;
}

bool CVORNMarkupThreePoints::Undo() {
  if (placed[2]) {
    placed[2] = false;
    // With the third point on the second, ThirdPicked is false, so the preview falls back to two
    // points until the pointer moves.
    points[2] = points[1];
  } else if (placed[1]) {
    placed[1] = false;
    // With both points equal, DrawPartial shows "Pt1" alone.
    points[1] = points[0];
    points[2] = {};
  } else if (placed[0]) {
    Clear();
  }
  if (view != nullptr) view->Redraw(false);
  return true;
}

int CVORNMarkupThreePoints::PenPixels() const { return VORNMarkupPixelPen(penWidth); }

// Uses the view without a test, as DrawPartial does: callers must have checked it.
void CVORNMarkupThreePoints::Label(SVORNMarkupPoint const& p, char const* text) {
  const SVORNMarkupColour c = GetColourValue();
  view->DrawText(p.x, p.y, text, c);
  view->DrawMarker(p.x, p.y, PenPixels() + 2, c);
}

bool CVORNMarkupThreePoints::ThirdPicked() const {
  return placed[1] && !(points[2] == points[1]) && !(points[2] == SVORNMarkupPoint{});
}

void CVORNMarkupThreePoints::DrawPartial(SVORNMarkupPoint const& lineFrom) {
  Label(points[0], "Pt1");
  if (points[1] == points[0]) return;
  view->DrawLine(lineFrom.x, lineFrom.y, points[1].x, points[1].y, GetColourValue(), PenPixels());
  Label(points[1], "Pt2");
}
