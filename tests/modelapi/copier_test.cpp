/*
 * Exercises the entity copier directly and through the document's copy calls, checking what each
 * mode copies, which copies are shared and who must delete them. Sources are built in a document
 * that owns them; the copier records its structure copies by source, and a later request in mode 7
 * is answered from that record. A copied reference points to a copy of its target without owning
 * it, so the tests delete such targets themselves. The later tests cover wrapping in a library,
 * shared apertures, cycles and the nesting cap.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "convert_fixtures.h"
#include "entity_copier.h"

namespace {

using namespace convert_test;

// The dynamic_cast gives null for any other entity type, which lets a test both check the type of
// a copy and reach its members.
SVORN2DBaseStructure* AsStructure(E* e) { return dynamic_cast<SVORN2DBaseStructure*>(e); }
SVORN2DBaseReference* AsReference(E* e) { return dynamic_cast<SVORN2DBaseReference*>(e); }

// Each case builds its sources in a document (which owns them) and copies them with a copier of
// its own bound to that document; every copy is released by the case.
struct CopierCase {
  char const* id;
  std::function<void(Doc& doc, CVORNEntityCopier& copier)> run;
};

TEST(EntityCopier, CopiesByMode) {
  const std::vector<CopierCase> cases = {
      {"mode 0 on a library: name, units and ids, no children",
       [](Doc& doc, CVORNEntityCopier& copier) {
         auto* lib = Library(doc, {Structure(doc, {Rect(doc, 0, 0, 1, 1)}, "TOP")}, 0.001, 1e-9);
         lib->CopyString(lib->name, "LIB");
         lib->SetLayer(4);
         lib->SetQLNLayerId(2);
         Add(doc, {lib});
         std::unique_ptr<E> copy(copier.Copy2DEntity(*lib, 0, false));
         auto* c = dynamic_cast<SVORN2DBaseLibrary*>(copy.get());
         ASSERT_NE(c, nullptr);
         EXPECT_EQ(NameOf(c->name), "LIB");
         EXPECT_EQ(c->userUnit, 0.001);
         EXPECT_EQ(c->metersPerUnit, 1e-9);
         EXPECT_EQ(c->layer, 4);
         EXPECT_EQ(c->qlnLayerId, 2);
         EXPECT_EQ(c->numChildren, 0);
         EXPECT_EQ(c->children, nullptr);
       }},
      {"mode 7 twice gives one pointer; mode 3 gives two",
       [](Doc& doc, CVORNEntityCopier& copier) {
         auto* s = Structure(doc, {Rect(doc, 0, 0, 1, 1)}, "S");
         Add(doc, {s});
         std::unique_ptr<E> shared(copier.Copy2DEntity(*s, 7, false));
         // Mode 7 is mode 3 plus the bit 0x4, and that bit turns on sharing. The second result is
         // the pointer already owned by shared, so it is compared and not wrapped; a second owner
         // would delete it twice.
         EXPECT_EQ(copier.Copy2DEntity(*s, 7, false), shared.get());
         std::unique_ptr<E> first(copier.Copy2DEntity(*s, 3, false));
         std::unique_ptr<E> second(copier.Copy2DEntity(*s, 3, false));
         ASSERT_NE(first, nullptr);
         EXPECT_NE(first.get(), second.get());
         // A copy recorded by mode 7 is not handed out to a mode 3 request, even for the same
         // source.
         EXPECT_NE(first.get(), shared.get());
         EXPECT_EQ(AsStructure(first.get())->numChildren, 1);
       }},
      {"two references share one copy with mode 7 and get their own with mode 3",
       [](Doc& doc, CVORNEntityCopier& copier) {
         auto* target = Structure(doc, {Rect(doc, 0, 0, 1, 1)}, "T");
         auto* top = Structure(doc, {Ref(doc, target, 0, 0), Ref(doc, target, 5, 0)}, "TOP");
         Add(doc, {target, top});
         std::unique_ptr<E> shared(copier.Copy2DEntity(*top, 7, false));
         auto* s = AsStructure(shared.get());
         ASSERT_NE(s, nullptr);
         E* t0 = AsReference(s->children[0])->referencedEntity;
         EXPECT_NE(t0, nullptr);
         EXPECT_NE(t0, target);
         EXPECT_EQ(AsReference(s->children[1])->referencedEntity, t0);
         // Deleting the copied structure frees its references but not what they point to. Both
         // references share t0, so it is deleted exactly once.
         delete t0;

         // The copier is started afresh because t0 has just been deleted, and a record of it must
         // not serve the next copy.
         copier.Reset();
         std::unique_ptr<E> own(copier.Copy2DEntity(*top, 3, false));
         auto* o = AsStructure(own.get());
         // Without sharing each reference has a target copy of its own, so there are two to
         // release.
         std::unique_ptr<E> o0(AsReference(o->children[0])->referencedEntity);
         std::unique_ptr<E> o1(AsReference(o->children[1])->referencedEntity);
         ASSERT_NE(o0, nullptr);
         EXPECT_NE(o0.get(), o1.get());
       }},
      {"a reference copied with mode 0 keeps its name and has a null target",
       [](Doc& doc, CVORNEntityCopier& copier) {
         auto* target = Structure(doc, {Rect(doc, 0, 0, 1, 1)}, "T");
         auto* ref = Ref(doc, target, 3, 4);
         ref->CopyString(ref->referenceName, "T");
         Add(doc, {target, ref});
         // Mode 0 does not descend: the name and the position (3, 4) are carried over, and there
         // is no target copy to delete.
         std::unique_ptr<E> copy(copier.Copy2DEntity(*ref, 0, false));
         auto* r = AsReference(copy.get());
         ASSERT_NE(r, nullptr);
         EXPECT_EQ(NameOf(r->referenceName), "T");
         EXPECT_EQ(r->referencedEntity, nullptr);
         EXPECT_EQ(r->GetXYCoord(0), 3);
         EXPECT_EQ(r->GetXYCoord(1), 4);
       }},
      {"a tool's slot is null",
       [](Doc& doc, CVORNEntityCopier& copier) {
         auto* lib =
             Library(doc, {Structure(doc, {Rect(doc, 0, 0, 1, 1)}, "S"),
                           Tool(doc, Aperture(doc, {Circle(doc, 0, 0, 1)}), {Point(doc, 0, 0)})});
         Add(doc, {lib});
         std::unique_ptr<E> copy(copier.Copy2DEntity(*lib, 7, false));
         auto* c = dynamic_cast<SVORN2DBaseLibrary*>(copy.get());
         ASSERT_NE(c, nullptr);
         // The tool is not copied, but its place is kept. The child count stays 2 and indices in
         // the copy match those in the source, so code walking the children has to expect null
         // entries.
         ASSERT_EQ(c->numChildren, 2);
         EXPECT_NE(c->children[0], nullptr);
         EXPECT_EQ(c->children[1], nullptr);
       }},
      {"mode 4 alone on an aperture gives null",
       [](Doc& doc, CVORNEntityCopier& copier) {
         auto* aperture = Aperture(doc, {Circle(doc, 0, 0, 1)});
         Add(doc, {aperture});
         // The bit 0x4 only asks for sharing and does not by itself make an aperture copy; mode 3
         // on the same aperture gives one with its shape.
         EXPECT_EQ(copier.Copy2DEntity(*aperture, 4, false), nullptr);
         std::unique_ptr<E> deep(copier.Copy2DEntity(*aperture, 3, false));
         auto* a = dynamic_cast<SVORN2DBaseAperture*>(deep.get());
         ASSERT_NE(a, nullptr);
         EXPECT_EQ(a->numShapes, 1);
       }},
      {"a null entry stays null at its index",
       [](Doc& doc, CVORNEntityCopier& copier) {
         E* source[] = {Rect(doc, 0, 0, 1, 1), nullptr, Point(doc, 2, 2)};
         // Only the two real entities are handed to the document, which then owns them; the array
         // itself is a local and holds the null.
         Add(doc, {source[0], source[2]});
         E** copies = copier.CopyArrayOf2DEntities(3, source, 7);
         ASSERT_NE(copies, nullptr);
         EXPECT_EQ(copies[0]->GetBaseEntityType(), BaseEntityPolygon);
         EXPECT_EQ(copies[1], nullptr);
         EXPECT_EQ(copies[2]->GetBaseEntityType(), BaseEntityPoint);
         // The caller owns both the copies and the array that holds them, so the entities are
         // deleted first and the array after them with delete[].
         delete copies[0];
         delete copies[2];
         delete[] copies;
       }},
      {"CopyUnshared records containers only",
       [](Doc& doc, CVORNEntityCopier& copier) {
         auto* polygon = Rect(doc, 0, 0, 1, 1);
         auto* s = Structure(doc, {Rect(doc, 0, 0, 2, 2)}, "S");
         Add(doc, {polygon, s});
         std::unique_ptr<E> leaf(copier.CopyUnshared(*polygon, 7));
         std::unique_ptr<E> container(copier.CopyUnshared(*s, 7));
         ASSERT_NE(leaf, nullptr);
         EXPECT_EQ(leaf->numXYCoords, polygon->numXYCoords);
         // A leaf such as a polygon leaves no record even in mode 7, whereas the structure can be
         // found under its source afterwards.
         EXPECT_EQ(copier.copies.count(polygon), 0u);
         EXPECT_EQ(copier.copies.at(s), container.get());
       }},
      {"CollectStructures holds one entry per source and no tools",
       [](Doc& doc, CVORNEntityCopier& copier) {
         auto* inner = Structure(doc, {Rect(doc, 0, 0, 1, 1)}, "INNER");
         auto* top = Structure(doc, {Ref(doc, inner, 0, 0)}, "TOP");
         // Ref has marked inner as referenced; top is placed by nothing and is set explicitly to
         // count as a top structure.
         top->referenced = false;
         auto* lib = Library(
             doc,
             {top, inner, Tool(doc, Aperture(doc, {Circle(doc, 0, 0, 1)}), {Point(doc, 0, 0)})});
         Add(doc, {lib});
         std::unique_ptr<E> copy(copier.Copy2DEntity(*lib, 7, false));
         CVORNEntityCopier::CopyMap map;
         EXPECT_TRUE(copier.CollectStructures(map));
         // The second call into the same map adds nothing, as entries are keyed by source. The
         // library has three children, but the tool has no copy, so the size is 2.
         EXPECT_TRUE(copier.CollectStructures(map));
         ASSERT_EQ(map.size(), 2u);
         auto* c = dynamic_cast<SVORN2DBaseLibrary*>(copy.get());
         EXPECT_EQ(map.at(top), c->children[0]);
         EXPECT_EQ(map.at(inner), c->children[1]);
         // The copied reference points to the library's own copy of the structure.
         EXPECT_EQ(AsReference(AsStructure(c->children[0])->children[0])->referencedEntity,
                   c->children[1]);
       }},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Doc doc;
    // The copier is declared after the document it is bound to and so is destroyed before it. The
    // case has released its copies by then.
    CVORNEntityCopier copier(&doc);
    c.run(doc, copier);
  }
}

// Each of the document's copy calls starts the copier afresh, so a copy handed out before is
// never handed out again, even after its owner deleted it.
TEST(EntityCopier, DocumentCopiesNeverHandOutAnEarlierCopy) {
  Doc doc;
  auto* s = Structure(doc, {Rect(doc, 0, 0, 1, 1)}, "S");
  Add(doc, {s});
  // A plain pointer is used because this copy is deleted halfway through the test.
  E* first = doc.Copy2DEntity(*s, 7);
  std::unique_ptr<E> second(doc.Copy2DEntity(*s, 7));
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second.get());
  delete first;
  std::unique_ptr<E> third(doc.Copy2DEntity(*s, 7));
  ASSERT_NE(third, nullptr);
  // The third copy is compared with second only. The memory of first is already free, so the
  // allocator may give third the same address, and a comparison with it would prove nothing.
  EXPECT_NE(third.get(), second.get());
  auto* t = AsStructure(third.get());
  EXPECT_EQ(NameOf(t->name), "S");
  ASSERT_EQ(t->numChildren, 1);
  EXPECT_EQ(t->children[0]->GetBaseEntityType(), BaseEntityPolygon);
}

// With 0x10 and 0x20 a structure comes back in a library of the structures copied by this call
// only: the structure first, then what it references, in the order their copies started.
TEST(EntityCopier, LibraryWrapHoldsThisCallsStructuresInCopyOrder) {
  Doc doc;
  auto* other = Structure(doc, {Rect(doc, 0, 0, 1, 1)}, "OTHER");
  auto* c = Structure(doc, {Rect(doc, 0, 0, 2, 2)}, "C");
  auto* b = Structure(doc, {Ref(doc, c, 0, 0), Rect(doc, 0, 0, 3, 3)}, "B");
  auto* d = Structure(doc, {Rect(doc, 0, 0, 4, 4)}, "D");
  // Copying A starts B through its first reference, and B starts C before it is finished. D
  // follows, and the last reference finds C already copied. This gives A, B, C, D, which is
  // neither the order of A's references nor the order in the main list.
  auto* a = Structure(doc, {Ref(doc, b, 1, 1), Ref(doc, d, 2, 2), Ref(doc, c, 3, 3)}, "A");
  a->referenced = true;  // the copy counts as a top structure all the same
  Add(doc, {other, c, b, d, a});

  // This copy is made before the wrapped one and stays alive, so OTHER would turn up in the
  // library if records survived from one call to the next.
  std::unique_ptr<E> earlier(doc.Copy2DEntity(*other, 7));
  // 0x37 is 0x10 + 0x20 + 7: the wrap in a library together with a deep, shared copy.
  std::unique_ptr<E> wrapped(doc.Copy2DEntity(*a, 0x37));
  auto* library = dynamic_cast<SVORN2DBaseLibrary*>(wrapped.get());
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(NameOf(library->name), "A");
  std::vector<std::string> names;
  for (int i = 0; i < library->numChildren; ++i)
    names.push_back(NameOf(AsStructure(library->children[i])->name));
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C", "D"}));
  auto* aCopy = AsStructure(library->children[0]);
  EXPECT_FALSE(aCopy->referenced);
  // The references of the copies point into the library.
  EXPECT_EQ(AsReference(aCopy->children[0])->referencedEntity, library->children[1]);
  // A's third reference goes to C, at index 2, the same copy that B's reference made. The targets
  // here are children of the library, so wrapped releases them and the test deletes none itself.
  EXPECT_EQ(AsReference(aCopy->children[2])->referencedEntity, library->children[2]);

  // Mode 7 gives the structure copy itself; its target copy belongs to the caller.
  std::unique_ptr<E> plain(doc.Copy2DEntity(*d, 7));
  EXPECT_EQ(plain->GetBaseEntityType(), BaseEntityStructure);
}

// A copied flash keeps the very aperture its source flashes; no aperture copy is made, so none
// can leak.
TEST(EntityCopier, CopiedFlashSharesTheSourceAperture) {
  Doc doc;
  auto* aperture = Aperture(doc, {Circle(doc, 0, 0, 1)});
  auto* flash = Point(doc, 5, 5);
  flash->flashAperture = aperture;
  auto* tool = Tool(doc, aperture, {flash});
  Add(doc, {tool});
  // The copy is deleted at the end of each pass while the aperture is needed in the next one, so a
  // copied flash must not own its aperture.
  for (unsigned long mode : {0ul, 3ul, 7ul}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    CVORNEntityCopier copier(&doc);
    std::unique_ptr<E> copy(copier.Copy2DEntity(*flash, mode, false));
    auto* p = dynamic_cast<SVORN2DBasePoint*>(copy.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->flashAperture, aperture);
    EXPECT_EQ(copier.copies.count(aperture), 0u);
  }
}

// A -> B -> A copied deep ends; the reference that closes the cycle is copied without a target.
TEST(EntityCopier, CyclicReferencesEndWithANullTarget) {
  for (unsigned long mode : {3ul, 7ul}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    Doc doc;
    auto* a = Structure(doc, {Rect(doc, 0, 0, 1, 1)}, "A");
    auto* b = Structure(doc, {Ref(doc, a, 0, 0)}, "B");
    // A has to exist before B can refer to it, so the reference back to B is added afterwards by
    // exchanging A's child array. The rectangle moves to the new array; delete[] frees only the
    // old array of pointers, not the rectangle.
    E** children = ChildArray(doc, {a->children[0], Ref(doc, b, 5, 5)});
    delete[] a->children;
    a->children = children;
    a->numChildren = 2;
    Add(doc, {a, b});

    CVORNEntityCopier copier(&doc);
    std::unique_ptr<E> copy(copier.Copy2DEntity(*a, mode, false));
    auto* aCopy = AsStructure(copy.get());
    ASSERT_NE(aCopy, nullptr);
    // The copy of B is a target and not a child, so it needs an owner of its own here.
    std::unique_ptr<E> bCopy(AsReference(aCopy->children[1])->referencedEntity);
    ASSERT_NE(bCopy, nullptr);
    auto* closing = AsReference(AsStructure(bCopy.get())->children[0]);
    ASSERT_NE(closing, nullptr);
    // A is still being copied when B's reference asks for it. That reference gets null even in
    // mode 7, where a finished copy would be shared.
    EXPECT_EQ(closing->referencedEntity, nullptr);
  }
}

// Copies nest at most 1024 structures deep: the one beyond is not copied, and the reference to
// it keeps a null target.
TEST(EntityCopier, NestingBeyondTheCapIsNotCopied) {
  Doc doc;
  // With a cap of 1024 the chain has 1034 structures. The first holds a rectangle and each later
  // one a reference to the one before, so chain.back() is the outermost.
  const int depth = CVORNEntityCopier::kMaxNesting + 10;
  std::vector<SVORN2DBaseStructure*> chain{Structure(doc, {Rect(doc, 0, 0, 1, 1)})};
  for (int i = 1; i < depth; ++i) chain.push_back(Structure(doc, {Ref(doc, chain.back(), 0, 0)}));
  for (auto* s : chain) Add(doc, {s});

  CVORNEntityCopier copier(&doc);
  std::unique_ptr<E> top(copier.Copy2DEntity(*chain.back(), 3, false));
  ASSERT_NE(top, nullptr);
  int copied = 1;
  std::vector<std::unique_ptr<E>> owned;
  // The walk follows the copies from the outside in and stops at a null target, or at a child that
  // is no reference. Every target reached is put in owned, because deleting top would not free it.
  // An uncapped copy would count 1034, a capped one 1024.
  for (E* s = top.get();;) {
    auto* ref = AsReference(AsStructure(s)->children[0]);
    if (ref == nullptr || ref->referencedEntity == nullptr) break;
    s = ref->referencedEntity;
    owned.emplace_back(s);
    ++copied;
  }
  EXPECT_EQ(copied, CVORNEntityCopier::kMaxNesting);
}

}  // namespace
