// The lists of the structure windows without their windows: a structures control's entries and
// selection clamping, the Structures dialog's structures and labels, the "Info..." counts,
// extents and title, and the chooser's preselection rule.

#include <gtest/gtest.h>

#include "structure_fixtures.h"
#include "structure_lists.h"

using namespace structures_test;
using Strings = std::vector<std::string>;

namespace {

// A library with TOP1 (placing A and B), A and B, and beside it a tool and a bare structure.
struct STopOneFile {
  // The tool stands between A and B so that skipping it shows: B must be entry 3, not 4. BARE lies
  // in the document beside the library and must not be listed at all.
  STopOneFile() {
    top1 = Named(doc, "TOP1");
    a = Named(doc, "A");
    b = Named(doc, "B");
    SetChildren(doc, top1, {Ref(doc, a, 0, 0), Ref(doc, b, 0, 0)});
    auto* tool = Tool(doc, nullptr, {Point(doc, 0, 0)});
    auto* library = Library(doc, {top1, a, tool, b});
    bare = Named(doc, "BARE");
    ReadFile(doc, {library, bare});
  }
  Doc doc;
  SVORN2DBaseStructure *top1, *a, *b, *bare;
};

}  // namespace

TEST(StructureChoiceList, ListsLibraryStructuresWithTheirMarks) {
  STopOneFile f;
  CVORNStructureChoiceList list;
  ASSERT_TRUE(list.Fill(&f.doc, false));
  EXPECT_EQ(Texts(list.Labels()), (Strings{"<Whole File>", "TOP1   (TOP)", "A", "B"}));
  EXPECT_EQ(list.StructureAt(1), f.top1);
  EXPECT_EQ(list.StructureAt(3), f.b);
  // Entry 0 is "<Whole File>" and stands for no structure. It answers null just as an index past
  // the end does, so a caller cannot tell the two apart by the pointer.
  EXPECT_EQ(list.StructureAt(0), nullptr);
  EXPECT_EQ(list.StructureAt(4), nullptr);
  EXPECT_EQ(list.EntryOf(f.a), 2);
  EXPECT_EQ(list.EntryOf(f.bare), -1);
  // The count leaves out "<Whole File>", so four entries give 3. With true, only the structures
  // marked TOP are counted.
  EXPECT_EQ(list.CountStructures(false), 3);
  EXPECT_EQ(list.CountStructures(true), 1);

  ASSERT_TRUE(list.Fill(&f.doc, true));
  EXPECT_EQ(Texts(list.Labels()), (Strings{"<Whole File>", "TOP1   (TOP)"}));
  // The count covers what is listed, not what the document holds. After a TOP-only fill even the
  // unfiltered count is 1.
  EXPECT_EQ(list.CountStructures(false), 1);
}

TEST(StructureChoiceList, TwoLibrariesAreListedLibraryAfterLibrary) {
  Doc doc;
  auto* l1 = LibraryOf(doc, {Named(doc, "L1a"), Named(doc, "L1b")});
  auto* l2 = LibraryOf(doc, {Named(doc, "L2a")});
  ReadFile(doc, {l1, l2});
  CVORNStructureChoiceList list;
  ASSERT_TRUE(list.Fill(&doc, false));
  EXPECT_EQ(Texts(list.Labels()),
            (Strings{"<Whole File>", "L1a   (TOP)", "L1b   (TOP)", "L2a   (TOP)"}));
}

TEST(StructureChoiceList, SelectionClampsToTheList) {
  STopOneFile f;
  CVORNStructureChoiceList list;
  ASSERT_TRUE(list.Fill(&f.doc, false));
  // Four entries make 0 to 3 valid. An index beyond the end goes to 0 and not to the nearest
  // entry, so 4 gives 0 rather than 3.
  const struct {
    int asked, selected;
  } cases[] = {{-5, 0}, {0, 0}, {2, 2}, {3, 3}, {4, 0}, {1000, 0}};
  for (auto const& c : cases) EXPECT_EQ(list.ClampPosition(c.asked), c.selected) << c.asked;
  list.Clear();
  // Without entries there is no position to fall back on, so the answer is -1 even for 0.
  EXPECT_EQ(list.ClampPosition(0), -1);
  EXPECT_EQ(list.ClampPosition(-5), -1);
}

TEST(StructureChoiceList, NothingToListGivesAnEmptyChoice) {
  CVORNStructureChoiceList list;
  // A failed fill leaves the list without "<Whole File>" too. An empty list therefore means that
  // there is no content to choose from, while a library without structures still gives that one
  // entry.
  EXPECT_FALSE(list.Fill(nullptr, false));
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.CountStructures(false), 0);
  EXPECT_EQ(list.StructureAt(1), nullptr);

  Doc empty;
  EXPECT_FALSE(list.Fill(&empty, false));
  EXPECT_TRUE(list.IsEmpty());

  // A document with a library but no structures: "<Whole File>" alone.
  Doc noStructures;
  // OUTSIDE stands beside the empty library and is not listed, as entries come from the children
  // of libraries.
  ReadFile(noStructures, {Library(noStructures, {}), Named(noStructures, "OUTSIDE")});
  ASSERT_TRUE(list.Fill(&noStructures, false));
  EXPECT_EQ(Texts(list.Labels()), (Strings{"<Whole File>"}));
  EXPECT_EQ(list.CountStructures(false), 0);
}

TEST(StructureChoiceList, NamesCrossAsLatin1AndStayArguments) {
  Doc doc;
  auto* unnamedTop = Named(doc, "");
  auto* unnamedRef = Structure(doc, {});  // no name at all
  SetChildren(doc, unnamedTop, {Ref(doc, unnamedRef, 0, 0)});
  // The byte E4 is Latin-1 and must come out as the two UTF-8 bytes C3 A4. The percent sign and
  // the ampersand must pass through unchanged, so a name may not be used as a format string.
  auto* library = LibraryOf(doc, {Named(doc, "Z\xe4hler"), Named(doc, "50%&s"), unnamedTop,
                                  unnamedRef});
  ReadFile(doc, {library});
  CVORNStructureChoiceList list;
  ASSERT_TRUE(list.Fill(&doc, false));
  EXPECT_EQ(Texts(list.Labels()),
            (Strings{"<Whole File>", "Z\xc3\xa4hler   (TOP)", "50%&s   (TOP)",
                     "Unnamed Structure   (TOP)", "Unnamed Structure"}));
}

TEST(StructureChoiceList, LongNamesAreListedWhole) {
  Doc doc;
  const std::string longName(60000, 'n');
  auto* library = LibraryOf(doc, {Named(doc, longName.c_str())});
  ReadFile(doc, {library});
  CVORNStructureChoiceList list;
  ASSERT_TRUE(list.Fill(&doc, false));
  ASSERT_EQ(list.EntryCount(), 2);
  // The mark adds 8 characters: three spaces and the five of "(TOP)". The name is at index 1,
  // behind "<Whole File>", and must not be cut by a fixed buffer.
  EXPECT_EQ(list.Labels()[1].length(), longName.size() + 8);
}

// --- the Structures dialog

TEST(CollectStructures, ListsTheLibrariesStructuresOrTheGivenOnes) {
  // T places A twice and B by a 3 x 2 array, in this order.
  Doc doc;
  auto* t = Named(doc, "T");
  auto* a = Named(doc, "A");
  auto* b = Named(doc, "B");
  // The repeated placements must not repeat entries. A is placed twice and B six times, yet each
  // is listed once, because the list follows the library's children and not the references.
  SetChildren(doc, t, {Ref(doc, a, 0, 0), Ref(doc, a, 5, 0), Array(doc, b, 3, 2, {0, 0, 3, 0, 0, 2})});
  auto* library = Library(doc, {t, a, b});
  ReadFile(doc, {library});

  SVORNBaseEntity* whole[] = {library};
  std::vector<SVORN2DBaseStructure*> all = CollectStructures(1, whole);
  ASSERT_EQ(all.size(), 3u);
  Strings labels;
  for (auto* s : all) labels.push_back(StructureListLabel(s).utf8_string());
  EXPECT_EQ(labels, (Strings{"T (TOP)", "A", "B"}));

  // The view draws A alone: the list holds A by its name.
  SVORNBaseEntity* onlyA[] = {a};
  std::vector<SVORN2DBaseStructure*> one = CollectStructures(1, onlyA);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(StructureListLabel(one[0]), "A");

  EXPECT_TRUE(CollectStructures(0, whole).empty());
  EXPECT_TRUE(CollectStructures(1, nullptr).empty());
}

TEST(CollectStructures, UnnamedStructuresAndBadTopLists) {
  Doc doc;
  auto* emptyTop = Named(doc, "");
  auto* emptyRef = Named(doc, "");
  SetChildren(doc, emptyTop, {Ref(doc, emptyRef, 0, 0)});
  auto* tool = Tool(doc, nullptr, {});
  auto* nameless = Structure(doc, {});
  ReadFile(doc, {emptyTop, emptyRef, tool, nameless});
  // An unnamed structure has three spaces before the mark, where a named one such as T has a
  // single space in this list.
  EXPECT_EQ(StructureListLabel(emptyTop), "Unnamed Structure   (TOP)");
  EXPECT_EQ(StructureListLabel(emptyRef), "Unnamed Structure");
  // The title treats the two unnamed cases differently: an empty name stays empty, while a missing
  // name gets the substitute text. The list label uses the substitute for an empty name as well.
  EXPECT_EQ(StructureInfoTitle(emptyTop), "Structure: ");
  EXPECT_EQ(StructureInfoTitle(nameless), "Structure: Unnamed Structure");

  // No library among the top entities: the structures among them, never the tool.
  SVORNBaseEntity* top[] = {emptyTop, tool, nullptr, emptyRef, nameless};
  // Of the five entries the tool and the null are skipped, which leaves three structures.
  EXPECT_EQ(CollectStructures(5, top).size(), 3u);
}

// --- "Info..."

TEST(StructureInfo, CountsDirectChildrenByKind) {
  Doc doc;
  auto* aperture = Aperture(doc, {Rect(doc, 0, 0, 1, 1)});
  auto* flashed1 = Point(doc, 0, 0);
  auto* flashed2 = Point(doc, 1, 0);
  // A point with a flash aperture is counted as an aperture and no longer as a point. Of the three
  // points here, two become apertures and one stays a point.
  flashed1->flashAperture = aperture;
  flashed2->flashAperture = aperture;
  auto* plain = Point(doc, 2, 0);
  auto* s = Named(doc, "S");
  SetChildren(doc, s, {flashed1, plain, flashed2});
  ReadFile(doc, {Library(doc, {s}), aperture});

  const SVORNStructureCounts c = CountElements(s);
  EXPECT_EQ(c.apertures, 2);
  EXPECT_EQ(c.points, 1);
  EXPECT_EQ(c.polygons + c.polylines + c.texts + c.references + c.arcs + c.circles, 0);
  // Children are grouped by kind, so the plain point between the two flashed ones does not split
  // them into separate items.
  EXPECT_EQ(Texts(StructureItems(s)), (Strings{"APERTURES: 2 instances", "POINTS: 1 instance"}));
}

TEST(StructureInfo, EmptyStructureAndUnresolvedReference) {
  Doc doc;
  auto* empty = Named(doc, "EMPTY");
  auto* broken = Named(doc, "BROKEN");
  auto* dangling = Array(doc, nullptr, 2, 2, {0, 0, 2, 0, 0, 2});
  dangling->CopyString(dangling->referenceName, "UNDEFINED");
  SetChildren(doc, broken, {dangling});
  // A child count without a child array counts as no children.
  auto* lying = Named(doc, "LYING");
  // The count claims seven children while the array pointer is null. The functions below must
  // check the pointer before they trust the count.
  lying->numChildren = 7;
  ReadFile(doc, {Library(doc, {empty, broken, lying})});

  for (auto* s : {empty, lying}) {
    const SVORNExtents e = StructureExtents(s);
    // A structure without children has extents of zero instead of an inverted or unset box.
    EXPECT_EQ(e.minX, 0.0);
    EXPECT_EQ(e.maxY, 0.0);
    const SVORNStructureCounts c = CountElements(s);
    EXPECT_EQ(c.references + c.polygons + c.points + c.apertures, 0);
    EXPECT_TRUE(StructureItems(s).empty());
    EXPECT_FALSE(HasStructureItems(s));
  }
  // The unresolved array still counts as one reference. It gives no tree item, since there is no
  // structure that the item could lead to.
  EXPECT_EQ(CountElements(broken).references, 1);
  EXPECT_TRUE(StructureItems(broken).empty());
  // The count is put back before doc goes out of scope, so its destruction never meets a count
  // without an array.
  lying->numChildren = 0;
}

TEST(StructureInfo, ExtentsInTheDocumentsUnits) {
  Doc doc;
  // The coordinate 10 times the unit 0.001 gives 0.01, and the format with three decimals prints
  // it as 0.010.
  doc.SetUnit(VORNUnitUser, 0.001, true);
  doc.SetCoordFormat2D(5, 3, true);
  auto* s = Named(doc, "SQUARE");
  SetChildren(doc, s, {Rect(doc, 0, 0, 10, 10)});
  ReadFile(doc, {Library(doc, {s})});
  const SVORNExtents e = StructureExtents(s);
  EXPECT_EQ(CoordinatePairText(e.minX, e.minY, &doc), "(0.000, 0.000)");
  EXPECT_EQ(CoordinatePairText(e.maxX, e.maxY, &doc), "(0.010, 0.010)");
}

TEST(StructureInfo, ReferencesToNonStructuresAreCountedButNotInTheTree) {
  Doc doc;
  auto* polygon = Rect(doc, 0, 0, 1, 1);
  auto* inner = Named(doc, "INNER");
  auto* library = Library(doc, {inner});
  auto* s = Named(doc, "S");
  auto* toPolygon = Ref(doc, polygon, 0, 0);
  auto* toLibrary = Ref(doc, library, 0, 0);
  SetChildren(doc, s, {toPolygon, toLibrary});
  auto* holder = Named(doc, "HOLDER");
  // The polygon also gets a place of its own in the file, so the reference to it is resolved and
  // differs from the dangling case. What keeps it out of the tree is that its target is not a
  // structure.
  SetChildren(doc, holder, {polygon});
  ReadFile(doc, {library, s, holder});
  EXPECT_EQ(CountElements(s).references, 2);
  EXPECT_TRUE(StructureItems(s).empty());
}

// --- the chooser's preselection

TEST(Preselection, SettingsSelectTheirEntries) {
  // The last TOP stands at position numTop, because entry 0 is "<Whole File>". With one TOP, the
  // first and the last are therefore both entry 1. Without any TOP the answer is -1 for each
  // setting from 0 to 2.
  const struct {
    int setting, numTop, position;
  } cases[] = {
      {0, 3, 0}, {1, 3, 1}, {2, 3, 3},     // TOP A, B, C
      {3, 3, 0}, {-1, 3, 0}, {99, 3, 0},   // stored values outside 0 to 2 act as 0
      {0, 0, -1}, {1, 0, -1}, {2, 0, -1},  // no TOP structure: the selection is left
      {2, 1, 1},
  };
  for (auto const& c : cases)
    EXPECT_EQ(PreselectionPosition(c.setting, c.numTop), c.position)
        << "setting " << c.setting << ", " << c.numTop << " TOP";
  EXPECT_EQ(ValidPreselection(2), 2);
  EXPECT_EQ(ValidPreselection(-1), 0);
  EXPECT_EQ(ValidPreselection(3), 0);
}
