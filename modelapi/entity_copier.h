#pragma once

#include <map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "entity.h"
#include "vorn_export.h"

class CVORNBaseApplicationInterface;

// Deep copies of 2D entities. It remembers every source it copied since the last Reset, keyed
// by address, so that one copy run can share a structure or aperture that several entities
// point to and so that the document can list which structures were copied into which.
//
// Mode bits: 0x1 and 0x2 together copy children and referenced entities too; 0x4 shares a
// structure or aperture already copied; 0x10 and 0x20 are read by the document only.
//
// A copy is a new object of the source's class, owned by the caller. The child arrays of copied
// libraries, structures and apertures belong to the copied parent; the entity a copied
// reference points to does not (with sharing it is normally a copied library's child).
//
// Deep copies are safe on cyclic trees: while a container is being copied it is "in progress",
// and a reference to it met meanwhile is copied with a null referencedEntity, as readers leave a
// reference that closes a cycle; the container met again as a child is not copied (null slot).
// Copies nest at most kMaxNesting containers deep; a deeper one is not copied (null).
class VORN_EXPORT CVORNEntityCopier {
 public:
  using CopyMap = std::map<SVORN2DBaseEntity const*, SVORN2DBaseEntity*>;
  using CopyList = std::vector<std::pair<SVORN2DBaseEntity const*, SVORN2DBaseEntity*>>;

  static constexpr int kMaxNesting = 1024;

  explicit CVORNEntityCopier(CVORNBaseApplicationInterface* document);
  virtual ~CVORNEntityCopier();
  CVORNEntityCopier(CVORNEntityCopier const&) = delete;
  CVORNEntityCopier& operator=(CVORNEntityCopier const&) = delete;

  // Deletes the copies the copier owns and forgets every copy; true.
  virtual bool Reset();
  // Not supported: null.
  virtual SVORNBaseEntity* CopyEntity(SVORNBaseEntity const& e, unsigned long mode, bool own);
  // The per-class copy chosen by e's type code, recorded under e's address (and owned by the
  // copier when own is set); null for codes without a copy.
  virtual SVORN2DBaseEntity* Copy2DEntity(SVORN2DBaseEntity const& e, unsigned long mode,
                                          bool own);
  // Not supported: null.
  virtual SVORNBaseEntity** CopyArrayOfEntities(int n, SVORNBaseEntity** src, unsigned long mode);
  // An array of n slots from the document whose slot i holds the copy of src[i] (null where
  // src[i] is null or its copy failed); null when src is null, n <= 0, there is no document or
  // it gives no array.
  virtual SVORN2DBaseEntity** CopyArrayOf2DEntities(int n, SVORN2DBaseEntity** src,
                                                    unsigned long mode);
  // Sets out[source] = copy for every recorded pair in which both are structures (type 26;
  // tools do not count); true.
  virtual bool CollectStructures(CopyMap& out);
  // The per-class copies: a new object of the class with the source's static and dynamic data
  // (and what the class adds, see the .cpp); null when e is not of the class.
  virtual SVORN2DBaseEntity* Copy2DEntity_Arc(SVORN2DBaseEntity const& e, unsigned long mode);
  virtual SVORN2DBaseEntity* Copy2DEntity_Aperture(SVORN2DBaseEntity const& e,
                                                   unsigned long mode);
  virtual SVORN2DBaseEntity* Copy2DEntity_ArrayReference(SVORN2DBaseEntity const& e,
                                                         unsigned long mode);
  virtual SVORN2DBaseEntity* Copy2DEntity_Circle(SVORN2DBaseEntity const& e, unsigned long mode);
  virtual SVORN2DBaseEntity* Copy2DEntity_Ellipse(SVORN2DBaseEntity const& e, unsigned long mode);
  virtual SVORN2DBaseEntity* Copy2DEntity_EllipticArc(SVORN2DBaseEntity const& e,
                                                      unsigned long mode);
  virtual SVORN2DBaseEntity* Copy2DEntity_EntityReference(SVORN2DBaseEntity const& e,
                                                          unsigned long mode);
  virtual SVORN2DBaseEntity* Copy2DEntity_Font(SVORN2DBaseEntity const& e, unsigned long mode);
  virtual SVORN2DBaseEntity* Copy2DEntity_Library(SVORN2DBaseEntity const& e, unsigned long mode);
  virtual SVORN2DBaseEntity* Copy2DEntity_Obround(SVORN2DBaseEntity const& e, unsigned long mode);
  virtual SVORN2DBaseEntity* Copy2DEntity_Oval(SVORN2DBaseEntity const& e, unsigned long mode);
  virtual SVORN2DBaseEntity* Copy2DEntity_Point(SVORN2DBaseEntity const& e, unsigned long mode);
  virtual SVORN2DBaseEntity* Copy2DEntity_Polygon(SVORN2DBaseEntity const& e, unsigned long mode);
  virtual SVORN2DBaseEntity* Copy2DEntity_Polyline(SVORN2DBaseEntity const& e,
                                                   unsigned long mode);
  virtual SVORN2DBaseEntity* Copy2DEntity_Structure(SVORN2DBaseEntity const& e,
                                                    unsigned long mode);
  virtual SVORN2DBaseEntity* Copy2DEntity_Text(SVORN2DBaseEntity const& e, unsigned long mode);
  virtual SVORN2DBaseEntity* Copy2DEntity_Tool(SVORN2DBaseEntity const& e, unsigned long mode);

  // The same pairs as CollectStructures, in the order in which the copies of the sources first
  // started since the last Reset: a structure before those it references, siblings in child
  // order (copy order makes written files reproducible; addresses would not).
  // Not part of the virtual table. False when memory ran out.
  bool CollectStructuresInCopyOrder(CopyList& out) const;
  // A copy as Copy2DEntity makes it (not owned). Only containers and references, which a later
  // copy may share or meet again, are recorded; an entity that nothing can share is copied
  // without an entry, which keeps large runs of simple entities cheap. Not part of the virtual
  // table.
  SVORN2DBaseEntity* CopyUnshared(SVORN2DBaseEntity const& e, unsigned long mode);

  CVORNBaseApplicationInterface* document;
  CopyMap copies;
  std::map<SVORN2DBaseEntity*, bool> ownedCopies;

 private:
  // Marks a container's copy as in progress for the life of the object; Entered() is false when
  // it already was, or when the nesting cap is reached (nothing is marked then).
  class InProgress {
   public:
    InProgress(CVORNEntityCopier& copier, SVORN2DBaseEntity const* container);
    ~InProgress();
    InProgress(InProgress const&) = delete;
    InProgress& operator=(InProgress const&) = delete;
    bool Entered() const { return entered; }

   private:
    CVORNEntityCopier& copier;
    SVORN2DBaseEntity const* container;
    bool entered = false;
  };

  // The per-class copy chosen by e's type code; nothing is recorded.
  SVORN2DBaseEntity* CopyByClass(SVORN2DBaseEntity const& e, unsigned long mode);
  // The copied children of a container: an array of n copies, or null when there is nothing
  // to copy (n <= 0 or no array) or the array could not be made.
  SVORN2DBaseEntity** CopyChildren(int32_t n, SVORN2DBaseEntity** children, unsigned long mode,
                                   int32_t& copiedCount);
  SVORN2DBaseEntity* CopyReference(SVORN2DBaseEntity const& e, unsigned long mode, bool array);

  std::unordered_set<SVORN2DBaseEntity const*> inProgress;
  // Structures in the order their copies started since the last Reset (repeats allowed).
  std::vector<SVORN2DBaseEntity const*> copyOrder;
};
