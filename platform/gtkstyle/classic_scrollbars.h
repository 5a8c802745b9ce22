#pragma once

// GTK 3 draws the scroll bars of a scrolled window as overlay indicators that show only while
// the pointer moves over the window. A window that is nothing but its scroll bar would then look
// empty; this keeps its bars drawn at all times.
namespace gtkstyle {

// widget is the window's GtkWidget (the toolkit's handle); false, with nothing changed, when it
// is not a scrolled window.
bool UseClassicScrollBars(void* widget);

}  // namespace gtkstyle
