/*
 * Replaces the base class's immediate repaint with a field refresh unless the program is busy.
 */
#include "status_bar.h"

#include <wx/utils.h>

void CVORNStatusBar::DoUpdateStatusText(int number) {
  if (wxIsBusy()) {
    wxStatusBar::DoUpdateStatusText(number);
    return;
  }
  wxRect field;
  if (GetFieldRect(number, field)) RefreshRect(field);
}
