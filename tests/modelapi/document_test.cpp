// The entity factory, the two entity lists, units and coordinate format.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "document_fixtures.h"

using namespace doc_test;

namespace {

// Every code with a class gives an entity of that code; the others give none.
TEST(Factory, MakesTheClassOfEachCode) {
  // The codes are held as plain ints so that the table can also name values without a class, such
  // as 0, 6, 28 and -1. For those the factory must answer null rather than some default entity.
  struct Case {
    int code;
    bool made;
  };
  const Case cases[] = {
      {0, false},  {1, false},  {2, true},   {3, true},   {4, true},   {5, true},
      {6, false},  {13, true},  {14, true},  {15, true},  {16, true},  {17, true},
      {20, true},  {21, true},  {22, true},  {24, true},  {26, true},  {27, true},
      {28, false}, {33, true},  {34, true},  {35, false}, {-1, false},
  };
  Doc doc;
  for (auto const& c : cases) {
    // A failed EXPECT does not stop the loop, so the trace is what tells which code a failure
    // belongs to.
    SCOPED_TRACE("code " + std::to_string(c.code));
    SVORNBaseEntity* e = doc.Create2DEntity(static_cast<enumBaseEntityType>(c.code));
    EXPECT_EQ(e != nullptr, c.made);
    if (e) {
      EXPECT_EQ(e->GetBaseEntityType(), c.code);
      // Creating an entity does not list it: the main count stays 0 until AddEntity is called, so
      // an entity that is not added has to be deleted by its creator, as happens next.
      EXPECT_EQ(doc.GetNumEntities(VORNEntityCategoryMain), 0);
      EXPECT_TRUE(doc.DeleteBaseEntity(e));
      EXPECT_EQ(e, nullptr);
    }
  }
}

struct Scenario {
  std::string id;
  std::function<void(Doc&)> run;
};

// An ASSERT that fails inside a scenario returns from that lambda only, so the scenarios after it
// still run.
void RunAll(std::vector<Scenario> const& scenarios) {
  for (auto const& s : scenarios) {
    SCOPED_TRACE(s.id);
    // Built inside the loop, so file ids, units, layers and lists start anew for each scenario and
    // the destructor has run before the next one begins.
    Doc doc;
    s.run(doc);
  }
}

TEST(Document, ListsAndUnits) {
  RunAll({
      {"an entity made while the second file is read gets file id 1",
       [](Doc& doc) {
         doc.StartReadingFile("a");
         doc.StartReadingFile("b");
         // File ids count from 0 in the order of the StartReadingFile calls: "a" is 0 and "b" is
         // 1. The factory stamps the current id on the entity, before it is added to a list.
         SVORNBaseEntity* e = doc.Create2DEntity(BaseEntityPolyline);
         ASSERT_NE(e, nullptr);
         EXPECT_EQ(e->fileId, 1);
         doc.DeleteBaseEntity(e);
       }},
      {"a file entity is not a 2D entity and is not taken",
       [](Doc& doc) {
         // The file entity lives on the stack. If AddEntity took it, the document would later
         // delete an object that was not allocated with new.
         SVORNBaseFile file;
         EXPECT_FALSE(doc.AddEntity(&file, VORNEntityCategoryMain));
         EXPECT_EQ(doc.GetNumEntities(VORNEntityCategoryMain), 0);
         EXPECT_FALSE(doc.AddEntity(nullptr, VORNEntityCategoryMain));
       }},
      {"markup gets file id -1 while a file is read",
       [](Doc& doc) {
         doc.StartReadingFile("a");
         E* e = Rect(doc, 0, 0, 1, 1);
         EXPECT_EQ(e->fileId, 0);
         // Adding to the markup list overwrites the id the entity got at creation: 0 becomes -1,
         // although file 0 is still being read.
         EXPECT_TRUE(doc.AddEntity(e, VORNEntityCategoryMarkup));
         EXPECT_EQ(e->fileId, -1);
         EXPECT_EQ(doc.GetNumEntities(VORNEntityCategoryMarkup), 1);
         EXPECT_EQ(doc.GetNumEntities(VORNEntityCategoryMain), 0);
       }},
      {"GetEntities wants exactly the list's length",
       [](Doc& doc) {
         E* a = Rect(doc, 0, 0, 1, 1);
         E* b = Rect(doc, 2, 2, 3, 3);
         doc.AddEntity(a, VORNEntityCategoryMain);
         doc.AddEntity(b, VORNEntityCategoryMain);
         // A non-null pointer that is compared but not dereferenced. It tells a slot that was left
         // alone from one that was set to null.
         SVORNBaseEntity* marker = reinterpret_cast<SVORNBaseEntity*>(0x1);
         SVORNBaseEntity* out[2] = {marker, marker};
         // The list holds two entities, so a length of 1 is refused outright. The marker still in
         // out[0] shows that no partial result is written.
         EXPECT_FALSE(doc.GetEntities(1, out, VORNEntityCategoryMain));
         EXPECT_EQ(out[0], marker);
         EXPECT_FALSE(doc.GetEntities(2, nullptr, VORNEntityCategoryMain));
         ASSERT_TRUE(doc.GetEntities(2, out, VORNEntityCategoryMain));
         EXPECT_EQ(out[0], a);
         EXPECT_EQ(out[1], b);
       }},
      {"units settle with the first file; later files need force",
       [](Doc& doc) {
         doc.StartReadingFile("a");
         EXPECT_TRUE(doc.SetUnit(VORNUnitUser, 0.001, false));
         // While file 0 is current, an unforced call replaces the earlier value, so 0.01 wins over
         // 0.001.
         EXPECT_TRUE(doc.SetUnit(VORNUnitUser, 0.01, false));
         EXPECT_EQ(doc.GetUnit(VORNUnitUser), 0.01);
         doc.StartReadingFile("b");
         // The call answers true although 0.5 is dropped and 0.01 stays. A true result therefore
         // does not mean that the value was stored.
         EXPECT_TRUE(doc.SetUnit(VORNUnitUser, 0.5, false));
         EXPECT_EQ(doc.GetUnit(VORNUnitUser), 0.01);
         EXPECT_EQ(doc.GetDrawScale(), 0.01);
         EXPECT_TRUE(doc.SetUnit(VORNUnitUser, 0.5, true));
         EXPECT_EQ(doc.GetUnit(VORNUnitUser), 0.5);
         EXPECT_EQ(doc.GetDrawScale(), 0.5);
         // Meters per unit under the same rule, without touching the draw scale.
         EXPECT_TRUE(doc.SetUnit(VORNUnitMetersPerUnit, 1e-9, false));
         // File 1 is current, yet the unforced 1e-9 before this was kept because no meters per
         // unit had been set so far. This second value, 1e-6, finds one in place and is dropped.
         EXPECT_TRUE(doc.SetUnit(VORNUnitMetersPerUnit, 1e-6, false));
         EXPECT_EQ(doc.GetUnit(VORNUnitMetersPerUnit), 1e-9);
         EXPECT_EQ(doc.GetDrawScale(), 0.5);
       }},
      {"a unit that is not finite and positive is not stored",
       [](Doc& doc) {
         EXPECT_TRUE(doc.SetUnit(VORNUnitUser, 0.25, true));
         // Force is on in these calls, so only the value itself can be the reason for keeping
         // 0.25. NaN needs its own case because every ordered comparison with it is false, and a
         // test such as v <= 0 would let it through.
         for (double v : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
           SCOPED_TRACE(v);
           EXPECT_TRUE(doc.SetUnit(VORNUnitUser, v, true));
           EXPECT_EQ(doc.GetUnit(VORNUnitUser), 0.25);
           EXPECT_EQ(doc.GetDrawScale(), 0.25);
           EXPECT_TRUE(doc.SetUnit(VORNUnitMetersPerUnit, v, true));
           EXPECT_EQ(doc.GetUnit(VORNUnitMetersPerUnit), 1.0);
         }
       }},
      {"unit type 3 does not exist",
       [](Doc& doc) {
         EXPECT_FALSE(doc.SetUnit(static_cast<eVORNUnitType>(3), 2.0, true));
         // 0.0 cannot be mistaken for a stored unit, since stored units are positive. Unlike a bad
         // value, a bad type also makes SetUnit answer false.
         EXPECT_EQ(doc.GetUnit(static_cast<eVORNUnitType>(3)), 0.0);
         EXPECT_EQ(doc.GetUnit(VORNUnitUser), 1.0);
         EXPECT_EQ(doc.GetUnit(VORNUnitMetersPerUnit), 1.0);
       }},
      {"deleting the main list drops the layers; deleting markup keeps them",
       [](Doc& doc) {
         doc.StartReadingFile("a");
         E* shape = Rect(doc, 0, 0, 1, 1);
         doc.InsertEntityIntoLayer(5, shape, -1, 0);
         doc.AddEntity(shape, VORNEntityCategoryMain);
         doc.AddEntity(Rect(doc, 0, 0, 1, 1), VORNEntityCategoryMarkup);
         EXPECT_EQ(doc.GetNumLayers(0), 2);
         // The layer count is 2 before and after this call, so clearing markup must leave the
         // layers alone even though it deletes entities. Only clearing the main list below brings
         // the count to 0.
         EXPECT_TRUE(doc.DeleteAndRemoveAllBaseEntities(VORNEntityCategoryMarkup));
         EXPECT_EQ(doc.GetNumEntities(VORNEntityCategoryMarkup), 0);
         EXPECT_EQ(doc.GetNumEntities(VORNEntityCategoryMain), 1);
         EXPECT_EQ(doc.GetNumLayers(0), 2);
         EXPECT_TRUE(doc.DeleteAndRemoveAllBaseEntities(VORNEntityCategoryMain));
         EXPECT_EQ(doc.GetNumEntities(VORNEntityCategoryMain), 0);
         EXPECT_EQ(doc.GetNumLayers(0), 0);
       }},
      {"the coordinate format: file 0 takes the last call, later files need force",
       [](Doc& doc) {
         // Both start at 0, a value no check below expects, so a getter that wrote nothing would
         // be noticed.
         short i = 0, d = 0;
         // Before any file: stored once, then held.
         doc.SetCoordFormat2D(2, 3, false);
         doc.SetCoordFormat2D(4, 5, false);
         doc.GetCoordFormat2D(i, d);
         EXPECT_EQ(i, 2);
         EXPECT_EQ(d, 3);
         doc.StartReadingFile("a");
         // The first file replaces the (2, 3) held from before, and each further call replaces
         // again: (3, 4), then (3, 5).
         doc.SetCoordFormat2D(3, 4, false);
         doc.SetCoordFormat2D(3, 5, false);
         EXPECT_TRUE(doc.GetCoordFormat2D(i, d));
         EXPECT_EQ(d, 5);
         doc.StartReadingFile("b");
         // Dropped, because file 1 is current and force is off: the first number stays 3 until the
         // forced call makes it 6.
         doc.SetCoordFormat2D(6, 6, false);
         doc.GetCoordFormat2D(i, d);
         EXPECT_EQ(i, 3);
         doc.SetCoordFormat2D(6, 6, true);
         doc.GetCoordFormat2D(i, d);
         EXPECT_EQ(i, 6);
       }},
      {"an entity added twice is held once and deleted once",
       [](Doc& doc) {
         E* e = Rect(doc, 0, 0, 1, 1);
         EXPECT_TRUE(doc.AddEntity(e, VORNEntityCategoryMain));
         EXPECT_TRUE(doc.AddEntity(e, VORNEntityCategoryMain));
         // Asking for the other list neither moves the entity nor lists it there, though the
         // answer is true. Held in both lists, it would be deleted twice.
         EXPECT_TRUE(doc.AddEntity(e, VORNEntityCategoryMarkup));
         EXPECT_EQ(doc.GetNumEntities(VORNEntityCategoryMain), 1);
         EXPECT_EQ(doc.GetNumEntities(VORNEntityCategoryMarkup), 0);
         // Removed and added again, it is held again.
         EXPECT_TRUE(doc.RemoveAllBaseEntities(VORNEntityCategoryMain));
         // RemoveAllBaseEntities empties the list without deleting, so e is still valid here and
         // belongs to no list until this call.
         EXPECT_TRUE(doc.AddEntity(e, VORNEntityCategoryMarkup));
         EXPECT_EQ(doc.GetNumEntities(VORNEntityCategoryMarkup), 1);
         // The document's destructor deletes it exactly once.
       }},
      {"deleting a held entity takes it out of its list",
       [](Doc& doc) {
         E* a = Rect(doc, 0, 0, 1, 1);
         E* b = Rect(doc, 0, 0, 1, 1);
         doc.AddEntity(a, VORNEntityCategoryMain);
         doc.AddEntity(b, VORNEntityCategoryMain);
         // The delete calls null the pointer variable they are given, here pa. The variable a
         // keeps the old address and must not be used afterwards.
         SVORNBaseEntity* pa = a;
         EXPECT_TRUE(doc.DeleteAndRemoveBaseEntity(pa, VORNEntityCategoryMain));
         EXPECT_EQ(pa, nullptr);
         SVORNBaseEntity* pb = b;
         // No list is named here, yet the entity must leave the main list too. Otherwise the
         // document would keep a pointer to freed memory.
         EXPECT_TRUE(doc.DeleteBaseEntity(pb));
         EXPECT_EQ(doc.GetNumEntities(VORNEntityCategoryMain), 0);
         SVORNBaseEntity* none = nullptr;
         EXPECT_FALSE(doc.DeleteAndRemoveBaseEntity(none, VORNEntityCategoryMain));
         EXPECT_FALSE(doc.DeleteBaseEntity(none));
       }},
      {"arrays of entity pointers",
       [](Doc& doc) {
         EXPECT_EQ(doc.CreateArrayOf2DEntityPointers(0, BaseEntityPolygon), nullptr);
         EXPECT_EQ(doc.CreateArrayOf2DEntityPointers(-4, BaseEntityPolygon), nullptr);
         // Only the slots are allocated, each null; no entities are made. The caller frees the
         // array with delete[].
         E** array = doc.CreateArrayOf2DEntityPointers(3, BaseEntityPolygon);
         ASSERT_NE(array, nullptr);
         for (int i = 0; i < 3; ++i) EXPECT_EQ(array[i], nullptr);
         delete[] array;
         EXPECT_EQ(doc.CreateArrayOfEntityPointers(3, BaseEntityPolygon), nullptr);
         EXPECT_EQ(doc.CreateEntity(BaseEntityPolygon), nullptr);
       }},
      {"the layout transformation is a copy",
       [](Doc& doc) {
         EXPECT_EQ(doc.GetLayoutTransform(), nullptr);
         T t = Translation(3, 4);
         doc.SetLayoutTransform(t);
         // Changing the local after the call must not reach the document, which still reports 3.
         // The temporary passed below also relies on this copy.
         t.tx = 99;
         ASSERT_NE(doc.GetLayoutTransform(), nullptr);
         EXPECT_EQ(doc.GetLayoutTransform()->tx, 3);
         doc.SetLayoutTransform(Translation(5, 6));
         EXPECT_EQ(doc.GetLayoutTransform()->ty, 6);
       }},
  });
}

// Each copy call starts the copier afresh: what an earlier call copied is neither shared nor
// listed again.
TEST(Document, EveryCopyCallStartsTheCopierAfresh) {
  Doc doc;
  auto* source = Structure(doc, {Rect(doc, 0, 0, 1, 1)});
  // A real structure, listed in the document like the source, so that the planted map entry points
  // to a live object and both are released with the document.
  auto* earlierCopy = Structure(doc, {});
  doc.AddEntity(source, VORNEntityCategoryMain);
  doc.AddEntity(earlierCopy, VORNEntityCategoryMain);
  E* sources[1] = {source};
  const std::vector<std::pair<std::string, std::function<void()>>> calls = {
      {"CopyEntity", [&] { doc.CopyEntity(*source, 7); }},
      {"Copy2DEntity", [&] { doc.Copy2DEntity(*source, 7); }},
      {"CopyArrayOf2DEntities", [&] { delete[] doc.CopyArrayOf2DEntities(1, sources, 7); }},
  };
  for (auto const& [name, call] : calls) {
    SCOPED_TRACE(name);
    // Planted again before each call, since the call before is expected to have cleared it.
    // Without this the second and third calls would start with a clean copier and prove nothing.
    doc.copier.copies[source] = earlierCopy;  // as left by an earlier call
    call();
    CVORNEntityCopier::CopyMap copied;
    // A true answer with an empty map means that there is no structure left to report, the planted
    // one included.
    EXPECT_TRUE(doc.CollectStructuresFromCopier(copied));
    EXPECT_TRUE(copied.empty());
  }
}

// A document made by a document is an empty document of its own; deleting it nulls the
// pointer.
TEST(Document, CreateAndDeleteADocument) {
  Doc doc;
  CVORNBaseApplicationInterface* other = doc.CreateApplicationInterface2D();
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->GetCurrentFileId(), -1);
  EXPECT_EQ(other->GetNumFiles(), 0);
  // The entity is made by and added to the same document, so the deletion below has a held entity
  // to release as well.
  other->AddEntity(other->Create2DEntity(BaseEntityPolygon), VORNEntityCategoryMain);
  doc.DeleteApplicationInterface(other);
  EXPECT_EQ(other, nullptr);
  // The pointer is null by now. Nothing is checked afterwards: the call only has to return without
  // crashing.
  doc.DeleteApplicationInterface(other);
}

}  // namespace
