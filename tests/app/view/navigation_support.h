#pragma once

// Mouse events sent to a document view, and what the navigation tests read off it.

#include <wx/wx.h>

#include "child_canvas.h"

namespace navigation_test {

// A mouse event of the canvas at client (x, y).
inline void Send(CVORNChildCanvas* view, wxEventType type, int x, int y, bool leftDown = false) {
  wxMouseEvent event(type);
  event.SetEventObject(view);
  event.SetId(view->GetId());
  event.m_x = x;
  event.m_y = y;
  event.m_leftDown = leftDown;
  view->ProcessWindowEvent(event);
}
inline void Press(CVORNChildCanvas* v, int x, int y) { Send(v, wxEVT_LEFT_DOWN, x, y, true); }
inline void Drag(CVORNChildCanvas* v, int x, int y) { Send(v, wxEVT_MOTION, x, y, true); }
inline void Release(CVORNChildCanvas* v, int x, int y) { Send(v, wxEVT_LEFT_UP, x, y); }

inline wxSize CanvasSize(CVORNChildCanvas* view) {
  int32_t w = 0, h = 0;
  view->GetCanvasSize(w, h);
  return {w, h};
}

inline wxPoint Anchor(CVORNChildCanvas* view) {
  int32_t x = 0, y = 0;
  view->GetAnchor(x, y);
  return {x, y};
}

}  // namespace navigation_test
