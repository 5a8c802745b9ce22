#pragma once

// Pressing a button and choosing a radio entry of a window as the user would, with the
// window's command events.

#include <gtest/gtest.h>
#include <wx/radiobox.h>
#include <wx/window.h>

inline void Click(wxWindow* window, int id) {
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(window->FindWindow(id));
  window->ProcessWindowEvent(event);
}

inline void Choose(wxWindow* window, int id, int selection) {
  auto* radio = dynamic_cast<wxRadioBox*>(window->FindWindow(id));
  ASSERT_NE(radio, nullptr);
  radio->SetSelection(selection);
  wxCommandEvent event(wxEVT_RADIOBOX, id);
  event.SetInt(selection);
  event.SetEventObject(radio);
  window->ProcessWindowEvent(event);
}
