#pragma once

// A stand-in for the document view in the structure windows' window tests: a plain panel that
// holds a document and a top-entity list the way the drawing engine keeps one, and records what
// the structure windows ask of it. Installed as the structure windows' view calls for the life
// of a CFakeViewCalls.

#include <wx/wx.h>
#include <wx/testing.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "application_interface.h"
#include "structure_view_calls.h"

class CFakeView : public wxPanel {
 public:
  CFakeView(wxWindow* parent, int viewId, CVORNBaseApplicationInterface* document)
      : wxPanel(parent, wxID_ANY), viewId(viewId), document(document) {}

  CVORNChildCanvas* AsCanvas() { return reinterpret_cast<CVORNChildCanvas*>(this); }
  static CFakeView* Of(CVORNChildCanvas* canvas) { return reinterpret_cast<CFakeView*>(canvas); }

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
  CFakeViewCalls() { SetStructureViewCalls(this); }
  ~CFakeViewCalls() override { SetStructureViewCalls(nullptr); }

  wxWindow* GetWindow(CVORNChildCanvas* c) override { return CFakeView::Of(c); }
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
};

// An expected modal dialog of class T, answered by a function of the dialog.
template <class T>
class CExpectDo : public wxExpectModalBase<T, CExpectDo<T>> {
 public:
  explicit CExpectDo(std::function<int(T*)> answer) : answer(std::move(answer)) {}

 protected:
  int OnInvoked(T* dialog) const override { return answer(dialog); }
  wxString GetDefaultDescription() const override { return typeid(T).name(); }

 private:
  std::function<int(T*)> answer;
};

// An expected modal dialog of class T, ended with the given identifier.
template <class T>
CExpectDo<T> ExpectAnswer(int id) {
  return CExpectDo<T>([id](T*) { return id; });
}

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
