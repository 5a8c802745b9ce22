// Reference cycles and references to structures the file does not hold.

#include <gtest/gtest.h>

#include <set>

#include "gdsii_test_support.h"
#include "polygon.h"
#include "probe_runner.h"
#include "reference.h"

namespace {

using namespace gdsii_test;

struct Cell {
  char const* name;
  std::vector<char const*> references;
};

// Builds one structure per cell, in the order given. Each gets its own square, 10 units further
// right than the last, and then its references, so that no structure is empty. The names are not
// checked against the list, which lets a cell refer to itself or to a later one.
Bytes CellsFile(std::vector<Cell> const& cells) {
  Gds g;
  g.OpenLibrary();
  int x = 0;
  for (Cell const& c : cells) {
    g.BgnStr(c.name).Boundary(1, 0, Square(x, 0, 5));
    for (char const* r : c.references) g.Sref(r, 100, 0);
    g.EndStr();
    x += 10;
  }
  g.EndLib();
  return g.bytes;
}

// The names of the references of a structure that stay unresolved.
std::set<std::string> Unresolved(Loaded& l, char const* structure) {
  std::set<std::string> out;
  SVORN2DBaseStructure* s = l.Structure(structure);
  // A structure that was not found gives an empty set, the same as one whose references all
  // resolve. The tests expect a name in the set, so they fail in both cases.
  for (int i = 0; s != nullptr && i < s->numChildren; ++i) {
    auto* ref = dynamic_cast<SVORN2DBaseReference*>(s->children[i]);
    if (ref != nullptr && ref->referencedEntity == nullptr) out.insert(ref->referenceName);
  }
  return out;
}

// Loading cuts each cycle at one reference, which keeps its name but gets no target. With A to B
// and B to A, A stays the top and B's reference to A is the one cut. With T over them the walk is
// T, B, A, so A's reference to B closes the cycle although A comes before B in the file.
TEST(GdsiiCycles, TheClosingReferenceStaysUnresolvedAndIsWrittenBack) {
  struct Case {
    char const* id;
    std::vector<Cell> cells;
    std::vector<std::string> tops;
    char const* closing;  // the structure whose reference closes the cycle
    char const* target;
  } const cases[] = {
      {"A and B", {{"A", {"B"}}, {"B", {"A"}}}, {"A"}, "B", "A"},
      {"A B C", {{"A", {"B"}}, {"B", {"C"}}, {"C", {"A"}}}, {"A"}, "C", "A"},
      {"T over A and B", {{"T", {"B"}}, {"A", {"B"}}, {"B", {"A"}}}, {"T"}, "A", "B"},
      {"A on itself", {{"A", {"A"}}}, {"A"}, "A", "A"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    const Bytes file = CellsFile(c.cells);
    auto l = LoadBytes(file);
    EXPECT_EQ(l->Tops(), c.tops);
    EXPECT_EQ(Unresolved(*l, c.closing), std::set<std::string>{c.target});
    const Saved s = SaveDocument(l->doc.get(), Options());
    ASSERT_EQ(s.result, 1);
    const auto lines = Lines(s.bytes);
    // The cut reference must be written as well: "T over A and B" has three references, so three
    // SREF lines are expected.
    size_t references = 0;
    for (Cell const& cell : c.cells) references += cell.references.size();
    EXPECT_EQ(static_cast<size_t>(std::count(lines.begin(), lines.end(), "SREF")), references);

    // Through the probe: the saved file reads as the original does.
    TempPath in("cycle.gds"), out("cycle_out.gds");
    WriteBytes(in.path(), file);
    const ProbeRun first = RunProbe({in.path(), "--save", out.path()});
    const ProbeRun again = RunProbe({out.path()});
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.out, again.out);
  }
}

// EXT is named but never defined. In the second case the unresolved reference is all that TOP
// holds, so TOP must neither be dropped as empty nor lose its place as a top structure.
TEST(GdsiiCycles, AReferenceToAMissingStructureRoundTrips) {
  struct Case {
    char const* id;
    bool withShape;
  } const cases[] = {{"beside a shape", true}, {"alone in its structure", false}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Gds g;
    g.OpenLibrary().BgnStr("TOP");
    if (c.withShape) g.Boundary(1, 0, Square(0, 0, 5));
    g.Sref("EXT", 7, 8).EndStr().EndLib();
    auto l = LoadBytes(g.bytes);
    EXPECT_EQ(Unresolved(*l, "TOP"), std::set<std::string>{"EXT"});
    const Saved s = SaveDocument(l->doc.get(), Options());
    EXPECT_EQ(s.result, 1);
    auto again = LoadBytes(s.bytes);
    EXPECT_EQ(again->Tops(), std::vector<std::string>{"TOP"});
    EXPECT_EQ(Unresolved(*again, "TOP"), std::set<std::string>{"EXT"});
    const auto lines = Lines(s.bytes);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "SNAME EXT"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "XY 7 8"), lines.end());
  }
}

// Loading leaves the closing reference without a target, but a document built in memory can have
// both pointers set. Saving follows A to B and back to A here and still has to come to an end.
TEST(GdsiiCycles, ACyclicDocumentBuiltInMemorySavesAndEnds) {
  CVORN2DApplicationInterface doc;
  doc.StartReadingFile("made");
  SVORN2DBaseStructure* a = NewStructure(doc, "A", {});
  SVORN2DBaseStructure* b = NewStructure(doc, "B", {});
  auto reference = [&doc](SVORN2DBaseStructure* target) {
    auto* r = Make<SVORN2DBaseEntityReference>(doc, BaseEntityEntityReference);
    r->referencedEntity = target;
    double xy[2] = {1, 1};
    r->SetXYCoords(2, xy);
    return static_cast<SVORN2DBaseEntity*>(r);
  };
  Adopt(doc, *a, {reference(b)});
  Adopt(doc, *b, {reference(a)});
  a->referenced = b->referenced = true;
  AddLibrary(doc, {a, b});
  const Saved s = SaveDocument(&doc, Options());
  EXPECT_EQ(s.result, 1);
  // The file is filled up to whole blocks of 2048 bytes.
  EXPECT_EQ(s.bytes.size() % 2048, 0u);
}

}  // namespace
