/*
 * Backs the view tests with real documents and a real window. The host looks up the document
 * library's entry points once, and its methods then create, fill, load and release documents
 * through those pointers. The fixture installs that host before it builds the frame and canvas,
 * and removes it only after the frame is gone, so the canvas has a host for its whole life. A test
 * hands a document to the canvas, requests a drawing and pumps events until the canvas is idle
 * before it reads pixels.
 */
#include "canvas_fixture.h"

#include <cstdlib>

#include "application_interface.h"
#include "entity.h"
#include "vorn_options.h"

namespace view_test {

std::string CorpusFile(char const* relative) {
  const std::filesystem::path path =
      std::filesystem::path(QUILLON_SOURCE_DIR) / ".." / "shared" / "corpus" / relative;
  return std::filesystem::exists(path) ? path.string() : std::string();
}

// ---- host

CViewHost::CViewHost() {
  // When the library can't be loaded, all entry points stay null, and the methods below test for
  // that instead of calling through them.
  library = dynlib::LoadBesideExecutable("libmodelapi.so");
  if (library == nullptr) return;
  create = reinterpret_cast<FVORNCreateApplicationInterface2D>(
      dynlib::FindSymbol(library, "api_create_application_interface_2d"));
  release = reinterpret_cast<FVORNDeleteApplicationInterface>(
      dynlib::FindSymbol(library, "api_delete_application_interface"));
  load = reinterpret_cast<FVORNLoadFile>(dynlib::FindSymbol(library, "api_load_file"));
}

CViewHost::~CViewHost() {
  // The entry points lead into this library, so no document may be released after this.
  if (library != nullptr) dynlib::Free(library);
}

void CViewHost::SetStatusMessage(std::string const& text) {
  std::lock_guard<std::mutex> lock(messageLock);
  messages.push_back(text);
}

std::vector<std::string> CViewHost::Messages() {
  std::lock_guard<std::mutex> lock(messageLock);
  return messages;
}

CVORNBaseApplicationInterface* CViewHost::CreateApplicationInterface() {
  CVORN2DApplicationInterface* doc = nullptr;
  if (create == nullptr || create(&doc) != 1) return nullptr;
  // The library's document is its interface's only base.
  return reinterpret_cast<CVORNBaseApplicationInterface*>(doc);
}

bool CViewHost::DeleteApplicationInterface(CVORNBaseApplicationInterface*& doc) {
  if (doc == nullptr || release == nullptr) return false;
  ++deleteCalls;
  deleteThread = std::this_thread::get_id();
  release(&doc);
  return true;
}

CVORNBaseApplicationInterface* CViewHost::LoadFile(std::string const& path) {
  if (load == nullptr || path.empty()) return nullptr;
  // The options take a writable pointer, so the name is a local copy that must outlive the load
  // call.
  std::string name = path;
  SDllLoadOptions options;
  options.fileName = name.data();
  options.callback = &callback;
  if (load(&options, 1) == 0) {
    // A failed load may still leave a document behind. It is released directly and so does not
    // count in deleteCalls.
    if (options.applicationInterface != nullptr) release(&options.applicationInterface);
    return nullptr;
  }
  return options.applicationInterface;
}

CVORNBaseApplicationInterface* CViewHost::MakeSquares(int count) {
  CVORNBaseApplicationInterface* doc = CreateApplicationInterface();
  if (doc == nullptr) return nullptr;
  doc->StartReadingFile("squares");
  for (int i = 0; i < count; ++i) {
    SVORN2DBaseEntity* e = doc->Create2DEntity(BaseEntityPolygon);
    if (e == nullptr) break;
    // Squares are 8 wide on a pitch of 10, leaving gaps of 2. Square 601 has column 1 and row 1,
    // so it starts at (10, 10).
    const double x = 10.0 * (i % 600), y = 10.0 * (i / 600);
    // Five points as x, y pairs; the last repeats the first to close the outline.
    double xy[10] = {x, y, x + 8, y, x + 8, y + 8, x, y + 8, x, y};
    e->SetXYCoords(10, xy);
    doc->InsertEntityIntoLayer(1, e, 0, 0);
    doc->AddEntity(e, VORNEntityCategoryMain);
  }
  doc->EndReadingFile(false);
  return doc;
}

// ---- command recorder

CCommandRecorder::CCommandRecorder(wxWindow* window, int first, int last, bool skip)
    : target(window), first(first), last(last), skip(skip) {
  window->Bind(wxEVT_MENU, &CCommandRecorder::OnCommand, this, first, last);
}

CCommandRecorder::~CCommandRecorder() {
  // The weak reference turns null if the window dies first. Unbind finds the handler only with the
  // same arguments as Bind.
  if (target) target->Unbind(wxEVT_MENU, &CCommandRecorder::OnCommand, this, first, last);
}

void CCommandRecorder::OnCommand(wxCommandEvent& event) {
  ids.push_back(event.GetId());
  if (!wxIsMainThread()) allOnGuiThread = false;
  // Without Skip the window's own handlers would not see the command.
  if (skip) event.Skip();
}

// ---- fixture

void CCanvasTest::SetUp() {
  // A failure here returns with frame still null, and TearDown runs all the same, hence its null
  // check.
  ASSERT_TRUE(host.IsOpen()) << "libmodelapi.so is not beside the test";
  SetDrawingHost(&host);
  frame = new wxFrame(nullptr, wxID_ANY, "view", wxPoint(0, 0), wxSize(640, 480));
  frame->Show();
  quillon_test::PumpUntil([&] { return frame->IsShownOnScreen(); });
  canvas = MakeCanvas(frame);
  quillon_test::PumpFor(std::chrono::milliseconds(20));
}

void CCanvasTest::TearDown() {
  if (frame != nullptr) {
    // Destroy only schedules a top-level window's deletion, so events are pumped until the weak
    // reference clears.
    wxWeakRef<wxFrame> alive(frame);
    frame->Destroy();
    quillon_test::PumpUntil([&] { return !alive; });
  }
  SetDrawingHost(nullptr);
}

void CCanvasTest::SetUpCanvas(CVORNChildCanvas* view) {
  const wxSize client = view->GetParent()->GetClientSize();
  // Integer division drops the remainder: a client width of 635 gives 63 units, or 630 pixels.
  view->SetScrollbars(10, 10, client.x / 10, client.y / 10, 0, 0);
  view->SetViewId(1);
}

void CCanvasTest::Show(CVORNChildCanvas* view, CVORNBaseApplicationInterface* document) {
  view->SetApplicationInterface(document);
  view->SetTopStructures(true, 0, nullptr);
  view->Redraw(true);
}

bool CCanvasTest::WaitUntilShown(CVORNChildCanvas* view) {
  return quillon_test::PumpUntil(
      [&] {
        // All four must hold at once: a request still pending counts as unfinished even while
        // nothing draws.
        return !view->GetRedrawRequest() && view->GetImageState() == 0 && !view->IsDrawing() &&
               !view->GetRefreshTimer().IsRunning();
      },
      std::chrono::milliseconds(10000));
}

bool CCanvasTest::RenderAgain(CVORNChildCanvas* view) {
  view->Redraw(true);
  return WaitUntilShown(view);
}

void CCanvasTest::UseBackground(SVORNColour const& colour) {
  host.settings.backgroundColor = colour;
  canvas->Redraw(false);
}

std::vector<uint32_t> CCanvasTest::Presented(CVORNChildCanvas* view) {
  CVORNRasterSurface const& image = view->GetPresentationImage();
  // A copy stays comparable after later drawings change the image.
  return std::vector<uint32_t>(image.Pixels(),
                               image.Pixels() + size_t(image.Width()) * size_t(image.Height()));
}

void SaveScreen(char const* name) {
  EXPECT_TRUE(quillon_test::SaveScreen(QUILLON_SCREENSHOT_DIR, name)) << name;
}

}  // namespace view_test
