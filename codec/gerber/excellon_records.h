#pragma once

// The Excellon program records and their record creator. An Excellon line becomes at most one
// record, which reads its own words and changes the file object's Excellon state: the stage
// (-1 nothing read, 0 header, 1 body), units and number format, zero suppression, tool mode (0
// drill, 1 rout), work zero and pattern offset. Tool lines are CEXCELLON_Record_Tool
// (excellon_tool.h). Patterns (M25 ... M01) collect the tools of their hits into a static
// structure "Pattern", drilled in place and again at each M02 repetition.
//
// Coordinates of an Excellon line are read by ExcellonReadCoords, which, unlike the Gerber
// reader, takes a decimal point ('X1.234', a value in the file's unit) and blanks between words.

#include <cstdint>
#include <string>
#include <vector>

#include "gerber_record.h"

class SVORN2DBaseStructure;

// Whether the entity is a tool whose aperture is a drill tool's (excellon_traverser.cpp): its
// obrounds are slots.
bool ExcellonIsDrillTool(SVORN2DBaseEntity const* entity);

// Reads the X, Y, I, J and A words of the current Excellon line from the cursor into the file
// object's state. A word without a point is an integer whose omitted trailing zeros are
// restored by the axis format; a word with a point is a length in the file's unit, rounded to
// the nearest coordinate step. Stops before M23/M70, M21/M80 and M22/M90 (left to the caller)
// and at anything that starts no word. With keepPosition the cursor stays after what was read,
// else it goes back. False, at once, for a word without a number, a value outside int32_t, or
// A outside an Excellon file.
bool ExcellonReadCoords(CGERBER_File& file, CGERBER_Parser& parser, bool keepPosition);

// The current point plus the work zero; false (outputs untouched) when a sum leaves int32_t.
bool ExcellonCurCoordWithWorkZero(CGERBER_File const& file, int& x, int& y);

// Gives a structure (or tool) the children, in order; false, nothing changed, when the array
// cannot be made. No children leave it empty.
bool ExcellonSetChildren(CGERBER_File& file, SVORN2DBaseStructure& container,
                         std::vector<SVORN2DBaseEntity*> const& children);
// Hands every entity of the list to the document for deletion and empties the list.
void ExcellonDeleteEntities(CGERBER_File* file, std::vector<SVORN2DBaseEntity*>& entities);

// The write side: by entity, a circle or polygon is a tool activation and hit
// (CEXCELLON_Record_Tool), an obround on a drill tool a slot, a point the drills of its aperture
// (CEXCELLON_Point), a library its structures, an array or entity reference the hits of what it
// places (written only with referenceMode, never as a pattern), a structure or tool its non-null
// children under the container guard with the AND of their results; any other entity (an
// obround elsewhere too) writes nothing and fails.
// By type: M30 (59), M48 (60), % (61), M71 (62), M72 (63) and the tool table (72).
class CEXCELLON_RecordCreator : public CGERBER_RecordCreator {
 public:
  using CGERBER_RecordCreator::CGERBER_RecordCreator;
  ~CEXCELLON_RecordCreator() override;

  bool CreateRecordAndWriteRecordData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  bool CreateRecordAndWriteRecordData(eGERBER_RECORDTYPE type, SVORN2DBaseEntity* entity,
                                      SDllSaveOptions* options) override;
  // The children that follow are those of the container (a drill tool's obrounds are slots).
  void SetContainer(SVORN2DBaseEntity const* container) {
    inDrillTool = ExcellonIsDrillTool(container);
  }

 protected:
  // The record of an Excellon line's type, or null for the types that make none.
  CGERBER_Record* MakeReadRecord(SGERBER_RecordInfo const& info) override;

 private:
  // While the children of a drill tool are written.
  bool inDrillTool = false;
};

#define EXCELLON_SIMPLE_RECORD(Class)     \
  class Class : public CGERBER_Record {   \
   public:                                \
    using CGERBER_Record::CGERBER_Record; \
    ~Class() override;                    \
    bool ReadData() override;             \
  };

// ";": true. A comment ';FILE_FORMAT=I:D' (as Altium writes it) sets the number format.
EXCELLON_SIMPLE_RECORD(CEXCELLON_Record_Comments)
// M71, M72, CCW, METRIC, INCH, ICI and the header words that change nothing.
EXCELLON_SIMPLE_RECORD(CEXCELLON_Record_HeaderCommand)
// "R,": no effect.
EXCELLON_SIMPLE_RECORD(CEXCELLON_Record_Reset)
// "%": stage -1 becomes 0 (header), any other becomes 1 (body).
EXCELLON_SIMPLE_RECORD(CEXCELLON_Record_PercentSign)
// G00: rout mode; the line's coordinates move the current point.
EXCELLON_SIMPLE_RECORD(CEXCELLON_Record_G00_RoutMode)
// G01: accepted; its coordinates are not read and it makes nothing.
EXCELLON_SIMPLE_RECORD(CEXCELLON_Record_G01_LinearMode)
// G05, G81: drill mode.
EXCELLON_SIMPLE_RECORD(CEXCELLON_Record_G05_DrillMode)
// G93: the line's point (with the old work zero) becomes the work zero.
EXCELLON_SIMPLE_RECORD(CEXCELLON_Record_WorkZero)
// M01, M24: ends a pattern; reads nothing.
EXCELLON_SIMPLE_RECORD(CEXCELLON_Record_EndOfPattern)
// M08: the pattern offset becomes (0, 0).
EXCELLON_SIMPLE_RECORD(CEXCELLON_Record_EndOfStepAndRepeat)

#undef EXCELLON_SIMPLE_RECORD

// The records of the fixed lines of an Excellon output. Each writes its line ("M48", "%",
// "M30", "M71", "M72") with CR LF; false without a writer. Reading consumes the code and does
// what the matching header line does.
#define EXCELLON_WRITER_RECORD(Class)                                               \
  class Class : public CGERBER_Record {                                             \
   public:                                                                          \
    using CGERBER_Record::CGERBER_Record;                                           \
    ~Class() override;                                                              \
    bool ReadData() override;                                                       \
    bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;   \
  };

// M48: the header starts (stage 0).
EXCELLON_WRITER_RECORD(CEXCELLON_Record_Header)
// M95: the header ends (stage 1); written as "%".
EXCELLON_WRITER_RECORD(CEXCELLON_Record_HeaderEnd)
// M30 (also M00 when read): the end of the program.
EXCELLON_WRITER_RECORD(CEXCELLON_Record_EndOfProgram)
// M71: millimetres, format 3.3. Writing sets the file object's unit and format (never the
// document's) and adds the zero mode line "METRIC,LZ": the hits keep their leading zeros.
EXCELLON_WRITER_RECORD(CEXCELLON_Record_MetricMode)
// M72: inches, format 2.4; writing as for M71, with "INCH,LZ".
EXCELLON_WRITER_RECORD(CEXCELLON_Record_InchMode)

#undef EXCELLON_WRITER_RECORD

// G02 and G03: accepted; their coordinates are not read and they make nothing.
class CEXCELLON_Record_CircularMode : public CGERBER_Record {
 public:
  using CGERBER_Record::CGERBER_Record;
  ~CEXCELLON_Record_CircularMode() override;
  bool ReadData() override;
};
class CEXCELLON_Record_G02_CircularCWMode : public CEXCELLON_Record_CircularMode {
 public:
  using CEXCELLON_Record_CircularMode::CEXCELLON_Record_CircularMode;
  ~CEXCELLON_Record_G02_CircularCWMode() override;
};
class CEXCELLON_Record_G03_CircularCCWMode : public CEXCELLON_Record_CircularMode {
 public:
  using CEXCELLON_Record_CircularMode::CEXCELLON_Record_CircularMode;
  ~CEXCELLON_Record_G03_CircularCCWMode() override;
};

// M47,<text>: the operator message (kept, not used). False without the comma.
class CEXCELLON_Record_OperatorMessage : public CGERBER_Record {
 public:
  using CGERBER_Record::CGERBER_Record;
  ~CEXCELLON_Record_OperatorMessage() override;
  bool ReadData() override;

  std::string message;
};

// M25: a pattern. It takes the tool records of its hits (and makes the entities of hits that
// reach it directly) up to M00/M30, M01/M24, the next M25 or the end of the input. Its entity,
// made when the library builds its own, is a reference at (0, 0) to the static structure
// "Pattern" holding what it collected; the structure itself goes to the library, where the
// M02 repetitions find it.
class CEXCELLON_Record_BeginningOfPattern : public CGERBER_Record {
 public:
  using CGERBER_Record::CGERBER_Record;
  // Deletes the entities it still owns (through the document) and its tool records.
  ~CEXCELLON_Record_BeginningOfPattern() override;
  bool ReadData() override;
  bool IsParentType() override { return true; }
  bool AddChild(CGERBER_Record* child) override;
  bool IsLastChild(CGERBER_Record* candidate) override;
  // Null unless the topmost parent is the library (see above).
  SVORN2DBaseEntity* CreateBaseEntity() override;
  virtual void RemoveAllChildren() {}
  // Turns the kept tool records into entities.
  virtual bool ProcessRecordsVector();

  std::vector<CGERBER_Record*> patternRecords;
  bool ownsEntities = true;
  std::vector<SVORN2DBaseEntity*> patternEntities;
};

// M02, M26: a repetition of the last pattern at an offset, cumulative over successive lines
// until M08, mirrored by M80/M21 (reference flag 1) and M90/M22 (flag 2); M70/M23 is noted and
// not used. Its entity is a reference to the library's last structure, made only when the line
// had an X or Y offset.
class CEXCELLON_Record_RepeatPatternOffset : public CGERBER_Record {
 public:
  using CGERBER_Record::CGERBER_Record;
  ~CEXCELLON_Record_RepeatPatternOffset() override;
  // False, the pattern offset unchanged, when an offset cannot be read or the cumulative offset
  // leaves int32_t.
  bool ReadData() override;
  SVORN2DBaseEntity* CreateBaseEntity() override;

  bool hasOffset = false;
  int offsetX = 0, offsetY = 0;
  bool swapAxes = false;
  bool mirrorX = false;
  bool mirrorY = false;
};
