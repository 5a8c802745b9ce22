// The markup library stand-in through the document library's loader: a save and a load give
// back every field of every kind, in order; units rescale geometry but never pixel sizes; no
// other format library takes a markup file; a failed save leaves the old file whole.

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "codec_directory.h"
#include "dynlib.h"
#include "file_size_limit.h"
#include "markup_entry.h"
#include "markup_format.h"
#include "markup_test_support.h"
#include "recording_callback.h"
#include "temp_path.h"
#include "vorn_entry_points.h"

namespace markup_test {
namespace {

namespace fs = std::filesystem;
using test_support::TempPath;

std::string ReadBytes(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void ExpectCoords(SVORN2DBaseEntity& a, SVORN2DBaseEntity& b, double scale) {
  ASSERT_EQ(a.numXYCoords, b.numXYCoords);
  ASSERT_EQ(a.numZCoords, b.numZCoords);
  for (int i = 0; i < a.numXYCoords; ++i) EXPECT_EQ(a.GetXYCoord(i) * scale, b.GetXYCoord(i));
  for (int i = 0; i < a.numZCoords; ++i) EXPECT_EQ(a.GetZCoord(i) * scale, b.GetZCoord(i));
}

// b is a read back; geometry was scaled by scale, pixel sizes (bit 0x200) never.
void ExpectSame(SVORNBaseEntity* ea, SVORNBaseEntity* eb, double scale) {
  ASSERT_EQ(ea->GetBaseEntityType(), eb->GetBaseEntityType());
  EXPECT_EQ(ea->red, eb->red);
  EXPECT_EQ(ea->green, eb->green);
  EXPECT_EQ(ea->blue, eb->blue);
  EXPECT_EQ(eb->fileId, -1);
  EXPECT_EQ(eb->layer, -1);
  auto size = [&](double v, unsigned attribute) { return (attribute & 0x200) ? v : v * scale; };
  auto* a2 = dynamic_cast<SVORN2DBaseEntity*>(ea);
  auto* b2 = dynamic_cast<SVORN2DBaseEntity*>(eb);
  ExpectCoords(*a2, *b2, scale);
  if (auto* a = dynamic_cast<SVORN2DBasePolyline*>(ea)) {
    auto* b = dynamic_cast<SVORN2DBasePolyline*>(eb);
    EXPECT_EQ(a->subType, b->subType);
    EXPECT_EQ(a->attribute, b->attribute);
    EXPECT_EQ(size(a->width, a->attribute), b->width);
  } else if (auto* a = dynamic_cast<SVORN2DBasePolygon*>(ea)) {
    auto* b = dynamic_cast<SVORN2DBasePolygon*>(eb);
    EXPECT_EQ(a->subType, b->subType);
    EXPECT_EQ(a->attribute, b->attribute);
    EXPECT_EQ(a->polarity, b->polarity);
  } else if (auto* a = dynamic_cast<SVORN2DBasePoint*>(ea)) {
    auto* b = dynamic_cast<SVORN2DBasePoint*>(eb);
    EXPECT_EQ(a->subType, b->subType);
    EXPECT_EQ(a->attribute, b->attribute);
    EXPECT_EQ(size(a->width, a->attribute), b->width);
    EXPECT_EQ(a->aperturePolarity, b->aperturePolarity);
  } else if (auto* a = dynamic_cast<SVORN2DBaseCircle*>(ea)) {
    auto* b = dynamic_cast<SVORN2DBaseCircle*>(eb);
    EXPECT_EQ(a->subType, b->subType);
    EXPECT_EQ(a->attribute, b->attribute);
    EXPECT_EQ(a->radius * scale, b->radius);
    EXPECT_EQ(size(a->penWidth, a->attribute), b->penWidth);
    EXPECT_EQ(a->filled, b->filled);
  } else if (auto* a = dynamic_cast<SVORN2DBaseArc*>(ea)) {
    auto* b = dynamic_cast<SVORN2DBaseArc*>(eb);
    EXPECT_EQ(a->subType, b->subType);
    EXPECT_EQ(a->attribute, b->attribute);
    EXPECT_EQ(a->GetRadius() * scale, b->GetRadius());
    EXPECT_EQ(size(a->penWidth, a->attribute), b->penWidth);
  } else if (auto* a = dynamic_cast<SVORN2DBaseEllipse*>(ea)) {
    auto* b = dynamic_cast<SVORN2DBaseEllipse*>(eb);
    EXPECT_EQ(a->subType, b->subType);
    EXPECT_EQ(a->halfMajorAxis * scale, b->halfMajorAxis);
    EXPECT_EQ(a->halfMinorAxis * scale, b->halfMinorAxis);
    EXPECT_EQ(a->filled, b->filled);
  } else if (auto* a = dynamic_cast<SVORN2DBaseText*>(ea)) {
    auto* b = dynamic_cast<SVORN2DBaseText*>(eb);
    EXPECT_EQ(a->subType, b->subType);
    EXPECT_EQ(a->attribute, b->attribute);
    EXPECT_EQ(size(a->size, a->attribute), b->size);
    EXPECT_EQ(a->angle, b->angle);
    EXPECT_EQ(a->verticalJustification, b->verticalJustification);
    EXPECT_EQ(a->horizontalJustification, b->horizontalJustification);
    EXPECT_STREQ(a->text, b->text);
    ASSERT_EQ(a->font == nullptr, b->font == nullptr);
    if (a->font) {
      EXPECT_STREQ(a->font->name, b->font->name);
      EXPECT_EQ(a->font->family, b->font->family);
      EXPECT_EQ(a->font->style, b->font->style);
      EXPECT_EQ(a->font->weight, b->font->weight);
      EXPECT_EQ(a->font->underlined, b->font->underlined);
    }
  } else {
    ADD_FAILURE() << "unexpected kind " << ea->GetBaseEntityType();
  }
}

class MarkupFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test_support::CodecFound("markupcodec.dll")) GTEST_SKIP() << "libmarkupcodec.so missing";
  }
  TempPath file{"markup_", "every_kind.mrk"};
};

TEST_F(MarkupFileTest, EveryKindComesBackFieldForField) {
  // The document holds markup only: the save of type 7 needs no main entity.
  Doc source;
  AddEveryKind(source);
  ASSERT_EQ(source.GetNumEntities(VORNEntityCategoryMain), 0);
  ASSERT_TRUE(SaveMarkup(source, file.str()));

  struct Case {
    char const* id;
    double documentMetersPerUnit;  // 0: the document keeps its own unit
    double scale;
  } cases[] = {{"same unit", 0, 1.0}, {"document in half the unit", 0.5, 2.0}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Doc target;
    if (c.documentMetersPerUnit > 0)
      target.SetUnit(VORNUnitMetersPerUnit, source.GetUnit(VORNUnitMetersPerUnit) *
                                                c.documentMetersPerUnit, true);
    CVORNRecordingCallback callback;
    int type = 0;
    ASSERT_TRUE(LoadInto(target, file.str(), type, &callback));
    EXPECT_EQ(type, FileLoaderTypeMarkup);
    // The load adds markup only: no file, no layer, no retyping of the window.
    EXPECT_EQ(target.GetNumFiles(), 0);
    EXPECT_EQ(target.GetNumLayers(0xFFFFFFFF), 0);
    EXPECT_EQ(target.GetNumEntities(VORNEntityCategoryMain), 0);
    EXPECT_TRUE(callback.fileTypes.empty());
    EXPECT_TRUE(callback.asks.empty());
    auto before = Markup(source);
    auto after = Markup(target);
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
      SCOPED_TRACE(i);
      ExpectSame(before[i], after[i], c.scale);
    }
  }
}

TEST_F(MarkupFileTest, SaveRefusesWhatTheFormCannotHold) {
  struct Case {
    char const* id;
    std::function<void(Doc&)> add;
  } cases[] = {
      {"no markup", [](Doc&) {}},
      {"elliptic arc",
       [](Doc& d) {
         auto* e = d.Create2DEntity(BaseEntityEllipticArc);
         Coords(*e, {0, 0, 1, 0});
         d.AddEntity(e, VORNEntityCategoryMarkup);
       }},
      {"polyline with bulges",
       [](Doc& d) {
         auto* p = Make<SVORN2DBasePolyline>(d, BaseEntityPolyline);
         Coords(*p, {0, 0, 1, 1});
         double bulges[] = {0.5, 0};
         p->SetBulges(2, bulges);
         d.AddEntity(p, VORNEntityCategoryMarkup);
       }},
      // Shapes the reader would refuse: the save must not leave a file that never opens again.
      {"polyline of one vertex",
       [](Doc& d) {
         auto* p = Make<SVORN2DBasePolyline>(d, BaseEntityPolyline);
         Coords(*p, {0, 0});
         d.AddEntity(p, VORNEntityCategoryMarkup);
       }},
      {"arc of two points",
       [](Doc& d) {
         auto* a = Make<SVORN2DBaseArc>(d, BaseEntityArc);
         Coords(*a, {0, 0, 1, 1});
         d.AddEntity(a, VORNEntityCategoryMarkup);
       }},
      {"polygon of two vertices",
       [](Doc& d) {
         auto* g = Make<SVORN2DBasePolygon>(d, BaseEntityPolygon);
         Coords(*g, {0, 0, 1, 1});
         d.AddEntity(g, VORNEntityCategoryMarkup);
       }},
      {"z values not one per point",
       [](Doc& d) {
         auto* p = Make<SVORN2DBasePolyline>(d, BaseEntityPolyline);
         Coords(*p, {0, 0, 1, 1, 2, 2}, {5});
         d.AddEntity(p, VORNEntityCategoryMarkup);
       }},
      {"text over a mebibyte",
       [](Doc& d) {
         auto* t = Make<SVORN2DBaseText>(d, BaseEntityText);
         std::string big((1 << 20) + 1, 'a');
         t->CopyString(t->text, big.c_str());
         Coords(*t, {0, 0});
         d.AddEntity(t, VORNEntityCategoryMarkup);
       }},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    fs::remove(file.str());
    Doc doc;
    c.add(doc);
    EXPECT_FALSE(SaveMarkup(doc, file.str()));
    EXPECT_FALSE(fs::exists(file.str()));
  }
}

TEST_F(MarkupFileTest, FileIsLongerThanASmallCommandFileAndHasNoGerberCharacters) {
  Doc doc;
  auto* p = Make<SVORN2DBasePolyline>(doc, BaseEntityPolyline);
  Coords(*p, {0, 0, 1, 1});
  doc.AddEntity(p, VORNEntityCategoryMarkup);
  ASSERT_TRUE(SaveMarkup(doc, file.str()));
  std::string bytes = ReadBytes(file.str());
  EXPECT_GT(bytes.size(), 512u);
  EXPECT_EQ(bytes.find_first_of("*%\r"), std::string::npos);
  EXPECT_EQ(bytes.rfind("quillon-markup 1\n", 0), 0u);
  EXPECT_EQ(bytes.substr(bytes.size() - 6), "end 1\n");
}

// The smallest file (no entity) and a one-entity file, offered to every probe in turn as the
// program's load into an open layout does.
class ForeignProbeTest : public MarkupFileTest {
 protected:
  void SetUp() override {
    MarkupFileTest::SetUp();
    if (IsSkipped()) return;
    for (char const* name : {"gdsiicodec.dll", "dxfcodec.dll", "gerbercodec.dll"})
      if (!test_support::CodecFound(name)) GTEST_SKIP() << name << " missing";
    Doc empty;
    // An empty markup list is refused by the document's save, so the smallest file is written
    // by the library's writer directly.
    std::string bytes;
    ASSERT_TRUE(markupcodec::WriteMarkup(empty, 1e-9, 0.001, bytes));
    std::ofstream(smallest.str(), std::ios::binary) << bytes;
    Doc one;
    auto* p = Make<SVORN2DBasePolyline>(one, BaseEntityPolyline);
    Coords(*p, {0, 0, 10, 10});
    one.AddEntity(p, VORNEntityCategoryMarkup);
    ASSERT_TRUE(SaveMarkup(one, single.str()));
  }
  TempPath smallest{"markup_", "empty.mrk"};
  TempPath single{"markup_", "one.mrk"};
};

TEST_F(ForeignProbeTest, OnlyTheMarkupLibraryTakesItsFiles) {
  std::string gds = std::string(QUILLON_SOURCE_DIR) + "/../shared/corpus/klayout/gds/t10.gds";
  if (!fs::exists(gds)) GTEST_SKIP() << "corpus absent";
  struct Case {
    TempPath const* file;
    int entities;
  } cases[] = {{&smallest, 0}, {&single, 1}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.file->str());
    ASSERT_GT(fs::file_size(c.file->str()), 512u);
    // Every other format library refuses the file, with and without a document.
    Doc probeDoc;
    for (char const* name : {"gdsiicodec.dll", "dxfcodec.dll", "gerbercodec.dll"}) {
      SCOPED_TRACE(name);
      dynlib::Handle library = dynlib::Load(name);
      ASSERT_NE(library, nullptr);
      auto load = reinterpret_cast<FVORNCodecLoadFile>(dynlib::FindSymbol(library, "api_load_file"));
      ASSERT_NE(load, nullptr);
      CVORNRecordingCallback callback;
      for (bool withDocument : {false, true}) {
        SDllLoadOptions o;
        o.fileName = c.file->c_str();
        o.callback = withDocument ? &callback : nullptr;
        o.applicationInterface = withDocument ? &probeDoc : nullptr;
        EXPECT_EQ(load(&o, 1), 0);
      }
      EXPECT_TRUE(callback.asks.empty());
      dynlib::Free(library);
    }
    int type = 0;
    CVORNFileLoader checker;
    EXPECT_EQ(checker.CheckFile(c.file->c_str(), type), 1);
    EXPECT_EQ(type, FileLoaderTypeMarkup);

    // Into an open GDSII layout: the markup list grows, the layout stays as it was.
    Doc layout;
    ASSERT_TRUE(LoadInto(layout, gds, type));
    ASSERT_EQ(type, FileLoaderTypeGDSIIBinary);
    const int mainBefore = layout.GetNumEntities(VORNEntityCategoryMain);
    const int filesBefore = layout.GetNumFiles();
    CVORNRecordingCallback callback;
    ASSERT_TRUE(LoadInto(layout, c.file->str(), type, &callback));
    EXPECT_EQ(type, FileLoaderTypeMarkup);
    EXPECT_TRUE(callback.asks.empty());
    EXPECT_TRUE(callback.fileTypes.empty());
    EXPECT_EQ(layout.GetNumEntities(VORNEntityCategoryMain), mainBefore);
    EXPECT_EQ(layout.GetNumFiles(), filesBefore);
    EXPECT_EQ(layout.GetNumEntities(VORNEntityCategoryMarkup), c.entities);
  }
}

// A file of one entity, of each kind and subtype in turn, loaded into an open GDSII layout the
// way the program adds markup: taken as markup without a format question, that entity added
// field for field, the layout as it was.
TEST_F(ForeignProbeTest, AOneEntityFileOfEachKindAddsThatEntity) {
  std::string gds = std::string(QUILLON_SOURCE_DIR) + "/../shared/corpus/klayout/gds/t10.gds";
  if (!fs::exists(gds)) GTEST_SKIP() << "corpus absent";
  Doc kinds;
  AddEveryKind(kinds);
  const size_t count = Markup(kinds).size();
  for (size_t k = 0; k < count; ++k) {
    Doc source;
    AddEveryKind(source);
    std::vector<SVORNBaseEntity*> all = Markup(source);
    SCOPED_TRACE(testing::Message() << "entity " << k << ", type " << all[k]->GetBaseEntityType());
    for (size_t i = 0; i < all.size(); ++i) {
      if (i == k) continue;
      ASSERT_TRUE(source.DeleteAndRemoveBaseEntity(all[i], VORNEntityCategoryMarkup));
    }
    Doc layout;
    int type = 0;
    ASSERT_TRUE(LoadInto(layout, gds, type));
    // Markup saved over this layout, in its unit.
    source.SetUnit(VORNUnitMetersPerUnit, layout.GetUnit(VORNUnitMetersPerUnit), true);
    ASSERT_TRUE(SaveMarkup(source, single.str()));
    const int mainBefore = layout.GetNumEntities(VORNEntityCategoryMain);
    const int filesBefore = layout.GetNumFiles();
    CVORNRecordingCallback callback;
    ASSERT_TRUE(LoadInto(layout, single.str(), type, &callback));
    EXPECT_EQ(type, FileLoaderTypeMarkup);
    EXPECT_TRUE(callback.asks.empty());
    EXPECT_TRUE(callback.fileTypes.empty());
    EXPECT_EQ(layout.GetNumEntities(VORNEntityCategoryMain), mainBefore);
    EXPECT_EQ(layout.GetNumFiles(), filesBefore);
    auto added = Markup(layout);
    ASSERT_EQ(added.size(), 1u);
    ExpectSame(Markup(source)[0], added[0], 1.0);
  }
}

// A failed save leaves an earlier file byte for byte and nothing beside it: a save stopped by a
// full disk and one into a read-only directory, over a file of lines and over a file of every
// kind the markup tools make.
TEST_F(MarkupFileTest, FailedSaveLeavesTheOldFileWhole) {
  auto lines = [](Doc& doc, int n) {
    for (int i = 0; i < n; ++i) {
      auto* q = Make<SVORN2DBasePolyline>(doc, BaseEntityPolyline);
      Coords(*q, {1.0 / 3 + i, 2.0 / 3, 10, -20});
      doc.AddEntity(q, VORNEntityCategoryMarkup);
    }
  };
  auto everyKind = [](Doc& doc, int n) {
    for (int i = 0; i < n; ++i) AddEveryKind(doc);
  };
  struct Case {
    char const* id;
    std::function<void(Doc&, int)> fill;
    int oldCopies, newCopies;
  } cases[] = {{"lines", lines, 1, 2000}, {"every kind", everyKind, 1, 40}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    TempPath dir{"markup_", "dir"};
    fs::create_directory(dir.str());
    std::string target = dir.str() + "/old.mrk";
    Doc small;
    c.fill(small, c.oldCopies);
    ASSERT_TRUE(SaveMarkup(small, target));
    const std::string old = ReadBytes(target);

    Doc big;
    c.fill(big, c.newCopies);
    const long limit = static_cast<long>(old.size()) + 4096;
    EXPECT_EQ(test_support::RunWithFileSizeLimit(limit, [&] { return SaveMarkup(big, target); }), 0);
    EXPECT_EQ(ReadBytes(target), old);
    EXPECT_EQ(test_support::DirectoryEntries(dir.str()), std::vector<std::string>{"old.mrk"});

    if (::geteuid() != 0) {  // root writes into any directory
      ::chmod(dir.str().c_str(), 0555);
      EXPECT_FALSE(SaveMarkup(big, target));
      ::chmod(dir.str().c_str(), 0755);
      EXPECT_EQ(ReadBytes(target), old);
      EXPECT_EQ(test_support::DirectoryEntries(dir.str()), std::vector<std::string>{"old.mrk"});
    }
    // The same save without a limit goes through: the failures above were the disk's.
    ASSERT_TRUE(SaveMarkup(big, target));
    EXPECT_GT(ReadBytes(target).size(), static_cast<size_t>(limit));
    fs::remove_all(dir.str());
  }
}

// The fuzz target starts from the seed files: each is a whole markup file, and together they hold
// every kind and subtype the markup tools make, so every entity path of the reader is reached.
TEST(MarkupFuzzSeeds, AreWholeFilesOfEveryKind) {
  const fs::path seeds = fs::path(QUILLON_SOURCE_DIR) / "fuzz" / "seeds" / "markup";
  std::set<std::string> seen;
  for (auto const& entry : fs::directory_iterator(seeds)) {
    SCOPED_TRACE(entry.path().string());
    std::string name = entry.path().string();
    Doc doc;
    SDllLoadOptions o;
    o.fileName = name.data();
    o.applicationInterface = &doc;
    ASSERT_EQ(markupcodec::MarkupLoadFile(&o, 0), 1);
    for (SVORNBaseEntity* e : Markup(doc)) {
      std::string kind = std::to_string(e->GetBaseEntityType());
      if (auto* p = dynamic_cast<SVORN2DBasePolyline*>(e)) kind += " sub " + std::to_string(p->subType);
      if (auto* g = dynamic_cast<SVORN2DBasePolygon*>(e)) kind += " sub " + std::to_string(g->subType);
      if (auto* c = dynamic_cast<SVORN2DBaseCircle*>(e)) kind += c->filled ? " filled" : " outlined";
      if (auto* t = dynamic_cast<SVORN2DBaseText*>(e)) kind += t->font ? " font" : " nofont";
      seen.insert(kind);
    }
  }
  auto code = [](int type, char const* rest) { return std::to_string(type) + rest; };
  const std::set<std::string> every = {
      code(BaseEntityPolyline, " sub 6"), code(BaseEntityPolyline, " sub 7"),
      code(BaseEntityPolyline, " sub 8"), code(BaseEntityPoint, ""),
      code(BaseEntityPolygon, " sub 5"),  code(BaseEntityPolygon, " sub 6"),
      code(BaseEntityCircle, " filled"),  code(BaseEntityCircle, " outlined"),
      code(BaseEntityArc, ""),            code(BaseEntityEllipse, ""),
      code(BaseEntityText, " font"),      code(BaseEntityText, " nofont")};
  EXPECT_EQ(seen, every);
}

}  // namespace
}  // namespace markup_test
