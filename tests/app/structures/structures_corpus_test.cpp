// The structure lists and the structure tree over real GDSII files of the shared corpus, loaded
// through libmodelapi.so as the program loads them, and against KLayout's view of the same
// cells. Skipped without ../shared/corpus (and the KLayout checks without klayout).

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "corpus_document.h"
#include "sanitizer.h"
#include "structure.h"
#include "structure_lists.h"
#include "structure_tree.h"

namespace {

// Both paths are relative to the corpus directory. KLayoutCellsOf names its tables after the part
// behind the last slash, so the two file names must stay different. The exact counts in the tests
// below belong to these two files.
constexpr char kSram[] = "gf180mcu/gf180mcu_fd_ip_sram__sram512x8m8wm1.gds";
constexpr char kCells[] = "gf180mcu/gf180mcu_fd_sc_mcu7t5v0.gds";

// One corpus file loaded, with a look-up of its structures by name.
struct SLoaded : CCorpusDocument {
  explicit SLoaded(char const* file) : CCorpusDocument(file) {}
  // Compares names exactly and returns the first match, or null when there is none. Structures
  // without a name are passed over, since a std::string can't be made from a null pointer.
  SVORN2DBaseStructure* Find(char const* name) const {
    std::vector<SVORNBaseEntity*> list = MainList();
    for (SVORN2DBaseStructure* s : CollectStructures(int(list.size()), list.data()))
      if (s->name != nullptr && std::string(s->name) == name) return s;
    return nullptr;
  }
};

std::vector<std::string> Texts(std::vector<SVORNStructureItem> const& items) {
  std::vector<std::string> out;
  for (auto const& i : items) out.push_back(i.text.utf8_string());
  return out;
}

class StructuresCorpus : public testing::Test {
 protected:
  // Both macros return from SetUp at once, and googletest then doesn't run the test body. So
  // without a corpus the library isn't even asked for, while a corpus without the library counts
  // as a failure, not a skip.
  void SetUp() override {
    corpus = gdsii_test::CorpusDirectory();
    if (corpus.empty()) GTEST_SKIP() << "no shared corpus beside the project";
    if (!SModelApi::Get().IsBound()) GTEST_FAIL() << "libmodelapi.so missing";
  }
  std::string corpus;
};

// What the builder says of a structure's references: per child name the instances of entity
// references, and the arrays and placed copies of array references.
struct SPlacements {
  long long instances = 0, arrays = 0, copies = 0;
  // Compares all three counts, which lets whole maps of placements be checked with one EXPECT_EQ.
  bool operator==(SPlacements const&) const = default;
};

// Reads the numbers back out of the item texts, so the KLayout comparison also checks what the
// user would see. An item ending in "(4 arrays, 128 structures/blocks)" adds 4 to arrays and 128
// to copies under the quoted name. The shapes argument is an output and starts again from zero.
std::map<std::string, SPlacements> PlacementsOf(SVORN2DBaseStructure const* s,
                                                long long& shapes) {
  std::map<std::string, SPlacements> out;
  shapes = 0;
  for (SVORNStructureItem const& item : StructureItems(s)) {
    const std::string text = item.text.utf8_string();
    // The outermost quotes are taken, so a name that itself contains a quote stays whole.
    const size_t open = text.find('"'), close = text.rfind('"');
    long long a = 0, b = 0;
    if (item.structure != nullptr && open != std::string::npos && close > open) {
      const std::string name = text.substr(open + 1, close - open - 1);
      const std::string counts = text.substr(close + 1);
      // Searched only behind the closing quote, so a comma within the name can't be mistaken for
      // the one between the two counts.
      const size_t comma = counts.find(", ");
      if (text.rfind("ARRAY", 0) == 0 && comma != std::string::npos &&
          std::sscanf(counts.c_str(), " (%lld", &a) == 1 &&
          std::sscanf(counts.c_str() + comma + 2, "%lld", &b) == 1) {
        out[name].arrays += a;
        out[name].copies += b;
      } else if (std::sscanf(counts.c_str(), " (%lld", &a) == 1) {
        out[name].instances += a;
      }
    } else if (std::sscanf(text.c_str() + text.find(':') + 1, "%lld", &a) == 1 &&
               (text.rfind("POLYGONS", 0) == 0 || text.rfind("POLYLINES", 0) == 0 ||
                text.rfind("TEXT", 0) == 0)) {
      // Only polygons, polylines and texts are added up, to be set against KLayout's shape count.
      // "POLYGONS: 197 instances" is read from behind the colon and gives 197.
      shapes += a;
    }
  }
  return out;
}

}  // namespace

TEST_F(StructuresCorpus, SramStructureListsAndTopItems) {
  SLoaded f(kSram);
  ASSERT_NE(f.doc, nullptr);
  std::vector<SVORNBaseEntity*> list = f.MainList();
  std::vector<SVORN2DBaseStructure*> all = CollectStructures(int(list.size()), list.data());
  ASSERT_EQ(all.size(), 593u);
  EXPECT_EQ(StructureListLabel(all.front()), "nmos_5p04310591302059_512x8m81");
  EXPECT_EQ(StructureListLabel(all.back()), "gf180mcu_fd_ip_sram__sram512x8m8wm1 (TOP)");

  CVORNStructureChoiceList choice;
  ASSERT_TRUE(choice.Fill(f.doc, false));
  // One entry more than the 593 structures. With top structures only, the same extra entry makes 2
  // out of a single one.
  EXPECT_EQ(choice.EntryCount(), 594);
  ASSERT_TRUE(choice.Fill(f.doc, true));
  EXPECT_EQ(choice.EntryCount(), 2);

  std::vector<SVORNStructureItem> items = StructureItems(all.back());
  ASSERT_EQ(items.size(), 48u);
  long long instances = 0;
  // The first 45 of the 48 items are groups of single references, and the last three are the
  // element groups. The loop relies on that order.
  for (int i = 0; i < 45; ++i) {
    const std::string text = items[size_t(i)].text.utf8_string();
    EXPECT_EQ(text.rfind("REFERENCES/INSERTIONS: \"", 0), 0u) << text;
    long long n = 0;
    // The last opening bracket is the one before the count, even if the name has brackets too. A
    // text that doesn't parse leaves n at 0, which shows up in the sum.
    std::sscanf(text.c_str() + text.rfind('('), "(%lld", &n);
    instances += n;
  }
  EXPECT_EQ(instances, 290);
  EXPECT_EQ(items[45].text, "POLYGONS: 197 instances");
  EXPECT_EQ(items[46].text, "POLYLINES: 350 instances");
  EXPECT_EQ(items[47].text, "TEXT: 330 instances");
}

TEST_F(StructuresCorpus, SramCellItems) {
  SLoaded f(kSram);
  ASSERT_NE(f.doc, nullptr);
  SVORN2DBaseStructure* array = f.Find("Cell_array8x8_512x8m81");
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(Texts(StructureItems(array)),
            (std::vector<std::string>{
                "ARRAY REFERENCES/INSERTIONS: \"018SRAM_strap1_2x_bndry_512x8m81\" (1 array, 32 "
                "structures/blocks)",
                "ARRAY REFERENCES/INSERTIONS: \"018SRAM_strap1_2x_512x8m81\" (4 arrays, 128 "
                "structures/blocks)",
                "ARRAY REFERENCES/INSERTIONS: \"018SRAM_cell1_2x_512x8m81\" (4 arrays, 1024 "
                "structures/blocks)"}));

  SVORN2DBaseStructure* lcol = f.Find("lcol4_512_512x8m81");
  ASSERT_NE(lcol, nullptr);
  std::vector<std::string> texts = Texts(StructureItems(lcol));
  // The items of this cell are compared as a set, so their order isn't checked here. The size
  // check after the loop rules out items beyond the six expected.
  std::set<std::string> got(texts.begin(), texts.end());
  for (char const* expected :
       {"ARRAY REFERENCES/INSERTIONS: \"dcap_103_novia_512x8m81\" (1 array, 36 structures/blocks)",
        "REFERENCES/INSERTIONS: \"col_512a_512x8m81\" (1 instance)",
        "REFERENCES/INSERTIONS: \"ldummy_512x4_512x8m81\" (1 instance)",
        "REFERENCES/INSERTIONS: \"via2_x2_512x8m81\" (1 instance)", "POLYGONS: 18 instances",
        "TEXT: 112 instances"})
    EXPECT_EQ(got.count(expected), 1u) << expected;
  EXPECT_EQ(texts.size(), 6u);
  const SVORNStructureCounts c = CountElements(lcol);
  EXPECT_EQ(c.polygons, 18);
  EXPECT_EQ(c.texts, 112);
  // Counts reference elements, not placed copies: the array of 36 copies is one, and the three
  // single instances make it 4.
  EXPECT_EQ(c.references, 4);
  EXPECT_EQ(c.arcs + c.circles + c.ellipses + c.ellipticArcs + c.polylines + c.points +
                c.apertures,
            0);
}

TEST_F(StructuresCorpus, SramTreeUnfoldsLikeKLayoutsHierarchy) {
  SLoaded f(kSram);
  ASSERT_NE(f.doc, nullptr);
  CVORNStructureTree tree;
  ASSERT_EQ(tree.SetRoot(f.Find("gf180mcu_fd_ip_sram__sram512x8m8wm1")), 0);
  // Expand appends to the tree, so ItemCount is read again on every pass and the loop also reaches
  // the items it has just added. It ends when the last item brings no more.
  for (int i = 0; i < tree.ItemCount(); ++i) tree.Expand(i);
  // The root is left out of the count. The number is fixed here, so this test runs without
  // KLayout.
  EXPECT_EQ(tree.ItemCount() - 1, 4444);
}

TEST_F(StructuresCorpus, CellLibraryTopStructures) {
  SLoaded f(kCells);
  ASSERT_NE(f.doc, nullptr);
  CVORNStructureChoiceList choice;
  ASSERT_TRUE(choice.Fill(f.doc, true));
  const int n = choice.CountStructures(true);
  EXPECT_EQ(n, 229);
  const int last = PreselectionPosition(2, n);
  EXPECT_EQ(last, 229);
  // The position equals the number of structures and is still a valid index, because the list has
  // one entry besides them. The label has three spaces before "(TOP)", where StructureListLabel
  // puts one.
  EXPECT_EQ(choice.Labels()[size_t(last)], "XOR3_X4_7T5P0   (TOP)");
}

// --- KLayout as the oracle

namespace {

// Writes, for every file given, a table of its cells: "C name shapes top", then one line per
// instance, "S child" or "A child na*nb". One KLayout run for all files.
constexpr char kCellsScript[] =
    "import pya\n"
    "for pair in pairs.split(';'):\n"
    "    infile, outfile = pair.split('|')\n"
    "    ly = pya.Layout(); ly.read(infile)\n"
    "    part = '%s.%d.part' % (outfile, os.getpid())\n"
    "    out = open(part, 'w')\n"
    "    for c in ly.each_cell():\n"
    "        n = 0\n"
    "        for li in ly.layer_indexes(): n += c.shapes(li).size()\n"
    "        out.write('C\\t%s\\t%d\\t%d\\n' % (c.name, n, 1 if c.is_top() else 0))\n"
    "        for inst in c.each_inst():\n"
    "            name = ly.cell(inst.cell_index).name\n"
    "            if inst.is_regular_array():\n"
    "                out.write('A\\t%s\\t%d\\n' % (name, inst.na * inst.nb))\n"
    "            else:\n"
    "                out.write('S\\t%s\\n' % name)\n"
    "    out.close()\n"
    "    os.rename(part, outfile)\n";

struct SKLayoutCell {
  long long shapes = 0;
  bool top = false;
  std::map<std::string, SPlacements> placements;
};
using KLayoutCells = std::map<std::string, SKLayoutCell>;

bool FileExists(char const* path) { return ::access(path, F_OK) == 0; }

// An A or S line belongs to the last C line before it, and is ignored if there was none. After "C
// X 5 1" and "A B 32", tab-separated, cell X has 5 shapes, is a top cell and holds one array of B
// with 32 copies. A table that can't be opened gives an empty map.
KLayoutCells ReadCells(std::string const& table) {
  KLayoutCells cells;
  std::ifstream in(table);
  std::string line;
  SKLayoutCell* current = nullptr;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind, name;
    std::getline(fields, kind, '\t');
    std::getline(fields, name, '\t');
    if (kind == "C") {
      // The pointer stays valid while more cells are added, because std::map doesn't move its
      // elements.
      current = &cells[name];
      int top = 0;
      fields >> current->shapes >> top;
      current->top = top != 0;
    } else if (current != nullptr && kind == "A") {
      long long copies = 0;
      fields >> copies;
      current->placements[name].arrays += 1;
      current->placements[name].copies += copies;
    } else if (current != nullptr && kind == "S") {
      current->placements[name].instances += 1;
    }
  }
  return cells;
}

// KLayout's cells of a corpus file, from one KLayout run for both files that the build keeps
// (the corpus does not change under a build); empty when KLayout cannot run.
KLayoutCells KLayoutCellsOf(std::string const& corpus, char const* file) {
  const std::string dir = std::string(QUILLON_TEST_OUTPUT_DIR) + "/structures";
  auto table = [&](char const* f) {
    const std::string name(f);
    return dir + "/" + name.substr(name.rfind('/') + 1) + ".cells.tsv";
  };
  // One missing table is enough to write both again. The script fills a part file named after its
  // process and renames it at the end, so a table under its final name is complete.
  if (!FileExists(table(kSram).c_str()) || !FileExists(table(kCells).c_str())) {
    std::system(("mkdir -p " + gdsii_test::Quoted(dir)).c_str());
    const std::string script = dir + "/cells.py";
    // The temporary stream is closed at the end of this statement, so the script is fully on disk
    // before KLayout starts.
    std::ofstream(script) << "import os\n" << kCellsScript;
    // The script splits this at ";" and "|", so neither character may occur in the paths.
    const std::string pairs = corpus + "/" + kSram + "|" + table(kSram) + ";" + corpus + "/" +
                              kCells + "|" + table(kCells);
    const std::string command = "QT_QPA_PLATFORM=offscreen klayout -b -r " +
                                gdsii_test::Quoted(script) + " -rd " +
                                gdsii_test::Quoted("pairs=" + pairs) + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
  }
  return ReadCells(table(file));
}

// The KLayout checks compare counts, not memory: the sanitizer builds leave them to the
// plain build.
void SkipWithoutKLayout() {
  if (kVORNAddressSanitizer) GTEST_SKIP() << "left to the build without sanitizers";
  if (!FileExists("/usr/bin/klayout")) GTEST_SKIP() << "klayout is not installed";
}

}  // namespace

TEST_F(StructuresCorpus, KLayoutAgreesOnEverySramCell) {
  SkipWithoutKLayout();
  if (IsSkipped()) return;
  KLayoutCells theirs = KLayoutCellsOf(corpus, kSram);
  ASSERT_EQ(theirs.size(), 593u);

  SLoaded f(kSram);
  ASSERT_NE(f.doc, nullptr);
  std::vector<SVORNBaseEntity*> list = f.MainList();
  int compared = 0;
  for (SVORN2DBaseStructure* s : CollectStructures(int(list.size()), list.data())) {
    const std::string name = s->name != nullptr ? s->name : "";
    SCOPED_TRACE(name);
    auto it = theirs.find(name);
    ASSERT_NE(it, theirs.end());
    long long shapes = 0;
    // PlacementsOf also fills shapes, so it has to run before the shape counts are compared.
    EXPECT_EQ(PlacementsOf(s, shapes), it->second.placements);
    EXPECT_EQ(shapes, it->second.shapes);
    EXPECT_EQ(!s->referenced, it->second.top);
    ++compared;
  }
  // Together with the look-up by name and the 593 cells on KLayout's side, this shows that no cell
  // is missing from either view.
  EXPECT_EQ(compared, 593);
}

TEST_F(StructuresCorpus, KLayoutAgreesOnTheCellLibrarysTopCells) {
  SkipWithoutKLayout();
  if (IsSkipped()) return;
  KLayoutCells theirs = KLayoutCellsOf(corpus, kCells);
  ASSERT_FALSE(theirs.empty());
  std::set<std::string> theirTop;
  for (auto const& [name, cell] : theirs)
    if (cell.top) theirTop.insert(name);

  SLoaded f(kCells);
  ASSERT_NE(f.doc, nullptr);
  CVORNStructureChoiceList choice;
  ASSERT_TRUE(choice.Fill(f.doc, true));
  std::set<std::string> ours;
  // Needs a name on every structure listed. The set would merge equal names, which the size check
  // below would reveal.
  for (SVORN2DBaseStructure* s : choice.Structures()) ours.insert(s->name);
  EXPECT_EQ(ours.size(), 229u);
  EXPECT_EQ(ours, theirTop);
}
