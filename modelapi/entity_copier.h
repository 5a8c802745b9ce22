#pragma once

#include <map>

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
// The per-class copies are not built yet: each answers null, so every copy fails cleanly.
class VORN_EXPORT CVORNEntityCopier {
 public:
  using CopyMap = std::map<SVORN2DBaseEntity const*, SVORN2DBaseEntity*>;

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

  CVORNBaseApplicationInterface* document;
  CopyMap copies;
  std::map<SVORN2DBaseEntity*, bool> ownedCopies;
};
