#pragma once

#include <wx/string.h>
#include <wx/thread.h>

#include <string>
#include <utility>
#include <vector>

#include "program_services.h"
#include "prompter.h"

// Program services without a main frame, for tests of a view, a structure window, an attached
// window or a tool. It installs itself while it lives (the services installed before come back
// when it goes), answers from its public fields and records what is asked of it. Documents
// come from the drawing host given, else there are none.
class CFakeProgramServices : public CVORNProgramServices {
 public:
  explicit CFakeProgramServices(CVORNDrawingHost* documents = nullptr)
      : documents(documents), previous(GetProgramServices()) {
    SetProgramServices(this);
  }
  ~CFakeProgramServices() override { SetProgramServices(previous); }
  CFakeProgramServices(CFakeProgramServices const&) = delete;
  CFakeProgramServices& operator=(CFakeProgramServices const&) = delete;

  // --- the drawing host
  void SetStatusMessage(std::string const& text) override { statusTexts.push_back(text); }
  CVORNBaseApplicationInterface* CreateApplicationInterface() override {
    return documents != nullptr ? documents->CreateApplicationInterface() : nullptr;
  }
  bool DeleteApplicationInterface(CVORNBaseApplicationInterface*& document) override {
    return documents != nullptr && documents->DeleteApplicationInterface(document);
  }

  // --- the program services
  SVORNLiveSettings const& GetLiveSettings() const override { return settings; }
  void SetSelectStructuresPreselection(int value) override {
    settings.selectStructuresPreselection = value;
  }
  void SetMeasureToolSnapToVertex(int value) override { settings.measureToolSnapToVertex = value; }
  void SetMeasureToolUserCoordSystem(SVORNUserCoordSystem const& system) override {
    settings.measureToolUserCoordSystem = system;
  }
  void SetDisplayTransparency(bool use, double value) override {
    settings.displayUseTransparency = use;
    settings.displayTransparencyValue = value;
  }
  int GetMouseMode() const override { return mouseMode; }
  void SetMouseMode(int mode) override { mouseMode = mode; }
  bool IsClosing() const override { return closing; }
  wxPrintData* GetPrintData() override { return printData; }
  wxCriticalSection& GetPrintJobLock() override { return printJobLock; }
  int* GetRunningPrintJobs() override { return &runningPrintJobs; }
  wxWindow* GetWindow() override { return window; }
  void PostCommand(int id) override { postedCommands.push_back(id); }
  bool IsHiddenBehindMaximizedWindow(wxWindow*) override { return hiddenBehindMaximized; }
  void FillBirdsEyeToolBar(wxToolBar*) override { ++birdsEyeToolBars; }
  CVORNSashWindowTop* GetFiltersPanel() override { return filtersPanel; }
  void ShowCursorPosition(double x, double y, CVORNBaseApplicationInterface*) override {
    cursorPositions.emplace_back(x, y);
  }
  void UpdateCommandStates() override { ++commandStateUpdates; }
  int SetupCanvasGrid(CVORNChildCanvas* canvas) override {
    ++gridSetups;
    return canvas != nullptr ? 1 : 0;
  }
  bool LoadFileInto(int* fileType, char const* fileName,
                    CVORNBaseApplicationInterface**) override {
    loadedFiles.emplace_back(fileName != nullptr ? fileName : "");
    if (fileType != nullptr) *fileType = loadedFileType;
    return loadAnswer;
  }

  // --- the answers
  SVORNLiveSettings settings;
  int mouseMode = 1;
  bool closing = false;
  wxWindow* window = nullptr;
  CVORNSashWindowTop* filtersPanel = nullptr;
  wxPrintData* printData = nullptr;
  wxCriticalSection printJobLock;
  int runningPrintJobs = 0;
  bool hiddenBehindMaximized = false;
  bool loadAnswer = false;
  int loadedFileType = 0;

  // --- what was asked
  std::vector<std::string> statusTexts;
  std::vector<int> postedCommands;
  std::vector<std::pair<double, double>> cursorPositions;
  std::vector<std::string> loadedFiles;
  int commandStateUpdates = 0;
  int gridSetups = 0;
  int birdsEyeToolBars = 0;

 private:
  CVORNDrawingHost* documents;
  CVORNProgramServices* previous;
};

// A prompter that answers every message with the given button and records the captions, while
// it is the registry's prompter.
class CFakePrompter : public CVORNPrompter {
 public:
  explicit CFakePrompter(int answer)
      : answer(answer), previous(VORNServiceRegistry().GetPrompter()) {
    VORNServiceRegistry().SetPrompter(this);
  }
  ~CFakePrompter() override { VORNServiceRegistry().SetPrompter(previous); }
  CFakePrompter(CFakePrompter const&) = delete;
  CFakePrompter& operator=(CFakePrompter const&) = delete;

  int Ask(wxString const&, wxString const& caption, long, wxWindow*) override {
    captions.push_back(caption.utf8_string());
    return answer;
  }

  std::vector<std::string> captions;

 private:
  int answer;
  CVORNPrompter* previous;
};
