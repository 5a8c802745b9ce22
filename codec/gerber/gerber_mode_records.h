#pragma once

// The G and M codes that draw nothing: unit, arc-quadrant and notation modes, comments, program
// stops and the end of the program. Each changes the file object's state while it reads, or
// nothing; none is a parent and none makes an entity. M00 and M02 close aperture selects.

#include "gerber_record.h"

#define GERBER_MODE_RECORD(Class)               \
  class Class : public CGERBER_Record {         \
   public:                                      \
    using CGERBER_Record::CGERBER_Record;       \
    ~Class() override;                          \
    bool ReadData() override;                   \
    bool IsSpent() override { return true; }    \
  };

// Nothing: the coordinates of a G00 block are not read and the current point stays.
GERBER_MODE_RECORD(CGERBER_Record_G00_Move)
// Nothing: the comment is ignored up to the end of the block.
GERBER_MODE_RECORD(CGERBER_Record_G04_IgnoreDataBlock)
GERBER_MODE_RECORD(CGERBER_Record_G70_SpecifyInches)
GERBER_MODE_RECORD(CGERBER_Record_G71_SpecifyMillimeters)
// Single-quadrant arcs, and the linear mode.
GERBER_MODE_RECORD(CGERBER_Record_G74_Disable360CircularInterpolation)
GERBER_MODE_RECORD(CGERBER_Record_G75_Enable360CircularInterpolation)
GERBER_MODE_RECORD(CGERBER_Record_G90_SpecifyAbsoluteFormat)
// Stored only: coordinates are always read as absolute values.
GERBER_MODE_RECORD(CGERBER_Record_G91_SpecifyIncrementalFormat)
GERBER_MODE_RECORD(CGERBER_Record_M00_ProgramStop)
GERBER_MODE_RECORD(CGERBER_Record_M01_OptionalStop)

#undef GERBER_MODE_RECORD

class CGERBER_Record_M02_EndOfProgram : public CGERBER_Record {
 public:
  using CGERBER_Record::CGERBER_Record;
  ~CGERBER_Record_M02_EndOfProgram() override;
  bool ReadData() override;
  // "M02*", the last line of a Gerber output.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
};
