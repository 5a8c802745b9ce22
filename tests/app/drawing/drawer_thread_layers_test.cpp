// Transparency: the view's drawing layer by layer, each layer blended over what is drawn, on a
// drawer thread, checked pixel by pixel against the blend rule.

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "layer_infos.h"
#include "thread_fixture.h"

namespace {

using namespace thread_test;

constexpr SVORNColour kGrey{200, 200, 200, true};
constexpr SVORNColour kA{11, 101, 255, true};
constexpr SVORNColour kB{255, 31, 7, true};
constexpr SVORNColour kM{60, 200, 91, true};
constexpr uint32_t kBlackPixel = 0x000000;

uint32_t Channel(uint32_t a, uint32_t l, double t) { return uint32_t(a * t + l * (1 - t)); }

// trunc(a * t + l * (1 - t)) per channel: the blend of a layer pixel l over a.
uint32_t Blend(uint32_t a, uint32_t l, double t) {
  return Channel(a >> 16 & 0xFF, l >> 16 & 0xFF, t) << 16 |
         Channel(a >> 8 & 0xFF, l >> 8 & 0xFF, t) << 8 | Channel(a & 0xFF, l & 0xFF, t);
}

// Squares on layers 1 (A), 3 (M) and 5 (B), A and B overlapping, and one on layer -1 (C).
struct SLayerScene {
  SViewHarness h{100, 100};
  std::map<int16_t, int32_t> indexOf;  // layer number -> application layer index

  SLayerScene() {
    auto& doc = h.doc;
    doc.StartReadingFile("layers");
    auto add = [&](int16_t layer, double x0, double y0, double x1, double y1) {
      auto* p = dynamic_cast<SVORN2DBasePolygon*>(doc.Create2DEntity(BaseEntityPolygon));
      double xy[10] = {x0, y0, x1, y0, x1, y1, x0, y1, x0, y0};
      p->SetXYCoords(10, xy);
      EXPECT_TRUE(doc.InsertEntityIntoLayer(layer, p, 0, 0));
      doc.AddEntity(p, VORNEntityCategoryMain);
    };
    add(1, 0, 0, 60, 60);
    add(5, 40, 40, 100, 100);
    add(-1, 85, 0, 100, 15);
    add(3, 0, 85, 15, 100);
    doc.EndReadingFile(false);
    int16_t count = 0;
    CVORNLayerInfo** infos = nullptr;
    EXPECT_TRUE(VORNGetLayerInfos(&doc, count, infos, true, 0));
    for (int i = 0; i < count; ++i) indexOf[infos[i]->layer] = infos[i]->index;
    VORNFreeLayerInfos(count, infos);
    EXPECT_EQ(indexOf.size(), 4u);
    h.engine->SetLayerColour(indexOf[1], kA);
    h.engine->SetLayerColour(indexOf[5], kB);
    h.engine->SetLayerColour(indexOf[3], kM);
    h.engine->SetLayerColour(indexOf[-1], {0, 0, 0, true});
    h.host.settings.backgroundColor = kGrey;
    h.host.settings.displayMode = 3;
    h.host.settings.displayUseTransparency = true;
  }

  // The pixel of the final image under a model point.
  uint32_t At(SHandOver const& image, double x, double y) {
    const SVORNFitTransform f = h.engine->ComputeViewTransform(100, 100, true);
    const int px = int(f.scaleX * x + f.offsetX), py = int(f.scaleY * y + f.offsetY);
    return image.pixels.at(size_t(py) * size_t(image.width) + size_t(px));
  }

  SHandOver FinalImage() {
    EXPECT_TRUE(h.WaitForEnd());
    const auto images = h.view.Images();
    EXPECT_FALSE(images.empty());
    if (images.empty()) return {};
    EXPECT_TRUE(images.back().forced);
    EXPECT_EQ(images.back().function, VORN_COPY);
    return images.back();
  }
};

TEST(DrawerThreadTransparency, BlendByWeight) {
  const uint32_t bg = kGrey.Pixel(), a = kA.Pixel(), b = kB.Pixel(), m = kM.Pixel();
  for (double t : {0.0, 0.5, 1.0}) {
    SCOPED_TRACE(testing::Message() << "t = " << t);
    SLayerScene s;
    s.h.host.settings.displayTransparencyValue = t;
    ASSERT_TRUE(s.h.Paint());
    const SHandOver image = s.FinalImage();
    ASSERT_FALSE(image.pixels.empty());
    // Where B's pass leaves the neutral colour, the pixel below stays: A's blend.
    EXPECT_EQ(s.At(image, 20, 20), Blend(bg, a, t)) << "A alone";
    EXPECT_EQ(s.At(image, 50, 50), Blend(Blend(bg, a, t), b, t)) << "B over A";
    EXPECT_EQ(s.At(image, 80, 80), Blend(bg, b, t)) << "B alone";
    EXPECT_EQ(s.At(image, 7, 92), Blend(bg, m, t)) << "M";
    EXPECT_EQ(s.At(image, 75, 10), bg) << "background";
    // Layer -1 is drawn in each of the four passes.
    uint32_t c = bg;
    for (int pass = 0; pass < 4; ++pass) c = Blend(c, kBlackPixel, t);
    EXPECT_EQ(s.At(image, 92, 7), c) << "layer -1";
  }
  // The rule's own values at 0.5: channel sums that are odd lose their half.
  EXPECT_EQ(Blend(bg, a, 0.5), 0x6996E3u);
}

TEST(DrawerThreadTransparency, HiddenLayerGetsNoPass) {
  SLayerScene s;
  ASSERT_TRUE(s.h.doc.SetLayerVisibility(s.indexOf[5], false));
  ASSERT_TRUE(s.h.Paint());
  const SHandOver image = s.FinalImage();
  ASSERT_FALSE(image.pixels.empty());
  const uint32_t bg = kGrey.Pixel();
  EXPECT_EQ(s.At(image, 80, 80), bg);
  EXPECT_EQ(s.At(image, 50, 50), Blend(bg, kA.Pixel(), 0.5));
  // Three passes now: C, A and M.
  uint32_t c = bg;
  for (int pass = 0; pass < 3; ++pass) c = Blend(c, kBlackPixel, 0.5);
  EXPECT_EQ(s.At(image, 92, 7), c);
}

// A layer record whose index the visibility map lacks, met after A's pass: the whole document
// is drawn opaquely under the document's filter, not under A's single-layer pass.
TEST(DrawerThreadTransparency, FallbackDrawsEveryVisibleLayer) {
  SLayerScene s;
  CVORN2DDrawerParams p = s.h.ViewParams();
  ASSERT_TRUE(p.useTransparency);
  ASSERT_EQ(p.layerVisibility.erase(s.indexOf[3]), 1u);
  auto made = std::make_unique<CVORN2DDrawerThread>();
  CVORN2DDrawerThread* t = made.get();
  t->Setup(&s.h.view, p, s.h.WholeArea());
  const size_t before = s.h.view.ImageCount();
  s.h.view.registry.Register(std::move(made));
  ASSERT_TRUE(t->Run());
  const SHandOver image = s.FinalImage();
  ASSERT_GT(s.h.view.ImageCount(), before);
  ASSERT_FALSE(image.pixels.empty());
  // AND on the neutral white: every visible layer's own colour, overlaps combined.
  EXPECT_EQ(s.At(image, 20, 20), kA.Pixel());
  EXPECT_EQ(s.At(image, 80, 80), kB.Pixel());
  EXPECT_EQ(s.At(image, 50, 50), kA.Pixel() & kB.Pixel());
  EXPECT_EQ(s.At(image, 7, 92), kM.Pixel());
  EXPECT_EQ(s.At(image, 92, 7), kBlackPixel);
}

}  // namespace
