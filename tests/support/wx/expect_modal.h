#pragma once

// Answers for the modal dialogs a test expects (wxTEST_DIALOG): the dialog is made, the answer
// runs on it instead of its modal loop, and what the answer returns is what ShowModal returns.

#include <wx/testing.h>

#include <functional>
#include <typeinfo>
#include <utility>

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
