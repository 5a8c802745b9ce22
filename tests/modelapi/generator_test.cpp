// The dithering's random generator: one linear congruential state for the whole library,
// starting at 0 when the library is loaded. This executable holds only these tests, so the
// first draw is the first one of the library.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "document.h"

namespace {

// A draw with bounds 0 and 1 is 1 - state / 2^32, exactly, so it tells the state it used.
uint32_t StateOfUnitDraw(double value) {
  return static_cast<uint32_t>((1.0 - value) * 4294967296.0);
}

uint32_t NextState(uint32_t s) { return s * 1664525u + 1013904223u; }

TEST(Generator, SequenceFromTheLibraryLoadAndSharedByThreads) {
  CVORN2DApplicationInterface doc;

  // The first four draws after loading, and the states behind them.
  struct Draw {
    double value;
    uint32_t state;
  };
  const Draw first[] = {
      {0.7639320271555334, 1013904223u},
      {0.721433091443032, 1196435762u},
      {0.18046624003909528, 3519870697u},
      {0.3321331022307277, 2868466484u},
  };
  for (size_t i = 0; i < std::size(first); ++i) {
    SCOPED_TRACE("draw " + std::to_string(i));
    double v = -1;
    ASSERT_TRUE(doc.GetRandomDouble(v, 0, 1));
    EXPECT_DOUBLE_EQ(v, first[i].value);
    EXPECT_EQ(StateOfUnitDraw(v), first[i].state);
  }

  // Two threads drawing at once take each step of the one sequence exactly once.
  constexpr int kPerThread = 100000;
  std::vector<uint32_t> seen[2];
  auto draw = [&doc](std::vector<uint32_t>& out) {
    out.reserve(kPerThread);
    for (int i = 0; i < kPerThread; ++i) {
      double v = 0;
      doc.GetRandomDouble(v, 0, 1);
      out.push_back(StateOfUnitDraw(v));
    }
  };
  std::thread a(draw, std::ref(seen[0]));
  std::thread b(draw, std::ref(seen[1]));
  a.join();
  b.join();

  std::vector<uint32_t> all(seen[0]);
  all.insert(all.end(), seen[1].begin(), seen[1].end());
  std::vector<uint32_t> expected;
  uint32_t s = first[3].state;
  for (int i = 0; i < 2 * kPerThread; ++i) expected.push_back(s = NextState(s));
  std::sort(all.begin(), all.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_TRUE(std::adjacent_find(all.begin(), all.end()) == all.end()) << "a state was drawn twice";
  EXPECT_EQ(all, expected);
}

}  // namespace
