/*
 * Turns off overlay scrolling on a GTK scrolled window after checking the widget's type.
 */
#include "classic_scrollbars.h"

#include <gtk/gtk.h>

namespace gtkstyle {

bool UseClassicScrollBars(void* widget) {
  if (widget == nullptr || !GTK_IS_SCROLLED_WINDOW(widget)) return false;
  gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(widget), FALSE);
  return true;
}

}  // namespace gtkstyle
