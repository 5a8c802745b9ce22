#pragma once

#include <cstdint>
#include <string>

#include "draw_surface.h"

class CVORNBaseApplicationInterface;
class CVORNLayerInfo;

// The main window's live settings that drawings read, each at its settings default.
struct SVORNDrawingSettings {
  SVORNColour backgroundColor{255, 255, 255, true};
  int32_t displayMode = 2;  // 1 outlined, 2 filled, 3 solid
  bool closedPolylinesFilled = false;
  bool displayForceToBlack = false;
  bool displayUseTransparency = false;
  double displayTransparencyValue = 0.5;
  bool hideText = false;
  bool displayIgnoreTextTransformations = false;
  int32_t entityPixelThreshold = 0;  // 0: no size filter
  int32_t maxStructureDepth = 0;     // 0: unlimited
  double magnifyGlassZoomFactor = 5.0;
  bool gridShown = false;  // the grid is drawn over the views
};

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
  // The settings as they are now; read again at every use, never kept. On the GUI thread.
  virtual SVORNDrawingSettings GetDrawingSettings() { return {}; }
  // The document's layer records (VORNGetLayerInfos, under the host's layer-information lock
  // when it has one): byId orders them by composite id, kindMask bit 1 keeps only layers of a
  // non-zero kind. The caller gives them back through FreeLayerInfos.
  virtual bool GetLayerInfos(CVORNBaseApplicationInterface* document, int16_t& count,
                             CVORNLayerInfo**& infos, bool byId, unsigned long kindMask);
  virtual bool FreeLayerInfos(int16_t& count, CVORNLayerInfo**& infos);
};

// The installed host, or null. Not owned.
CVORNDrawingHost* GetDrawingHost();
void SetDrawingHost(CVORNDrawingHost* host);
