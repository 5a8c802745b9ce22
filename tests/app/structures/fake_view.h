#pragma once

// A stand-in for the document view in the structure windows' window tests: a real view that
// draws no document of its own (its engine holds none), beside which it keeps a document built
// by the test and a top-entity list the way the drawing engine keeps one, and records what the
// structure windows ask of it. The structure windows reach it through the view calls that a
// CFakeViewCalls installs for its life.

#include <gtest/gtest.h>
#include <wx/wx.h>
#include <wx/testing.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "application_interface.h"
#include "expect_modal.h"
#include "child_canvas.h"
#include "structure_view_calls.h"
#include "wx_test_support.h"

class CFakeView : public CVORNChildCanvas {
 public:
  CFakeView(wxWindow* parent, int viewId, CVORNBaseApplicationInterface* document)
      : CVORNChildCanvas(parent, wxDefaultPosition, wxDefaultSize),
        viewId(viewId),
        document(document) {}

  CVORNChildCanvas* AsCanvas() { return this; }
  static CFakeView* Of(CVORNChildCanvas* canvas) { return static_cast<CFakeView*>(canvas); }

  // The engine's rule: replace frees the held list; an array is copied, else the main list.
  bool SetTopStructures(bool replace, int count, SVORNBaseEntity** array) {
    calls.push_back("SetTopStructures " + std::to_string(replace) + " " + std::to_string(count));
    if (replace) {
      top.clear();
      holding = false;
    } else if (holding) {
      return true;
    }
    if (count > 0 && array != nullptr) {
      top.assign(array, array + count);
    } else {
      if (document == nullptr) return false;
      const int n = document->GetNumEntities(VORNEntityCategoryMain);
      if (n <= 0) return false;
      top.assign(size_t(n), nullptr);
      if (!document->GetEntities(n, top.data(), VORNEntityCategoryMain)) return false;
    }
    holding = true;
    return true;
  }
  // Whether the view draws the document's whole main list.
  bool DrawsWholeFile() const {
    if (document == nullptr || !holding) return false;
    return int(top.size()) == document->GetNumEntities(VORNEntityCategoryMain);
  }

  int viewId;
  CVORNBaseApplicationInterface* document;
  std::vector<SVORNBaseEntity*> top;
  bool holding = false;
  std::vector<std::string> calls;
};

class CFakeViewCalls : public CVORNStructureViewCalls {
 public:
  CFakeViewCalls() : previous(VORNServiceRegistry().GetStructureViewCalls()) {
    VORNServiceRegistry().SetStructureViewCalls(this);
  }
  ~CFakeViewCalls() override { VORNServiceRegistry().SetStructureViewCalls(previous); }

  wxWindow* GetWindow(CVORNChildCanvas* c) override { return c; }
  int GetViewId(CVORNChildCanvas* c) override { return c ? CFakeView::Of(c)->viewId : 0; }
  CVORNBaseApplicationInterface* GetApplicationInterface(CVORNChildCanvas* c) override {
    return c ? CFakeView::Of(c)->document : nullptr;
  }
  bool SetTopStructures(CVORNChildCanvas* c, bool replace, int count,
                        SVORNBaseEntity** array) override {
    return c && CFakeView::Of(c)->SetTopStructures(replace, count, array);
  }
  int GetTopStructureCount(CVORNChildCanvas* c) override {
    return c ? int(CFakeView::Of(c)->top.size()) : 0;
  }
  bool GetTopStructures(CVORNChildCanvas* c, int count, SVORNBaseEntity** out) override {
    if (!c || count != int(CFakeView::Of(c)->top.size())) return false;
    std::copy(CFakeView::Of(c)->top.begin(), CFakeView::Of(c)->top.end(), out);
    return true;
  }
  void ShowChangedTopStructures(CVORNChildCanvas* c) override {
    if (c) CFakeView::Of(c)->calls.push_back("ShowChangedTopStructures");
  }

 private:
  CVORNStructureViewCalls* previous;
};

// The texts of a dialog's read-only fields, in the order they were made (one level of boxes).
inline std::vector<std::string> FieldValues(wxWindow* dialog) {
  std::vector<std::string> values;
  for (wxWindow* w : dialog->GetChildren())
    for (wxWindow* inner : w->GetChildren())
      if (auto* text = dynamic_cast<wxTextCtrl*>(inner)) values.push_back(text->GetValue().utf8_string());
  return values;
}

// The entries of a choice.
inline std::vector<std::string> Entries(wxItemContainerImmutable const* choice) {
  std::vector<std::string> out;
  for (unsigned i = 0; i < choice->GetCount(); ++i) out.push_back(choice->GetString(i).utf8_string());
  return out;
}

// A picture of the whole screen for a person, as build/screenshots/<name>.png.
inline void ShootScreen(char const* name) {
  quillon_test::PumpFor(std::chrono::milliseconds(300));
  const std::string dir = QUILLON_SCREENSHOT_DIR;
  const std::string command = "mkdir -p '" + dir + "' && import -window root '" + dir + "/" +
                              name + ".png' 2>/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << name;
}
