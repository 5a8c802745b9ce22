/*
 * Exercises the model behind the layer filter panel without any window. Each test builds
 * CLayerRecords, hands the pointer array to SetLayers, and then reads the outcome from the model's
 * answers or from the visible flags of the records. The records stay owned by the fixture, and
 * GetEnabledFlags writes through those pointers, so they must live as long as the model uses them.
 * The layer map is keyed by a record's index and holds target layer numbers.
 */
#include <gtest/gtest.h>

#include "layer_filter_model.h"
#include "layer_records.h"
#include "remap_layers_model.h"

namespace {

using convert_test::CLayerRecords;
using Switches = CVORNLayerFilterModel::SMapSwitches;

TEST(LayerFilterModel, HasLayerMapNeedsEveryCondition) {
  CLayerRecords layers{{0, 1}, {1, 2}};
  // By position the switches are: filter on, remapping allowed, remap box present, remap box
  // ticked. The last one counts only when the third is true.
  const Switches on{true, true, true, true};
  struct SCase {
    char const* name;
    Switches switches;
    bool withLayers;
    CVORNLayerFilterModel::LayerMap map;
    bool expected;
  };
  // Each row expecting false differs from the first row in one condition, so a failure names the
  // broken rule. The record of index 1 has layer 2, hence {1, 2} moves nothing and does not count
  // as a map.
  const SCase cases[] = {
      {"all hold", on, true, {{1, 7}}, true},
      {"no remap box, so its state does not count", {true, true, false, false}, true, {{1, 7}},
       true},
      {"filter off", {false, true, true, true}, true, {{1, 7}}, false},
      {"remapping not allowed", {true, false, true, true}, true, {{1, 7}}, false},
      {"remap box clear", {true, true, true, false}, true, {{1, 7}}, false},
      {"no layers", on, false, {{1, 7}}, false},
      {"empty map", on, true, {}, false},
      {"map onto the own number", on, true, {{1, 2}}, false},
      {"map onto a negative target", on, true, {{1, -1}}, false},
      {"map of an index without a record", on, true, {{9, 7}}, false},
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.name);
    CVORNLayerFilterModel model;
    if (c.withLayers) model.SetLayers(layers.Count(), layers.Array());
    model.GetLayerMap() = c.map;
    EXPECT_EQ(model.HasLayerMap(c.switches), c.expected);
  }
}

TEST(LayerFilterModel, AnAllAutoRemapLeavesNoLayerMap) {
  CLayerRecords layers{{0, 1}, {1, 2}};
  CVORNLayerFilterModel model;
  model.SetLayers(layers.Count(), layers.Array());
  // An entry from an earlier remap. It is cleared before the refill, so what is left comes from
  // the remap model alone, and layers on "Auto" contribute nothing.
  model.GetLayerMap() = {{0, 5}};
  CVORNRemapLayersModel remap(layers.Count(), layers.Array());
  remap.SetAllAuto();
  model.GetLayerMap().clear();
  remap.GetUserTargets(model.GetLayerMap());
  EXPECT_TRUE(model.GetLayerMap().empty());
  EXPECT_FALSE(model.HasLayerMap({true, true, true, true}));
}

TEST(LayerFilterModel, TargetLayerIsTheMapsOrTheOwnLayer) {
  CLayerRecords layers{{0, 1}, {1, 2}};
  CVORNLayerFilterModel model;
  model.SetLayers(layers.Count(), layers.Array());
  // The key is the index, not the layer number: index 1 goes to 40, while index 0 has no entry and
  // keeps its own layer 1.
  model.GetLayerMap() = {{1, 40}};
  EXPECT_EQ(model.GetTargetLayer(nullptr), -1);
  EXPECT_EQ(model.GetTargetLayer(&layers[1]), 40);
  EXPECT_EQ(model.GetTargetLayer(&layers[0]), 1);
}

TEST(LayerFilterModel, EnabledFlagsGoByIndexIntoTheCallersRecords) {
  CLayerRecords own{{10, 1}, {11, 2}, {12, 3}};
  CVORNLayerFilterModel model;
  model.SetLayers(own.Count(), own.Array());

  // The caller's records in another order, one without a match; the rows tick 10 and 12.
  CLayerRecords caller{{12, 3, 0, false}, {99, 9, 0, false}, {10, 1, 0, false}, {11, 2}};
  // Rows pair with the model's own records by position, then the caller's records are looked up by
  // index: 12 takes the third row, 10 the first, 11 the second. The record of 11 starts enabled,
  // which shows that a clear row is written too.
  ASSERT_TRUE(model.GetEnabledFlags({true, false, true}, caller.Count(), caller.Array()));
  EXPECT_EQ(own.Flags(), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(caller.Flags(), (std::vector<bool>{true, false, true, false}));

  // The panel's own array: the rows are stored and that is all.
  ASSERT_TRUE(model.GetEnabledFlags({false, true, true}, own.Count(), own.Array()));
  EXPECT_EQ(own.Flags(), (std::vector<bool>{false, true, true}));
}

TEST(LayerFilterModel, EnabledFlagsRefuseWhatHasNoRecords) {
  CLayerRecords own{{10, 1}};
  CLayerRecords caller{{10, 1, 0, false}};
  CVORNLayerFilterModel model;
  EXPECT_FALSE(model.GetEnabledFlags({true}, caller.Count(), caller.Array()));  // no layers
  model.SetLayers(own.Count(), own.Array());
  EXPECT_FALSE(model.GetEnabledFlags({true}, 0, caller.Array()));
  EXPECT_FALSE(model.GetEnabledFlags({true}, -3, caller.Array()));
  EXPECT_FALSE(model.GetEnabledFlags({true}, 1, nullptr));
  // The caller's record started clear and the row was ticked, so any write by a refused call would
  // show here.
  EXPECT_FALSE(caller[0].visible);
  EXPECT_TRUE(own[0].visible);
}

TEST(LayerFilterModel, RowsThatDoNotPairWithTheRecordsCountAsClear) {
  // While the filter is off the list is empty: every flag is cleared, in both arrays; a list
  // of another length pairs with nothing either.
  for (std::vector<bool> const& rows : {std::vector<bool>{}, std::vector<bool>{true, true, true}}) {
    CLayerRecords own{{10, 1}, {11, 2}};
    CLayerRecords caller{{11, 2}, {10, 1}};
    CVORNLayerFilterModel model;
    model.SetLayers(own.Count(), own.Array());
    // A length that does not fit is no failure: with 0 or 3 rows for 2 records the call still
    // answers true and clears flags that started enabled.
    ASSERT_TRUE(model.GetEnabledFlags(rows, caller.Count(), caller.Array()));
    EXPECT_EQ(own.Flags(), (std::vector<bool>{false, false})) << rows.size();
    EXPECT_EQ(caller.Flags(), (std::vector<bool>{false, false})) << rows.size();
  }
}

TEST(LayerFilterModel, RowLabelsCarryTheFileSuffixOnlyForSeveralFiles) {
  CLayerRecords layers{{0, 3}, {1, 3, 1}};
  layers[1].fileId = 1;
  CVORNLayerFilterModel model;
  model.SetLayers(layers.Count(), layers.Array());
  // The argument is the number of files. Above one, the zero-based fileId is shown counting from
  // 1.
  wxArrayString one = model.GetRowLabels(1);
  ASSERT_EQ(one.size(), 2u);
  EXPECT_EQ(one[0], "3");
  EXPECT_EQ(one[1], "3 [datatype=1] ");
  wxArrayString two = model.GetRowLabels(2);
  EXPECT_EQ(two[0], "3  [File = 1]");
  // The datatype label already ends in a blank and the suffix brings two more, hence three blanks
  // here.
  EXPECT_EQ(two[1], "3 [datatype=1]   [File = 2]");
}

}  // namespace
