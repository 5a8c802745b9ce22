#pragma once

// The record of an Excellon T line, and the read driver's help for hits that follow a tool
// activation across a pattern's start or end.
//
// A T line with a positive finite diameter (C) defines a round drill aperture "T<n>" (subtype
// 2, a circle of radius diameter / 2 in coordinate steps) in the file object's aperture table.
// Read in the body, or given a hit, it is an activation: it gathers the hits that follow it and
// becomes one tool entity whose children are the hit points and whose aperture is its own copy
// of the table's aperture (ownsAperture set). A T value of 100 or more is tool number and
// compensation index (T0102 is tool 1, index 2; T100 is tool 1).

#include <deque>
#include <vector>

#include "gerber_record.h"

class CEXCELLON_Record_Tool : public CGERBER_Record {
 public:
  using CGERBER_Record::CGERBER_Record;
  // Deletes the hit entities it still owns, through the document.
  ~CEXCELLON_Record_Tool() override;

  // Reads the tool number and the parameters C, F, B, S, H and Z, makes the number the current
  // tool and defines the aperture. False, with no definition, for a missing number, a tool
  // number outside 0..32767 (the current tool then stays) or a parameter without its number.
  bool ReadData() override;
  bool IsParentType() override { return true; }
  // Makes the entity of a hit (and of G01-G03, which give none); the first hit makes the
  // record an activation. Never keeps the child.
  bool AddChild(CGERBER_Record* child) override;
  // A definition ends with the next record; an activation with the next T, M95, %, M25, M01/M24
  // or the end of the input (not with M30).
  bool IsLastChild(CGERBER_Record* candidate) override;
  // The tool entity of an activation (also without hits); null for a definition.
  SVORN2DBaseEntity* CreateBaseEntity() override;
  virtual void RemoveAllChildren() {}
  // Registers the aperture of a positive finite diameter; always null.
  virtual SVORN2DBaseEntity* CreateBaseEntity_ToolDefinition();
  virtual SVORN2DBaseEntity* CreateBaseEntity_ToolActivation();

  // Writing, by the file object's stage: 0 the tool table, 1 the activation and hit of a drill
  // entity; any other stage writes nothing and fails. False without a writer or a file.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  // One line per entry of the file's diameter-to-tool map, ascending; the AND of the lines.
  virtual bool WriteData_ToolDefinitions(SVORN2DBaseEntity* entity, SDllSaveOptions* options);
  // "T<nn>C<diameter>" in the file's format (T01C0.0394); false for a tool number of 0 or less
  // or a diameter that is not finite.
  virtual bool WriteData_ToolDefinition(int number, double toolDiameter);
  // A circle, polygon or obround to its writer; any other entity writes nothing (true).
  virtual bool WriteData_ToolActivation(SVORN2DBaseEntity* entity, SDllSaveOptions* options);
  // The hit of a circle at its centre, with a tool change when the tool differs. Nothing and
  // true for a drill of 0; nothing and false for a drill whose tool is unknown or a centre that
  // is not finite or leaves int32_t in output steps (not even the tool change).
  virtual bool WriteData_ToolActivation_Circle(SVORN2DBaseEntity* entity, SDllSaveOptions* options);
  // With squares drilled, the hit of a square pad at its box centre as for a circle; false for
  // an outline that is not a closed five-vertex one, true (nothing) for one that is no square.
  virtual bool WriteData_ToolActivation_Polygon(SVORN2DBaseEntity* entity,
                                                SDllSaveOptions* options);
  // A drilled slot (an obround the creator met on a drill tool), as the hit of a circle but
  // written 'X..Y..G85X..Y..' from the centre of one end circle to the other, with the drill of
  // the obround's width; an obround of equal half axes is a round hit at its centre. False for
  // an obround that is not valid.
  virtual bool WriteData_ToolActivation_Obround(SVORN2DBaseEntity* entity,
                                                SDllSaveOptions* options);

  int recordStage = -1;  // 0 definition, 1 activation
  int toolMode = -1;
  int toolNumber = -1;
  bool hasCompensation = false;
  int compensationIndex = -1;
  bool hasDiameter = false;
  double diameter = 0.0;  // in the file's length unit
  bool hasFeed = false, hasRetractRate = false, hasSpindleSpeed = false;
  bool hasMaxHitCount = false, hasDepth = false;
  bool ownsEntities = true;
  std::vector<SVORN2DBaseEntity*> hitEntities;

 private:
  // One parameter letter at the cursor (consumed); false when its number is missing.
  bool ReadParameter(unsigned char letter);
  // The hit of a drill of the diameter (file units) at a point, mapped through the save
  // transformation when transformed, then to output steps; with slotEnd (x, y) a slot from
  // the point to slotEnd, mapped the same way.
  bool WriteHit(double drill, double x, double y, bool transformed, SDllSaveOptions* options,
                double const* slotEnd = nullptr);
  // "T", a leading "0" below 10, the number.
  bool WriteToolNumber(int number);
};

// Used by the read driver of an Excellon file, which offers it each new record before the
// innermost open parent: when the last T line read was an activation and a hit is about to
// reach the library root or a pattern directly (the activation was closed by M25, M01 or M24),
// it opens a tool record for the current tool there, in stage 1 and without reading or
// defining anything, so the hit keeps its drill.
class CEXCELLON_HitGatherer {
 public:
  explicit CEXCELLON_HitGatherer(CGERBER_File* file) : file(file) {}
  // Does nothing outside an Excellon file.
  void BeforeOffer(std::deque<CGERBER_Record*>& openParents, CGERBER_Record* record);

 private:
  CGERBER_File* file;
  bool lastToolActivation = false;
};
