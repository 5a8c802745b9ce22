// The drawer context with fake renderers, a recording surface, a fake host and a fake thread.

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "drawing_fakes.h"
#include "drawing_traverser.h"
#include "level_link.h"
#include "layer_palette.h"
#include "polygon.h"
#include "recording_surface.h"

using namespace drawing_test;

// Each type code must reach exactly one renderer, and drawnCount goes up by one only when that
// renderer answers true.
TEST(Drawer, DispatchReachesTheSlotOfEachType) {
  const std::pair<int32_t, int> table[] = {
      {2, CVORN2DDrawer::SlotArc},           {3, CVORN2DDrawer::SlotCircle},
      {4, CVORN2DDrawer::SlotEllipse},       {5, CVORN2DDrawer::SlotEllipticArc},
      {6, CVORN2DDrawer::SlotGrid},          {13, CVORN2DDrawer::SlotPoint},
      {14, CVORN2DDrawer::SlotPolygon},      {15, CVORN2DDrawer::SlotPolyline},
      {16, CVORN2DDrawer::SlotObround},      {17, CVORN2DDrawer::SlotOval},
      {20, CVORN2DDrawer::SlotText},         {22, CVORN2DDrawer::SlotAperture},
      {24, CVORN2DDrawer::SlotLibrary},      {26, CVORN2DDrawer::SlotStructure},
      {27, CVORN2DDrawer::SlotTool},         {33, CVORN2DDrawer::SlotArrayReference},
      {34, CVORN2DDrawer::SlotEntityReference},
  };
  CVORN2DDrawer drawer;
  CVORNRecordingSurface surface;
  std::vector<CFakeRenderer::Call> log;
  FillSlots(drawer, &log);
  for (auto [type, slot] : table) {
    SCOPED_TRACE(type);
    CTestEntity e(type);
    log.clear();
    // The count runs on over the whole table, so each step is measured against the value before
    // it.
    const uint64_t before = drawer.drawnCount;
    EXPECT_TRUE(drawer.DrawEntity(surface, &e, nullptr, nullptr));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].slot, slot);
    // The depth is raised around a structure's renderer, which therefore sees 1, while the other
    // types are drawn at 0.
    EXPECT_EQ(log[0].depth, type == 26 ? 1 : 0);
    EXPECT_EQ(drawer.drawnCount, before + 1);
  }
  EXPECT_EQ(drawer.structureDepth, 0);
  // Codes without a slot, negative and large ones included, must be turned away before any
  // renderer is looked up.
  for (int32_t type : {21, 28, 0, 1, 7, 12, 25, 99, -5}) {
    SCOPED_TRACE(type);
    CTestEntity e(type);
    log.clear();
    const uint64_t before = drawer.drawnCount;
    EXPECT_FALSE(drawer.DrawEntity(surface, &e, nullptr, nullptr));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(drawer.drawnCount, before);
  }
  EXPECT_FALSE(drawer.DrawEntity(surface, nullptr, nullptr, nullptr));
  // An empty slot, and a renderer that answers false, count nothing.
  drawer.SetRenderer(CVORN2DDrawer::SlotPolygon, nullptr);
  CTestEntity polygon(14);
  const uint64_t before = drawer.drawnCount;
  EXPECT_FALSE(drawer.DrawEntity(surface, &polygon, nullptr, nullptr));
  auto refusing = std::make_unique<CFakeRenderer>(&drawer, 0, &log);
  refusing->answer = false;
  drawer.SetRenderer(CVORN2DDrawer::SlotStructure, std::move(refusing));
  CTestEntity structure(26);
  EXPECT_FALSE(drawer.DrawEntity(surface, &structure, nullptr, nullptr));
  // The depth must return to 0 after a failed structure too; otherwise later entities would be
  // drawn as if they were nested.
  EXPECT_EQ(drawer.structureDepth, 0);
  EXPECT_EQ(drawer.drawnCount, before);
  // A fresh context refuses an entity whose class does not match its type code.
  CVORN2DDrawer empty;
  // This entity only carries the polygon's code and is no real polygon.
  EXPECT_FALSE(empty.DrawEntity(surface, &polygon, nullptr, nullptr));
}

namespace {

// n pointers to one entity.
std::vector<SVORNBaseEntity*> Many(SVORNBaseEntity* e, size_t n) { return {n, e}; }

}  // namespace

// With a thread, the destroy test comes after every 100 counted entities and a partial image after
// every 10,000, besides one at the start and one at the end. For 25,000 entities that makes 250
// tests and images at 0, 10,000, 20,000 and 25,000. Transparency leaves only the first and last
// image, but keeps the destroy tests.
TEST(Drawer, DestroyTestAndProgressCadence) {
  CTestEntity e(14);
  CVORNRecordingSurface surface;
  struct Case {
    char const* name;
    bool withThread;
    bool transparency;
    int count;
    std::vector<uint64_t> destroyAt;
    std::vector<uint64_t> progressAt;
  } const cases[] = {
      {"thread", true, false, 25000, {}, {0, 10000, 20000, 25000}},
      {"transparency", true, true, 25000, {}, {0, 25000}},
      {"no thread", false, false, 25000, {}, {}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    CVORN2DDrawer drawer;
    FillSlots(drawer, nullptr);
    // The link exists in each case but is attached only in some, so the row without a thread shows
    // that it is left alone.
    CFakeThreadLink link(&drawer);
    if (c.withThread) drawer.SetThread(&link);
    drawer.SetTransparency(c.transparency);
    // The list repeats one entity, so each element adds exactly one to the count.
    auto list = Many(&e, size_t(c.count));
    EXPECT_TRUE(drawer.Draw(surface, c.count, list.data(), nullptr));
    EXPECT_EQ(drawer.drawnCount, uint64_t(c.count));
    EXPECT_EQ(link.progressCounts, c.progressAt);
    EXPECT_EQ(link.testDestroyCalls.load(), c.withThread ? c.count / 100 : 0);
    for (size_t i = 0; i < link.destroyCounts.size(); ++i)
      EXPECT_EQ(link.destroyCounts[i], 100 * (i + 1));
  }
}

// The first destroy test comes at entity 100. Its answer cancels the drawing, and the other 400
// entities never reach the renderer.
TEST(Drawer, TheHundredthEntityCancelsADestroyedThread) {
  CTestEntity e(15);
  CVORNRecordingSurface surface;
  CVORN2DDrawer drawer;
  auto slots = FillSlots(drawer, nullptr);
  CFakeThreadLink link(&drawer);
  link.destroyAnswer = true;
  drawer.SetThread(&link);
  auto list = Many(&e, 500);
  // Draw still answers true when it is cancelled on the way; IsCancelled is what tells the two
  // endings apart.
  EXPECT_TRUE(drawer.Draw(surface, 500, list.data(), nullptr));
  EXPECT_EQ(drawer.drawnCount, 100u);
  EXPECT_EQ(link.cancels, 1);
  EXPECT_TRUE(drawer.IsCancelled());
  EXPECT_EQ(slots[CVORN2DDrawer::SlotPolyline]->calls.load(), 100u);
  // After the cancel, single entities are refused as well.
  EXPECT_FALSE(drawer.DrawEntity(surface, &e, nullptr, nullptr));
  // Partial images only at the start and the end.
  EXPECT_EQ(link.progressCounts, (std::vector<uint64_t>{0, 100}));
}

// The cadence goes by how far drawnCount has moved since the last look, and a move of exactly
// 65,536 reads as no move at all. Each structure here counts 65,535 extra plus itself, so neither
// the destroy test nor a partial image comes due, although the total passes 10,000.
TEST(Drawer, JumpsOfWholeMultiplesOf65536PassUnnoticed) {
  CTestEntity e(26);
  CVORNRecordingSurface surface;
  CVORN2DDrawer drawer;
  auto slots = FillSlots(drawer, nullptr);
  // Each structure adds as many pixels as make its step exactly 65,536.
  slots[CVORN2DDrawer::SlotStructure]->extraCount = 65535;
  CFakeThreadLink link(&drawer);
  drawer.SetThread(&link);
  auto list = Many(&e, 3);
  EXPECT_TRUE(drawer.Draw(surface, 3, list.data(), nullptr));
  EXPECT_EQ(drawer.drawnCount, 3u * 65536u);
  EXPECT_EQ(link.testDestroyCalls.load(), 0);
  EXPECT_EQ(link.progressCounts, (std::vector<uint64_t>{0, 3u * 65536u}));
  // A step of 201 is seen at every entity.
  slots[CVORN2DDrawer::SlotStructure]->extraCount = 200;
  EXPECT_TRUE(drawer.Draw(surface, 3, list.data(), nullptr));
  // Each step is 200 extra plus the structure itself, which is over 100, so all three entities
  // bring a test.
  EXPECT_EQ(link.testDestroyCalls.load(), 3);
}

TEST(Drawer, CancelFromAnotherThread) {
  CTestEntity e(14);
  CVORNRecordingSurface surface;
  CVORN2DDrawer drawer;
  auto slots = FillSlots(drawer, nullptr);
  CFakeThreadLink link;  // notes nothing, so the worker alone touches the drawer
  drawer.SetThread(&link);
  // The list must be longer than 1000 entities, because the main thread waits for the thousandth
  // to be reached.
  const size_t n = 400000;
  auto list = Many(&e, n);
  // The drawing waits at its 1000th entity until this thread has cancelled it, so however
  // the two threads are scheduled the cancel lands in the middle of the list.
  std::atomic<bool> reached{false}, cancelled{false};
  // The callback runs on the worker and captures local variables by reference, so the join has to
  // come before they go out of scope.
  slots[CVORN2DDrawer::SlotPolygon]->onCall = [&](uint64_t count) {
    if (count != 1000) return;
    reached.store(true);
    while (!cancelled.load()) std::this_thread::yield();
  };
  // A plain bool is enough: the worker writes it, and it is read only after the join.
  bool result = false;
  std::thread worker([&] { result = drawer.Draw(surface, int(n), list.data(), nullptr); });
  std::atomic<uint64_t>& calls = slots[CVORN2DDrawer::SlotPolygon]->calls;
  while (!reached.load()) std::this_thread::yield();
  // The state is stored before the worker is let go. In the other order the worker could run on
  // for an unknown number of entities before the cancel was there.
  link.state.store(CVORNDrawerThreadLink::kCancelled);
  // Read while the worker is held in its callback, so the number cannot move between the cancel
  // and this line.
  const uint64_t atCancel = calls.load();
  cancelled.store(true);
  worker.join();
  EXPECT_TRUE(result);
  EXPECT_LT(calls.load(), n);
  // The cancel must be noticed within the next 100 entities.
  EXPECT_LE(calls.load() - atCancel, 100u);
}

// Only target 1 writes to the status line: a text at the start and an empty one at the end to
// clear it. Targets 2 and 4 write nothing.
TEST(Drawer, StatusTextOnlyForTheView) {
  CTestEntity e(14);
  CVORNRecordingSurface surface;
  SVORNBaseEntity* list[1] = {&e};
  for (int32_t target : {1, 2, 4}) {
    SCOPED_TRACE(target);
    CFakeHost host;
    // Declared after the host, so the scope ends before the host it refers to is destroyed.
    CHostScope scope(&host);
    CVORN2DDrawer drawer;
    FillSlots(drawer, nullptr);
    drawer.params.target = target;
    EXPECT_TRUE(drawer.Draw(surface, 1, list, nullptr));
    EXPECT_EQ(host.Messages(),
              target == 1 ? (std::vector<std::string>{"Refreshing...", ""})
                          : std::vector<std::string>{});
  }
  CVORN2DDrawer drawer;
  // No host scope is open any more; a view drawing must work without one and just show no text.
  drawer.params.target = 1;
  EXPECT_TRUE(drawer.Draw(surface, 1, list, nullptr));
  // An empty list and a null list are both refused with false.
  EXPECT_FALSE(drawer.Draw(surface, 0, list, nullptr));
  EXPECT_FALSE(drawer.Draw(surface, 1, nullptr, nullptr));
  // Draw sets the drawer colour's pen and transparent brushes first.
  auto pens = surface.CallsNamed("SetPen");
  // The surface has been recording since the first drawing of the loop, so index 0 below is what
  // that drawing set first.
  ASSERT_FALSE(pens.empty());
  EXPECT_EQ(pens[0].pen, (SVORNPen{{0, 0, 0, true}, 0, VORN_PEN_SOLID}));
  EXPECT_EQ(surface.CallsNamed("SetBrush")[0].brush.style, VORN_BRUSH_TRANSPARENT);
  EXPECT_EQ(surface.CallsNamed("SetBackgroundMode")[0].args[0], VORN_BG_TRANSPARENT);
}

// Layers beyond the palette wrap by the remainder of 16, so 35 gets colour 3 and -16 gets colour
// 0. The remainder of -7 is negative and names no entry, which gives black. Layer -1 stands apart
// and returns the drawer colour itself.
TEST(Drawer, LayerColours) {
  const SVORNColour expected[16] = {
      {35, 142, 35, true},  {0, 0, 255, true},    {0, 255, 255, true},  {204, 127, 50, true},
      {159, 159, 95, true}, {204, 50, 50, true},  {234, 173, 234, true}, {216, 216, 191, true},
      {255, 0, 0, true},    {0, 255, 0, true},    {255, 0, 255, true},  {79, 79, 47, true},
      {153, 204, 50, true}, {176, 0, 255, true},  {50, 204, 50, true},  {47, 47, 79, true}};
  CVORN2DDrawer drawer;
  for (int layer = 0; layer < 16; ++layer) EXPECT_EQ(*drawer.GetLayerColour(layer), expected[layer]);
  // The addresses are compared: the result points at the live parameter, so a later change of the
  // drawer colour shows through it.
  EXPECT_EQ(drawer.GetLayerColour(-1), &drawer.params.drawerColour);
  EXPECT_EQ(*drawer.GetLayerColour(-7), (SVORNColour{0, 0, 0, true}));
  EXPECT_EQ(*drawer.GetLayerColour(35), expected[3]);
  EXPECT_EQ(*drawer.GetLayerColour(-16), expected[0]);
  // Asking twice must give the same pointer and not a new colour each time.
  EXPECT_EQ(drawer.GetLayerColour(35), drawer.GetLayerColour(35));
  drawer.SetForceDrawerColour(true);
  // Forcing the drawer colour overrides even a layer that has a colour of its own.
  EXPECT_EQ(drawer.GetLayerColour(5), &drawer.params.drawerColour);
  // Loaded maps replace the defaults; colours without a value are left out.
  drawer.SetForceDrawerColour(false);
  const uint8_t rows[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  drawer.SetLayerColoursAndBrushes(
      {{5, {1, 2, 3, true}}, {6, SVORNColour::Empty()}},
      {{5, SVORNBrush::Stipple({9, 9, 9, true}, rows)}, {6, SVORNBrush::Solid({7, 7, 7, true})}});
  EXPECT_EQ(*drawer.GetLayerColour(5), (SVORNColour{1, 2, 3, true}));
  // The loaded colour had no value, so layer 6 keeps its default.
  EXPECT_EQ(*drawer.GetLayerColour(6), expected[6]);
  EXPECT_EQ(*drawer.GetLayerBrush(5), SVORNBrush::Stipple({9, 9, 9, true}, rows));
  const uint8_t full[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  // A solid brush that is loaded for a layer comes back as a stipple with every pixel set, so
  // layer brushes have one style.
  EXPECT_EQ(*drawer.GetLayerBrush(6), SVORNBrush::Stipple({7, 7, 7, true}, full));
  // Clearing drops the loaded entries too, and the next request builds the default again.
  drawer.ClearLayerCaches();
  EXPECT_EQ(*drawer.GetLayerColour(5), expected[5]);
}

// Brushes wrap by 10, not by 16 as the colours do: key 13 gets pattern 3 and -10 gets pattern 0.
// Negative keys with a remainder, such as -3 and -19, get the eleventh pattern.
TEST(Drawer, LayerBrushPatterns) {
  const uint8_t patterns[11][8] = {
      {0x00, 0x22, 0x55, 0x22, 0x00, 0x22, 0x55, 0x22},
      {0xE0, 0xA0, 0xE0, 0x00, 0x0E, 0x0A, 0x0E, 0x00},
      {0x00, 0x3C, 0x42, 0x42, 0x42, 0x42, 0x3C, 0x00},
      {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
      {0x00, 0x55, 0x00, 0x55, 0x00, 0x55, 0x00, 0x55},
      {0x88, 0x88, 0x44, 0x44, 0x22, 0x22, 0x11, 0x11},
      {0x88, 0x44, 0x22, 0x11, 0x11, 0x22, 0x44, 0x88},
      {0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0x0C, 0x03},
      {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11},
      {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88},
      {0x00, 0x3C, 0x46, 0x4A, 0x52, 0x62, 0x3C, 0x00},
  };
  CVORN2DDrawer drawer;
  auto check = [&](int32_t key, int pattern) {
    SCOPED_TRACE(key);
    SVORNBrush const* b = drawer.GetLayerBrush(key);
    // A failed ASSERT leaves only the lambda, so the remaining keys are still checked.
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->style, VORN_BRUSH_STIPPLE);
    // Comparing bit by bit makes a failure name the row and the pixel.
    for (int row = 0; row < 8; ++row)
      for (int bit = 0; bit < 8; ++bit)
        EXPECT_EQ((b->rows[row] >> bit) & 1, (patterns[pattern][row] >> bit) & 1)
            << "row " << row << " bit " << bit;
  };
  for (int key = 0; key < 10; ++key) check(key, key);
  check(13, 3);
  check(-10, 0);
  check(-3, 10);
  check(-19, 10);
  // Pattern 0 as rows of text: "w" for a set pixel.
  uint8_t rows[8];
  VORNLayerPattern(0, rows);
  std::string text;
  // The highest bit is the leftmost pixel, hence the shift by 7 - x. Row 1 is 0x22, with bits 5
  // and 1 set, which puts the marks at x = 2 and x = 6.
  for (int x = 0; x < 8; ++x) text += (rows[1] >> (7 - x)) & 1 ? 'w' : ' ';
  EXPECT_EQ(text, "  w   w ");
}

// The pen is set only when the layer differs from lastLayer: a sets it, and b on the same layer
// does not.
TEST(Drawer, PenChangesOnlyWithTheLayer) {
  CVORNRecordingSurface surface;
  CVORN2DDrawer drawer;
  CTestEntity a(14, 3), b(14, 3), s(26, 3), t(26, 3), u(26, 3);
  // Structures listing their children's layers, none of them visible.
  int hidden[1] = {5};
  s.SetChildrenLayers(1, hidden);
  t.SetChildrenLayers(1, hidden);
  drawer.ApplyEntityPenAndBrush(surface, &a);
  drawer.ApplyEntityPenAndBrush(surface, &b);
  EXPECT_EQ(surface.CountOf("SetPen"), 1u);
  drawer.ApplyEntityPenAndBrush(surface, &s);
  // The structure took a colour that belongs to no layer, so the remembered layer has to be
  // forgotten. If it stayed at 3, the next entity on layer 3 would be drawn in the structure's
  // colour.
  EXPECT_EQ(drawer.lastLayer, CVORN2DDrawer::kNoLayer);
  // The structure renderer's colour: black under AND.
  EXPECT_EQ(surface.Calls().back().args[0], 0x000000);
  drawer.ApplyEntityPenAndBrush(surface, &b);
  auto pens = surface.CallsNamed("SetPen");
  // Three pens in all: for a, for the structure, and for b again although its layer is the same as
  // before.
  ASSERT_EQ(pens.size(), 3u);
  EXPECT_EQ(pens[2].pen, (SVORNPen{{204, 127, 50, true}, 0, VORN_PEN_SOLID}));
  EXPECT_EQ(drawer.penColour, (SVORNColour{204, 127, 50, true}));
  // Black has no effect under OR, so the structure's colour turns to white.
  drawer.SetRasterOperation(VORN_OR);
  drawer.ApplyEntityPenAndBrush(surface, &t);
  EXPECT_EQ(surface.Calls().back().args[0], 0xFFFFFF);
  // Without a list, the structure's own layer colour.
  drawer.ApplyEntityPenAndBrush(surface, &u);
  // The value packs red, green and blue from the high byte down: 0xCC7F32 is 204, 127, 50, the
  // colour of layer 3.
  EXPECT_EQ(surface.Calls().back().args[0], 0xCC7F32);
}

// A second drawing by one context (a layer pass of transparency) starts with the drawer's pen
// and no brush on its surface: the first entity's layer is applied again, even when the earlier
// drawing ended on the same layer.
TEST(Drawer, EveryDrawAppliesTheFirstLayerAgain) {
  CVORN2DDrawer drawer;
  // Mode 3 fills with a solid brush, which tells the layer's brush from the transparent one that
  // Draw sets first.
  drawer.SetDisplayMode(3);
  auto renderer = std::make_unique<CFakeRenderer>(&drawer, CVORN2DDrawer::SlotPolygon, nullptr);
  // Makes the fake renderer apply the entity's pen and brush as a real one would.
  renderer->applyPen = true;
  drawer.SetRenderer(CVORN2DDrawer::SlotPolygon, std::move(renderer));
  CTestEntity polygon(14, 3);
  SVORNBaseEntity* list[1] = {&polygon};
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    // Each pass gets a new surface while the drawer stays, so whatever the drawer remembers from
    // the first pass is wrong for the second.
    CVORNRecordingSurface surface;
    drawer.Draw(surface, 1, list, nullptr);
    // One pen is the drawer's own, set by Draw, and the other is the layer's. A count of 1 would
    // mean that the layer was taken as already applied.
    EXPECT_EQ(surface.CountOf("SetPen"), 2u);
    EXPECT_EQ(surface.CallsNamed("SetBrush").back().brush.style, VORN_BRUSH_SOLID);
    EXPECT_EQ(drawer.lastLayer, polygon.qlnLayerId);
  }
}

// Mode 1 draws outlines and sets no brush unless closed polylines are filled; mode 2 uses the
// layer's pattern and mode 3 a solid fill.
TEST(Drawer, BrushByDisplayMode) {
  struct Case {
    int32_t mode;
    bool closedFilled;
    bool brushSet;
    eVORNBrushStyle style;
  } const cases[] = {{1, false, false, VORN_BRUSH_TRANSPARENT},
                     {1, true, true, VORN_BRUSH_STIPPLE},
                     {2, false, true, VORN_BRUSH_STIPPLE},
                     {3, false, true, VORN_BRUSH_SOLID}};
  for (auto const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.closedFilled);
    CVORNRecordingSurface surface;
    CVORN2DDrawer drawer;
    drawer.SetDisplayMode(c.mode);
    drawer.SetClosedPolylinesFilled(c.closedFilled);
    CTestEntity e(14, 8);
    drawer.ApplyEntityPenAndBrush(surface, &e);
    auto brushes = surface.CallsNamed("SetBrush");
    // This must be an ASSERT, since the first brush is read below.
    ASSERT_EQ(brushes.size(), c.brushSet ? 1u : 0u);
    if (!c.brushSet) continue;
    EXPECT_EQ(brushes[0].brush.style, c.style);
    EXPECT_EQ(brushes[0].brush.colour, (SVORNColour{255, 0, 0, true}));
    // The text colour follows the layer together with the brush.
    EXPECT_EQ(surface.GetTextForeground(), (SVORNColour{255, 0, 0, true}));
  }
  // Forced: the pen of Draw stays, the brush and text take the drawer colour.
  CVORNRecordingSurface surface;
  CVORN2DDrawer drawer;
  drawer.SetForceDrawerColour(true);
  drawer.SetDrawerColour({1, 1, 1, true});
  CTestEntity e(14, 8);
  drawer.ApplyEntityPenAndBrush(surface, &e);
  // Setting a pen here would be needless, since Draw has already set the drawer's.
  EXPECT_EQ(surface.CountOf("SetPen"), 0u);
  EXPECT_EQ(surface.CallsNamed("SetBrush")[0].brush.colour, (SVORNColour{1, 1, 1, true}));
  // The setter has to renew the brush along with the colour, because the forced case draws with
  // that brush.
  EXPECT_EQ(drawer.params.drawerBrush.colour, (SVORNColour{1, 1, 1, true}));
}

TEST(Drawer, ApertureShapesTakeTheFlashingLayer) {
  CVORNRecordingSurface surface;
  CVORN2DDrawer drawer;
  CTestEntity shape(14, -1, -1);
  // The top of the stack stands in for a shape that has no layer, here layer 9.
  drawer.layerStack.push_back(9);
  drawer.ApplyEntityPenAndBrush(surface, &shape);
  // The layer that was resolved is remembered, not the shape's own -1. With -1 remembered, a shape
  // flashed on another layer would look unchanged and keep the old pen.
  EXPECT_EQ(drawer.lastLayer, 9);
  EXPECT_EQ(surface.CallsNamed("SetPen")[0].pen.colour, (SVORNColour{0, 255, 0, true}));
  // Without the stack a layer -1 shape takes the drawer colour.
  drawer.layerStack.clear();
  // The resolved layer goes from 9 to -1, so a second pen is set even though the shape is the
  // same.
  drawer.ApplyEntityPenAndBrush(surface, &shape);
  EXPECT_EQ(surface.CallsNamed("SetPen")[1].pen.colour, (SVORNColour{0, 0, 0, true}));
}

// Up to 4096 points come from a buffer that is kept and handed out again; a larger request, or one
// made while that buffer is taken, gets zeroed memory of its own. Every buffer goes back through
// ReleasePointBuffer, whichever kind it is.
TEST(Drawer, PointBuffer) {
  CVORN2DDrawer drawer;
  SVORNPoint* a = drawer.AcquirePointBuffer(4096);
  ASSERT_NE(a, nullptr);
  a[0] = {7, 8};
  SVORNPoint* b = drawer.AcquirePointBuffer(10);
  ASSERT_NE(b, nullptr);
  // The first buffer is still in use, so the second must not overlap it.
  EXPECT_NE(a, b);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(b[i], (SVORNPoint{0, 0}));
  EXPECT_TRUE(drawer.ReleasePointBuffer(b));
  EXPECT_TRUE(drawer.ReleasePointBuffer(a));
  SVORNPoint* again = drawer.AcquirePointBuffer(5);
  EXPECT_EQ(again, a);
  // The kept buffer is not cleared between users, so a caller must write its points before reading
  // them.
  EXPECT_EQ(again[0], (SVORNPoint{7, 8}));  // what its last user left
  EXPECT_TRUE(drawer.ReleasePointBuffer(again));
  SVORNPoint* large = drawer.AcquirePointBuffer(4097);
  ASSERT_NE(large, nullptr);
  EXPECT_NE(large, a);
  for (int i = 0; i < 4097; ++i) ASSERT_EQ(large[i], (SVORNPoint{0, 0}));
  EXPECT_TRUE(drawer.ReleasePointBuffer(large));
  // Zero and negative sizes give null, and releasing null answers false, so a failed request needs
  // no release.
  EXPECT_EQ(drawer.AcquirePointBuffer(0), nullptr);
  EXPECT_EQ(drawer.AcquirePointBuffer(-4), nullptr);
  EXPECT_FALSE(drawer.ReleasePointBuffer(nullptr));
}

// The size filter needs a scale other than 0 and a threshold that is not negative; threshold 0
// still counts here because dots are on. The window filter needs clipping and a rectangle with
// both width and height, so 1 to 1 in x, or 4 to 4 in y, turns it off.
TEST(Drawer, TraversalSetUp) {
  SVORN2DBasePolygon polygon;
  double xy[8] = {0, 0, 10, 0, 10, 10, 0, 10};
  polygon.SetXYCoords(8, xy);
  SVORNBaseEntity* list[1] = {&polygon};
  struct Case {
    double scaleX;
    int32_t threshold;
    double rect[4];
    bool clip;
    bool sizeOn;
    bool windowOn;
  } const cases[] = {
      {-2.5, 3, {0, 0, 5, 6}, true, true, true},
      {2.5, 0, {0, 0, 5, 6}, false, true, false},
      {0.0, 3, {0, 0, 5, 6}, true, false, true},
      {1.0, -1, {1, 0, 1, 6}, true, false, false},
      {1.0, 2, {0, 4, 5, 4}, true, true, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scaleX << " " << c.threshold);
    CVORN2DDrawer drawer;
    drawer.SetPixelThreshold(c.threshold);
    drawer.SetTinyEntitiesAsDots(true);
    drawer.SetMaxStructureDepth(7);
    drawer.SetLayerFilter({{2, false}}, true);
    // The corners are passed in reverse; the setter sorts them, so the window must come out as
    // minimum, then maximum.
    drawer.SetClipRectangle(c.rect[2], c.rect[3], c.rect[0], c.rect[1], c.clip);
    drawer.SetUnit(1, 0.001);
    drawer.SetUnit(2, 1e-9);
    const SVORNFitTransform fit{c.scaleX, 3, -1, 4};
    EXPECT_TRUE(drawer.StartTraversal(1, list, &fit));
    SVORN2DFilter const& f = drawer.GetTraverser().filter;
    EXPECT_EQ(f.sizeFilter, c.sizeOn);
    // The sign of the scale only mirrors the picture, so -2.5 counts as 2.5 pixels per unit.
    EXPECT_EQ(f.pixelsPerUnit, c.sizeOn ? std::fabs(c.scaleX) : 0.0);
    EXPECT_EQ(f.minPixelSize, c.sizeOn ? c.threshold : 0);
    EXPECT_EQ(f.pixelTest, c.sizeOn);
    EXPECT_EQ(f.maxDepth, 7);
    EXPECT_TRUE(f.layerFilter);
    EXPECT_EQ(f.layerVisibility, (std::map<int32_t, bool>{{2, false}}));
    EXPECT_EQ(f.windowFilter, c.windowOn);
    EXPECT_FALSE(f.approximateBox);
    // A window that is off stays at zero and does not carry the unused rectangle.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(f.window[i], c.windowOn ? c.rect[i] : 0.0);
    EXPECT_EQ(drawer.GetTraverser().userUnit, 0.001);
    EXPECT_EQ(drawer.GetTraverser().metersPerUnit, 1e-9);
    // No thread is attached, so the walk has run to its end by the time StartTraversal returns.
    EXPECT_EQ(drawer.GetTraverser().GetState(), CVORNDrawingTraverser::kFinished);
  }
  CVORN2DDrawer drawer;
  EXPECT_FALSE(drawer.StartTraversal(0, list, nullptr));
  // An empty list is refused before the traverser is touched, which leaves it in its first state.
  EXPECT_EQ(drawer.GetTraverser().GetState(), CVORNDrawingTraverser::kInitial);
  SVORN2DBaseTransformation placement;
  EXPECT_EQ(drawer.GetTraverser().GetInstanceBitmap(placement, {}, nullptr, 1.0), nullptr);
}

// A drawing cancelled before its traversal starts makes no walk: the reset would have cleared
// the stop, and the walk would run to its end for a drawing that draws nothing more.
TEST(Drawer, CancelledDrawingStartsNoWalk) {
  SVORN2DBasePolygon polygon;
  double xy[8] = {0, 0, 10, 0, 10, 10, 0, 10};
  polygon.SetXYCoords(8, xy);
  SVORNBaseEntity* list[1] = {&polygon};
  CVORN2DDrawer drawer;
  CLevelsLink link;
  drawer.SetThread(&link);
  drawer.params.target = VORN_TARGET_VIEW;
  link.state = CVORNDrawerThreadLink::kCancelled;
  // The cancel is looked at before the traverser is reset or given the thread, which the next two
  // checks confirm.
  EXPECT_FALSE(drawer.StartTraversal(1, list, nullptr));
  EXPECT_FALSE(drawer.GetTraverser().HasThread());
  EXPECT_EQ(drawer.GetTraverser().GetState(), CVORNDrawingTraverser::kInitial);
  link.state = 0;
  // Once the state is cleared, the same drawer can start its walk, so the refusal leaves nothing
  // behind.
  EXPECT_TRUE(drawer.StartTraversal(1, list, nullptr));
  EXPECT_TRUE(drawer.GetTraverser().HasThread());
}

TEST(Drawer, ScratchDocumentIsMadeOnFirstUseAndDeletedOnce) {
  CFakeHost host;
  CHostScope scope(&host);
  {
    CVORN2DDrawer drawer;
    // Building a drawer alone must not cost a document.
    EXPECT_EQ(host.created, 0);
    EXPECT_FALSE(drawer.HasScratchDocument());
    CVORNBaseApplicationInterface* doc = drawer.GetScratchDocument();
    EXPECT_NE(doc, nullptr);
    EXPECT_EQ(drawer.GetScratchDocument(), doc);
    EXPECT_EQ(host.created, 1);
  }
  // The drawer owns the document and deletes it when it is destroyed, which has to happen while
  // the host still exists.
  EXPECT_EQ(host.deleted, 1);
  { CVORN2DDrawer unused; }
  EXPECT_EQ(host.created, 1);
  EXPECT_EQ(host.deleted, 1);
  SetDrawingHost(nullptr);
  CVORN2DDrawer lonely;
  // Without a host there is nothing to make a document with, so callers must expect null.
  EXPECT_EQ(lonely.GetScratchDocument(), nullptr);
}

TEST(Drawer, Setters) {
  CVORN2DDrawer drawer;
  EXPECT_TRUE(drawer.SetUnit(1, 2.0));
  EXPECT_TRUE(drawer.SetUnit(2, 3.0));
  // Only the units 1 and 2 are known; any other number is refused, and both steps keep their
  // values.
  EXPECT_FALSE(drawer.SetUnit(3, 4.0));
  EXPECT_EQ(drawer.params.unitStep, 2.0);
  EXPECT_EQ(drawer.params.unitStepMeters, 3.0);
  EXPECT_FALSE(drawer.SetDrawScale(0));
  EXPECT_FALSE(drawer.SetDrawScale(-1));
  // NaN needs care: it is not less than or equal to 0, so a test of that form alone would let it
  // through.
  EXPECT_FALSE(drawer.SetDrawScale(std::nan("")));
  EXPECT_TRUE(drawer.SetDrawScale(0.25));
  EXPECT_EQ(drawer.params.drawScale, 0.25);
  drawer.SetClipRectangle(5, 6, 1, 2, true);
  // The corners were given as maximum first and are stored in order.
  EXPECT_EQ(std::vector<double>(drawer.params.worldRect, drawer.params.worldRect + 4),
            (std::vector<double>{1, 2, 5, 6}));
  EXPECT_TRUE(drawer.params.clipToWorldRect);
  drawer.SetNeutralColour({0, 0, 0, true});
  EXPECT_EQ(drawer.params.neutralBrush.colour, (SVORNColour{0, 0, 0, true}));
  // The pointer leads to the parameter itself, not to a copy.
  EXPECT_EQ(drawer.GetNeutralColour(), &drawer.params.neutralColour);
  CVORN2DDrawerParams p;
  p.rasterOperation = VORN_OR;
  CVORN2DDrawer copy(p);
  EXPECT_EQ(copy.GetRasterOperation(), VORN_OR);
  // The value -2 matches neither a numbered layer nor -1, so the first entity always has its pen
  // applied.
  EXPECT_EQ(copy.lastLayer, -2);
  EXPECT_TRUE(copy.progressive);
  // No pen colour is known until one has been set.
  EXPECT_FALSE(copy.penColour.ok);
  EXPECT_EQ(copy.solidFillBrush, SVORNBrush::Solid({0, 0, 0, true}));
  EXPECT_EQ(copy.transparentBrush.style, VORN_BRUSH_TRANSPARENT);
  EXPECT_EQ(copy.whiteBrush, SVORNBrush::Solid({255, 255, 255, true}));
  EXPECT_EQ(copy.blackBrush, SVORNBrush::Solid({0, 0, 0, true}));
}
