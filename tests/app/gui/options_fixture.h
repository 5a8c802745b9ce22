#pragma once

// Helpers of the tests of the options and grid dialogs: finding controls anywhere under a
// window, clicking them as the toolkit reports a click, and document windows with a canvas.

#include <wx/spinctrl.h>

#include <vector>

#include "application_interface.h"
#include "child_canvas.h"
#include "open_fixture.h"

// Every window under root, depth first, in creation order.
inline void CollectDescendants(wxWindow* root, std::vector<wxWindow*>& out) {
  for (wxWindow* child : root->GetChildren()) {
    out.push_back(child);
    CollectDescendants(child, out);
  }
}

template <class T>
T* FindByLabel(wxWindow* root, wxString const& label) {
  std::vector<wxWindow*> all;
  CollectDescendants(root, all);
  for (wxWindow* w : all) {
    if (auto* t = dynamic_cast<T*>(w); t != nullptr && t->GetLabel() == label) return t;
  }
  return nullptr;
}

// The spin control of a row: the one just before its label among the page's children.
inline wxSpinCtrl* FindSpin(wxWindow* root, wxString const& label) {
  std::vector<wxWindow*> all;
  CollectDescendants(root, all);
  for (size_t i = 1; i < all.size(); ++i) {
    auto* text = dynamic_cast<wxStaticText*>(all[i]);
    if (text != nullptr && text->GetLabel() == label) return dynamic_cast<wxSpinCtrl*>(all[i - 1]);
  }
  return nullptr;
}

// A button click as the toolkit sends it, from the window with that id under root.
inline void ClickButton(wxWindow* root, int id) {
  wxWindow* button = root->FindWindow(id);
  ASSERT_NE(button, nullptr) << id;
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(button);
  button->ProcessWindowEvent(click);
}

// A check box ticked or unticked by the user: its new state and its event.
inline void ClickCheckBox(wxCheckBox* box, bool checked) {
  box->SetValue(checked);
  wxCommandEvent click(wxEVT_CHECKBOX, box->GetId());
  click.SetEventObject(box);
  click.SetInt(checked ? 1 : 0);
  box->ProcessWindowEvent(click);
}

inline void RunCommand(wxWindow* frame, int id) {
  wxCommandEvent command(wxEVT_MENU, id);
  frame->ProcessWindowEvent(command);
}

class CDocumentWindowTest : public COpenTest {
 protected:
  // A shown, active document window with its canvas, of the file type; with a unit a document
  // of that unit (type 1) that the canvas owns.
  CVORNChildFrame* MakeWindowWithCanvas(wxString const& title, int fileType, double unit = 0) {
    CVORNChildFrame* window = frame->CreateDocumentWindow(frame, title);
    CVORNChildCanvas* canvas = frame->CreateCanvas(window);
    window->SetCanvas(canvas);
    window->Show();
    window->Activate();
    window->SetFileType(fileType);
    if (unit != 0) {
      CVORNBaseApplicationInterface* document = frame->CreateApplicationInterface();
      if (document != nullptr) {
        document->SetUnit(VORNUnitUser, unit, true);
        canvas->SetApplicationInterface(document);
      }
    }
    Pump([&] { return frame->GetActiveChild() == window; });
    return window;
  }
  void Activate(CVORNChildFrame* window) {
    window->Activate();
    Pump([&] { return frame->GetActiveChild() == window; });
  }
};
