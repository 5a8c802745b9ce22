// The windows attached to a document view in the program's own main frame: the bird's-eye
// window with its overview, rectangle and toolbar, the magnifying window, the magnifying glass,
// the mends of their threads and timers, and their lifetimes.

#include "attached_fixture.h"

namespace {

using namespace std::chrono_literals;
using namespace quillon_attached;

TEST_F(CAttachedTest, BirdsEyeOverviewEqualsThePictureOnWhiteAndOnBlack) {
  CVORNBirdsEyeFrame* be = OpenBirdsEye();
  ASSERT_NE(be, nullptr);
  for (SVORNColour bg : {SVORNColour{255, 255, 255, true}, SVORNColour{0, 0, 0, true}}) {
    SCOPED_TRACE(bg.r);
    frame->backgroundColor = {bg.r, bg.g, bg.b};
    view->SetBackgroundColour(bg);
    be->RedrawNow(true);
    ASSERT_TRUE(PumpLong([&] { return Settled(be->GetCanvas()); }));
    CVORNRasterSurface overview;
    be->GetCanvas()->CopyImage(overview);
    ASSERT_GT(overview.Width(), 0);
    CVORNRasterSurface expected;
    SynchronousOverview(expected, overview.Width(), overview.Height());
    EXPECT_EQ(PixelsOf(overview), PixelsOf(expected));
    EXPECT_GT(CountNot(overview, bg.Pixel()), 0u);
    // The presented picture: the overview with the red rectangle over it.
    CVORNRasterSurface const& shown = be->GetCanvas()->GetPresentationImage();
    const SVORNPixelRect r = be->GetCanvas()->GetViewRectangle();
    ASSERT_GT(r.x2, r.x1) << r.x1 << "," << r.y1 << "," << r.x2 << "," << r.y2;
    // The fitted view is wider than the overview's shape: its rectangle runs out at the sides,
    // and its top and bottom edges lie on the overview's.
    const int32_t midX = (r.x1 + r.x2) / 2;
    EXPECT_EQ(shown.Pixel(midX, std::max(r.y1, 0)), kRed);
    EXPECT_EQ(shown.Pixel(midX, std::min(r.y2, shown.Height() - 1)), kRed);
    EXPECT_NE(shown.Pixel(midX, (r.y1 + r.y2) / 2), kRed);
  }
}

TEST(BirdsEyeRectangle, DotLinesAndRectangleAsWidePaths) {
  struct Case {
    SVORNPixelRect r;
    std::vector<std::pair<int, int>> red, clean;
  } const cases[] = {
      // A dot: a disc about 5 pixels across, centred on the corner point.
      {{20, 20, 20, 20}, {{20, 20}, {18, 20}, {22, 20}, {20, 18}, {20, 22}},
       {{23, 20}, {17, 20}, {20, 23}, {18, 18}}},
      {{20, 10, 20, 30}, {{20, 10}, {20, 20}, {20, 30}, {19, 20}, {21, 20}}, {{22, 20}, {18, 20}}},
      {{10, 20, 30, 20}, {{10, 20}, {20, 20}, {20, 21}, {20, 19}}, {{20, 22}, {20, 18}}},
      // Width 3 on each side, centred on the edge, and a clean inside.
      {{10, 10, 30, 30}, {{10, 20}, {30, 20}, {20, 10}, {20, 30}, {11, 20}, {9, 20}},
       {{20, 20}, {13, 20}, {20, 13}, {8, 20}, {12, 20}, {20, 8}, {20, 12}}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r.x1 << "," << c.r.y1 << "," << c.r.x2 << "," << c.r.y2);
    CVORNRasterSurface s;
    ASSERT_TRUE(s.Create(40, 40));
    s.Fill(0xFFFFFF);
    CVORNBirdsEyeCanvas::DrawViewRectangle(s, c.r);
    for (auto [x, y] : c.red) EXPECT_EQ(s.Pixel(x, y), kRed) << x << "," << y;
    for (auto [x, y] : c.clean) EXPECT_EQ(s.Pixel(x, y), 0xFFFFFFu) << x << "," << y;
  }
}

TEST_F(CAttachedTest, BirdsEyeOpenerToolbarAndCommands) {
  CVORNBirdsEyeFrame* be = OpenBirdsEye();
  ASSERT_NE(be, nullptr);
  EXPECT_EQ(be->GetTitle(), "Bird's Eye - [" + Windows().back()->GetTitle() + "]");
  int cw = 0, ch = 0;
  view->wxScrolledWindow::GetClientSize(&cw, &ch);
  EXPECT_EQ(be->GetSize(), wxSize(int(cw / 2.5), int(ch / 2.5 + 46)));
  // A second request raises the first window.
  view->ShowBirdsEye();
  EXPECT_EQ(view->GetBirdsEyeFrame(), be);

  wxToolBar* toolbar = be->GetToolBar();
  ASSERT_NE(toolbar, nullptr);
  struct Tool {
    int id;
    wxItemKind kind;
    char const* help;
  } const tools[] = {{1110, wxITEM_NORMAL, "Zoom Fit"},      {1111, wxITEM_NORMAL, "Zoom X2"},
                     {1112, wxITEM_NORMAL, "Zoom 1/2"},      {1114, wxITEM_NORMAL, "Zoom Initial"},
                     {1115, wxITEM_NORMAL, "Zoom Previous"}, {1116, wxITEM_NORMAL, "Zoom Next"},
                     {1117, wxITEM_NORMAL, "Zoom Last"},
                     {1120, wxITEM_CHECK, "\"Zoom\" Mode (default)"},
                     {1121, wxITEM_CHECK, "\"Pan\" Mode"}};
  std::vector<int> order;
  for (size_t i = 0; i < toolbar->GetToolsCount(); ++i) {
    const wxToolBarToolBase* t = toolbar->GetToolByPos(int(i));
    if (!t->IsSeparator()) order.push_back(t->GetId());
  }
  EXPECT_EQ(order, (std::vector<int>{1110, 1111, 1112, 1114, 1115, 1116, 1117, 1120, 1121}));
  EXPECT_EQ(toolbar->GetToolsCount(), 12u);
  for (Tool const& t : tools) {
    SCOPED_TRACE(t.id);
    wxToolBarToolBase* tool = toolbar->FindById(t.id);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetKind(), t.kind);
    EXPECT_EQ(tool->GetShortHelp(), t.help);
    EXPECT_EQ(tool->GetLongHelp(), "");
    EXPECT_EQ(tool->GetNormalBitmap().GetSize(), wxSize(16, 16));
  }
  for (int id : {1114, 1115, 1116, 1117}) EXPECT_FALSE(toolbar->GetToolEnabled(id)) << id;
  // Zoom mode: Zoom on, Pan off, also after pressing Zoom again.
  frame->mouseMode = 1;
  be->UpdateModeTools();
  EXPECT_TRUE(toolbar->GetToolState(1120));
  EXPECT_FALSE(toolbar->GetToolState(1121));
  frame->mouseMode = 2;
  be->UpdateModeTools();
  EXPECT_FALSE(toolbar->GetToolState(1120));
  EXPECT_TRUE(toolbar->GetToolState(1121));
  frame->mouseMode = 4;
  be->UpdateModeTools();
  EXPECT_FALSE(toolbar->GetToolState(1120));
  EXPECT_FALSE(toolbar->GetToolState(1121));

  // 1120 and 1121 reach the main frame, queued; nothing while it closes.
  std::vector<int> posted;
  auto note = [&](wxCommandEvent& e) {
    posted.push_back(e.GetId());
    e.Skip();
  };
  frame->Bind(wxEVT_MENU, note, 1120, 1121);
  PostCommandTo(be, 1121);
  PostCommandTo(be, 1120);
  quillon_test::PumpFor(50ms);
  EXPECT_EQ(posted, (std::vector<int>{1121, 1120}));
  frame->closing = true;
  PostCommandTo(be, 1121);
  quillon_test::PumpFor(50ms);
  frame->closing = false;
  EXPECT_EQ(posted.size(), 2u);
  frame->Unbind(wxEVT_MENU, note, 1120, 1121);

  // The zoom menu: entries and states; 1110 chosen from it fits the view.
  std::vector<std::pair<int, bool>> entries;
  VORNServiceRegistry().SetPopupShower([&](wxWindow& owner, wxMenu& menu, int, int) {
    for (wxMenuItem* item : menu.GetMenuItems())
      if (!item->IsSeparator()) entries.emplace_back(item->GetId(), item->IsEnabled());
    wxCommandEvent choice(wxEVT_MENU, 1110);
    owner.GetEventHandler()->ProcessEvent(choice);
  });
  frame->mouseMode = 1;
  wxMouseEvent right(wxEVT_RIGHT_DOWN);
  right.SetPosition(wxPoint(10, 10));
  be->GetCanvas()->OnMouseEvent(right);
  EXPECT_EQ(entries, (std::vector<std::pair<int, bool>>{{1110, true},
                                                        {1111, true},
                                                        {1112, true},
                                                        {1114, false},
                                                        {1115, false},
                                                        {1116, false},
                                                        {1117, false}}));
  // 1821 renders nothing new, 1820 does.
  ASSERT_TRUE(PumpLong([&] { return Settled(be->GetCanvas()) && !view->IsDrawing(); }));
  const int before = be->GetCanvas()->GetHandOverCount();
  PostCommandTo(be, 1821);
  quillon_test::PumpFor(100ms);
  EXPECT_EQ(be->GetCanvas()->GetHandOverCount(), before);
  PostCommandTo(be, 1820);
  EXPECT_TRUE(PumpLong([&] {
    return be->GetCanvas()->GetHandOverCount() > before && Settled(be->GetCanvas());
  }));
  SaveScreenAs("birds-eye-fitted.png");
  // The toolbar at the default width of a bird's eye over a smaller view, and narrower.
  for (int width : {380, 150}) {
    be->SetSize(width, 200);
    ASSERT_TRUE(PumpLong([&] { return Settled(be->GetCanvas()); }));
    SaveScreenAs(width == 380 ? "birds-eye-380.png" : "birds-eye-150.png");
  }
}

TEST_F(CAttachedTest, MagnifyingWindowBackgroundThenPicture) {
  view->ShowMagnifyWindow();
  CVORNMagnifyWindowFrame* mw = view->GetMagnifyWindowFrame();
  ASSERT_NE(mw, nullptr);
  EXPECT_EQ(mw->GetTitle(), "Magnifying Window - [" + Windows().back()->GetTitle() + "]");
  view->ShowMagnifyWindow();
  EXPECT_EQ(view->GetMagnifyWindowFrame(), mw);
  CVORNMagnifyWindowCanvas* canvas = mw->GetCanvas();
  // Without a centre: the background only, also after resizing, and no thread.
  quillon_test::PumpFor(100ms);
  mw->SetSize(mw->GetSize() + wxSize(20, 10));
  quillon_test::PumpFor(100ms);
  canvas->Refresh();
  canvas->Update();
  EXPECT_EQ(canvas->GetHandOverCount(), 0);
  EXPECT_FALSE(canvas->IsDrawing());
  EXPECT_EQ(CountNot(canvas->GetPresentationImage(), canvas->GetCanvasBackground().Pixel()), 0u);
  // Two centres before the loop runs: one picture, around the later one.
  double cx = 0, cy = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  view->GetVisibleWorldRect(x0, y0, x1, y1);
  DrawnWorldPoint(cx, cy);
  mw->MoveTo(x0, y0);
  mw->MoveTo(cx, cy);
  ASSERT_TRUE(PumpLong([&] { return canvas->GetHandOverCount() > 0 && Settled(canvas); }));
  CVORNRasterSurface threaded;
  canvas->CopyImage(threaded);
  EXPECT_GT(CountNot(threaded, canvas->GetCanvasBackground().Pixel()), 0u);
  // The same picture drawn at once when the window cannot draw on a thread.
  canvas->SetDrawStateForTest(false);
  mw->MoveTo(cx, cy);
  const int handOvers = canvas->GetHandOverCount();
  quillon_test::PumpFor(100ms);
  EXPECT_EQ(canvas->GetHandOverCount(), handOvers);
  CVORNRasterSurface synchronous;
  canvas->CopyImage(synchronous);
  EXPECT_EQ(PixelsOf(synchronous), PixelsOf(threaded));
  canvas->SetDrawStateForTest(true);
  SaveScreenAs("magnifying-window.png");
  // Closed in mode 5, zoom mode is asked for.
  std::vector<int> posted;
  auto note = [&](wxCommandEvent& e) {
    posted.push_back(e.GetId());
    e.Skip();
  };
  frame->Bind(wxEVT_MENU, note, 1120);
  frame->mouseMode = 5;
  mw->Close(true);
  ASSERT_TRUE(PumpLong([&] { return view->GetMagnifyWindowFrame() == nullptr; }));
  quillon_test::PumpFor(50ms);
  frame->mouseMode = 1;
  frame->Unbind(wxEVT_MENU, note, 1120);
  EXPECT_EQ(posted, std::vector<int>{1120});
}

TEST_F(CAttachedTest, GlassShowsBackgroundThenThePictureAndRefusesOtherCloses) {
  int cw = 0, ch = 0;
  view->wxScrolledWindow::GetClientSize(&cw, &ch);
  // The anchor the glass mode stores before it opens a glass.
  wxMouseEvent press(wxEVT_LEFT_DOWN);
  view->ShowMagnifyGlass();
  CVORNMagnifyGlassFrame* glass = view->GetMagnifyGlassFrame();
  ASSERT_NE(glass, nullptr);
  CVORNMagnifyGlassCanvas* canvas = glass->GetCanvas();
  EXPECT_EQ(glass->GetSize(), wxSize(frame->magnifyGlassSize, frame->magnifyGlassSize));
  ASSERT_TRUE(PumpLong([&] { return Settled(canvas); }));
  CVORNRasterSurface threaded;
  canvas->CopyImage(threaded);
  // A vetoable close the view did not ask for is refused; the view keeps its glass.
  EXPECT_FALSE(glass->Close(false));
  quillon_test::PumpFor(50ms);
  EXPECT_EQ(view->GetMagnifyGlassFrame(), glass);
  // A glass that cannot draw on a thread gets the picture at once, the same picture.
  CVORNMagnifyGlassCanvas::SetDrawStateForTest(false);
  view->ShowMagnifyGlass();
  CVORNRasterSurface synchronous;
  view->GetMagnifyGlassFrame()->GetCanvas()->CopyImage(synchronous);
  CVORNMagnifyGlassCanvas::SetDrawStateForTest(true);
  EXPECT_EQ(PixelsOf(synchronous), PixelsOf(threaded));
  view->RemoveMagnifyGlass();
  EXPECT_EQ(view->GetMagnifyGlassFrame(), nullptr);
  (void)press;
}

// A drag in glass mode as the mode drives it: a new glass at every new pixel, from a timer,
// with a picture of the screen taken on the way.
TEST_F(CAttachedTest, GlassFollowsADragFromATimer) {
  int cw = 0, ch = 0;
  view->wxScrolledWindow::GetClientSize(&cw, &ch);
  view->WarpPointer(cw / 2, ch / 2);
  quillon_test::PumpFor(50ms);
  int32_t ux = 0, uy = 0;
  view->CalcUnscrolledPosition(cw / 2, ch / 2, ux, uy);
  CVORNRasterSurface picture;
  ASSERT_NO_FATAL_FAILURE(DragGlassFromATimer(
      view, 12,
      [&](int step) {
        view->SetAnchor(ux + step, uy);
        view->ShowMagnifyGlass();
      },
      "magnifying-glass.png", picture));
  const SVORNColour bg = view->GetMagnifyGlassFrame()->GetCanvas()->GetCanvasBackground();
  EXPECT_GT(CountNot(picture, bg.Pixel()), 0u);
  view->RemoveMagnifyGlass();
  EXPECT_TRUE(PumpLong([&] { return view->GetAttachedReaper().GetCount() == 0; }));
}

// A late hand-over from a replaced glass's thread reaches no glass.
TEST_F(CAttachedTest, LateImageOfAReplacedGlassIsDropped) {
  CVORN2DDrawerThread::SetTestHold(true);
  view->ShowMagnifyGlass();
  ASSERT_TRUE(PumpLong([] { return CVORN2DDrawerThread::GetHeldCount() == 1; }));
  view->ShowMagnifyGlass();
  CVORNMagnifyGlassCanvas* second = view->GetMagnifyGlassFrame()->GetCanvas();
  ASSERT_TRUE(PumpLong([] { return CVORN2DDrawerThread::GetHeldCount() == 1; }));
  // The first thread was cancelled (and woken); the second is held before its final image.
  const int handOvers = second->GetHandOverCount();
  CVORNRasterSurface before;
  second->CopyImage(before);
  quillon_test::PumpFor(100ms);
  EXPECT_EQ(second->GetHandOverCount(), handOvers);
  CVORN2DDrawerThread::SetTestHold(false);
  ASSERT_TRUE(PumpLong([&] { return Settled(second); }));
  view->RemoveMagnifyGlass();
  ASSERT_TRUE(PumpLong([&] { return view->GetAttachedReaper().GetCount() == 0; }));
}

// Only the registered thread's images are taken over: a cancelled or replaced thread's late
// image changes nothing.
TEST_F(CAttachedTest, ImagesOfAThreadThatIsNotRegisteredAreDropped) {
  CVORNBirdsEyeFrame* be = OpenBirdsEye();
  ASSERT_NE(be, nullptr);
  CVORNBirdsEyeCanvas* canvas = be->GetCanvas();
  CVORNRasterSurface before;
  canvas->CopyImage(before);
  const int count = canvas->GetHandOverCount();
  CVORNRasterSurface red;
  ASSERT_TRUE(red.Create(before.Width(), before.Height()));
  red.Fill(kRed);
  CVORN2DDrawerThread stranger;
  be->OnImageReady(&stranger, &red, SVORNColour{255, 0, 0, true}, VORN_COPY, red.Width(),
                   red.Height(), 0, 0);
  be->OnImageReady(nullptr, &red, SVORNColour{255, 0, 0, true}, VORN_COPY, red.Width(),
                   red.Height(), 0, 0);
  EXPECT_EQ(canvas->GetHandOverCount(), count);
  CVORNRasterSurface after;
  canvas->CopyImage(after);
  EXPECT_EQ(PixelsOf(after), PixelsOf(before));
}

// The paint notes the hand-overs before it asks for the drawing: a thread that hands its final
// image over before the paint installs its blank surface keeps it.
TEST_F(CAttachedTest, QuickFinalImageIsNotLostToThePaintsBlankSurface) {
  CVORNBirdsEyeFrame* be = OpenBirdsEye();
  ASSERT_NE(be, nullptr);
  view->ShowMagnifyWindow();
  CVORNMagnifyWindowFrame* mw = view->GetMagnifyWindowFrame();
  ASSERT_NE(mw, nullptr);
  double cx = 0, cy = 0;
  DrawnWorldPoint(cx, cy);
  quillon_test::PumpFor(50ms);
  for (CVORNAttachedCanvas* canvas :
       std::vector<CVORNAttachedCanvas*>{be->GetCanvas(), mw->GetCanvas()}) {
    SCOPED_TRACE(canvas == be->GetCanvas() ? "bird's eye" : "magnifying window");
    // The hook waits for the thread's final image.
    CVORNAttachedCanvas::SetAfterDrawIntoHook([canvas] {
      const auto limit = std::chrono::steady_clock::now() + 20s;
      while (canvas->IsDrawing() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(1ms);
    });
    if (canvas == be->GetCanvas())
      be->RedrawNow(true);
    else
      mw->MoveTo(cx, cy);
    ASSERT_TRUE(PumpLong([&] { return canvas->GetHandOverCount() > 0 && Settled(canvas); }));
    CVORNAttachedCanvas::SetAfterDrawIntoHook(nullptr);
    CVORNRasterSurface image;
    canvas->CopyImage(image);
    EXPECT_GT(CountNot(image, canvas->GetCanvasBackground().Pixel()), 0u);
  }
}

// Timers 1981 to 1983 stop at the first tick that finds no registered thread.
TEST_F(CAttachedTest, RefreshTimersStopOnceTheThreadIsGone) {
  CVORNBirdsEyeFrame* be = OpenBirdsEye();
  ASSERT_NE(be, nullptr);
  view->ShowMagnifyWindow();
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  view->GetVisibleWorldRect(x0, y0, x1, y1);
  view->GetMagnifyWindowFrame()->MoveTo((x0 + x1) / 2, (y0 + y1) / 2);
  view->ShowMagnifyGlass();
  std::vector<CVORNAttachedCanvas*> canvases = {be->GetCanvas(),
                                                view->GetMagnifyWindowFrame()->GetCanvas(),
                                                view->GetMagnifyGlassFrame()->GetCanvas()};
  be->RedrawNow(true);
  for (CVORNAttachedCanvas* c : canvases) {
    ASSERT_TRUE(PumpLong([&] { return !c->IsDrawing(); }));
    // Within two ticks of 20 ms (and some slack for a loaded machine).
    EXPECT_TRUE(quillon_test::PumpUntil([&] { return !c->IsTimerRunning(); }, 2000ms));
  }
  view->RemoveMagnifyGlass();
}

// The glass re-created at every new pointer pixel: each re-creation gives up a thread, and the
// reaper joins them all soon after; no drawer thread is left.
TEST_F(CAttachedTest, GlassDragLeavesNoThreadBehind) {
  const int steps = kVORNAddressSanitizer ? 60 : 300;
  const auto start = std::chrono::steady_clock::now();
  int peakReaped = 0;
  int peakLive = 0;
  for (int i = 0; i < steps; ++i) {
    view->ShowMagnifyGlass();
    peakReaped = std::max(peakReaped, view->GetAttachedReaper().GetCount());
    peakLive = std::max(peakLive, CVORN2DDrawerThread::GetLiveCount());
    if (i % 10 == 0) wxTheApp->Yield(true);
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  std::cout << "glass re-creations: " << steps << ", "
            << std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() / steps
            << " us each; peak live threads " << peakLive << ", peak reaped " << peakReaped
            << std::endl;
  view->RemoveMagnifyGlass();
  EXPECT_TRUE(quillon_test::PumpUntil(
      [&] {
        return view->GetAttachedReaper().GetCount() == 0 &&
               CVORN2DDrawerThread::GetLiveCount() == 0;
      },
      5000ms));
}

// A document window closed while all three windows draw, one of them held.
TEST_F(CAttachedTest, DocumentWindowClosedWhileAllThreeDraw) {
  view->ShowBirdsEye();
  view->ShowMagnifyWindow();
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  view->GetVisibleWorldRect(x0, y0, x1, y1);
  CVORN2DDrawerThread::SetTestHold(true);
  view->GetMagnifyWindowFrame()->MoveTo((x0 + x1) / 2, (y0 + y1) / 2);
  view->ShowMagnifyGlass();
  quillon_test::PumpFor(30ms);
  EXPECT_GT(CVORN2DDrawerThread::GetLiveCount(), 0);
  Windows().back()->Close(true);
  ASSERT_TRUE(PumpLong([&] { return Windows().empty(); }));
  CVORN2DDrawerThread::SetTestHold(false);
  EXPECT_TRUE(PumpLong([] { return CVORN2DDrawerThread::GetLiveCount() == 0; }));
}

// The user closes each window while it draws; the main frame closes with all three open.
TEST_F(CAttachedTest, WindowsClosedByTheUserWhileDrawingAndTheMainFrameWithAllOpen) {
  CVORNBirdsEyeFrame* be = OpenBirdsEye();
  ASSERT_NE(be, nullptr);
  be->RedrawNow(true);
  be->Close(true);
  ASSERT_TRUE(PumpLong([&] { return view->GetBirdsEyeFrame() == nullptr; }));
  view->ShowMagnifyWindow();
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  view->GetVisibleWorldRect(x0, y0, x1, y1);
  view->GetMagnifyWindowFrame()->MoveTo((x0 + x1) / 2, (y0 + y1) / 2);
  quillon_test::PumpFor(5ms);
  view->GetMagnifyWindowFrame()->Close(true);
  ASSERT_TRUE(PumpLong([&] { return view->GetMagnifyWindowFrame() == nullptr; }));
  // All three open and drawing; AddFile stops them first.
  view->ShowBirdsEye();
  view->ShowMagnifyWindow();
  view->GetMagnifyWindowFrame()->MoveTo((x0 + x1) / 2, (y0 + y1) / 2);
  view->ShowMagnifyGlass();
  view->AddFile(CorpusFile(file));
  quillon_test::PumpFor(30ms);
  view->ShowMagnifyGlass();
  Finish();
  EXPECT_EQ(CVORN2DDrawerThread::GetLiveCount(), 0);
}

}  // namespace
