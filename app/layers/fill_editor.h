#pragma once

#include <wx/wx.h>

#include "fill_pattern.h"

// The canvas of the fill-pattern editor: the pattern enlarged as a grid of cells, set cells
// black and clear ones white inside 1-pixel black grid lines. A left press or a left double click
// toggles the cell under the pointer. The cells follow the client size.
class CVORNFillingEditorCanvas : public wxScrolledWindow {
 public:
  CVORNFillingEditorCanvas(wxWindow* parent, wxPoint const& position, wxSize const& size,
                           wxBitmap const& pattern);
  ~CVORNFillingEditorCanvas() override;

  // The standard pattern k as a new 8 x 8 bitmap (k modulo 12, a negative k solid).
  static wxBitmap GetStandardPattern(int k);
  // Its 24 x 24 picture: a black outline, set pixels black, clear pixels white.
  static wxBitmap GetStandardPatternSwatch(int k);

  // The pattern being edited, as a bitmap (white set, black clear pixels once edited).
  wxBitmap GetPattern() const { return pattern_; }
  void SetPattern(wxBitmap const& pattern);
  // Every pixel set or every pixel clear, the size kept.
  void SetAllPixels(bool set);

  void OnDraw(wxDC& dc) override;

 private:
  void OnMouse(wxMouseEvent& event);
  void Replace(CVORNFillPattern const& pattern);

  wxBitmap pattern_;
  // Whether a left press arrived since the last left release: GTK sends press, release, press,
  // double click, release for a double click, and every press toggles exactly once.
  bool pressSinceRelease_ = false;

  wxDECLARE_EVENT_TABLE();
};

// The modal dialog "Create your fill pattern": the canvas, the twelve standard patterns,
// "Restore", "All On", "All Off", OK and Cancel. Run answers true on OK, and the edited pattern
// is then GetPattern; otherwise GetPattern stays the pattern it was opened with.
class CVORNFillingEditorFrame : public wxDialog {
 public:
  CVORNFillingEditorFrame(wxWindow* parent, wxWindowID id, wxBitmap const& pattern);
  ~CVORNFillingEditorFrame() override;

  static wxBitmap MakePatternButtonBitmap(int k);
  bool Run();
  wxBitmap GetPattern() const { return pattern_; }
  CVORNFillingEditorCanvas* GetCanvas() const { return canvas_; }

  // Ids of the controls.
  static constexpr int kStandardPatternId = 2600;  // to 2611
  static constexpr int kRestoreId = 5111;
  static constexpr int kAllOnId = 5113;
  static constexpr int kAllOffId = 5114;

 private:
  void OnStandardPattern(wxCommandEvent& event);
  void OnRestore(wxCommandEvent& event);
  void OnAllOn(wxCommandEvent& event);
  void OnAllOff(wxCommandEvent& event);

  wxBitmap pattern_;
  CVORNFillingEditorCanvas* canvas_ = nullptr;

  wxDECLARE_EVENT_TABLE();
};
