#pragma once

// Pressing a button and choosing a radio entry of a window as the user would, with the
// window's command events; what KLayout finds at points of a GDSII file.

#include <gtest/gtest.h>
#include <wx/radiobox.h>
#include <wx/window.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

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

// KLayout reads the file back outside the sanitizer build, when it is installed.
#ifdef QUILLON_SANITIZED_BUILD
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
inline bool HasKLayout() { return !kSanitized && std::filesystem::exists("/usr/bin/klayout"); }

// What KLayout finds at each point of a GDSII file (database units), in one run: "vertex" of
// a flattened shape, "centre" of a flattened polygon's bounding box, or "none"; empty when the
// run failed.
inline std::vector<std::string> KLayoutKinds(wxString const& file,
                                             std::vector<std::array<double, 2>> const& points) {
  std::string list;
  for (auto const& p : points) {
    char text[80];
    std::snprintf(text, sizeof text, "%s%.17g,%.17g", list.empty() ? "" : ";", p[0], p[1]);
    list += text;
  }
  const std::string script =
      std::string(QUILLON_SOURCE_DIR) + "/tests/app/measure/klayout_snap_points.py";
  const std::string command = "QT_QPA_PLATFORM=offscreen klayout -b -rd file='" +
                              file.utf8_string() + "' -rd points='" + list + "' -r '" + script +
                              "' 2>/dev/null";
  std::vector<std::string> kinds;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return kinds;
  char line[256];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    char kind[32] = "";
    double x = 0, y = 0;
    if (std::sscanf(line, "point %lf %lf %31s", &x, &y, kind) == 3) kinds.emplace_back(kind);
  }
  pclose(pipe);
  return kinds;
}
