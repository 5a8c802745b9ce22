#pragma once

// The document view in a bare frame: a canvas made as the document windows will make it (a
// child of the frame, scroll bars of 10 pixels per unit over the client size, a view id), a
// drawing host with settable settings that hands out documents of build/bin/libmodelapi.so, and
// helpers to load a document and wait until its picture is on the window. No main frame exists
// in these tests unless a test starts the program (CAppRunTest).

#include <gtest/gtest.h>
#include <wx/wx.h>
#include <wx/weakref.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "child_canvas.h"
#include "drawing_host.h"
#include "dynlib.h"
#include "quiet_callback.h"
#include "raster_surface.h"
#include "vorn_entry_points.h"
#include "wx_test_support.h"

namespace view_test {

// The shared corpus beside the project, or "" when it is absent.
std::string CorpusFile(char const* relative);

// A host over the document library: documents made and loaded through it are deleted through
// it, and it counts the deletions and the thread each ran on. Status texts come from every
// drawer thread, several at once while a left drawing ends beside a new one: they are kept
// under a lock.
class CViewHost : public CVORNDrawingHost {
 public:
  CViewHost();
  ~CViewHost() override;
  bool IsOpen() const { return library != nullptr; }

  void SetStatusMessage(std::string const& text) override;
  CVORNBaseApplicationInterface* CreateApplicationInterface() override;
  bool DeleteApplicationInterface(CVORNBaseApplicationInterface*& doc) override;
  SVORNDrawingSettings GetDrawingSettings() override { return settings; }

  // A new document holding the file, or null.
  CVORNBaseApplicationInterface* LoadFile(std::string const& path);
  // A new document of count axis-parallel squares on layer 1, in rows of 600, one top list.
  CVORNBaseApplicationInterface* MakeSquares(int count);

  // The status texts so far, in order.
  std::vector<std::string> Messages();

  SVORNDrawingSettings settings;
  std::atomic<int> deleteCalls{0};
  std::thread::id deleteThread;

 private:
  dynlib::Handle library = nullptr;
  FVORNCreateApplicationInterface2D create = nullptr;
  FVORNDeleteApplicationInterface release = nullptr;
  FVORNLoadFile load = nullptr;
  QuietCallback callback;
  std::mutex messageLock;
  std::vector<std::string> messages;
};

// Records the menu commands a window receives, in order, and on which thread.
class CCommandRecorder {
 public:
  CCommandRecorder(wxWindow* window, int first, int last, bool skip);
  ~CCommandRecorder();
  std::vector<int> ids;
  bool allOnGuiThread = true;

 private:
  void OnCommand(wxCommandEvent& event);
  wxWeakRef<wxWindow> target;
  int first;
  int last;
  bool skip;
};

class CCanvasTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A canvas in the given parent, made as a document window makes it; TCanvas is the view or a
  // test's class derived from it.
  template <class TCanvas = CVORNChildCanvas>
  static TCanvas* MakeCanvas(wxWindow* parent) {
    auto* view = new TCanvas(parent, wxPoint(0, 0), parent->GetClientSize());
    SetUpCanvas(view);
    return view;
  }
  // The scroll bars over the client size and the view id of a new canvas.
  static void SetUpCanvas(CVORNChildCanvas* view);
  // Gives the canvas the document (its main list as the top list) and asks for a rendering.
  static void Show(CVORNChildCanvas* canvas, CVORNBaseApplicationInterface* document);
  // Pumps until the last rendering's picture is on the window and no thread draws.
  static bool WaitUntilShown(CVORNChildCanvas* canvas);
  // Asks for a new rendering and waits for it.
  static bool RenderAgain(CVORNChildCanvas* canvas);
  // Sets the background the host gives and renders anew.
  void UseBackground(SVORNColour const& colour);
  // The presentation image, copied.
  static std::vector<uint32_t> Presented(CVORNChildCanvas* canvas);

  CViewHost host;
  wxFrame* frame = nullptr;
  CVORNChildCanvas* canvas = nullptr;
};

// Saves the whole screen for a person to look at.
void SaveScreen(char const* name);

}  // namespace view_test
