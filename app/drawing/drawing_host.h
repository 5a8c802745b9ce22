#pragma once

#include <string>

class CVORNBaseApplicationInterface;

// What the drawing code asks of the program's main window. The main frame implements it; until
// start-up installs one there is none, and every path does without it.
class CVORNDrawingHost {
 public:
  virtual ~CVORNDrawingHost() = default;
  // Writes the text into the status bar's progress field. Callable from any thread: the
  // implementation carries it to the GUI thread.
  virtual void SetStatusMessage(std::string const& text) = 0;
  // A new empty document, or null.
  virtual CVORNBaseApplicationInterface* CreateApplicationInterface() = 0;
  // Deletes the document and sets the pointer to null; false when nothing was deleted.
  virtual bool DeleteApplicationInterface(CVORNBaseApplicationInterface*& doc) = 0;
};

// The installed host, or null. Not owned.
CVORNDrawingHost* GetDrawingHost();
void SetDrawingHost(CVORNDrawingHost* host);
