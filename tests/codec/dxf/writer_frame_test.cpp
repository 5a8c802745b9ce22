// The file's frame and references as written: sections, blocks and their names, the LAYER
// table, INSERTs and arrays, flattening, partial saves, and the saves that must fail cleanly.

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "file_size_limit.h"
#include "dxf_section_records.h"
#include "dxf_writer_support.h"
#include "layer_info.h"

namespace dxf_test {
namespace {

constexpr double kPi = 3.141592653589793;

// The name is the value of the pair right after each "0 SECTION". Testing i + 1 against the size
// keeps that look-ahead inside the list and, unlike size() - 1, can't wrap around when the list is
// empty.
std::vector<std::string> Sections(Pairs const& pairs) {
  std::vector<std::string> out;
  for (size_t i = 0; i + 1 < pairs.size(); ++i) {
    if (pairs[i] == Pair{"0", "SECTION"}) out.push_back(pairs[i + 1].second);
  }
  return out;
}

// The pairs of one section, from its name to its ENDSEC.
Pairs Section(Pairs const& pairs, std::string const& name) {
  // Stays empty when the section is missing. Without a closing ENDSEC, the pairs run to the end of
  // the file.
  Pairs out;
  bool in = false;
  for (size_t i = 0; i < pairs.size(); ++i) {
    // The pair before must be "0 SECTION" because group 2 also carries the names of blocks, layers
    // and tables, so a match on the name alone could start in the wrong place.
    if (!in && pairs[i] == Pair{"2", name} && i > 0 && pairs[i - 1] == Pair{"0", "SECTION"}) {
      in = true;
      continue;
    }
    if (in && pairs[i] == Pair{"0", "ENDSEC"}) break;
    if (in) out.push_back(pairs[i]);
  }
  return out;
}

// The block names (group 2 after each BLOCK), and the names of every INSERT.
std::vector<std::string> Following(Pairs const& pairs, char const* entity) {
  // Takes a name only if group 2 comes directly after the entity's own pair; an entity that starts
  // with another group is passed over. Order and duplicates are kept, so the result also shows the
  // order of writing.
  std::vector<std::string> out;
  for (size_t i = 0; i + 1 < pairs.size(); ++i) {
    if (pairs[i] == Pair{"0", entity} && pairs[i + 1].first == "2")
      out.push_back(pairs[i + 1].second);
  }
  return out;
}

// Hands out a copy of the default options, so a test can change single fields without touching
// another save.
SDllSaveOptions Plain() { return SaveSetup().options; }

TEST(DxfWriterFrame, SectionsByContent) {
  {
    Doc d;
    d.Library({d.Structure("TOP", {d.Polyline({0, 0, 1, 0})}, false)});
    Saved s = SaveWith(d.doc, Plain());
    EXPECT_EQ(s.result, 1);
    // With no block to define and no layers listed, neither BLOCKS nor TABLES is written, not even
    // as an empty section.
    EXPECT_EQ(Sections(s.pairs), (std::vector<std::string>{"HEADER", "ENTITIES"}));
    SDllSaveOptions blocks = Plain();
    // The contents of TOP now move into a block, and ENTITIES keeps just an INSERT of it at the
    // origin. Angle and scale have their default values there and are left out.
    blocks.dxfTopStructuresAsBlocks = true;
    Saved b = SaveWith(d.doc, blocks);
    EXPECT_EQ(Sections(b.pairs), (std::vector<std::string>{"HEADER", "BLOCKS", "ENTITIES"}));
    EXPECT_EQ(Join(Section(b.pairs, "ENTITIES")),
              "0 INSERT|2 TOP|8 DEFAULT_LAYER|10 0.0|20 0.0|30 0.0");
  }
  {
    Doc d;
    // The two lines meet at (1, 0). Joined, their four end points become three vertices of one
    // POLYLINE, where two separate LINE records would otherwise stand.
    d.Library({d.Structure("TOP", {d.Polyline({0, 0, 1, 0}), d.Polyline({1, 0, 2, 0})}, false)});
    SDllSaveOptions connect = Plain();
    connect.connectPolylines = true;
    Saved s = SaveWith(d.doc, connect);
    Pairs entities = Section(s.pairs, "ENTITIES");
    EXPECT_EQ(Count(entities, "0", "POLYLINE"), 1);
    EXPECT_EQ(Count(entities, "0", "VERTEX"), 3);
  }
}

TEST(DxfWriterFrame, BlockWriter) {
  Doc d;
  SVORN2DBaseStructure* empty = d.Structure("E", {}, true);
  SVORN2DBasePolyline* hidden = d.Polyline({0, 0, 1, 1});
  hidden->qlnLayerId = 3;
  SVORN2DBaseStructure* filtered = d.Structure("F", {hidden}, true);
  SDXF_RecordInfo info;
  info.recordType = eDXF_BLOCK;
  // A structure without children makes WriteData return false, and no BLOCK header is left behind.
  Written e = WriteWith(&d.doc, [&](CDXF_File& f, CDXF_RecordCreator&) {
    CDXF_Record_BLOCK block(info, nullptr, f.GetWriter(), &f);
    return block.WriteData(empty, nullptr);
  });
  EXPECT_FALSE(e.result);
  EXPECT_TRUE(e.text.empty());
  Written r = WriteWith(&d.doc, [&](CDXF_File& f, CDXF_RecordCreator&) {
    // The only child of F lies on layer 3, which is hidden here. The filter is set before the
    // walk, and the walk comes before WriteData. The outcome differs from the childless structure
    // above: nothing is written, yet the result is true.
    f.traverser.filter.layerFilter = true;
    f.traverser.filter.layerVisibility[3] = false;
    SVORNBaseEntity* top[1] = {filtered};
    f.traverser.Traverse(1, top, nullptr);
    CDXF_Record_BLOCK block(info, nullptr, f.GetWriter(), &f);
    return block.WriteData(filtered, nullptr);
  });
  EXPECT_TRUE(r.result);
  EXPECT_TRUE(r.text.empty());
}

TEST(DxfWriterFrame, ToolsAndApertures) {
  Doc d;
  // A tool among a top structure's children, one among a block's, and a static tool of the
  // library: their children are written inline, the last as a block of its own.
  SVORN2DBaseStructure* inTop =
      d.Structure("T1", {d.Polyline({0, 0, 1, 0}), d.Polyline({5, 5, 6, 6})}, true, BaseEntityTool);
  SVORN2DBaseStructure* inBlock = d.Structure("T2", {d.Circle(0, 0, 1)}, true, BaseEntityTool);
  SVORN2DBaseStructure* block = d.Structure("B", {inBlock}, true);
  SVORN2DBaseStructure* staticTool = d.Structure("T3", {d.Circle(9, 9, 1)}, true, BaseEntityTool);
  SVORN2DBaseStructure* top =
      d.Structure("TOP", {inTop, d.Ref(block, 0, 0), d.Ref(staticTool, 1, 1)}, false);
  d.Library({block, staticTool, top});
  Saved s = SaveWith(d.doc, Plain());
  EXPECT_EQ(s.result, 1);
  // T1 and T2 are missing from the names because they are written inline, while T3 is reached
  // through a reference and so needs a block that its INSERT can name.
  EXPECT_EQ(Following(s.pairs, "BLOCK"), (std::vector<std::string>{"B", "T3", "TOP"}));
  Pairs entities = Section(s.pairs, "ENTITIES");
  // Both lines come from T1, whose children stand in ENTITIES as if they belonged to TOP directly.
  EXPECT_EQ(Count(entities, "0", "LINE"), 2);
  EXPECT_EQ(Following(entities, "INSERT"), (std::vector<std::string>{"B", "T3"}));
  Pairs blocks = Section(s.pairs, "BLOCKS");
  // One circle is T2's, written inside B, and the other is T3's, inside its own block.
  EXPECT_EQ(Count(blocks, "0", "CIRCLE"), 2);

  // An aperture written by itself gives one record per shape. The sum is checked, not the kind
  // chosen for each shape.
  auto* aperture = d.Make<SVORN2DBaseAperture>(BaseEntityAperture);
  aperture->numShapes = 3;
  aperture->shapes = d.doc.CreateArrayOf2DEntityPointers(3, BaseEntityNone);
  aperture->shapes[0] = d.Circle(0, 0, 1);
  aperture->shapes[1] = d.Polygon({0, 0, 1, 0, 1, 1, 0, 0});
  aperture->shapes[2] = d.Polyline({0, 0, 2, 2});
  Written a = WriteEntity(&d.doc, aperture);
  EXPECT_TRUE(a.result);
  EXPECT_EQ(Count(a.pairs, "0", "CIRCLE") + Count(a.pairs, "0", "POLYLINE") +
                Count(a.pairs, "0", "LINE"),
            3);
}

TEST(DxfWriterFrame, LayerTable) {
  Doc d;
  d.Library({d.Structure("TOP", {d.Polyline({0, 0, 1, 0})}, false)});
  // Returns the values of groups 62 and 2 from the TABLES section. The names begin with "LAYER",
  // the name of the table itself, before those of the entries.
  auto colours = [&](SaveSetup setup) {
    Saved s = SaveWith(d.doc, setup.options);
    return std::make_pair(Values(Section(s.pairs, "TABLES"), "62"),
                          Values(Section(s.pairs, "TABLES"), "2"));
  };
  // Layers 0, 255 and 510 all get colour 1: the colours start again after 255 steps and begin at
  // 1, since 0 has a special meaning in DXF. The last value, 255, belongs to DEFAULT_LAYER, which
  // is added after the listed layers.
  EXPECT_EQ(colours(SaveSetup({0, 255, 510}, {true, true, true})).first,
            (std::vector<std::string>{"1", "1", "1", "255"}));
  // A hidden layer keeps its colour number but with a minus sign, here 1 turned into -1.
  EXPECT_EQ(colours(SaveSetup({0}, {false})).first, (std::vector<std::string>{"-1", "255"}));
  // An empty name is replaced by one made from the layer number.
  EXPECT_EQ(colours(SaveSetup({7}, {true}, {""})).second,
            (std::vector<std::string>{"LAYER", "LAYER_7", "DEFAULT_LAYER"}));
  // A GDSII layer with two datatypes is listed twice: one entry.
  auto twice = colours(SaveSetup({1, 1}, {true, true}, {"1", "1"}));
  EXPECT_EQ(twice.second, (std::vector<std::string>{"LAYER", "1", "DEFAULT_LAYER"}));
}

TEST(DxfWriterFrame, ValidNames) {
  CDXF_File f("unused.dxf", nullptr);
  // Names are put in upper case, and characters other than letters, digits, $, - and _ become
  // underscores. This applies to a byte beyond ASCII as well.
  EXPECT_EQ(f.CreateValidName("layer 1"), "LAYER_1");
  EXPECT_EQ(f.CreateValidName("a.b"), "A_B");
  EXPECT_EQ(f.CreateValidName("$x-Y_9\xe9"), "$X-Y_9_");
  // Both names are 40 characters long and agree in the first 25. A long name is cut to those 25
  // and gets a six-digit number, 31 characters in all, so the number alone tells the two apart.
  const std::string a(40, 'a'), b = std::string(25, 'a') + std::string(15, 'b');
  EXPECT_EQ(f.CreateValidName(a.c_str()), std::string(25, 'A') + "000001");
  EXPECT_EQ(f.CreateValidName(b.c_str()), std::string(25, 'A') + "000002");
  // Asking again for the first name must give number 1 again, not 3; otherwise a reference could
  // name something other than what was defined.
  EXPECT_EQ(f.CreateValidName(a.c_str()), std::string(25, 'A') + "000001");
  EXPECT_EQ(f.CreateValidLayerName(4, ""), "LAYER_4");
  EXPECT_EQ(f.GetLayerName(-1), "DEFAULT_LAYER");
  // A layer that was never listed still gets a name from its number, while -1 stands for no layer
  // and gives the default.
  EXPECT_EQ(f.GetLayerName(7), "LAYER_7");
  // Text keeps its case, unlike names; the tab and the byte beyond ASCII are replaced.
  EXPECT_EQ(f.CreateValidTextString("a\tb\x80"), "a_b_");
}

TEST(DxfWriterFrame, BlockNamesStayApart) {
  Doc d;
  // "cell" and "CELL" are different structures but become equal in upper case, the two "A" are
  // equal from the start, and one structure has no name at all. The lines differ in length, so the
  // five cells are not copies of each other.
  SVORN2DBaseStructure* lower = d.Structure("cell", {d.Polyline({0, 0, 1, 0})}, true);
  SVORN2DBaseStructure* upper = d.Structure("CELL", {d.Polyline({0, 0, 2, 0})}, true);
  SVORN2DBaseStructure* a1 = d.Structure("A", {d.Polyline({0, 0, 3, 0})}, true);
  SVORN2DBaseStructure* a2 = d.Structure("A", {d.Polyline({0, 0, 4, 0})}, true);
  SVORN2DBaseStructure* unnamed = d.Structure(nullptr, {d.Polyline({0, 0, 5, 0})}, true);
  SVORN2DBaseStructure* top = d.Structure(
      "TOP",
      {d.Ref(lower, 0, 0), d.Ref(upper, 0, 1), d.Ref(a1, 0, 2), d.Ref(a2, 0, 3), d.Ref(unnamed, 0, 4)},
      false);
  d.Library({lower, upper, a1, a2, unnamed, top});
  Saved s = SaveWith(d.doc, Plain());
  EXPECT_EQ(s.result, 1);
  // The first to claim a name keeps it and the next one gets _1. The INSERTs below must show the
  // same five names in the same order, which proves that a reference finds its block by structure
  // and not by the original name.
  EXPECT_EQ(Following(s.pairs, "BLOCK"),
            (std::vector<std::string>{"CELL", "CELL_1", "A", "A_1", "STRUCTURE_0", "TOP"}));
  EXPECT_EQ(Following(Section(s.pairs, "ENTITIES"), "INSERT"),
            (std::vector<std::string>{"CELL", "CELL_1", "A", "A_1", "STRUCTURE_0"}));
}

TEST(DxfWriterFrame, TopsAndFlashesWithoutBlocks) {
  Doc d;
  SVORN2DBaseStructure* generated = d.Structure("G", {d.Polyline({0, 0, 1, 0})}, false);
  // A generated structure and a tool are exceptions to the option set below: though they stand at
  // the top of the library, they don't become blocks.
  generated->generated = true;
  SVORN2DBaseStructure* tool = d.Structure("T", {d.Polyline({0, 0, 2, 0})}, false, BaseEntityTool);
  auto* aperture = d.Make<SVORN2DBaseAperture>(BaseEntityAperture);
  aperture->CopyString(aperture->name, "D10");
  aperture->numShapes = 1;
  aperture->shapes = d.doc.CreateArrayOf2DEntityPointers(1, BaseEntityNone);
  aperture->shapes[0] = d.Circle(0, 0, 0.5);
  auto* flash = d.Make<SVORN2DBasePoint>(BaseEntityPoint);
  double xy[2] = {10, 20};
  flash->SetXYCoords(2, xy);
  // The aperture hangs on the point alone and is not put in the library, so no block is written
  // for it even though it has a name.
  flash->flashAperture = aperture;
  SVORN2DBaseStructure* top = d.Structure("TOP", {flash}, false);
  d.Library({generated, tool, top});
  SDllSaveOptions blocks = Plain();
  blocks.dxfTopStructuresAsBlocks = true;
  Saved s = SaveWith(d.doc, blocks);
  EXPECT_EQ(s.result, 1);
  EXPECT_EQ(Following(s.pairs, "BLOCK"), (std::vector<std::string>{"TOP"}));
  Pairs entities = Section(s.pairs, "ENTITIES");
  // One line comes from G and one from T, both written straight into ENTITIES, while TOP appears
  // as an INSERT.
  EXPECT_EQ(Count(entities, "0", "LINE"), 2);
  EXPECT_EQ(Following(entities, "INSERT"), (std::vector<std::string>{"TOP"}));
  // The flash names no block of the file: its aperture's shape at the point.
  Pairs inBlock = Section(s.pairs, "BLOCKS");
  EXPECT_EQ(Following(inBlock, "INSERT"), std::vector<std::string>{});
  // The first seven pairs are the block's header, from "0 BLOCK" to group 3, so the circle is
  // pairs 7 to 12. Its centre (0, 0) has moved to the flash point (10, 20), and the radius stays
  // 0.5.
  EXPECT_EQ(Join({inBlock.begin() + 7, inBlock.begin() + 13}),
            "0 CIRCLE|8 DEFAULT_LAYER|10 10.0|20 20.0|30 0.0|40 0.5");
}

TEST(DxfWriterReference, Inserts) {
  Doc d;
  SVORN2DBaseStructure* cell = d.Structure("C", {d.Polyline({0, 0, 1, 0})}, true);
  // Writes one reference by itself. No BLOCKS section has gone before, so the lambda enters the
  // cell's name by hand in both places where the save would keep it: the name given to the
  // structure, and the set of names already written.
  auto write = [&](SVORN2DBaseEntity* ref, SDllSaveOptions o = SDllSaveOptions()) {
    return WriteWith(&d.doc, [&](CDXF_File& f, CDXF_RecordCreator& c) {
      f.save.blockNames[cell] = "C";
      f.save.writtenBlockNames.insert("C");
      return c.CreateRecordAndWriteRecordData(ref, &o);
    });
  };
  EXPECT_EQ(Join(write(d.Ref(cell, 1, 2)).pairs),
            "0 INSERT|2 C|8 DEFAULT_LAYER|10 1.0|20 2.0|30 0.0");
  // Angles are held in radians and written in degrees.
  EXPECT_EQ(Values(write(d.Ref(cell, 0, 0, kPi / 2)).pairs, "50"),
            (std::vector<std::string>{"90.0"}));
  SVORN2DBaseEntityReference* mirrored = d.Ref(cell, 0, 0);
  // This flag turns the x scale negative: with scale 2, group 41 becomes -2.0 while 42 and 43 stay
  // at 2.0.
  mirrored->reflectionFlags = 2;
  mirrored->scale = 2;
  EXPECT_EQ(Join(write(mirrored).pairs),
            "0 INSERT|2 C|8 DEFAULT_LAYER|10 0.0|20 0.0|30 0.0|41 -2.0|42 2.0|43 2.0");
  // The two vectors span the whole array, not one step. Two columns over (10, 0) give a column
  // spacing of 10 / 2 = 5 in group 44, and five rows over (0, 5) give a row spacing of 5 / 5 = 1
  // in group 45.
  SVORN2DBaseArrayReference* regular = d.Array(cell, 2, 5, 0, 0, 10, 0, 0, 5);
  EXPECT_EQ(Join(write(regular).pairs),
            "0 INSERT|2 C|8 DEFAULT_LAYER|10 0.0|20 0.0|30 0.0|70 2|71 5|44 5.0|45 1.0");
  SDllSaveOptions noZ;
  noZ.dxfIgnoreZCoords = true;
  EXPECT_TRUE(Values(write(regular, noZ).pairs, "30").empty());

  // Four arrays that are not written as one INSERT with counts: one mirrored, one turned by 90
  // degrees, one with slanting rows and one with negative steps.
  SVORN2DBaseArrayReference* flipped = d.Array(cell, 2, 5, 0, 0, 10, 0, 0, 5);
  flipped->reflectionFlags = 1;
  SVORN2DBaseArrayReference* turned = d.Array(cell, 2, 5, 0, 0, 0, 10, -5, 0);
  turned->angle = kPi / 2;
  SVORN2DBaseArrayReference* sheared = d.Array(cell, 2, 5, 0, 0, 10, 0, 5, 5);
  SVORN2DBaseArrayReference* backwards = d.Array(cell, 2, 5, 0, 0, -10, 0, 0, -5);
  for (SVORN2DBaseArrayReference* a : {flipped, turned, sheared, backwards}) {
    Written w = write(a);
    EXPECT_TRUE(w.result);
    // Two columns by five rows give ten INSERTs, none of which may carry the column count in group
    // 70, or the copies would multiply.
    EXPECT_EQ(Count(w.pairs, "0", "INSERT"), 10);
    EXPECT_TRUE(Values(w.pairs, "70").empty());
  }
  Written back = write(backwards);
  std::vector<std::string> expected;
  // The steps are -10 / 2 = -5 in x and -5 / 5 = -1 in y. The rows run inside the columns, so the
  // list starts 0,0 then 0,-1 and reaches -5,0 as its sixth entry; the comparison at the end
  // checks this order too.
  for (int c = 0; c < 2; ++c) {
    for (int r = 0; r < 5; ++r) {
      expected.push_back(std::to_string(-5 * c) + ".0," + std::to_string(-r) + ".0");
    }
  }
  std::vector<std::string> got;
  for (size_t i = 0; i + 1 < back.pairs.size(); ++i) {
    if (back.pairs[i].first == "10") got.push_back(back.pairs[i].second + "," + back.pairs[i + 1].second);
  }
  // Zero times a negative step is a negative zero in floating point and may be printed with its
  // sign. Since rfind at position 0 looks at the start only, the sign is dropped from x and
  // nowhere else.
  for (std::string& g : got) {
    if (g.rfind("-0.0", 0) == 0) g.erase(0, 1);
  }
  for (std::string& e : expected) {
    if (e.rfind("-0.0", 0) == 0) e.erase(0, 1);
  }
  EXPECT_EQ(got, expected);
}

TEST(DxfWriterReference, ReferenceMode) {
  Doc d;
  SVORN2DBaseStructure* cell = d.Structure("C", {d.Polyline({0, 0, 1, 0})}, true);
  SVORN2DBaseStructure* tool = d.Structure("T", {d.Circle(0, 0, 1)}, true, BaseEntityTool);
  auto* aperture = d.Make<SVORN2DBaseAperture>(BaseEntityAperture);
  aperture->numShapes = 2;
  aperture->shapes = d.doc.CreateArrayOf2DEntityPointers(2, BaseEntityNone);
  aperture->shapes[0] = d.Circle(0, 0, 1);
  aperture->shapes[1] = d.Circle(1, 0, 1);
  auto* flash = d.Make<SVORN2DBasePoint>(BaseEntityPoint);
  double xy[2] = {5, 5};
  flash->SetXYCoords(2, xy);
  flash->flashAperture = aperture;
  // Four children cover the cases of flattening: a single reference, a 2 by 3 array, a flash whose
  // aperture has two shapes, and a reference to a tool.
  SVORN2DBaseStructure* top = d.Structure(
      "TOP", {d.Ref(cell, 10, 0), d.Array(cell, 2, 3, 0, 0, 2, 0, 0, 3), flash, d.Ref(tool, 0, 0)},
      false);
  d.Library({cell, tool, top});
  SDllSaveOptions flatten = Plain();
  flatten.referenceMode = true;
  Saved s = SaveWith(d.doc, flatten);
  EXPECT_EQ(s.result, 1);
  Pairs entities = Section(s.pairs, "ENTITIES");
  // One line from the single reference and 2 * 3 from the array.
  EXPECT_EQ(Count(entities, "0", "LINE"), 1 + 6);
  // The reference is the first child, so its line comes first: the end at x = 1, moved by 10,
  // gives 11.0.
  EXPECT_EQ(Values(entities, "11").front(), "11.0");
  // These are the two shapes of the aperture. The tool's circle is not among them, because a tool
  // stays an INSERT even when everything else is flattened.
  EXPECT_EQ(Count(entities, "0", "CIRCLE"), 2);
  EXPECT_EQ(Following(entities, "INSERT"), (std::vector<std::string>{"T"}));
}

TEST(DxfWriterMends, NothingToWrite) {
  {
    Doc d;
    TempPath path("empty.dxf");
    SDllSaveOptions o = Plain();
    o.fileName = path.c_str();
    o.sourceInterface = &d.doc;
    // A document without a library fails before a file is created.
    EXPECT_EQ(DXFSaveFile(&o), 0);
    EXPECT_FALSE(FileExists(path.path()));
  }
  Doc d;
  d.Library({d.Structure("A", {d.Polyline({0, 0, 1, 0})}, false)});
  // Two libraries in one document are refused as well, and here too no file may appear. The reason
  // goes to the callback, whose last report must have code 1.
  d.Library({d.Structure("B", {d.Polyline({0, 0, 1, 0})}, false)});
  CVORNRecordingCallback callback;
  int context = 0;
  SDllSaveOptions o = Plain();
  o.callback = &callback;
  o.reportContext = &context;
  Saved s = SaveWith(d.doc, o);
  EXPECT_EQ(s.result, 0);
  EXPECT_FALSE(s.exists);
  ASSERT_FALSE(callback.reports.empty());
  EXPECT_EQ(callback.reports.back().code, 1);
  // A directory as the target.
  char pattern[] = "/tmp/dxf_dir_XXXXXX";
  // mkdtemp writes the name it chose back into the array, which is why the pattern is a local
  // array and not a string literal.
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  Doc one;
  one.Library({one.Structure("A", {one.Polyline({0, 0, 1, 0})}, false)});
  SDllSaveOptions dir = Plain();
  dir.fileName = pattern;
  dir.sourceInterface = &one.doc;
  EXPECT_EQ(DXFSaveFile(&dir), 0);
  ::rmdir(pattern);
}

TEST(DxfWriterMends, NotANumberFailsTheSave) {
  Doc d;
  // The bad line comes first, so the good one after it shows that writing goes on.
  d.Library({d.Structure("TOP", {d.Polyline({0, 0, NAN, 1}), d.Polyline({0, 0, 1, 1})}, false)});
  Saved s = SaveWith(d.doc, Plain());
  EXPECT_EQ(s.result, 0);
  Pairs entities = Section(s.pairs, "ENTITIES");
  // The line with the bad coordinate is left out as a whole, with no half-written record. The file
  // is still closed properly by EOF, but the result is 0, so the caller learns that something is
  // missing.
  EXPECT_EQ(Count(entities, "0", "LINE"), 1);
  EXPECT_EQ(s.pairs.back(), (Pair{"0", "EOF"}));
}

TEST(DxfWriterMends, FlatteningIsBounded) {
  {
    Doc d;
    SVORN2DBaseStructure* a = d.Structure("A", {d.Polyline({0, 0, 1, 0})}, true);
    SVORN2DBaseStructure* b = d.Structure("B", {d.Polyline({0, 0, 2, 0})}, true);
    SVORN2DBaseEntityReference* ab = d.Ref(b, 1, 0);
    SVORN2DBaseEntityReference* ba = d.Ref(a, 1, 0);
    // The references can be made only once both structures exist, so the cycle is closed
    // afterwards: each structure keeps its line and gets a reference to the other.
    d.Adopt(*a, {a->children[0], ab});
    d.Adopt(*b, {b->children[0], ba});
    d.Library({a, b, d.Structure("TOP", {d.Ref(a, 0, 0)}, false)});
    SDllSaveOptions flatten = Plain();
    flatten.referenceMode = true;
    Saved s = SaveWith(d.doc, flatten);
    EXPECT_EQ(s.result, 0);
    // The walk writes A's line, then B's, and stops when B leads back to A. What was written until
    // then stays in the file, though the save fails.
    EXPECT_EQ(Count(Section(s.pairs, "ENTITIES"), "0", "LINE"), 2);
  }
  {
    Doc d;
    std::vector<SVORN2DBaseStructure*> chain;
    // Built from the inside out: S299 holds the only line, and each structure around it holds one
    // reference to the one before, up to S0, which TOP refers to.
    SVORN2DBaseStructure* last = d.Structure("S299", {d.Polyline({0, 0, 1, 0})}, true);
    chain.push_back(last);
    for (int i = 298; i >= 0; --i) {
      last = d.Structure(("S" + std::to_string(i)).c_str(), {d.Ref(last, 1, 0)}, true);
      chain.push_back(last);
    }
    chain.push_back(d.Structure("TOP", {d.Ref(last, 0, 0)}, false));
    d.Library(chain);
    SDllSaveOptions flatten = Plain();
    flatten.referenceMode = true;
    Saved s = SaveWith(d.doc, flatten);
    EXPECT_EQ(s.result, 0);
    // There is no cycle here, just 300 levels of nesting. The walk gives up before it reaches the
    // line at the bottom, so none is written and the save fails.
    EXPECT_EQ(Count(Section(s.pairs, "ENTITIES"), "0", "LINE"), 0);
  }
}

// A polyline that counts how often it is asked for its type: a writer asks once each time it
// visits the element, so the count is the work done on it.
struct SCountedPolyline : SVORN2DBasePolyline {
  explicit SCountedPolyline(std::vector<double> xy) {
    // The count passed is that of the doubles, x and y counted separately, not that of the points.
    SetXYCoords(static_cast<int>(xy.size()), xy.data());
  }
  enumBaseEntityType GetBaseEntityType() const override {
    ++visits;
    return SVORN2DBasePolyline::GetBaseEntityType();
  }
  // Mutable because the getter that counts is const.
  mutable long long visits = 0;
};

TEST(DxfWriterMends, ExpansionBudget) {
  Doc d;
  // The structure owns them and deletes them with itself.
  auto* first = new SCountedPolyline({0, 0, 1, 0});
  auto* second = new SCountedPolyline({0, 1, 1, 1});
  SVORN2DBaseStructure* cell = d.Structure("C", {first, second}, true);
  // 32767 * 32767 is 1,073,676,289 elements, with a step of 1 in both directions. The angle set
  // below keeps the array from being written as a single INSERT.
  SVORN2DBaseArrayReference* turned = d.Array(cell, 32767, 32767, 0, 0, 0, 32767, -32767, 0);
  turned->angle = kPi / 2;
  // This one is upright with steps of 1e5 / 10000 = 10, so a plain save can use one INSERT.
  // Flattened, it would need 100 million copies of the cell, two lines each. The failure of the
  // first save is therefore due to the turned array.
  SVORN2DBaseArrayReference* big = d.Array(cell, 10000, 10000, 0, 0, 1e5, 0, 0, 1e5);
  d.Library({cell, d.Structure("TOP", {turned}, false), d.Structure("TOP2", {big}, false)});
  // The turned array is an INSERT per element, a billion of them: counted before the first
  // byte, the save writes nothing.
  Saved s = SaveWith(d.doc, Plain());
  EXPECT_EQ(s.result, 0);
  EXPECT_EQ(s.text, "");
  SDllSaveOptions flatten = Plain();
  // Now both arrays have to be expanded, and again the refusal must come before the first byte.
  flatten.referenceMode = true;
  Saved f = SaveWith(d.doc, flatten);
  EXPECT_EQ(f.result, 0);
  EXPECT_EQ(f.text, "");
  // The arrays over the budget were refused before any of their elements was walked: the
  // cell's entities were visited a few times for the two saves, not once per copy.
  EXPECT_LT(first->visits + second->visits, 100);
}

TEST(DxfWriterMends, PartialSaveFiltersLayers) {
  Doc d;
  // The three lines end at x = 1, 2 and 3, so the values of group 11 tell which of them were
  // written.
  SVORN2DBasePolyline* hiddenInBlock = d.Polyline({0, 0, 1, 0});
  hiddenInBlock->qlnLayerId = 3;
  SVORN2DBaseStructure* cell = d.Structure("C", {hiddenInBlock, d.Polyline({0, 0, 2, 0})}, true);
  SVORN2DBasePolyline* hiddenTop = d.Polyline({0, 0, 3, 0});
  hiddenTop->qlnLayerId = 3;
  d.Library({cell, d.Structure("TOP", {hiddenTop, d.Ref(cell, 0, 0)}, false)});
  CVORNLayerInfo hidden;
  hidden.index = 3;
  hidden.visible = false;
  // The second entry is null on purpose and is included in layerCount below: a gap in the layer
  // list must not stop the save.
  CVORNLayerInfo* layers[2] = {&hidden, nullptr};
  SDllSaveOptions o = Plain();
  o.savePartially = true;
  o.partialParams.layerMapActive = true;
  o.partialParams.layerCount = 2;
  o.partialParams.layers = layers;
  Saved s = SaveWith(d.doc, o);
  EXPECT_EQ(s.result, 1) << s.text;
  EXPECT_EQ(Values(s.pairs, "11"), (std::vector<std::string>{"2.0"}));
}

// The whole road: a save through the document's SaveIntoFile that runs out of room keeps the
// old file and leaves no temporary behind.
TEST(DxfWriterMends, AFullDiskKeepsTheOldFile) {
  char pattern[] = "/tmp/dxf_full_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  const std::string target = dir + "/out.dxf";
  WriteText(target, "old");
  Doc d;
  std::vector<SVORN2DBaseEntity*> lines;
  // Enough lines to bring the file above the limit of 4096 bytes used below, which the save
  // without a limit confirms.
  for (int i = 0; i < 400; ++i) lines.push_back(d.Polyline({0.0 + i, 0, 1.0 + i, 1}));
  d.Library({d.Structure("TOP", lines, false)});
  CodecDirectory codecs;
  // SaveIntoFile needs the codec to be found. Without this check, a missing codec would also make
  // the limited save fail, and the test would pass for the wrong reason.
  ASSERT_TRUE(test_support::CodecFound("dxfcodec.dll"));
  {
    // Without the limit the same save succeeds.
    TempPath free("free.dxf");
    SDllSaveOptions o = Plain();
    o.fileName = free.c_str();
    o.sourceInterface = &d.doc;
    // The counter-check: the same document saves well when there is room, so the failure below
    // comes from the limit.
    ASSERT_TRUE(d.doc.SaveIntoFile(&o));
    ASSERT_GT(ReadText(free.path()).size(), 4096u);
  }
  const int answer = test_support::RunWithFileSizeLimit(4096, [&] {
    SDllSaveOptions o = Plain();
    // The option takes a pointer to writable characters, and target is const, so the name is
    // copied into a string that lives until the save returns.
    std::string name = target;
    o.fileName = name.data();
    o.sourceInterface = &d.doc;
    return d.doc.SaveIntoFile(&o);
  });
  // An answer of -1 means that the limited run itself gave no result, which must not be mistaken
  // for the 0 of a failed save.
  ASSERT_NE(answer, -1);
  EXPECT_EQ(answer, 0) << "the save reported success";
  EXPECT_EQ(ReadText(target), "old");
  // The old file must be the single entry: a temporary file left in the directory would show up
  // here.
  EXPECT_EQ(test_support::DirectoryEntries(dir), std::vector<std::string>{"out.dxf"});
  // rmdir removes empty directories only, so the file goes first.
  std::remove(target.c_str());
  ::rmdir(dir.c_str());
}

}  // namespace
}  // namespace dxf_test
