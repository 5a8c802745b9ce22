#pragma once

#include <wx/wx.h>
#include <wx/cmndata.h>
#include <wx/laywin.h>
#include <wx/mdi.h>
#include <wx/weakref.h>

#include <wx/filename.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "layer_info.h"
#include "program_services.h"
#include "settings_copy.h"
#include "settings_record.h"

class CVORNApplicationCallback;
class CVORNBaseApplicationInterface;
class CVORNChildCanvas;
class CVORNChildFrame;
class CVORNFileChooser;
class CVORNFileFormatQuestion;
class CVORNSashWindowTop;
class wxSashEvent;

// The polar view's parameters. Not kept in the settings file: they start at their defaults.
struct SVORNPolarView {
  double centerX = 0.0;
  double centerY = 0.0;
  double internalRadius = 0.0;
  double externalRadius = 0.0;
  double radialPixelSize = 0.0;
  int tacho = 0;
  int tachoMultiplier = 0;
  bool polarity = true;
  bool background = true;
  bool direction = true;
};

// The main window: an MDI parent frame whose client area holds the document windows, with the
// Filters strip at its top, the side window at its right, the main toolbar, the four-field
// status bar and, while no document window is active, a small menu bar of its own.
//
// It holds the live settings (the members it inherits from SVORNLiveSettings, one per settings
// key), the binding of the document library, the application callback and the three locks the
// drawing threads share with it. Everything here runs on the GUI thread; drawing threads reach
// the frame only by posting command events (1650, 1660 to 1667), by taking the locks and by
// the status text of the drawing host, which it carries to the GUI thread.
//
// It is the program services (CVORNProgramServices, and with them the drawing host) while it
// lives: it installs itself when it is made and removes itself in Shutdown, after every
// document window (and with it every drawing thread) has gone and before the document library
// is given back. It installs the registry entries it provides (the file chooser, the format
// question, the structure windows' view calls and the top-structure chooser) when it is made
// and removes those still its own in Shutdown.
// The menu items of tools the program does not have (Angle, Fill Ratio, Entity Info, Entity
// Counter, GDS Boolean, GDS Compare): disabled in every menu bar, their commands do nothing.
inline constexpr int kUnspecifiedTools[] = {1240, 1260, 1270, 1275, 1360, 1361};

class CVORNParentFrame : public wxMDIParentFrame, public SVORNLiveSettings,
                         public CVORNProgramServices {
 public:
  CVORNParentFrame(wxWindow* parent, wxWindowID id, wxString const& title, wxPoint const& pos,
                   wxSize const& size, long style);
  ~CVORNParentFrame() override;

  // --- chrome
  // The menu bar shown while no document window is active; the caller sets it on the frame.
  static wxMenuBar* CreateNoDocumentMenuBar();
  // Builds the main toolbar (29 entries); nothing more when the toolkit gives no toolbar.
  void CreateMainToolBar();
  // Fills a bird's-eye window's toolbar (its zoom and mode tools, with the main toolbar's
  // pictures) and realizes it; uses nothing of this frame, nothing for a null toolbar.
  static void CreateBirdsEyeToolBar(wxToolBar* toolbar);
  // The status bar of four fields, each wide enough for its longest text.
  void CreateMainStatusBar();
  wxStatusBar* OnCreateStatusBar(int number, long style, wxWindowID id,
                                 wxString const& name) override;
  bool CreateSideLayoutWindow();
  bool CreateFiltersPanel();
  void UpdateFilterStatus();
  wxString GetRecentFileLabel(int index) const;
  bool SetRecentFileLabels(wxMenuBar* menuBar);
  void UpdateRecentFilesMenu();
  void EnableToolBarTool(int id, bool enable);
  void ToggleToolBarTool(int id, bool pressed);
  // Closes every document window, gives back the document library and copies the live
  // settings into the settings record; with destroy, the frame then goes. False (and nothing
  // after the document windows) when a document window refused to close.
  bool Shutdown(bool destroy);

  // --- the drawing host
  // The live settings as the drawings read them; gridShown is read under gridLock.
  SVORNDrawingSettings GetDrawingSettings() override;
  // From a drawer thread the text is queued to the GUI thread.
  void SetStatusMessage(std::string const& text) override;
  CVORNBaseApplicationInterface* CreateApplicationInterface() override;
  bool DeleteApplicationInterface(CVORNBaseApplicationInterface*& document) override;
  // Gives the canvas the default grid: one point (0, 0), size 1.0 x 1.0, displayed steps 0,
  // attribute 0. 0 for a null canvas, else 1.
  int SetupCanvasGrid(CVORNChildCanvas* canvas) override;

  // --- the rest of the program services
  SVORNLiveSettings const& GetLiveSettings() const override { return *this; }
  void SetSelectStructuresPreselection(int value) override {
    selectStructuresPreselection = value;
  }
  void SetMeasureToolSnapToVertex(int value) override { measureToolSnapToVertex = value; }
  void SetMeasureToolUserCoordSystem(SVORNUserCoordSystem const& system) override {
    measureToolUserCoordSystem = system;
  }
  void SetDisplayTransparency(bool use, double value) override {
    displayUseTransparency = use;
    displayTransparencyValue = value;
  }
  void SetMarkupSettings(SVORNMarkupSettings const& settings) override {
    markupSettings = settings;
  }
  wxSashLayoutWindow* GetSideLayoutWindow() override { return sideLayoutWindow; }
  void LayoutSideWindow() override;
  int GetMouseMode() const override { return mouseMode; }
  void SetMouseMode(int mode) override { mouseMode = mode; }
  bool IsClosing() const override { return closing; }
  // The frame's own print data (Letter when the frame is made): callers copy it, and only
  // SetPrintData changes it.
  wxPrintData* GetPrintData() override { return printData; }
  void SetPrintData(wxPrintData const& data) override;
  void SetConversionPicture(SVORNPixelSize size, bool monochrome) override {
    conversionBmpSize = size;
    conversionMonoBitmap = monochrome;
  }
  wxCriticalSection& GetPrintJobLock() override { return printJobLock; }
  int* GetRunningPrintJobs() override { return &runningPrintJobs; }
  wxWindow* GetWindow() override { return this; }
  void PostCommand(int id) override;
  bool IsHiddenBehindMaximizedWindow(wxWindow* documentWindow) override;
  CVORNSashWindowTop* GetFiltersPanel() override { return filtersPanel; }
  void FillBirdsEyeToolBar(wxToolBar* toolbar) override { CreateBirdsEyeToolBar(toolbar); }
  // The conversion's save dispatcher with the frame's callback (app/convert/save_dispatcher.h).
  // Without a canvas the exports draw as the view of the document window whose document is
  // the record's.
  bool SaveConverted(bool& proceed, SDllSaveOptions* options, wxWindow* parent) override;
  bool SaveConverted(bool& proceed, SDllSaveOptions* options, wxWindow* parent,
                     CVORNChildCanvas* canvas) override;

  // --- document state
  // Under layerInfoLock, through the shared array builder.
  bool GetLayerInfos(CVORNBaseApplicationInterface* document, int16_t& count,
                     CVORNLayerInfo**& array, bool byId, unsigned long kindMask) override;
  bool FreeLayerInfos(int16_t& count, CVORNLayerInfo**& array) override;
  bool CopyLayerInfos(int16_t& count, CVORNLayerInfo**& array, int16_t sourceCount,
                      CVORNLayerInfo* const* source) override;
  void SetStatusMessage(wxString const& text);
  static wxString GetFileTypeName(int type);
  void UpdateFileTypeStatus();
  void SetActiveFileType(int type);
  static wxString FormatCoordinate(double value, CVORNBaseApplicationInterface* document);
  void ShowCursorPosition(double x, double y, CVORNBaseApplicationInterface* document) override;
  static wxString GetLayerLabel(CVORNLayerInfo const* layer, int fileCount);
  void UpdateCommandStates() override;
  bool UpdateFiltersPanel(bool detach);
  void SetLayerSettingsAutoLoad(bool enable, wxString const& fileName, bool byId) override;
  CVORNChildCanvas* GetActiveDocumentView(int* fileType) override;

  // The active MDI child when it is a document window, else null.
  CVORNChildFrame* GetActiveDocumentWindow();
  // The open document windows in creation order.
  std::vector<CVORNChildFrame*> const& GetDocumentWindows() const { return documentWindows; }
  // Called by every document window when it is made and when it goes.
  void RegisterDocumentWindow(CVORNChildFrame* window);
  void UnregisterDocumentWindow(CVORNChildFrame* window);

  // --- the document library (parent_frame_open.cpp); each fails quietly without the library
  // or its entry point.
  // (CreateApplicationInterface and the reference form of DeleteApplicationInterface are the
  // drawing host's, above.)
  // True when the library deleted *document (the pointer is then null); false for none.
  bool DeleteApplicationInterface(CVORNBaseApplicationInterface** document);
  // Loads the file (file-system bytes; null passes as null) into *document, which stays the
  // caller's. *fileType receives the reported type whenever the library was called.
  bool LoadFileInto(int* fileType, char const* fileName,
                    CVORNBaseApplicationInterface** document) override;

  // --- opening files (parent_frame_open.cpp)
  // The open dialog, then the chosen files.
  void OpenFiles();
  // The chosen or dropped paths in order, from the several-files question on.
  void OpenPaths(wxArrayString const& paths);
  // Recent file 0 to 3; true when it opened, or when the user chose to open another file.
  bool OpenRecentFile(int index);
  // One file in a window of its own; laterFile is set for every file of an action but the
  // first. False when the window or its canvas cannot be made, or when the file did not load:
  // its window is then closed again and the reader's message (or a plain one when the reader
  // gave none) shown.
  bool OpenFileInNewWindow(wxFileName const& file, bool laterFile);
  // The error dialog of a load that failed.
  void ShowLoadFailure(wxFileName const& file, std::string const& message);
  // A window for a loaded document; false (the document stays the caller's) when none could
  // be made.
  bool CreateWindowForDocument(CVORNBaseApplicationInterface** document, wxString const& title,
                               int fileType);
  // 0 each file in its own window, 1 all files in one window.
  int AskOpenSeveralFiles();
  void AddToRecentFiles(wxFileName const& file);

  // --- document windows (parent_frame_documents.cpp)
  // A new, not yet shown document window with icon and menu bar.
  CVORNChildFrame* CreateDocumentWindow(CVORNParentFrame* parent, wxString const& title);
  // The canvas of the window, scrolled in 10-pixel units and numbered; null without a window.
  CVORNChildCanvas* CreateCanvas(CVORNChildFrame* window);
  // The menu bar of a document window, as CreateDocumentWindow gives it.
  wxMenuBar* CreateDocumentMenuBar();

  // Where the names of files to open come from: the registry's FileChooser, which the frame
  // sets to the toolkit's file dialog; a test may put its own in place, which the frame then
  // owns. (After an open has drawn a GDSII view the registry's TopStructureChooser asks which
  // top structure it shows; the frame installs the structure windows' chooser.)
  void SetFileChooser(std::unique_ptr<CVORNFileChooser> chooser);
  CVORNFileChooser* GetFileChooser() const { return VORNServiceRegistry().GetFileChooser(); }

  // The rectangle the frame last had while neither maximised nor minimised.
  wxRect GetLastNormalRect() const { return lastNormalRect; }
  // Sets the frame's outer size; where the window manager's decorations are not known yet, the
  // size is set again once they are, so the frame keeps exactly this outer size.
  void SetOuterSize(wxSize size);

  // --- commands (parent_frame_commands.cpp)
  // Mouse mode 3 (tool), then the active document window applies it.
  void SetToolMode();
  // Mouse mode 6 (markup), then the active document window opens markup and applies it.
  void SetMarkupMode();
  // Closes the document windows as the shutdown does: the active one first, else the oldest.
  // False as soon as one refuses, true when none is left.
  bool CloseAllDocuments();
  // The pop-up menu of the Text Parameters tool: the two text flags (checked by the live
  // settings; Ignore Rotation only while text is shown), a separator and Restore Default.
  // The caller owns it.
  wxMenu* CreateTextParametersMenu() const;
  // Shows the Text Parameters menu at the pointer; the toolkit's PopupMenu, which runs a loop
  // of its own until the menu closes, unless a test puts another step in its place.
  std::function<void(wxMenu& menu)> textParametersPopup;

  // --- members other parts of the program use
  wxCriticalSection layerInfoLock;  // re-entrant
  bool closing = false;
  int viewCounter = -1;
  CVORNSashWindowTop* filtersPanel = nullptr;
  bool filtersShown = true;
  wxSashLayoutWindow* sideLayoutWindow = nullptr;
  // The document library, loaded beside the executable; null when it could not be loaded.
  void* appInterfaceLibrary = nullptr;
  CVORNApplicationCallback* applicationCallback = nullptr;
  int mouseMode = 0;
  wxColour backgroundColorEdit{255, 255, 255};
  wxCriticalSection gridLock;
  bool gridShown = false;
  SVORNPolarView polarView;
  wxPrintData* printData = nullptr;
  wxComboBox* measureToolCombo = nullptr;
  wxCriticalSection printJobLock;
  int runningPrintJobs = 0;
  bool questionsAllowed = true;
  // Set while a group of files loads before its document window exists: the file types the
  // codecs report then change no window (status field 2 still shows them).
  bool groupLoadRunning = false;
  // (Which format a doubtful file has is asked by the registry's FileFormatQuestion, which the
  // frame sets to the file-format dialog.)

 private:
  void OnActivate(wxActivateEvent& event);
  void OnCloseWindow(wxCloseEvent& event);
  void OnFileExit(wxCommandEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnMove(wxMoveEvent& event);
  void OnSashDrag(wxSashEvent& event);
  void OnUpdateCommandStates(wxCommandEvent& event);
  void OnOpen(wxCommandEvent& event);
  void OnDropFiles(wxDropFilesEvent& event);
  void OnRecentFile1(wxCommandEvent& event);
  void OnRecentFile2(wxCommandEvent& event);
  void OnRecentFile3(wxCommandEvent& event);
  void OnRecentFile4(wxCommandEvent& event);
  void OnEnablePauseTool(wxCommandEvent& event);
  void OnDisablePauseTool(wxCommandEvent& event);
  void OnPressPauseTool(wxCommandEvent& event);
  void OnReleasePauseTool(wxCommandEvent& event);
  void OnEnableStopTool(wxCommandEvent& event);
  void OnDisableStopTool(wxCommandEvent& event);
  void OnPressStopTool(wxCommandEvent& event);
  void OnReleaseStopTool(wxCommandEvent& event);
  void OnAddFiles(wxCommandEvent& event);
  void OnLoadLayerSettings(wxCommandEvent& event);
  void OnSaveLayerSettings(wxCommandEvent& event);
  void OnEditLayerSettings(wxCommandEvent& event);
  void OnSavePicture(wxCommandEvent& event);
  void OnOutlined(wxCommandEvent& event);
  void OnFilled(wxCommandEvent& event);
  void OnSolid(wxCommandEvent& event);
  void OnColorDisplay(wxCommandEvent& event);
  void OnBlackDisplay(wxCommandEvent& event);
  void OnHideText(wxCommandEvent& event);
  void OnIgnoreRotation(wxCommandEvent& event);
  void OnRestoreTextDefault(wxCommandEvent& event);
  void OnTextParameters(wxCommandEvent& event);
  void OnGridEnable(wxCommandEvent& event);
  void OnWindowClose(wxCommandEvent& event);
  void OnWindowCloseAll(wxCommandEvent& event);
  void OnWindowNext(wxCommandEvent& event);
  void OnWindowPrevious(wxCommandEvent& event);
  void OnWindowList(wxCommandEvent& event);
  void OnEmptyCommand(wxCommandEvent& event);
  void OnAbout(wxCommandEvent& event);
  void OnPrint(wxCommandEvent& event);
  void OnPrintSetup(wxCommandEvent& event);
  void OnPrintPreview(wxCommandEvent& event);
  void OnStructures(wxCommandEvent& event);
  void OnLayers(wxCommandEvent& event);
  void OnMeasureToolVariant(wxCommandEvent& event);
  void OnDistance(wxCommandEvent& event);
  void OnUnspecifiedTool(wxCommandEvent& event);
  void OnConvert(wxCommandEvent& event);
  void OnStartMarkup(wxCommandEvent& event);
  void OnRefresh(wxCommandEvent& event);
  void OnPauseRefreshing(wxCommandEvent& event);
  void OnStopRefreshing(wxCommandEvent& event);
  void OnZoomFit(wxCommandEvent& event);
  void OnZoomX2(wxCommandEvent& event);
  void OnZoomHalf(wxCommandEvent& event);
  void OnZoomInitial(wxCommandEvent& event);
  void OnZoomPrevious(wxCommandEvent& event);
  void OnZoomNext(wxCommandEvent& event);
  void OnZoomLast(wxCommandEvent& event);
  void OnZoomMode(wxCommandEvent& event);
  void OnPanMode(wxCommandEvent& event);
  void OnMagnifyingGlassMode(wxCommandEvent& event);
  void OnToolMode(wxCommandEvent& event);
  void OnBirdsEye(wxCommandEvent& event);
  void OnMagnifyingWindowMode(wxCommandEvent& event);
  void OnMarkupMode(wxCommandEvent& event);
  void OnShowHideFilters(wxCommandEvent& event);
  void OnMeasureToolChoice(wxCommandEvent& event);
  // parent_frame_options.cpp
  void OnOptions(wxCommandEvent& event);
  void OnGridOptions(wxCommandEvent& event);

  void LayOut();
  void TrackNormalRect();
#ifdef __WXGTK__
  bool DecorationsKnown() const;
#endif
  bool CloseDocumentWindows();
  void CopyBackSettings();
  void OpenAllInOneWindow(wxArrayString const& paths);
  void LoadAutoLayerSettings(CVORNChildFrame* window);
  void RelabelRecentFiles();
  bool ReplaceActiveDocumentWindow();
  // The display settings changed: the tools follow, and the active view renders again.
  void ApplyDisplayChange();
  // Presses the toolbar tool of the current mouse mode.
  void ShowMouseModeTool();
  // Opens the tool of a measure-combo selection in the document window: 0 the distance tool,
  // any other value nothing.
  void OpenMeasureTool(CVORNChildFrame* window, int selection);
  // "Distance" in the measure combo, the distance tool (or, with variant, its variant, which
  // opens no window) in the document window, the tool mode, and 1126 posted to this frame.
  void StartDistanceTool(bool variant);
  // Activates the document window one step after (or before) the active one in creation order,
  // round from the last to the first, then lets it apply the mouse mode.
  void ActivateNeighbour(int step);
  // A document window with its canvas, shown and active; null (and no window) when either
  // cannot be made.
  CVORNChildFrame* MakeShownDocumentWindow(wxString const& title, CVORNChildCanvas*& canvas);

  std::vector<CVORNChildFrame*> documentWindows;
  // The open layer-settings wizard, which command 1005 raises instead of making a second one.
  wxWeakRef<wxWindow> layerSettingsWizard;
  // Removes the registry entries the frame installed and that are still its own.
  void RemoveOwnRegistryEntries();

  std::unique_ptr<CVORNFileChooser> fileChooser;
  std::unique_ptr<CVORNFileFormatQuestion> ownFileFormatQuestion;
  wxRect lastNormalRect;
  bool maximizedRecorded = false;
  // The outer size to set again when the decorations become known (wxDefaultSize: none).
  wxSize outerSizeAwaitingDecorations = wxDefaultSize;

  wxDECLARE_EVENT_TABLE();
};
