#pragma once

#include <gtest/gtest.h>
#include <wx/wx.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "parent_frame.h"
#include "quillon_app.h"
#include "wx_test_support.h"

// One run of the program inside the test process: a fresh home directory, CVORNApp's
// start-up, then the test drives the main frame; Finish closes the frame, waits until it is
// gone and runs the exit, as the program's own end does.
class CAppRunTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Start-up into the current home directory; the frame, or null.
  CVORNParentFrame* Start();
  // Closes the frame through its close box unless it is gone already, pumps until it is
  // destroyed, then runs the exit (which writes the settings file).
  void Finish();
  // Pumps until the frame is destroyed (after the test closed it), then runs the exit.
  void FinishAfterClose();

  std::filesystem::path IniPath() const { return home / "quillon.ini"; }
  std::string ReadIni() const;
  void WriteIni(std::string const& contents) const;

  // A document window of the frame, made as the program makes them, and shown.
  class CVORNChildFrame* MakeDocumentWindow(wxString const& title);

  std::filesystem::path home;
  CVORNParentFrame* frame = nullptr;
  bool running = false;
};

// The bytes the settings file holds for a record.
std::string SettingsFileBytes(SVORNAppSettings const& settings);

inline bool Pump(std::function<bool()> const& condition) {
  return quillon_test::PumpUntil(condition, std::chrono::milliseconds(3000));
}
