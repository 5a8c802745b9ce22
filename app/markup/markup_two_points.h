#pragma once

#include "markup_tool.h"

// A world point of a tool; equal only when x, y and z are all exactly equal.
struct SVORNMarkupPoint {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  bool operator==(SVORNMarkupPoint const&) const = default;
};

// The gesture of the tools made of two points (Line, Circle, Rectangle), by press-drag-release
// or by two clicks: the first press or motion places the first point, every later motion moves
// the second, a release away from the first completes the tool, and a press on a completed
// tool starts again. Its popup offers "Clear Entity" between the first point and completion.
template <class Base>
class CVORNMarkupTwoPointTool : public Base {
 public:
  using Base::Base;

  bool IsEmpty() override { return !hasFirst && !complete; }
  void Clear() override {
    first = second = {};
    hasFirst = complete = false;
  }
  bool OnMotion(double x, double y, double z) override {
    const SVORNMarkupPoint p{x, y, z};
    if (!hasFirst) {
      first = p;
      hasFirst = true;
    }
    if (complete) return false;
    second = p;
    if (this->view != nullptr) this->view->Redraw(false);
    return true;
  }
  bool OnLeftDown(double x, double y, double z) override {
    if (hasFirst && complete) Clear();
    return OnMotion(x, y, z);
  }
  bool OnLeftUp(double x, double y, double z) override {
    const bool moved = OnMotion(x, y, z);
    if (moved && !complete && !(second == first)) complete = true;
    return moved;
  }
  bool OnRightDown(double x, double y, double) override {
    if (this->view == nullptr) return false;
    this->ShowMenu({{1785, "Clear Entity", hasFirst && !complete}}, x, y);
    return true;
  }
  bool Undo() override { return true; }
  bool Finalize() override { return true; }

  bool IsComplete() const { return complete; }

 protected:
  // Whether a preview has a first point to show: placed, and the two not both at the origin.
  bool HasPreviewPoints() const {
    return hasFirst && !(first == SVORNMarkupPoint{} && second == SVORNMarkupPoint{});
  }

  SVORNMarkupPoint first;
  SVORNMarkupPoint second;
  bool hasFirst = false;
  bool complete = false;
};
