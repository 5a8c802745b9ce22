/*
 * Checks the rules of remapping without the dialog: which layer number a record is written to,
 * which layers collide, which page of rows is shown, and what goes back to the caller. A test sets
 * types and targets by position in the array, then asks for effective targets, conflicts or the
 * user's map, which is keyed by layer index. A record's enabled flag matters throughout, since a
 * disabled layer has no target and cannot collide. Scrolling and paging are static functions that
 * work on plain numbers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layer_records.h"
#include "remap_layers_model.h"

namespace {

using convert_test::CLayerRecords;
using convert_test::SLayer;
using Model = CVORNRemapLayersModel;

TEST(RemapLayersModel, EffectiveTargetsFollowTheMappingType) {
  // The records cover the cases in turn: "Auto", "User Set", disabled, and a negative index, which
  // gets no mapping entry and falls back to its own number.
  CLayerRecords layers{{0, 1}, {1, 2}, {2, 3, 0, false}, {-1, 4}};
  Model model(layers.Count(), layers.Array());
  model.SetMappingType(1, Model::eMappingUserSet);
  model.SetTarget(1, 70);
  model.SetTarget(0, 80);  // kept, but "Auto" writes the own number
  EXPECT_EQ(model.GetTargetId(&layers[0]), 1);
  EXPECT_EQ(model.GetTargetId(&layers[1]), 70);
  EXPECT_EQ(model.GetTargetId(&layers[2]), -1);  // disabled
  EXPECT_EQ(model.GetTargetId(&layers[3]), 4);   // no entry in the maps
  EXPECT_EQ(model.GetTargetId(nullptr), -1);

  // Targets are clamped to the spin range.
  model.SetTarget(1, 40000);
  // The range is 0 to 32767, so 40000 ends at the top and -5 below ends at 0.
  EXPECT_EQ(model.GetTargetId(&layers[1]), 32767);
  model.SetTarget(1, -5);
  EXPECT_EQ(model.GetTargetId(&layers[1]), 0);
}

TEST(RemapLayersModel, TwoDatatypesOfOneLayerConflictExactly) {
  CLayerRecords layers{{0, 5, 0}, {1, 5, 1}};
  Model model(layers.Count(), layers.Array());
  // Nothing was changed by the user: both records are on "Auto" with layer 5, so the datatype does
  // not keep them apart.
  Model::SConflicts conflicts = model.CheckConflicts();
  EXPECT_EQ(conflicts.text,
            "WARNING: Layers 5 and 5 [datatype=1]  are mapped into the same layer 5.\n");
  EXPECT_EQ(conflicts.pairs, 1);
  // A disabled layer has the target -1 and drops out of the comparison, which leaves no pair and
  // an empty text.
  model.SetEnabled(1, false);
  EXPECT_EQ(model.CheckConflicts().pairs, 0);
  EXPECT_EQ(model.CheckConflicts().text, "");
}

TEST(RemapLayersModel, UserTargetsConflictWithOwnNumbersOfEnabledLayersOnly) {
  CLayerRecords layers{{0, 1}, {1, 2}, {2, 3, 0, false}};
  Model model(layers.Count(), layers.Array());
  model.SetMappingType(0, Model::eMappingUserSet);
  // Layer 1 is sent to 2, where the second layer already sits by its own number; a user target is
  // thus compared with "Auto" layers as well.
  model.SetTarget(0, 2);
  EXPECT_EQ(model.CheckConflicts().text,
            "WARNING: Layers 1 and 2 are mapped into the same layer 2.\n");
  model.SetTarget(0, 3);  // the layer with number 3 is disabled
  EXPECT_EQ(model.CheckConflicts().pairs, 0);
}

TEST(RemapLayersModel, ThreeLayersOnOneTargetGiveOneLinePerPairInOrder) {
  // Positions 2 and 3 are sent to layer 1, where position 0 already is, while position 1 stays
  // alone on 9. The pairs come out by position: 0 with 2, 0 with 3, then 2 with 3.
  CLayerRecords layers{{0, 1}, {1, 9}, {2, 2}, {3, 3}};
  Model model(layers.Count(), layers.Array());
  for (int position : {2, 3}) {
    model.SetMappingType(position, Model::eMappingUserSet);
    model.SetTarget(position, 1);
  }
  EXPECT_EQ(model.CheckConflicts().text,
            "WARNING: Layers 1 and 2 are mapped into the same layer 1.\n"
            "WARNING: Layers 1 and 3 are mapped into the same layer 1.\n"
            "WARNING: Layers 2 and 3 are mapped into the same layer 1.\n");
}

TEST(RemapLayersModel, ConflictListStopsAtAThousandLines) {
  std::vector<SLayer> records;
  for (int16_t d = 0; d < 256; ++d) records.push_back({d, 5, d});
  CLayerRecords layers(records);
  Model model(layers.Count(), layers.Array());
  // With no targets given, each layer starts from its own number, so all 256 stay on layer 5.
  model.SetAllUserSet();
  Model::SConflicts conflicts = model.CheckConflicts();
  // 256 layers on one target make 256 * 255 / 2 = 32640 pairs. The count covers all of them even
  // though the text does not.
  EXPECT_EQ(conflicts.pairs, 32640);
  size_t lines = 0;
  for (char c : conflicts.text) lines += c == '\n';
  // A thousand pairs are listed and one closing line reports the remaining 32640 - 1000 = 31640.
  EXPECT_EQ(lines, 1001u);
  const std::string last =
      "WARNING: 31640 further pairs of layers are mapped into the same layers.\n";
  ASSERT_GE(conflicts.text.size(), last.size());
  EXPECT_EQ(conflicts.text.substr(conflicts.text.size() - last.size()), last);
  EXPECT_EQ(conflicts.text.rfind("WARNING: Layers 5 and 5 [datatype=1]  are", 0), 0u);
}

TEST(RemapLayersModel, EveryLayerOnOneTargetIsCountedWithoutListingEveryPair) {
  std::vector<SLayer> records;
  // 32767 is the largest number of layers the 16-bit count can express.
  for (int32_t i = 0; i < 32767; ++i) records.push_back({i, static_cast<int16_t>(i)});
  CLayerRecords layers(records);
  Model model(layers.Count(), layers.Array());
  model.SetAllUserSet();
  for (int i = 0; i < layers.Count(); ++i) model.SetTarget(i, 7);
  Model::SConflicts conflicts = model.CheckConflicts();
  // That is 536821761 pairs, far too many to build a line for each; the count must not depend on
  // listing them.
  EXPECT_EQ(conflicts.pairs, int64_t{32767} * 32766 / 2);
  // Bounds the text at 1001 lines of 120 characters, so the limit on lines holds here too.
  EXPECT_LT(conflicts.text.size(), 1001u * 120u);
}

TEST(RemapLayersModel, PagingAndScrollingKeepTheFirstIndexWithinTheLayers) {
  struct SCase {
    int layers;
    int start;
    std::vector<Model::eScrollRequest> requests;
    int thumb;
    int first;
    int rows;
  };
  using R = Model;
  // The columns are layers, start, requests, thumb position, expected first index and expected
  // rows. With 25 layers the first index ends at 25 - 10 = 15; with ten or fewer it stays 0. Top
  // and Bottom move by one, from 3 to 2 or 4.
  const SCase cases[] = {
      {25, 0, {R::eScrollPageDown, R::eScrollPageDown}, 0, 15, 10},
      {25, 0, {R::eScrollThumb}, 15, 15, 10},
      {25, 0, {R::eScrollThumb}, 24, 15, 10},
      {25, 15, {R::eScrollLineDown}, 0, 15, 10},
      {25, 3, {R::eScrollBottom}, 0, 4, 10},
      {25, 3, {R::eScrollTop}, 0, 2, 10},
      {25, 0, {R::eScrollLineUp}, 0, 0, 10},
      {25, 15, {R::eScrollPageUp, R::eScrollPageUp}, 0, 0, 10},
      {4, 0, {R::eScrollPageDown}, 0, 0, 4},
      {10, 0, {R::eScrollLineDown}, 0, 0, 10},
      {0, 0, {}, 0, 0, 0},
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.layers << " layers from " << c.start);
    int first = c.start;
    // Scroll keeps no state: its result is fed back as the start of the next request, so two
    // page-downs go 0, 10, 15.
    for (Model::eScrollRequest request : c.requests) first = Model::Scroll(c.layers, first, request, c.thumb);
    EXPECT_EQ(first, c.first);
    Model::SPage page;
    ASSERT_TRUE(Model::PageAt(c.layers, first, page));
    EXPECT_EQ(page.first, c.first);
    EXPECT_EQ(page.rows, c.rows);
  }
  EXPECT_EQ(Model::ScrollRange(4), 10);
  EXPECT_EQ(Model::ScrollRange(25), 25);
  Model::SPage page;
  // A first index must lie below the number of layers; 25 is one too far. The case with no layers
  // above is the exception, where 0 gives a page of no rows.
  EXPECT_FALSE(Model::PageAt(25, 25, page));
  EXPECT_FALSE(Model::PageAt(25, -1, page));
  // With no layers the check passes.
  Model empty(0, nullptr);
  EXPECT_EQ(empty.CheckConflicts().pairs, 0);
}

TEST(RemapLayersModel, PreviousMapAndAllAutoRestoreTheMappedTargets) {
  CLayerRecords layers{{0, 5}, {1, 6}};
  Model model(layers.Count(), layers.Array());
  // Index 77 belongs to no record, and its entry has no effect on the layers that exist.
  model.SetPreviousMap({{0, 9}, {77, 3}});
  Model::eMappingType type;
  int16_t target = 0;
  ASSERT_TRUE(model.GetMapping(0, type, target));
  EXPECT_EQ(type, Model::eMappingUserSet);
  EXPECT_EQ(target, 9);
  EXPECT_EQ(model.GetTargetId(&layers[0]), 9);

  model.SetAllAuto();
  ASSERT_TRUE(model.GetMapping(0, type, target));
  EXPECT_EQ(type, Model::eMappingAuto);
  EXPECT_EQ(target, 9);  // shown greyed
  EXPECT_EQ(model.GetTargetId(&layers[0]), 5);

  // Setting "Auto" for one layer resets its stored target to the own number 5, whereas SetAllAuto
  // above left the 9 in place.
  model.SetMappingType(0, Model::eMappingAuto);  // the row's own "Auto"
  ASSERT_TRUE(model.GetMapping(0, type, target));
  EXPECT_EQ(target, 5);
}

TEST(RemapLayersModel, UserTargetsHoldOnlyUserSetLayers) {
  CLayerRecords layers{{0, 1}, {1, 2}, {-4, 3}, {3, 4}};
  Model model(layers.Count(), layers.Array());
  model.SetMappingType(1, Model::eMappingUserSet);
  model.SetTarget(1, 20);
  model.SetMappingType(2, Model::eMappingUserSet);  // negative index: no mapping at all
  model.SetMappingType(3, Model::eMappingUserSet);
  // The old value for index 1 must be replaced by 20, which shows that an existing entry is
  // overwritten.
  Model::LayerMap targets{{1, 99}};
  model.GetUserTargets(targets);
  // Index 3 was made "User Set" without a target, so it carries its own number 4. Index 0 is on
  // "Auto" and index -4 has no mapping, so neither appears.
  EXPECT_EQ(targets, (Model::LayerMap{{1, 20}, {3, 4}}));
}

TEST(RemapLayersModel, EnabledFlagsGoByPositionElseByTheFirstEqualIndex) {
  CLayerRecords dialog{{10, 1, 0, false}, {11, 2, 0, true}, {10, 1, 0, true}};
  Model model(dialog.Count(), dialog.Array());
  // Position 0 matches; position 1 has another index (goes to index 10's first record, clear);
  // index 11 at position 2 is found by index; 50 has no match; position 3 lies beyond.
  CLayerRecords caller{{10, 1}, {10, 1}, {11, 2, 0, false}, {50, 5, 0, true}};
  ASSERT_TRUE(model.CopyEnabledFlags(caller.Count(), caller.Array()));
  // The repeated index 10 matters: position 1 of the caller takes the clear flag of the first such
  // record, not the set flag of the one at position 2. Index 50 keeps the flag it had.
  EXPECT_EQ(caller.Flags(), (std::vector<bool>{false, false, true, true}));

  // The model's own array is refused, as are a null array, a count of zero and a model without
  // layers.
  EXPECT_FALSE(model.CopyEnabledFlags(dialog.Count(), dialog.Array()));
  EXPECT_FALSE(model.CopyEnabledFlags(caller.Count(), nullptr));
  EXPECT_FALSE(model.CopyEnabledFlags(0, caller.Array()));
  Model empty(0, nullptr);
  EXPECT_FALSE(empty.CopyEnabledFlags(caller.Count(), caller.Array()));
}

}  // namespace
