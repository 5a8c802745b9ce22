// Layers: dense indices in creation order, ids (file, layer, datatype), records copied out,
// status changes, children-layer sets, and the 16-bit limits.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "document_fixtures.h"

using namespace doc_test;

namespace {

struct Scenario {
  std::string id;
  std::function<void(Doc&)> run;
};

std::vector<int> ChildrenLayersOf(E const& e) {
  if (!e.childrenLayersSet) return {};
  return std::vector<int>(e.childrenLayers, e.childrenLayers + e.numChildrenLayers);
}

TEST(Layers, CreateFindAndCopy) {
  const Scenario scenarios[] = {
      {"a duplicate id gives -1 and changes nothing",
       [](Doc& doc) {
         EXPECT_EQ(doc.CreateLayer(5, true, "five", nullptr, 0, 0, LayerInfoCodec), 0);
         EXPECT_EQ(doc.CreateLayer(5, false, "again", nullptr, 0, 0, LayerInfoCodec), -1);
         EXPECT_EQ(doc.GetNumLayers(0), 1);
         CVORNLayerInfo info;
         CVORNLayerInfo* out[1] = {&info};
         ASSERT_TRUE(doc.GetLayerInfos(1, out, false, 0));
         EXPECT_STREQ(info.name, "five");
         EXPECT_TRUE(info.visible);
       }},
      {"the file id tells file layers apart",
       [](Doc& doc) {
         EXPECT_EQ(doc.StartReadingFile("a"), 0);
         EXPECT_EQ(doc.CreateLayer(-1, true, nullptr, nullptr, 1, 0, LayerInfoCodec), 1);
         EXPECT_EQ(doc.CreateLayer(-1, true, nullptr, nullptr, 0, 0, LayerInfoCodec), -1);
       }},
      {"inserting entities",
       [](Doc& doc) {
         doc.StartReadingFile("a");
         E* e = Rect(doc, 0, 0, 1, 1);
         EXPECT_FALSE(doc.InsertEntityIntoLayer(-2, e, -1, 0));
         EXPECT_FALSE(doc.InsertEntityIntoLayer(3, nullptr, -1, 0));
         // Layer -1 of the current file is its file layer.
         ASSERT_TRUE(doc.InsertEntityIntoLayer(-1, e, -1, 0));
         EXPECT_EQ(e->qlnLayerId, 0);
         EXPECT_EQ(e->layer, -1);
         // Another file's id makes the layer there; the entity keeps the current file id.
         ASSERT_TRUE(doc.InsertEntityIntoLayer(7, true, "seven", e, 4, 2));
         EXPECT_EQ(e->qlnLayerId, 1);
         EXPECT_EQ(e->fileId, 0);
         EXPECT_EQ(e->layer, 7);
         EXPECT_EQ(doc.SetLayerStatus(false, {4, 7, 2}, true, false, nullptr, false, nullptr), 1);
         // An existing layer keeps its visibility and name.
         doc.SetLayerVisibility(1, false);
         ASSERT_TRUE(doc.InsertEntityIntoLayer(7, true, "other", e, 4, 2));
         CVORNLayerInfo first, info;
         CVORNLayerInfo* out[2] = {&first, &info};
         doc.GetLayerInfos(2, out, false, 0);
         EXPECT_EQ(info.index, 1);
         EXPECT_FALSE(info.visible);
         EXPECT_STREQ(info.name, "seven");
         EXPECT_EQ(info.kind, LayerInfoImplicit);
         SVORNBaseEntity* base = e;
         doc.DeleteBaseEntity(base);
       }},
      {"file layers count unless flag 0x1 leaves them out",
       [](Doc& doc) {
         doc.StartReadingFile("gerber");
         doc.CreateLayer(10, true, "top", nullptr, 0, 0, LayerInfoCodec);
         doc.CreateLayer(11, true, "bottom", nullptr, 0, 0, LayerInfoCodec);
         EXPECT_EQ(doc.GetNumLayers(1), 2);
         EXPECT_EQ(doc.GetNumLayers(0), 3);
       }},
      {"by id: file, then layer, then datatype, negatives first",
       [](Doc& doc) {
         const SVORNCompositeLayerId made[] = {{1, 5, 0}, {0, 3, 1}, {0, -1, 0},
                                               {0, 3, 0}, {1, -1, 0}, {0, -5, 0}};
         for (auto const& id : made)
           doc.CreateLayer(id.layer, true, nullptr, nullptr, id.fileId, id.datatype,
                           LayerInfoCodec);
         const int byIdIndex[] = {5, 2, 3, 1, 4, 0};
         CVORNLayerInfo infos[6];
         CVORNLayerInfo* out[6];
         for (int i = 0; i < 6; ++i) out[i] = &infos[i];
         ASSERT_TRUE(doc.GetLayerInfos(6, out, true, 0));
         for (int i = 0; i < 6; ++i) {
           SCOPED_TRACE(i);
           EXPECT_EQ(infos[i].index, byIdIndex[i]);
           SVORNCompositeLayerId id = made[byIdIndex[i]];
           EXPECT_EQ(infos[i].fileId, id.fileId);
           EXPECT_EQ(infos[i].layer, id.layer);
           EXPECT_EQ(infos[i].datatype, id.datatype);
         }
         ASSERT_TRUE(doc.GetLayerInfos(6, out, false, 0));
         for (int i = 0; i < 6; ++i) EXPECT_EQ(infos[i].index, i);
         // A null slot takes no record, and the walk does not move past it.
         infos[1].index = 99;
         CVORNLayerInfo* gappy[3] = {&infos[0], nullptr, &infos[1]};
         ASSERT_TRUE(doc.GetLayerInfos(3, gappy, false, 0));
         EXPECT_EQ(infos[0].index, 0);
         EXPECT_EQ(infos[1].index, 99);
         EXPECT_FALSE(doc.GetLayerInfos(0, out, false, 0));
         EXPECT_FALSE(doc.GetLayerInfos(3, nullptr, false, 0));
       }},
      {"the array form cuts names to nameLength - 1 letters",
       [](Doc& doc) {
         doc.StartReadingFile("a");
         doc.CreateLayer(12, false, "metal", "M1 top", 0, 0, LayerInfoCodec);
         short numbers[1] = {0};
         bool visible[1] = {true};
         char name[8] = "xxxxxxx";
         char text[8] = "xxxxxxx";
         char* names[1] = {name};
         char* texts[1] = {text};
         // Flag 0x1 passes over the file layer, so entry 0 is layer 12.
         ASSERT_TRUE(doc.GetLayerInfos(1, numbers, visible, 4, names, texts, 1));
         EXPECT_EQ(numbers[0], 12);
         EXPECT_FALSE(visible[0]);
         EXPECT_STREQ(name, "met");
         EXPECT_STREQ(text, "M1 ");
         EXPECT_FALSE(doc.GetLayerInfos(1, nullptr, visible, 4, names, texts, 0));
       }},
      {"status by name at layer -2, found or created one above the largest number",
       [](Doc& doc) {
         doc.StartReadingFile("a");
         doc.CreateLayer(4, true, "via", nullptr, 0, 0, LayerInfoCodec);
         doc.CreateLayer(9, true, "pad", nullptr, 0, 0, LayerInfoCodec);
         EXPECT_EQ(doc.SetLayerStatus(false, {0, -2, 0}, false, false, nullptr, false, "pad"), 2);
         CVORNLayerInfo info;
         CVORNLayerInfo* out[1] = {&info};
         doc.GetLayerInfos(1, out, true, 1);  // by id: layer 4 first
         EXPECT_EQ(info.layer, 4);
         EXPECT_EQ(doc.SetLayerStatus(false, {1, -2, 0}, true, false, nullptr, false, "pad"), -1);
         EXPECT_EQ(doc.SetLayerStatus(true, {0, -2, 0}, true, false, "t", false, "new"), 3);
         EXPECT_EQ(doc.SetLayerStatus(false, {0, 10, 0}, true, false, nullptr, false, nullptr), 3);
       }},
      {"status by index and by id",
       [](Doc& doc) {
         doc.CreateLayer(1, true, "a", nullptr, 0, 0, LayerInfoCodec);
         EXPECT_FALSE(doc.SetLayerStatus(5, true, false, nullptr, false, nullptr));
         EXPECT_TRUE(doc.SetLayerStatus(0, false, true, "shown", true, nullptr));
         EXPECT_FALSE(doc.SetLayerVisibility(5, true));
         EXPECT_EQ(doc.SetLayerStatus(true, {0, 2, 0}, true, false, nullptr, true, "b"), 1);
         CVORNLayerInfo infos[2];
         CVORNLayerInfo* out[2] = {&infos[0], &infos[1]};
         doc.GetLayerInfos(2, out, false, 0);
         EXPECT_FALSE(infos[0].visible);
         EXPECT_STREQ(infos[0].text, "shown");
         EXPECT_EQ(infos[0].name, nullptr);
         EXPECT_EQ(infos[1].kind, LayerInfoStatus);
         EXPECT_STREQ(infos[1].name, "b");
       }},
  };
  for (auto const& s : scenarios) {
    SCOPED_TRACE(s.id);
    Doc doc;
    s.run(doc);
  }
}

// A structure holding a polygon on index 3 and a reference to a structure whose children lie
// on indices 1 and 3.
TEST(Layers, ChildrenLayersGatherWhatLiesBelow) {
  Doc doc;
  doc.StartReadingFile("a");  // index 0: the file layer; layer numbers 1, 2, 3 get 1, 2, 3
  for (short layer : {1, 2, 3})
    doc.CreateLayer(layer, true, nullptr, nullptr, 0, 0, LayerInfoCodec);
  auto onLayer = [&](E* e, short layer) {
    doc.InsertEntityIntoLayer(layer, e, -1, 0);
    return e;
  };
  auto* inner =
      Structure(doc, {onLayer(Rect(doc, 0, 0, 1, 1), 1), onLayer(Rect(doc, 0, 0, 2, 2), 3)});
  auto* outer = Structure(doc, {onLayer(Rect(doc, 0, 0, 3, 3), 3), Ref(doc, inner, 5, 5)});
  auto* library = Library(doc, {outer, inner});
  auto* polygonOnly = Library(doc, {Rect(doc, 0, 0, 1, 1)});
  doc.AddEntity(library, VORNEntityCategoryMain);
  doc.AddEntity(polygonOnly, VORNEntityCategoryMain);
  EXPECT_TRUE(doc.EndReadingFile(false));

  const std::vector<int> expected{1, 3};
  EXPECT_EQ(ChildrenLayersOf(*inner), expected);
  EXPECT_EQ(ChildrenLayersOf(*outer->children[1]), expected);
  EXPECT_EQ(ChildrenLayersOf(*outer), expected);
  EXPECT_EQ(ChildrenLayersOf(*library), expected);
  // A library takes its children's lists, not their own layers: a polygon has no list.
  EXPECT_FALSE(polygonOnly->childrenLayersSet);
  // Every entity without a layer is filed on its file's layer -1.
  EXPECT_EQ(library->qlnLayerId, 0);
  EXPECT_EQ(outer->children[1]->qlnLayerId, 0);
  EXPECT_EQ(doc.GetNumLayers(0), 4);
}

// Containers whose shapes lie on many layers, in scrambled order with repeats: each list is
// every index below it, ascending and once, whether it holds a few, exactly six or more (the
// lists a run builds hold their first indices in place and move to the heap beyond).
TEST(Layers, ChildrenLayersOfManyLayersAreAscendingAndUnique) {
  Doc doc;
  doc.StartReadingFile("a");
  for (short layer = 1; layer <= 14; ++layer)
    doc.CreateLayer(layer, true, nullptr, nullptr, 0, 0, LayerInfoCodec);
  auto arrayOf = [&](std::vector<E*> const& children) {
    E** array =
        doc.CreateArrayOf2DEntityPointers(static_cast<int>(children.size()), BaseEntityNone);
    std::copy(children.begin(), children.end(), array);
    return array;
  };
  auto holding = [&](std::vector<E*> const& children) {
    auto* s = Structure(doc, {});
    s->children = arrayOf(children);
    s->numChildren = static_cast<int32_t>(children.size());
    return s;
  };
  auto shapesOn = [&](std::vector<short> const& layers) {
    std::vector<E*> shapes;
    for (short layer : layers) {
      E* rect = Rect(doc, 0, 0, layer, layer);
      doc.InsertEntityIntoLayer(layer, rect, -1, 0);
      shapes.push_back(rect);
    }
    return shapes;
  };
  struct Case {
    std::vector<short> layers;
    std::vector<int> expected;
  };
  const std::vector<Case> cases{
      {{5, 2, 5, 2}, {2, 5}},
      {{6, 5, 4, 3, 2, 1, 1, 6}, {1, 2, 3, 4, 5, 6}},
      {{7, 3, 3, 11, 1, 9, 5, 12, 2, 2, 8, 4, 10, 6, 14, 13, 1},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
      {{14, 13, 12, 11, 10, 9, 8}, {8, 9, 10, 11, 12, 13, 14}},
  };
  std::vector<SVORN2DBaseStructure*> structures;
  std::vector<E*> placements;
  for (Case const& c : cases) {
    structures.push_back(holding(shapesOn(c.layers)));
    placements.push_back(Ref(doc, structures.back(), 0, 0));
  }
  // One structure places them all: its list is the union of theirs.
  auto* outer = holding(placements);
  std::vector<E*> all(structures.begin(), structures.end());
  all.push_back(outer);
  auto* library = Library(doc, {});
  library->children = arrayOf(all);
  library->numChildren = static_cast<int32_t>(all.size());
  doc.AddEntity(library, VORNEntityCategoryMain);
  EXPECT_TRUE(doc.EndReadingFile(false));

  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(ChildrenLayersOf(*structures[i]), cases[i].expected) << "case " << i;
  std::vector<int> union_;
  for (int index = 1; index <= 14; ++index) union_.push_back(index);
  EXPECT_EQ(ChildrenLayersOf(*outer), union_);
}

// A deep and wide hierarchy: a chain of 3,000 structures, each placing later ones, some with a
// shape on a layer and some empty; and a ring of 300 structures placed from the middle of the
// chain, each placing the next and two leaves of its own. Every chain structure's list is the
// union of its shape's layer and its placed structures' lists. The ring is walked from its
// first member, whose placement by the last one is the cycle that is refused, so each member
// has the layers of the members after it. The run keeps its bookkeeping for the path and the
// empty answers only: entities leave it while the ring stays on the path, and a member whose
// mark got lost would be walked again without end.
TEST(Layers, ChildrenLayersOfADeepSharedHierarchyAreComplete) {
  Doc doc;
  doc.StartReadingFile("a");
  for (short layer : {1, 2, 3})
    doc.CreateLayer(layer, true, nullptr, nullptr, 0, 0, LayerInfoCodec);
  constexpr int kCount = 3000;
  constexpr int kRingFrom = kCount / 2;
  constexpr int kRing = 300;
  // Own layer index of chain structure i (0: no shape) and the structures it places.
  auto ownLayer = [](int i) { return i % 4 == 0 || i >= kCount - 40 ? 0 : i % 3 + 1; };
  auto placed = [](int i) {
    std::vector<int> next;
    if (i >= kCount - 40) return next;  // the last ones are empty leaves
    for (int step : {1, 2 + i % 5, 37}) {
      if (i + step < kCount) next.push_back(i + step);
    }
    return next;
  };
  auto setChildren = [&](E* to, std::vector<E*> const& children) {
    E** array =
        doc.CreateArrayOf2DEntityPointers(static_cast<int>(children.size()), BaseEntityNone);
    for (size_t k = 0; k < children.size(); ++k) array[k] = children[k];
    if (auto* structure = dynamic_cast<SVORN2DBaseStructure*>(to)) {
      structure->children = array;
      structure->numChildren = static_cast<int32_t>(children.size());
    } else if (auto* library = dynamic_cast<SVORN2DBaseLibrary*>(to)) {
      library->children = array;
      library->numChildren = static_cast<int32_t>(children.size());
    }
  };
  auto onLayer = [&](short layer) {
    E* rect = Rect(doc, 0, 0, 1, 1);
    doc.InsertEntityIntoLayer(layer, rect, -1, 0);
    return rect;
  };
  std::vector<SVORN2DBaseStructure*> s(kCount);
  for (auto& each : s) each = Structure(doc, {});
  // Ring members and their leaves are made in turn, so that their addresses interleave.
  std::vector<SVORN2DBaseStructure*> ring(kRing);
  std::vector<E*> all(s.begin(), s.end());
  for (int j = 0; j < kRing; ++j) {
    ring[j] = Structure(doc, {});
    all.push_back(ring[j]);
    auto* empty = Structure(doc, {});
    auto* leaf = Structure(doc, {onLayer(j == 0 ? 1 : 2)});
    all.push_back(empty);
    all.push_back(leaf);
    ring[j]->children = ChildArray(doc, {Ref(doc, empty, 0, 0), Ref(doc, leaf, 0, 0)});
    ring[j]->numChildren = 2;
  }
  for (int j = 0; j < kRing; ++j) {
    std::vector<E*> children(ring[j]->children, ring[j]->children + 2);
    children.push_back(Ref(doc, ring[(j + 1) % kRing], 0, 0));
    if (j == kRing - 1) children.push_back(onLayer(3));
    delete[] ring[j]->children;
    setChildren(ring[j], children);
  }
  for (int i = 0; i < kCount; ++i) {
    std::vector<E*> children;
    if (ownLayer(i) != 0) children.push_back(onLayer(static_cast<short>(ownLayer(i))));
    for (int j : placed(i)) children.push_back(Ref(doc, s[j], 0, 0));
    if (i == kRingFrom) children.push_back(Ref(doc, ring[0], 0, 0));
    if (!children.empty()) setChildren(s[i], children);
  }
  auto* library = Library(doc, {});
  setChildren(library, all);
  doc.AddEntity(library, VORNEntityCategoryMain);
  // The layer rules alone: the exact boxes of such a lattice of placements take exponential
  // time, and they are not what this test is about.
  doc.GetLayerIDsFromChildren(false);

  auto sorted = [](std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  for (int j = 0; j < kRing; ++j) {
    const std::vector<int> expected = j == 0 ? std::vector<int>{1, 2, 3} : std::vector<int>{2, 3};
    ASSERT_EQ(sorted(ChildrenLayersOf(*ring[j])), expected) << "ring member " << j;
  }
  // The expected lists, from the last structure to the first (each places later ones only).
  std::vector<std::vector<int>> expected(kCount);
  for (int i = kCount - 1; i >= 0; --i) {
    std::vector<int> set;
    if (ownLayer(i) != 0) set.push_back(ownLayer(i));
    for (int j : placed(i)) set.insert(set.end(), expected[j].begin(), expected[j].end());
    if (i == kRingFrom) set.insert(set.end(), {1, 2, 3});
    set = sorted(set);
    set.erase(std::unique(set.begin(), set.end()), set.end());
    expected[i] = set;
  }
  for (int i = 0; i < kCount; ++i) {
    ASSERT_EQ(sorted(ChildrenLayersOf(*s[i])), expected[i]) << "structure " << i;
    ASSERT_EQ(s[i]->childrenLayersSet, !expected[i].empty()) << "structure " << i;
  }
}

// Inserting remembers the layers it found lately; once the layer maps are emptied, an insert
// on such a layer makes it again and gets its new index.
TEST(Layers, InsertAfterTheLayersWereDroppedFindsTheNewIndex) {
  const Scenario drops[] = {
      {"the entity list cleared with its layers", [](Doc& doc) { doc.ClearEntityList(true); }},
      {"children layers worked out again with reassignment",
       [](Doc& doc) { EXPECT_TRUE(doc.GetLayerIDsFromChildren(true)); }},
      {"the contents attached to another document",
       [](Doc& doc) {
         Doc target;
         EXPECT_TRUE(doc.AttachToInterface(&target, 0));
       }},
  };
  for (auto const& s : drops) {
    SCOPED_TRACE(s.id);
    Doc doc;
    doc.StartReadingFile("a");
    E* e = Rect(doc, 0, 0, 1, 1);
    ASSERT_TRUE(doc.InsertEntityIntoLayer(5, e, -1, 0));
    ASSERT_EQ(e->qlnLayerId, 1);
    s.run(doc);
    ASSERT_EQ(doc.GetNumLayers(0), 0);
    // The layer is made anew, now the first one.
    ASSERT_TRUE(doc.InsertEntityIntoLayer(5, e, -1, 0));
    EXPECT_EQ(e->qlnLayerId, 0);
    EXPECT_EQ(doc.FindLayerIndex({0, 5, 0}), 0);
    EXPECT_EQ(doc.GetNumLayers(0), 1);
    SVORNBaseEntity* base = e;
    doc.DeleteBaseEntity(base);
  }
}

TEST(Layers, SixteenBitLimits) {
  {
    SCOPED_TRACE("layer indices");
    Doc doc;
    for (int i = 0; i < 32767; ++i)
      ASSERT_EQ(doc.CreateLayer(static_cast<short>(i % 30000), true, nullptr, nullptr,
                                static_cast<short>(i / 30000), 0, LayerInfoCodec),
                i);
    EXPECT_EQ(doc.CreateLayer(100, true, nullptr, nullptr, 5, 0, LayerInfoCodec), -1);
    E* e = Rect(doc, 0, 0, 1, 1);
    EXPECT_FALSE(doc.InsertEntityIntoLayer(100, e, 5, 0));
    EXPECT_TRUE(doc.InsertEntityIntoLayer(7, e, 0, 0));
    EXPECT_EQ(e->qlnLayerId, 7);
    SVORNBaseEntity* base = e;
    doc.DeleteBaseEntity(base);
  }
  {
    SCOPED_TRACE("layer numbers made by name");
    Doc doc;
    doc.CreateLayer(32767, true, "top", nullptr, 0, 0, LayerInfoCodec);
    EXPECT_EQ(doc.SetLayerStatus(true, {0, -2, 0}, true, false, nullptr, false, "next"), -1);
    EXPECT_EQ(doc.GetNumLayers(0), 1);
  }
  {
    SCOPED_TRACE("file ids");
    Doc doc;
    for (int i = 0; i < 32768; ++i) ASSERT_EQ(doc.StartReadingFile("f"), i);
    EXPECT_EQ(doc.GetCurrentFileId(), 32767);
    EXPECT_EQ(doc.StartReadingFile("f"), -1);
    EXPECT_EQ(doc.GetCurrentFileId(), 32767);
  }
}

}  // namespace
