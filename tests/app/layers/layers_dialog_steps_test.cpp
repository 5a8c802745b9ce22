// The layers dialog's Apply, OK and Cancel steps against a fake document, main frame and panel.

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "layer_info.h"
#include "layers_dialog_steps.h"

namespace {

// Runs the dialog's steps without any window. CFakeHost keeps the transparency, the panel and the
// redraw count in plain fields and logs each visibility call, while SLayers builds the state the
// steps work on. The tests of Apply, OK and Cancel prepare both, run one or more steps and compare
// the log, the redraws and the answer. The state must hold its opening transparency before a
// restore that is meant to give it back, so those tests fill it from the host before the first
// step.
class CFakeHost : public CVORNLayersDialogHost {
 public:
  void SetLayerVisibility(int32_t index, bool visible) override {
    calls.emplace_back(index, visible);
  }
  bool HasTransparency() const override { return hasFrame; }
  bool UseTransparency() const override { return use; }
  double TransparencyValue() const override { return value; }
  void SetTransparency(bool u, double v) override {
    use = u;
    value = v;
  }
  // Compares with what was last remembered, not with the stored transparency, so a changed panel
  // counts as changed until PanelRemember runs or the old setting returns.
  bool PanelChanged() const override {
    return panelChecked != rememberedChecked || panelPercent != rememberedPercent;
  }
  bool PanelChecked() const override { return panelChecked; }
  double PanelValue() const override { return panelPercent / 100.0; }
  void PanelRemember() override {
    rememberedChecked = panelChecked;
    rememberedPercent = panelPercent;
  }
  // Leaves the remembered percentage alone, so this call by itself can make PanelChanged true.
  void PanelSetPercent(int percent) override { panelPercent = percent; }
  void Redraw() override { ++redraws; }

  bool hasFrame = true;
  bool use = false;
  double value = 0.5;
  bool panelChecked = false;
  int panelPercent = 50;
  // Equal to the panel's own defaults, so a new host reports no change until a test ticks the
  // panel.
  bool rememberedChecked = false;
  int rememberedPercent = 50;
  int redraws = 0;
  std::vector<std::pair<int32_t, bool>> calls;
};

// Two arrays of layers as the main frame reads them, indices 10, 11, ...
struct SLayers {
  // Each flag makes two separate objects with the same index and visibility. They must not be
  // shared: Apply writes the marks into the working copy, and the opening copy has to keep the old
  // value for the restore.
  explicit SLayers(std::vector<bool> const& visible, bool secondRead = true) {
    for (size_t i = 0; i < visible.size(); ++i) {
      for (int copy = 0; copy < 2; ++copy) {
        auto info = std::make_unique<CVORNLayerInfo>();
        // Starting at 10 keeps the layer index apart from the position in the list, so a step that
        // passed the position would show up in the logged calls.
        info->index = int32_t(10 + i);
        info->visible = visible[i];
        (copy == 0 ? infos : opening).push_back(info.get());
        // The raw pointer has to be stored before this move, which leaves info empty.
        owned.push_back(std::move(info));
      }
    }
    state.count = int(visible.size());
    // Taken only after the loop, because push_back may move the buffer. The state sees the same
    // buffer, so a test can later empty an entry through layers.infos.
    state.infos = infos.data();
    state.openingInfos = secondRead ? opening.data() : nullptr;
  }
  // Sole owner of the objects; the other two vectors only point at them, so setting one of their
  // entries to null loses nothing.
  std::vector<std::unique_ptr<CVORNLayerInfo>> owned;
  std::vector<CVORNLayerInfo*> infos, opening;
  SVORNLayersDialogState state;
};

using Calls = std::vector<std::pair<int32_t, bool>>;

TEST(LayersDialogStepsTest, OpeningPercentage) {
  const struct {
    double value;
    // In floating point 0.29 * 100 comes out just below 29, so simply cutting it off would give
    // 28, while rounding halves up would turn 0.505 into 51. The expected 29 and 50 rule out both.
    int percent;
  } cases[] = {{0.505, 50}, {0.29, 29}, {0.57, 57}, {1.0, 100}, {0.0, 0}};
  for (auto const& c : cases) {
    EXPECT_EQ(VORNOpeningTransparency(true, true, c.value).percent, c.percent) << c.value;
    EXPECT_TRUE(VORNOpeningTransparency(true, true, c.value).use);
  }
  // Without a main frame the two other arguments do not count: the answer is off and 50, not on
  // and 29.
  const SVORNOpeningTransparency none = VORNOpeningTransparency(false, true, 0.29);
  EXPECT_FALSE(none.use);
  EXPECT_EQ(none.percent, 50);
}

TEST(LayersDialogStepsTest, ApplyOkAndCancel) {
  // Layers at opening visible, hidden, visible; each row a run of steps and what it gives.
  enum eStep { eApply, eOk, eCancel };
  const struct {
    char const* name;
    std::vector<std::pair<eStep, std::vector<bool>>> steps;
    bool panelTicked;  // the panel ticked before the steps
    // One log over all steps of the row. In "all off, apply, cancel" Apply hides 10 and 12 but not
    // 11, which is hidden already, and Cancel shows just those two again.
    Calls calls;
    // Only Apply redraws by itself. OK and Cancel report a change through their result and leave
    // this count as it was.
    int redraws;
    bool result;  // of the last step
  } cases[] = {
      {"ok without change", {{eOk, {true, false, true}}}, false, {}, 0, false},
      {"ok applies what differs", {{eOk, {false, false, true}}}, false, {{10, false}}, 0, true},
      {"apply then ok", {{eApply, {true, true, false}}, {eOk, {true, true, false}}}, false,
       {{11, true}, {12, false}}, 1, false},
      {"apply twice, one redraw each", {{eApply, {false, false, true}}, {eApply, {false, true, true}}},
       false, {{10, false}, {11, true}}, 2, true},
      {"apply without change", {{eApply, {true, false, true}}}, false, {}, 0, false},
      {"all off, apply, cancel", {{eApply, {false, false, false}}, {eCancel, {}}}, false,
       {{10, false}, {12, false}, {10, true}, {12, true}}, 1, true},
      {"cancel without change", {{eCancel, {}}}, false, {}, 0, false},
      {"transparency on ok", {{eOk, {true, false, true}}}, true, {}, 0, true},
      {"transparency on apply", {{eApply, {true, false, true}}}, true, {}, 1, true},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    SLayers layers({true, false, true});
    CFakeHost host;
    // Taken before the panel is ticked, so the opening state is off at 50 percent in every row.
    layers.state.opening = VORNOpeningTransparency(true, host.use, host.value);
    host.panelChecked = c.panelTicked;
    bool result = false;
    for (auto const& [step, marks] : c.steps) {
      if (step == eApply) result = VORNLayersDialogApply(layers.state, marks, host);
      if (step == eOk) result = VORNLayersDialogFinishOk(layers.state, marks, host);
      if (step == eCancel) result = VORNLayersDialogRestore(layers.state, host);
    }
    EXPECT_EQ(host.calls, c.calls);
    EXPECT_EQ(host.redraws, c.redraws);
    EXPECT_EQ(result, c.result);
    if (c.panelTicked) {
      EXPECT_TRUE(host.use);  // stored in the main frame
      // Apply remembers the panel; the end with OK does not.
      EXPECT_EQ(host.PanelChanged(), c.steps.back().first == eOk);
    }
    // The working copy follows the document.
    std::vector<bool> after;
    for (auto* info : layers.infos) after.push_back(info->visible);
    // Cancel rows carry no marks, so there is nothing to compare the working copy with.
    if (c.steps.back().first == eApply) {
      EXPECT_EQ(after, c.steps.back().second);
    }
  }
}

TEST(LayersDialogStepsTest, CancelGivesTheTransparencyBackThroughWholePercent) {
  SLayers layers({});
  CFakeHost host;
  host.use = true;
  host.value = 0.505;
  layers.state.opening = VORNOpeningTransparency(true, host.use, host.value);
  // The opening state holds 50, not 0.505, so the restore writes 0.5 and counts that as a change
  // although no step ran before it.
  EXPECT_TRUE(VORNLayersDialogRestore(layers.state, host));
  EXPECT_TRUE(host.use);
  EXPECT_DOUBLE_EQ(host.value, 0.5);
  EXPECT_EQ(host.panelPercent, 50);

  // An applied change of the switch is taken back too.
  host.use = false;
  // The value is 0.5 by now, so the switch alone makes this answer true.
  EXPECT_TRUE(VORNLayersDialogRestore(layers.state, host));
  EXPECT_TRUE(host.use);
  // Unchanged since: false.
  EXPECT_FALSE(VORNLayersDialogRestore(layers.state, host));
}

TEST(LayersDialogStepsTest, FailuresAndMissingParts) {
  {  // A document without layers changes only the transparency.
    SLayers layers({});
    CFakeHost host;
    host.panelChecked = true;
    // The ticked panel alone makes the answer true; the empty marks match the empty list.
    EXPECT_TRUE(VORNLayersDialogFinishOk(layers.state, {}, host));
    EXPECT_TRUE(host.calls.empty());
  }
  {  // The second read failed: the restore skips every layer.
    SLayers layers({true, true}, false);
    CFakeHost host;
    layers.state.opening = VORNOpeningTransparency(true, host.use, host.value);
    EXPECT_TRUE(VORNLayersDialogApply(layers.state, {false, false}, host));
    // Drops what Apply logged, so that the check below sees the calls of the restore alone.
    host.calls.clear();
    EXPECT_FALSE(VORNLayersDialogRestore(layers.state, host));
    EXPECT_TRUE(host.calls.empty());
  }
  {  // A missing entry is an empty line every step skips; marks shorter than the list too.
    SLayers layers({true, true, true});
    layers.infos[1] = nullptr;
    CFakeHost host;
    layers.state.opening = VORNOpeningTransparency(true, host.use, host.value);
    EXPECT_TRUE(VORNLayersDialogApply(layers.state, {false, false}, host));
    EXPECT_EQ(host.calls, (Calls{{10, false}}));
    host.calls.clear();
    EXPECT_TRUE(VORNLayersDialogRestore(layers.state, host));
    EXPECT_EQ(host.calls, (Calls{{10, true}}));
  }
  {  // Without a main frame the transparency is left alone.
    SLayers layers({});
    CFakeHost host;
    host.hasFrame = false;
    host.panelChecked = true;
    host.use = true;
    // The panel differs from what it remembered, yet without a main frame that is no change: the
    // answer is false and nothing is redrawn.
    EXPECT_FALSE(VORNLayersDialogApply(layers.state, {}, host));
    EXPECT_FALSE(VORNLayersDialogRestore(layers.state, host));
    EXPECT_TRUE(host.use);
    EXPECT_EQ(host.redraws, 0);
  }
}

}  // namespace
