#pragma once

// The root of the record tree of one Gerber file. It keeps every top-level record (an aperture
// select as the tool it makes once it is closed, so that a file of a million selects does not
// hold a million records) and, when the end of the file closes it, makes one library entity
// named after the file whose children are
// the tools of the aperture selects (any other entity wrapped in a tool of its own), the
// polygon sets that gather the region polygons met between two other records, the structures
// registered for step-and-repeat blocks, and one static structure per aperture entity.

#include <vector>

#include "gerber_record.h"

class SVORN2DBaseStructure;
class SVORN2DBaseTool;

class CGERBER_Library : public CGERBER_Record {
 public:
  CGERBER_Library(CGERBER_Parser* parser, CGERBER_Writer* writer, CGERBER_File* file);
  ~CGERBER_Library() override;

  bool ReadData() override { return true; }
  bool IsParentType() override { return true; }
  bool AddChild(CGERBER_Record* child) override;
  bool IsLastChild(CGERBER_Record* candidate) override;
  // The library entity, or null when nothing was collected.
  SVORN2DBaseEntity* CreateBaseEntity() override;
  // Writes a library entity (gerber_draw_writers.cpp): the children of every structure that is
  // no static one, each under a guard. False for another entity or a library without children.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;

  // Deletes the kept records and hands entities and structures not yet used to the document.
  virtual void RemoveAllChildren();
  virtual bool AddStructure(SVORN2DBaseStructure* structure);
  virtual SVORN2DBaseStructure* GetLastStructure();
  // Lets every kept aperture definition (and macro) that has not registered try again.
  virtual bool ProcessApertureDefinitions();
  // Turns the kept regions into their polygons (polygonEntities), in order.
  virtual bool ProcessPolygonsVector();
  // Gathers the polygons made so far into one polygon set kept among the children; false when
  // there are none.
  virtual bool CreatePolygonSet();
  // Deletes the child when it is the last one kept and is spent; true then.
  bool ReleaseSpentChild(CGERBER_Record* child);

  // An aperture select that closed before the end of the file: its tool, made when it closed
  // (null when that failed), and its D code. The tool gets the aperture entity of the code when
  // the library is made: the code's last definition, as a tool made at the end has it.
  struct SMadeTool {
    SVORN2DBaseTool* tool;
    int apertureCode;
  };

  // The kept records in file order; a null one stands for the next of madeTools.
  std::vector<CGERBER_Record*> childRecords;
  std::vector<SMadeTool> madeTools;
  std::vector<CGERBER_Record*> polygonRecords;
  std::vector<SVORN2DBaseEntity*> polygonEntities;
  std::vector<SVORN2DBaseStructure*> structures;

 private:
  // Makes the tool of the last kept record when it is an aperture select, which is closed once
  // the library is offered a record again, and drops the record; the room of its entity list
  // is kept for the next select.
  void MakeToolOfClosedSelect();
  // The emptied entity list of the select closed last, lent to the next select kept.
  std::vector<SVORN2DBaseEntity*> spareEntities;
  // Wraps a non-structure entity into a tool of its own; null (entity deleted) on failure.
  SVORN2DBaseEntity* WrapInTool(SVORN2DBaseEntity* entity);
  // A static structure holding the aperture entity; null (both deleted) on failure.
  SVORN2DBaseEntity* ApertureStructure(SVORN2DBaseEntity* aperture);
};
