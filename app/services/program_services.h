#pragma once

#include "drawing_host.h"
#include "service_registry.h"
#include "settings_record.h"

class CVORNBaseApplicationInterface;
class CVORNChildCanvas;
class CVORNSashWindowTop;
class wxCriticalSection;
class wxPrintData;
class wxToolBar;
class wxWindow;
class wxSashLayoutWindow;
struct SDllSaveOptions;

// The one door from the code below the shell (the view, the structure windows, the attached
// windows, the tools of the later subsystems) to the program: its live settings, its status
// bar and command states, the document library, and the registry of entry points. The main
// frame implements it and installs itself when it is made; it removes itself in Shutdown, after
// every document window has gone. Until one is installed there is none (GetProgramServices
// answers null), and every caller does without it as without a main frame. Tests install a
// fake. It extends the drawing host, the drawing engine's narrower interface: status text and
// creating and deleting documents come from there.
//
// Every call is made on the GUI thread, except the drawing host's SetStatusMessage.
class CVORNProgramServices : public CVORNDrawingHost {
 public:
  ~CVORNProgramServices() override = default;

  // --- the live settings, read again at every use and never kept
  // Every setting of the settings file the main frame keeps a live copy of: the markup,
  // measure and conversion settings among them.
  virtual SVORNLiveSettings const& GetLiveSettings() const = 0;
  bool IsPanModeDynamic() const { return GetLiveSettings().panModeDynamic; }
  int GetMagnifyGlassSize() const { return GetLiveSettings().magnifyGlassSize; }
  double GetMagnifyGlassZoomFactor() const { return GetLiveSettings().magnifyGlassZoomFactor; }
  double GetMagnifyWindowZoomFactor() const { return GetLiveSettings().magnifyWindowZoomFactor; }
  bool IsMouseWheelZoomInverse() const { return GetLiveSettings().inverseMouseWheelZoom; }
  SVORNColorRGB GetBackgroundColor() const { return GetLiveSettings().backgroundColor; }
  int GetEntityPixelThreshold() const { return GetLiveSettings().entityPixelThreshold; }
  int GetEntityPixelThresholdSnap() const { return GetLiveSettings().entityPixelThresholdSnap; }
  int GetSelectStructuresPreselection() const {
    return GetLiveSettings().selectStructuresPreselection;
  }
  // The Select Structure chooser stores its preselection.
  virtual void SetSelectStructuresPreselection(int value) = 0;
  // The distance tool stores its snap choice (0 any point, 1 vertex only) and its user
  // coordinate system when it closes. Services that keep no settings ignore them.
  virtual void SetMeasureToolSnapToVertex(int /*value*/) {}
  virtual void SetMeasureToolUserCoordSystem(SVORNUserCoordSystem const& /*system*/) {}
  // The layers dialog stores the views' transparency switch and fraction (0 to 1), the live
  // displayUseTransparency and displayTransparencyValue. Services that keep no settings ignore it.
  virtual void SetDisplayTransparency(bool /*use*/, double /*value*/) {}
  // The picture export stores its size and monochrome choice (the live conversionBmpSize and
  // conversionMonoBitmap). Services that keep no settings ignore it.
  virtual void SetConversionPicture(SVORNPixelSize /*size*/, bool /*monochrome*/) {}

  // --- the active document window, looked up again at every use and never kept
  // The view of the active document window, its file type into *fileType when given; null
  // when no document window is active.
  virtual CVORNChildCanvas* GetActiveDocumentView(int* /*fileType*/) { return nullptr; }
  // The layer-settings wizard registers a file for loading after every open of a file keyed by
  // number (byId) or by name. Services that keep no settings ignore it.
  virtual void SetLayerSettingsAutoLoad(bool /*enable*/, wxString const& /*fileName*/,
                                        bool /*byId*/) {}
  // The markup controllers store their defaults (the live markupSettings) after each change
  // of a tool's colour, width or font. Services that keep no settings ignore it.
  virtual void SetMarkupSettings(SVORNMarkupSettings const& /*settings*/) {}

  // --- the program's state
  // 1 zoom, 2 pan, 3 tool, 4 magnifying glass, 5 magnifying window, 6 markup (0 before any).
  virtual int GetMouseMode() const = 0;
  virtual void SetMouseMode(int mode) = 0;
  // True from the start of the shutdown on: windows that go then post nothing.
  virtual bool IsClosing() const = 0;
  // The page set-up the printouts use, and the lock of the running print jobs' count.
  virtual wxPrintData* GetPrintData() = 0;
  // Copies data whole into the page set-up; services without one ignore it.
  virtual void SetPrintData(wxPrintData const& /*data*/) {}
  virtual wxCriticalSection& GetPrintJobLock() = 0;
  // The running print jobs' count, read and changed under the print job lock; null for
  // services that keep none.
  virtual int* GetRunningPrintJobs() { return nullptr; }

  // --- the main window
  // The parent of the attached windows and tool windows, and the target of PostCommand.
  virtual wxWindow* GetWindow() = 0;
  // Queues the menu command id to the main window.
  virtual void PostCommand(int id) = 0;
  // Whether the active document window is another than the one holding the view and is
  // maximised: the view is then hidden behind it.
  virtual bool IsHiddenBehindMaximizedWindow(wxWindow* documentWindow) = 0;
  // Fills a bird's-eye window's toolbar with its zoom and mode tools and realizes it.
  virtual void FillBirdsEyeToolBar(wxToolBar* toolbar) = 0;
  // The Filters strip, or null.
  virtual CVORNSashWindowTop* GetFiltersPanel() = 0;

  // --- status bar and commands
  // The pointer position field, for world coordinates in the document's units.
  virtual void ShowCursorPosition(double x, double y, CVORNBaseApplicationInterface* document) = 0;
  // The enabled and pressed states of the toolbar and menu commands, evaluated again.
  virtual void UpdateCommandStates() = 0;
  // Gives the canvas the default grid; 0 for a null canvas, else 1.
  virtual int SetupCanvasGrid(CVORNChildCanvas* canvas) = 0;

  // --- the document library (creating and deleting a document are the drawing host's)
  // Loads the file (file-system bytes) into *document, which stays the caller's. *fileType
  // receives the reported type whenever the library was called.
  virtual bool LoadFileInto(int* fileType, char const* fileName,
                            CVORNBaseApplicationInterface** document) = 0;
  // A deep copy of sourceCount layer records into count and array (the layer-information
  // arrays' CopyLayerInfos); the copy goes back through FreeLayerInfos. False, nothing
  // allocated and the outputs untouched, for a count below 1, a null source or a failed
  // allocation.
  virtual bool CopyLayerInfos(int16_t& count, CVORNLayerInfo**& array, int16_t sourceCount,
                              CVORNLayerInfo* const* source);

  // --- the side window (1910) of the markup panels: null without one
  virtual wxSashLayoutWindow* GetSideLayoutWindow() { return nullptr; }
  // Lays the main window out again after the side window changed its width, and refreshes the
  // client area of the documents.
  virtual void LayoutSideWindow() {}

  // --- saving
  // Sends a save record where its output type goes (the conversion's save dispatcher): a
  // picture or PostScript to its export, drawn as canvas shows the document, every other type
  // to the document's save. proceed: in, the save is interactive (its report and failures are
  // shown); out, cleared when the user cancelled an export's dialog. parent is the parent of
  // the export dialogs. True when the file was written or an export was cancelled. The form
  // without a canvas takes the view of the document window whose document is the record's.
  // Services that save nothing answer false.
  virtual bool SaveConverted(bool& proceed, SDllSaveOptions* options, wxWindow* parent) {
    return SaveConverted(proceed, options, parent, nullptr);
  }
  virtual bool SaveConverted(bool& /*proceed*/, SDllSaveOptions* /*options*/,
                             wxWindow* /*parent*/, CVORNChildCanvas* /*canvas*/) {
    return false;
  }

  // --- the registry of entry points, the same with or without installed services
  CVORNServiceRegistry& Registry() { return VORNServiceRegistry(); }
};

// The installed services, or null. Not owned.
CVORNProgramServices* GetProgramServices();
void SetProgramServices(CVORNProgramServices* services);

// The document window a view lives in, as the view and its attached windows see it: the
// document window implements it. Found from the view's parent window.
class CVORNDocumentWindowCalls {
 public:
  virtual ~CVORNDocumentWindowCalls() = default;
  // The window's title.
  virtual wxString GetDocumentTitle() const = 0;
  // Makes the window the active one, then gives its view the mouse mode.
  virtual void ActivateAndApplyMouseMode() = 0;
};

// The document window of which window is the view, or null.
CVORNDocumentWindowCalls* VORNDocumentWindowOf(wxWindow* parent);
