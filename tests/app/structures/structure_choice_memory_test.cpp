// The Filters panel's memory of each view's structure choice, driving a recording chooser.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "structure_choice_memory.h"

namespace {

// A chooser of a fixed number of entries that records what it is asked.
class CRecordingChooser : public CVORNStructureChooser {
 public:
  // The calls are logged in order because the tests compare whole sequences. A null canvas is
  // logged too, so an unbind shows up as another "bind".
  void BindView(CVORNChildCanvas* canvas) override {
    bound = canvas;
    calls.push_back("bind");
  }
  bool IsTopOnly() override { return topOnly; }
  void SetTopOnly(bool t) override {
    topOnly = t;
    calls.push_back(t ? "top" : "all");
  }
  // Until the first Fill the chooser has no entries, and SelectStructure then refuses every index.
  // A test can therefore tell from a selection of 0 or more that a fill came first.
  void Fill(bool) override {
    entries = 4;
    calls.push_back("fill");
  }
  // With four entries, 0 to 3 are taken as asked, while -1 or 4 become 0. An empty chooser answers
  // -1 before anything is logged, so "select" in the log also proves that there were entries.
  int SelectStructure(int p) override {
    if (entries == 0) return -1;
    selected = (p < 0 || p >= entries) ? 0 : p;
    calls.push_back("select " + std::to_string(selected));
    return selected;
  }
  void Clear() override {
    entries = 0;
    selected = -1;
    calls.push_back("clear");
  }

  CVORNChildCanvas* bound = nullptr;
  bool topOnly = false;
  int entries = 0;
  int selected = -1;
  std::vector<std::string> calls;
};

// Views are only compared by address here.
CVORNChildCanvas* View(int k) {
  // The array is static so that View(0) gives the same address on each call and differs from
  // View(1). The pointers must never be dereferenced, and k must stay within 0 to 3.
  static char views[4];
  return reinterpret_cast<CVORNChildCanvas*>(&views[k]);
}

}  // namespace

TEST(StructureChoiceMemory, EachViewKeepsItsOwnChoice) {
  CVORNStructureChoiceMemory memory;
  CRecordingChooser chooser;
  ASSERT_TRUE(memory.SwitchTo(View(0), 10, true, chooser));
  EXPECT_EQ(chooser.selected, 0);  // a new view: "<Whole File>"
  // The choice is stored under the number 10. Switching to view 11 and back must bring back entry
  // 2 from there, since the chooser itself has moved on by then.
  ASSERT_TRUE(memory.Apply(View(0), 10, 2, false, chooser));

  ASSERT_TRUE(memory.SwitchTo(View(1), 11, true, chooser));
  EXPECT_EQ(chooser.bound, View(1));
  EXPECT_EQ(chooser.selected, 0);
  chooser.topOnly = true;  // the user ticks "Show TOP only" there
  ASSERT_TRUE(memory.Apply(View(1), 11, 1, true, chooser));

  ASSERT_TRUE(memory.SwitchTo(View(0), 10, true, chooser));
  EXPECT_FALSE(chooser.topOnly);
  EXPECT_EQ(chooser.selected, 2);
  ASSERT_TRUE(memory.SwitchTo(View(1), 11, true, chooser));
  EXPECT_TRUE(chooser.topOnly);
  EXPECT_EQ(chooser.selected, 1);
  EXPECT_EQ(memory.StructureIndexByView().at(10), 2);
  EXPECT_EQ(memory.TopOnlyByView().at(11), true);
}

// View 5 has no stored state, so the tick already set in the chooser is adopted and stored for it,
// together with entry 0.
TEST(StructureChoiceMemory, NewViewTakesThePresentTopOnlyState) {
  CVORNStructureChoiceMemory memory;
  CRecordingChooser chooser;
  chooser.topOnly = true;
  ASSERT_TRUE(memory.SwitchTo(View(2), 5, true, chooser));
  EXPECT_TRUE(chooser.topOnly);
  EXPECT_TRUE(memory.TopOnly());
  EXPECT_EQ(memory.StructureIndex(), 0);
  EXPECT_EQ(memory.TopOnlyByView().at(5), true);
}

TEST(StructureChoiceMemory, NegativeIndexRestoresAsWholeFile) {
  CVORNStructureChoiceMemory memory;
  CRecordingChooser chooser;
  // No fill has happened yet, so the chooser answers -1 to this selection. The switch below fills
  // four entries, -1 becomes entry 0, and that corrected value ends up in the map.
  memory.Apply(View(0), 1, -1, false, chooser);
  ASSERT_TRUE(memory.SwitchTo(View(0), 1, true, chooser));
  EXPECT_EQ(chooser.selected, 0);
  EXPECT_EQ(memory.StructureIndexByView().at(1), 0);
}

TEST(StructureChoiceMemory, SameViewOrNoDocumentChangesNothing) {
  CVORNStructureChoiceMemory memory;
  CRecordingChooser chooser;
  ASSERT_TRUE(memory.SwitchTo(View(0), 1, true, chooser));
  chooser.calls.clear();
  EXPECT_TRUE(memory.SwitchTo(View(0), 1, true, chooser));
  EXPECT_TRUE(chooser.calls.empty());

  // The third argument false stands for a view without a document. This case and the null canvas
  // must be refused before the chooser is touched, leaving view 0 current and no entry for number
  // 2.
  EXPECT_FALSE(memory.SwitchTo(View(1), 2, false, chooser));
  EXPECT_FALSE(memory.SwitchTo(nullptr, 3, true, chooser));
  EXPECT_TRUE(chooser.calls.empty());
  EXPECT_EQ(memory.CurrentCanvas(), View(0));
  EXPECT_EQ(memory.StructureIndexByView().count(2), 0u);
}

TEST(StructureChoiceMemory, ApplyRefillsOnlyWhenTopOnlyDiffers) {
  CVORNStructureChoiceMemory memory;
  CRecordingChooser chooser;
  EXPECT_FALSE(memory.Apply(nullptr, 1, 1, false, chooser));
  EXPECT_TRUE(chooser.calls.empty());

  // Entries are given by hand because this Apply must not fill: both sides have top-only off. With
  // no entries, "select 3" would be missing from the log.
  chooser.entries = 4;
  ASSERT_TRUE(memory.Apply(View(3), 7, 3, false, chooser));
  EXPECT_EQ(chooser.calls, (std::vector<std::string>{"bind", "select 3"}));
  chooser.calls.clear();
  ASSERT_TRUE(memory.Apply(View(3), 7, 1, true, chooser));
  // The tick changes from off to on, so the list is rebuilt. The selection comes last, as an index
  // has to be applied to the new list rather than the old one.
  EXPECT_EQ(chooser.calls, (std::vector<std::string>{"bind", "top", "fill", "select 1"}));
  EXPECT_EQ(memory.CurrentCanvas(), nullptr);  // applying does not switch the current view
}

TEST(StructureChoiceMemory, DetachUnbindsTheChooser) {
  CVORNStructureChoiceMemory memory;
  CRecordingChooser chooser;
  memory.SwitchTo(View(0), 1, true, chooser);
  // Detaching must also forget the current canvas. Otherwise the next switch to the same view
  // would count as no change and leave the chooser unbound.
  memory.Detach(chooser);
  EXPECT_EQ(memory.CurrentCanvas(), nullptr);
  EXPECT_EQ(chooser.bound, nullptr);
  EXPECT_EQ(chooser.selected, -1);
  // Attaching the same view again restores it rather than keeping a stale chooser.
  ASSERT_TRUE(memory.SwitchTo(View(0), 1, true, chooser));
  EXPECT_EQ(chooser.bound, View(0));
  EXPECT_EQ(chooser.selected, 0);
}
