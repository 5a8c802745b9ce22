/*
 * Runs the application's start-up and exit inside the test process, around a home directory made
 * for one test. SetUp points HOME at the new directory, so a test can write the settings file
 * before Start reads it, and TearDown deletes it again. The running flag links the two ends: Start
 * sets it and FinishAfterClose clears it, so TearDown ends a run the test left open without
 * repeating an exit.
 */
#include "app_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "child_frame.h"
#include "ini_file.h"

QUILLON_TEST_APP(CVORNApp)

namespace {

std::filesystem::path MakeFreshDirectory() {
  // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "quillon-gui-XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  return made != nullptr ? std::filesystem::path(made) : std::filesystem::path();
}

std::string ReadFile(std::filesystem::path const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

void CAppRunTest::SetUp() {
  home = MakeFreshDirectory();
  ASSERT_FALSE(home.empty());
  setenv("HOME", home.c_str(), 1);
}

void CAppRunTest::TearDown() {
  if (running) Finish();
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
}

CVORNParentFrame* CAppRunTest::Start() {
  EXPECT_TRUE(wxTheApp->CallOnInit());
  running = true;
  frame = GetMainFrame();
  if (frame != nullptr) {
    // The window system has placed and sized the frame once its first events are handled.
    quillon_test::PumpFor(std::chrono::milliseconds(30));
  }
  return frame;
}

void CAppRunTest::Finish() {
  if (CVORNParentFrame* alive = GetMainFrame()) alive->Close(true);
  FinishAfterClose();
}

void CAppRunTest::FinishAfterClose() {
  // wxWidgets destroys a closed frame from the event loop, so events must be pumped before the
  // exit runs.
  EXPECT_TRUE(Pump([] { return GetMainFrame() == nullptr; })) << "the main frame did not go";
  wxTheApp->OnExit();
  running = false;
  frame = nullptr;
}

std::string CAppRunTest::ReadIni() const { return ReadFile(IniPath()); }

void CAppRunTest::WriteIni(std::string const& contents) const {
  std::ofstream out(IniPath(), std::ios::binary);
  out << contents;
}

CVORNChildFrame* CAppRunTest::MakeDocumentWindow(wxString const& title) {
  auto* window = new CVORNChildFrame(frame, title, wxPoint(0, 0), frame->GetClientSize(),
                                     wxDEFAULT_FRAME_STYLE);
  window->Show();
  window->Activate();
  Pump([&] { return frame->GetActiveChild() == window; });
  return window;
}

std::string SettingsFileBytes(SVORNAppSettings const& settings) {
  const std::filesystem::path dir = MakeFreshDirectory();
  const std::filesystem::path path = dir / "expected.ini";
  CVORNIniFile(wxString(path.string())).Write(&settings);
  std::string bytes = ReadFile(path);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return bytes;
}
