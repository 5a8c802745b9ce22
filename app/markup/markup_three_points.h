#pragma once

#include "markup_line.h"

// The placing of three points shared by the Arc and Ellipse tools: the first press places the
// first point with the second on it; the release fixes the second unless it lies on the first;
// the next press, drag and release place the third, fixed unless it lies on the first. Each
// tool names the points and turns them into its entity.
class CVORNMarkupThreePoints : public CVORNMarkupPenTool {
 public:
  using CVORNMarkupPenTool::CVORNMarkupPenTool;

  bool IsEmpty() override { return !placed[0] && !placed[1] && !placed[2]; }
  void Clear() override;
  bool OnLeftDown(double x, double y, double z) override;
  bool OnLeftUp(double x, double y, double z) override;
  bool OnMotion(double x, double y, double z) override;
  // "Undo" and "Clear Entity" while the third point is not fixed, then the view's items.
  bool OnRightDown(double x, double y, double z) override;
  // Back one point. Undoing the second point also puts the third back at the origin ("not
  // picked"): one released on the first point was never fixed and must not reappear.
  bool Undo() override;
  bool Finalize() override { return true; }

 protected:
  // The preview of the first two points: the first labelled "Pt1"; once the second differs,
  // the line (from lineFrom) to it and "Pt2".
  void DrawPartial(SVORNMarkupPoint const& lineFrom);
  // Labels a point with its text and a marker of the pen's size.
  void Label(SVORNMarkupPoint const& p, char const* text);
  // Whether the full preview applies: the second point fixed, the third neither on it nor
  // still at the origin.
  bool ThirdPicked() const;
  int PenPixels() const;

  SVORNMarkupPoint points[3];
  // first placed, second fixed, third fixed
  bool placed[3] = {false, false, false};
};
