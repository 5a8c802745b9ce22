/*
 * Switches the reader's modes for units, arc quadrants and coordinate notation, and accepts the
 * codes that have no effect. A mode record's ReadData passes a small lambda to ChangeState, which
 * first moves the parser past the code and then applies the lambda to the shared file object, so
 * the new mode is in force when ReadData returns. The remaining records return true without
 * touching the parser or the file.
 */
#include "gerber_mode_records.h"

#include "gerber_file.h"
#include "gerber_parser.h"

namespace {

// Consumes the code and applies the change; false without a parser or file object.
template <class Change>
bool ChangeState(CGERBER_Parser* parser, CGERBER_File* file, Change&& change) {
  if (parser == nullptr || file == nullptr) return false;
  // The returned type is ignored, since the call is made for its move past the code: after "G70"
  // the position stands at the "*".
  parser->GetRecordType(-1, true);
  change(*file);
  return true;
}

}  // namespace

CGERBER_Record_G00_Move::~CGERBER_Record_G00_Move() = default;
// The code itself stays unconsumed here, and a missing parser or file is no failure.
bool CGERBER_Record_G00_Move::ReadData() { return true; }

CGERBER_Record_G04_IgnoreDataBlock::~CGERBER_Record_G04_IgnoreDataBlock() = default;
bool CGERBER_Record_G04_IgnoreDataBlock::ReadData() { return true; }

CGERBER_Record_G70_SpecifyInches::~CGERBER_Record_G70_SpecifyInches() = default;
bool CGERBER_Record_G70_SpecifyInches::ReadData() {
  // The MO parameter calls the same setter with its IN and MM words.
  return ChangeState(parser, file, [](CGERBER_File& f) { f.SetUnitInch(true); });
}

CGERBER_Record_G71_SpecifyMillimeters::~CGERBER_Record_G71_SpecifyMillimeters() = default;
bool CGERBER_Record_G71_SpecifyMillimeters::ReadData() {
  return ChangeState(parser, file, [](CGERBER_File& f) { f.SetUnitInch(false); });
}

CGERBER_Record_G74_Disable360CircularInterpolation::
    ~CGERBER_Record_G74_Disable360CircularInterpolation() = default;
bool CGERBER_Record_G74_Disable360CircularInterpolation::ReadData() {
  return ChangeState(parser, file, [](CGERBER_File& f) {
    f.SetDisable360CircularInterpolation(true);
    // G74 also resets the interpolation type. G75 leaves that type as it is, so it does not undo
    // this part of G74.
    f.SetInterpolationType(GerberInterpolationLinear);
  });
}

CGERBER_Record_G75_Enable360CircularInterpolation::
    ~CGERBER_Record_G75_Enable360CircularInterpolation() = default;
bool CGERBER_Record_G75_Enable360CircularInterpolation::ReadData() {
  return ChangeState(parser, file,
                     [](CGERBER_File& f) { f.SetDisable360CircularInterpolation(false); });
}

CGERBER_Record_G90_SpecifyAbsoluteFormat::~CGERBER_Record_G90_SpecifyAbsoluteFormat() = default;
bool CGERBER_Record_G90_SpecifyAbsoluteFormat::ReadData() {
  return ChangeState(parser, file, [](CGERBER_File& f) { f.SetAbsoluteCoordValues(true); });
}

CGERBER_Record_G91_SpecifyIncrementalFormat::~CGERBER_Record_G91_SpecifyIncrementalFormat() =
    default;
bool CGERBER_Record_G91_SpecifyIncrementalFormat::ReadData() {
  return ChangeState(parser, file, [](CGERBER_File& f) { f.SetAbsoluteCoordValues(false); });
}

CGERBER_Record_M00_ProgramStop::~CGERBER_Record_M00_ProgramStop() = default;
bool CGERBER_Record_M00_ProgramStop::ReadData() { return true; }

CGERBER_Record_M01_OptionalStop::~CGERBER_Record_M01_OptionalStop() = default;
bool CGERBER_Record_M01_OptionalStop::ReadData() { return true; }

CGERBER_Record_M02_EndOfProgram::~CGERBER_Record_M02_EndOfProgram() = default;
bool CGERBER_Record_M02_EndOfProgram::ReadData() { return true; }
