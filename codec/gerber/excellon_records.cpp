/*
 * Turns the lines of an Excellon drill program into records and entities, and writes the fixed
 * lines and entities of an output. On reading, the creator picks a record class by line type, and
 * the record's ReadData consumes its words and updates the state kept in the file object: unit,
 * number format, zero mode, tool mode, stage, current point, work zero and pattern offset. Later
 * lines are decoded with that state, so records must be read in file order. Entities are made in a
 * second step, where a pattern hands its structure to the library before the repetitions look it
 * up there. Writing goes through short-lived records chosen by entity kind or by record type.
 */
#include "excellon_records.h"

#include <cmath>

#include "aperture.h"
#include "arc.h"
#include <limits>
#include <memory>
#include <new>

#include "excellon_tool.h"
#include "excellon_traverser.h"
#include "gerber_draw_records.h"
#include "gerber_file.h"
#include "gerber_library.h"
#include "gerber_mode_records.h"
#include "gerber_parser.h"
#include "gerber_step_repeat.h"
#include "gerber_writer.h"
#include "obround.h"
#include "reference.h"
#include "structure.h"

namespace {

// Only space and tab count as blanks, so skipping them cannot run past a line end.
bool IsBlank(unsigned char c) { return c == ' ' || c == '\t'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Both limits are exact in a double, so the comparison has no rounding at the edges. NaN fails
// both comparisons and gives false. Callers test with this before casting, because converting an
// out-of-range double to int is undefined behaviour.
bool FitsInt32(double v) {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

void SkipBlanks(CGERBER_Parser& p) {
  int i = static_cast<int>(p.GetCurOperBufPosition());
  while (i < p.GetCurOperBufferSize() && IsBlank(p.At(i))) ++i;
  p.SetCurOperBufPosition(static_cast<unsigned>(i));
}

// The number of one coordinate word at the cursor, in coordinate steps of an axis with the
// given integer and decimal digits. The digits are counted without a sign.
bool ReadCoordValue(CGERBER_Parser& p, bool restoreTrailingZeros, unsigned integerDigits,
                    unsigned decimalDigits, int& out) {
  // The start is kept so that the characters ReadDouble consumed can be scanned again: the value
  // alone shows neither how many digits were written nor whether there was a point.
  const int before = static_cast<int>(p.GetCurOperBufPosition());
  double value = 0.0;
  if (!p.ReadDouble(value, -1, true)) return false;
  int digits = 0;
  bool point = false;
  for (int i = before; i < static_cast<int>(p.GetCurOperBufPosition()); ++i) {
    // Leading zeros count as digits here, which is what makes "015" and "15" different numbers
    // when trailing zeros have to be restored.
    if (IsDigit(p.At(i))) ++digits;
    if (p.At(i) == '.') point = true;
  }
  double steps = value;
  if (point) {
    // A point makes the zero mode irrelevant: with three decimal digits, "1.234" becomes 1.234 *
    // 1000 = 1234 steps. Rounding is needed because the product may land just below the whole
    // number and the cast would cut it off.
    steps = std::round(value * GerberPowerOfTen(decimalDigits));
  } else if (restoreTrailingZeros) {
    // Pads the number to the full width of the format. In format 2.4, "015" has 3 of 6 digits, so
    // 15 is multiplied by 10 three times and gives 15000 steps, or 1.5 inch. A number that already
    // has the full width or more is left as it is.
    for (int k = digits; k < static_cast<int>(integerDigits + decimalDigits); ++k) steps *= 10.0;
  }
  // The padding can push a short number beyond int32_t, so the range is tested on the double, and
  // a failure leaves the output untouched.
  if (!std::isfinite(steps) || !FitsInt32(steps)) return false;
  out = static_cast<int>(steps);
  return true;
}

// Gives the reference its structure, name and mirror flags.
SVORN2DBaseEntity* PointReferenceAt(SVORN2DBaseEntity* entity, SVORN2DBaseStructure* structure,
                                    uint16_t flags) {
  // The cast is unchecked, so callers must pass an entity created as an entity reference, or null,
  // which is passed on as null.
  auto* reference = static_cast<SVORN2DBaseEntityReference*>(entity);
  if (reference == nullptr) return nullptr;
  reference->referencedEntity = structure;
  // The reference carries the name as well as the pointer, so the structure must have its name
  // before this is called.
  reference->CopyString(reference->referenceName, structure->name);
  reference->reflectionFlags = flags;
  return reference;
}

// The library root at the top of the record's tree, or null.
CGERBER_Library* RootLibrary(CGERBER_Record& record) {
  CGERBER_Record* top = record.GetTopParent();
  // A record that is its own top has no parent and so no library. The type test is what makes the
  // downcast below valid.
  if (top == &record || top->GetRecordType() != GerberRecordLibrary) return nullptr;
  return static_cast<CGERBER_Library*>(top);
}

// The unit of METRIC, INCH, M71 and M72, with its default number format (3.3 metric, 2.4 inch)
// unless the file gave a format of its own.
void ApplyLengthUnit(CGERBER_File& file, bool inch) {
  // The unit changes even when the format is kept: a format given earlier by a comment or a unit
  // line survives a later unit command.
  file.SetUnitInch(inch);
  if (file.GetExcellonNumberFormatGiven()) return;
  if (inch) {
    file.SetCurCoordFormat(2, 4, 2, 4, true);
  } else {
    file.SetCurCoordFormat(3, 3, 3, 3, true);
  }
}

void ApplyNumberFormat(CGERBER_File& file, int integerDigits, int decimalDigits) {
  // A format outside 0 to 9 digits, or with no digits at all, is ignored as a whole: neither the
  // current format nor the flag changes.
  if (integerDigits < 0 || integerDigits > 9 || decimalDigits < 0 || decimalDigits > 9 ||
      integerDigits + decimalDigits == 0)
    return;
  const auto i = static_cast<unsigned>(integerDigits);
  const auto d = static_cast<unsigned>(decimalDigits);
  file.SetCurCoordFormat(i, d, i, d, true);
  // From here on ApplyLengthUnit no longer installs its defaults, so the order of format comment
  // and unit line does not matter.
  file.SetExcellonNumberFormatGiven(true);
}

// A number format written as zeros around a point ('000.000' is 3.3) at the cursor.
void ReadZerosFormat(CGERBER_File& file, CGERBER_Parser& p) {
  int i = static_cast<int>(p.GetCurOperBufPosition());
  int integerDigits = 0, decimalDigits = 0;
  while (p.At(i) == '0') ++i, ++integerDigits;
  // Without a point nothing is consumed and the format stays. "00.0000" counts 2 and 4 and gives
  // format 2.4.
  if (p.At(i) != '.') return;
  ++i;
  while (p.At(i) == '0') ++i, ++decimalDigits;
  p.SetCurOperBufPosition(static_cast<unsigned>(i));
  ApplyNumberFormat(file, integerDigits, decimalDigits);
}

// The fields after METRIC or INCH: ',LZ' or ',TZ', then an optional number format.
void ReadUnitFields(CGERBER_File& file, CGERBER_Parser& p) {
  if (!p.IsComma(-1, true)) return;
  enumEXCELLON_ZeroMode zeros = ExcellonZeroNone;
  if (p.ReadExcellonLZorTZ(zeros, -1, true)) {
    // TZ says that trailing zeros are written and leading ones dropped, so numbers are taken as
    // they stand. LZ is the opposite case, in which ExcellonReadCoords has the missing trailing
    // zeros restored.
    file.SetOmitLeadingZeroes(zeros == ExcellonZeroTZ);
    if (!p.IsComma(-1, true)) return;
  }
  ReadZerosFormat(file, p);
}

// ',ON' or ',OFF' after the word; false for anything else.
bool ReadOnOff(CGERBER_Parser& p, bool& on) {
  enumEXCELLON_CommandState state = ExcellonStateNone;
  // The comma is tested first, so the word is looked for only after it. On failure the output
  // keeps the caller's value.
  if (!p.IsComma(-1, true) || !p.ReadExcellonOnOff(state, -1, true)) return false;
  on = state == ExcellonStateOn;
  return true;
}

// A record that reads or changes state needs a parser and a file object; it consumes its code
// first.
bool ConsumeCode(CGERBER_Parser* p, CGERBER_File* f) {
  if (p == nullptr || f == nullptr) return false;
  p->GetRecordType(-1, true);
  return true;
}

// Gives every record class the same construction from type info, parser, writer and file. The
// record comes from plain new, so whoever receives it has to delete it.
template <class Record>
CGERBER_Record* Make(SGERBER_RecordInfo const& info, CGERBER_Parser* p, CGERBER_Writer* w,
                     CGERBER_File* f) {
  return new Record(info, p, w, f);
}

}  // namespace

// ---- coordinates

namespace {

// G85 at the cursor (after blanks): consumed, true; otherwise the cursor stays.
bool AtDrilledSlot(CGERBER_Parser& p) {
  const unsigned before = p.GetCurOperBufPosition();
  SkipBlanks(p);
  const int at = static_cast<int>(p.GetCurOperBufPosition());
  // The character after the code must not be a digit, so that a longer number such as G850 is not
  // taken for a slot.
  if (p.At(at) == 'G' && p.At(at + 1) == '8' && p.At(at + 2) == '5' && !IsDigit(p.At(at + 3))) {
    p.SetCurOperBufPosition(static_cast<unsigned>(at + 3));
    return true;
  }
  // Puts back the skipped blanks too, so a failed test leaves no trace for the code that reads on.
  p.SetCurOperBufPosition(before);
  return false;
}

}  // namespace

// Builds the slot as a filled obround around the path of the drill centre. The width comes from
// the tool's aperture, which must consist of exactly one circle; otherwise only a hit at the first
// point remains.
SVORN2DBaseEntity* CGERBER_Record_XYCoord::CreateBaseEntity_DrilledSlot() {
  if (file == nullptr || !drilledSlot) return nullptr;
  SVORN2DBaseAperture* tool = slotToolId >= 0 ? file->GetBaseAperture(slotToolId) : nullptr;
  auto* drill = tool != nullptr && tool->numShapes == 1 && tool->shapes != nullptr
                    ? dynamic_cast<SVORN2DBaseCircle*>(tool->shapes[0])
                    : nullptr;
  // The differences are taken in double because two valid 32-bit coordinates can lie further apart
  // than an int can hold.
  const double dx = double(endX) - slotX, dy = double(endY) - slotY;
  const double length = std::hypot(dx, dy);
  // A slot of no length, or of a tool without a drill, is a hit at its first point.
  if (drill == nullptr || !(drill->radius > 0.0) || length == 0.0)
    return CreateFlashPoint(slotX, slotY, layerPolarity);
  SVORN2DBaseEntity* entity = file->CreateBaseEntity(BaseEntityObround);
  auto* slot = dynamic_cast<SVORN2DBaseObround*>(entity);
  // The obround is given by its centre and a point on its long axis. From (0, 0) to (3000, 0)
  // these are (1500, 0) and (3000, 0).
  double points[4] = {slotX + dx / 2, slotY + dy / 2, double(endX), double(endY)};
  if (slot == nullptr || !slot->SetXYCoords(4, points)) {
    // The obround is not in a layer yet, so a failure here has to give it back to the document
    // explicitly.
    if (entity != nullptr) file->DeleteBaseEntity(entity);
    return nullptr;
  }
  // The drill reaches its radius beyond both end points. A path of 3000 with radius 500 gives half
  // axes of 1500 + 500 = 2000 and 500.
  slot->SetHalfMajorAxis(length / 2 + drill->radius);
  slot->SetHalfMinorAxis(drill->radius);
  slot->SetFilled(true);
  slot->SetLayer(layerId);
  file->InsertEntityIntoLayer(slot);
  return slot;
}

bool ExcellonCurCoordWithWorkZero(CGERBER_File const& file, int& x, int& y) {
  int cx = 0, cy = 0, zx = 0, zy = 0;
  file.GetCurCoord(cx, cy, false);
  file.GetCurWorkZero(zx, zy);
  // Adding in double keeps the sum exact: 2000000000 + 500000000 would overflow an int but is
  // recognised here as out of range.
  const double sx = static_cast<double>(cx) + zx;
  const double sy = static_cast<double>(cy) + zy;
  if (!FitsInt32(sx) || !FitsInt32(sy)) return false;
  x = static_cast<int>(sx);
  y = static_cast<int>(sy);
  return true;
}

// Words are applied one by one as they are read, so a failure late in the line does not undo the
// earlier ones: "X1Y" returns false with X already moved. With keepPosition false only the cursor
// goes back, never the coordinates.
bool ExcellonReadCoords(CGERBER_File& file, CGERBER_Parser& p, bool keepPosition) {
  const unsigned start = p.GetCurOperBufPosition();
  unsigned xInt = 0, xDec = 0, yInt = 0, yDec = 0;
  file.GetCurCoordFormat(xInt, xDec, yInt, yDec);
  const bool restore = !file.GetOmitLeadingZeroes();
  auto readX = [&](int& v) { return ReadCoordValue(p, restore, xInt, xDec, v); };
  auto readY = [&](int& v) { return ReadCoordValue(p, restore, yInt, yDec, v); };
  for (;;) {
    SkipBlanks(p);
    // Remembered before the code is consumed, because a mirror code has to be handed back to the
    // caller unread.
    const unsigned before = p.GetCurOperBufPosition();
    const eGERBER_RECORDTYPE type = p.GetRecordType(-1, true);
    if (type == GerberRecordNone) break;
    int x = 0, y = 0, i = 0, j = 0;
    // Loading the current point for each word makes coordinates modal: after (100, 200), "X500"
    // alone gives (500, 200).
    file.GetCurCoord(x, y, false);
    file.GetCurShift(i, j);
    switch (type) {
      case GerberRecordX:
        if (!readX(x)) return false;
        file.SetCurCoord(x, y);
        break;
      case GerberRecordY:
        if (!readY(y)) return false;
        file.SetCurCoord(x, y);
        break;
      case GerberRecordI:
        if (!readX(i)) return false;
        file.SetCurShift(i, j);
        break;
      case GerberRecordJ:
        if (!readY(j)) return false;
        file.SetCurShift(i, j);
        break;
      case ExcellonRecordA: {
        int r = 0;
        if (file.GetFileType() != FileLoaderTypeExcellon || !readY(r)) return false;
        file.SetCurCircularRadius(r);
        break;
      }
      case ExcellonRecordM23M70:
      case ExcellonRecordM21M80:
      case ExcellonRecordM22M90:
        p.SetCurOperBufPosition(keepPosition ? before : start);
        return true;
      // This break leaves only the switch: another recognised code is passed over and the loop
      // goes on with the next word. Reading ends at GerberRecordNone, at a mirror code or on a
      // failure.
      default: break;
    }
  }
  if (!keepPosition) p.SetCurOperBufPosition(start);
  return true;
}

// Reads one coordinate line into the record and copies the state it depends on, since the file
// object will have moved on by the time the entity is made.
bool CGERBER_Record_XYCoord::ReadData_EXCELLON() {
  if (!CanRead()) return false;
  file->SetCurShift(0, 0);
  interpolationType = file->GetInterpolationType();
  disable360CircularInterpolation = file->GetDisable360CircularInterpolation();
  file->GetCurCoordFormat(coordFormat.xInt, coordFormat.xDec, coordFormat.yInt, coordFormat.yDec);
  // The start only describes the line; the hit is its end.
  file->GetCurCoord(startX, startY, true);
  endX = startX;
  endY = startY;
  if (!ExcellonReadCoords(*file, *parser, true)) return false;
  // A point beyond the 32-bit range once the work zero is added fails the line: no hit.
  if (!ExcellonCurCoordWithWorkZero(*file, endX, endY)) return false;
  drilledSlot = false;
  // Modes 2 to 4 draw a path, so a G85 is looked for only in modes 0 and 1. The first point must
  // already be complete, as the words after G85 overwrite the current point.
  if (file->GetExcellonToolMode() < 2 && AtDrilledSlot(*parser)) {
    // 'X..Y..G85X..Y..': a slot from the first point to the second, which is the current point
    // afterwards.
    slotToolId = file->GetCurToolID();
    // The first end point becomes the slot's start, and the second read replaces the end. In
    // "X100Y200G85X500" the missing Y keeps its value and the slot ends at (500, 200), given a
    // work zero of (0, 0).
    slotX = endX;
    slotY = endY;
    if (!ExcellonReadCoords(*file, *parser, true) ||
        !ExcellonCurCoordWithWorkZero(*file, endX, endY))
      return false;
    drilledSlot = true;
  }
  file->GetCurShift(shiftI, shiftJ);
  switch (file->GetExcellonToolMode()) {
    case 2:
      exposure = GerberExposureOn;
      interpolationType = GerberInterpolationLinear;
      break;
    case 3:
      exposure = GerberExposureOn;
      interpolationType = GerberInterpolationClockwise;
      break;
    case 4:
      exposure = GerberExposureOn;
      interpolationType = GerberInterpolationCounterclockwise;
      break;
    default: exposure = GerberExposureFlash; break;
  }
  // A hit leaves the shared exposure off, so nothing that reads it afterwards continues a drawn
  // path.
  if (exposure == GerberExposureFlash) file->SetExposure(GerberExposureOff);
  file->SetCurShift(0, 0);
  // A coordinate line proves that the body has begun, even in a file with no line ending its
  // header.
  if (file->GetExcellonReadWriteStage() != 1) file->SetExcellonReadWriteStage(1);
  return true;
}

// ---- creator

CEXCELLON_RecordCreator::~CEXCELLON_RecordCreator() = default;

// X and Y lines share a class because either word may open a coordinate line. The classes for M71,
// M72 and the program end that CreateRecordAndWriteRecordData uses are not made here: on reading,
// HeaderCommand and the Gerber end-of-file record take those lines.
CGERBER_Record* CEXCELLON_RecordCreator::MakeReadRecord(SGERBER_RecordInfo const& info) {
  CGERBER_Parser* p = parser;
  CGERBER_Writer* w = writer;
  CGERBER_File* f = file;
  switch (info.recordType) {
    case GerberRecordX:
    case GerberRecordY: return Make<CGERBER_Record_XYCoord>(info, p, w, f);
    case ExcellonRecordComment: return Make<CEXCELLON_Record_Comments>(info, p, w, f);
    // M00 and M30: the end-of-file record class with its own type; reading goes on.
    case ExcellonRecordM00M30: return Make<CGERBER_Record_EOF>(info, p, w, f);
    case ExcellonRecordM48: return Make<CEXCELLON_Record_Header>(info, p, w, f);
    case ExcellonRecordM95: return Make<CEXCELLON_Record_HeaderEnd>(info, p, w, f);
    case ExcellonRecordM71:
    case ExcellonRecordM72:
    case ExcellonRecordCCW:
    case ExcellonRecordHeaderCommand:
    case ExcellonRecordMETRIC:
    case ExcellonRecordINCH:
    case ExcellonRecordICI: return Make<CEXCELLON_Record_HeaderCommand>(info, p, w, f);
    case ExcellonRecordRComma: return Make<CEXCELLON_Record_Reset>(info, p, w, f);
    case ExcellonRecordM47: return Make<CEXCELLON_Record_OperatorMessage>(info, p, w, f);
    case ExcellonRecordPercent: return Make<CEXCELLON_Record_PercentSign>(info, p, w, f);
    case ExcellonRecordT: return Make<CEXCELLON_Record_Tool>(info, p, w, f);
    case ExcellonRecordG00: return Make<CEXCELLON_Record_G00_RoutMode>(info, p, w, f);
    case ExcellonRecordG01: return Make<CEXCELLON_Record_G01_LinearMode>(info, p, w, f);
    case ExcellonRecordG02: return Make<CEXCELLON_Record_G02_CircularCWMode>(info, p, w, f);
    case ExcellonRecordG03: return Make<CEXCELLON_Record_G03_CircularCCWMode>(info, p, w, f);
    case ExcellonRecordG05G81: return Make<CEXCELLON_Record_G05_DrillMode>(info, p, w, f);
    case ExcellonRecordG90: return Make<CGERBER_Record_G90_SpecifyAbsoluteFormat>(info, p, w, f);
    case ExcellonRecordG91:
      return Make<CGERBER_Record_G91_SpecifyIncrementalFormat>(info, p, w, f);
    case ExcellonRecordG93: return Make<CEXCELLON_Record_WorkZero>(info, p, w, f);
    case ExcellonRecordM01M24: return Make<CEXCELLON_Record_EndOfPattern>(info, p, w, f);
    case ExcellonRecordM02M26: return Make<CEXCELLON_Record_RepeatPatternOffset>(info, p, w, f);
    case ExcellonRecordM08: return Make<CEXCELLON_Record_EndOfStepAndRepeat>(info, p, w, f);
    case ExcellonRecordM25: return Make<CEXCELLON_Record_BeginningOfPattern>(info, p, w, f);
    // I, J, F, B, S, A, the mirror codes alone and everything unknown: the line is ignored.
    default: return nullptr;
  }
}

// ---- header and program records

CEXCELLON_Record_Comments::~CEXCELLON_Record_Comments() = default;
// No comment can fail the reading: a text that does not match exactly, a missing colon or an
// unusable number just leaves the format as it was.
bool CEXCELLON_Record_Comments::ReadData() {
  if (!CanRead()) return true;
  parser->GetRecordType(-1, true);
  SkipBlanks(*parser);
  static constexpr char kFileFormat[] = "FILE_FORMAT=";
  const int at = static_cast<int>(parser->GetCurOperBufPosition());
  for (int k = 0; kFileFormat[k] != '\0'; ++k) {
    if (parser->At(at + k) != static_cast<unsigned char>(kFileFormat[k])) return true;
  }
  // The array size includes the terminating zero, hence the minus one: the cursor lands on the
  // first character after the equals sign. "FILE_FORMAT=2:4" then yields 2, a colon and 4.
  parser->SetCurOperBufPosition(static_cast<unsigned>(at) + sizeof kFileFormat - 1);
  int integerDigits = 0, decimalDigits = 0;
  if (!parser->ReadInt(integerDigits, -1, true) ||
      parser->At(static_cast<int>(parser->GetCurOperBufPosition())) != ':')
    return true;
  parser->SetCurOperBufPosition(parser->GetCurOperBufPosition() + 1);
  if (parser->ReadInt(decimalDigits, -1, true)) ApplyNumberFormat(*file, integerDigits, decimalDigits);
  return true;
}

CEXCELLON_Record_Header::~CEXCELLON_Record_Header() = default;
bool CEXCELLON_Record_Header::ReadData() {
  if (!ConsumeCode(parser, file)) return false;
  // Setting the stage to 0 makes a following percent sign end the header, since that sign opens
  // one only from stage -1.
  file->SetExcellonReadWriteStage(0);
  return true;
}

CEXCELLON_Record_HeaderEnd::~CEXCELLON_Record_HeaderEnd() = default;
bool CEXCELLON_Record_HeaderEnd::ReadData() {
  if (!ConsumeCode(parser, file)) return false;
  file->SetExcellonReadWriteStage(1);
  return true;
}

CEXCELLON_Record_HeaderCommand::~CEXCELLON_Record_HeaderCommand() = default;
// One class serves several codes, so the code's own type, kept in recordType, selects the action.
// Types without a case are accepted and change nothing.
bool CEXCELLON_Record_HeaderCommand::ReadData() {
  if (!ConsumeCode(parser, file)) return false;
  bool on = false;
  switch (recordType) {
    case ExcellonRecordM71: ApplyLengthUnit(*file, false); return true;
    case ExcellonRecordM72: ApplyLengthUnit(*file, true); return true;
    case ExcellonRecordMETRIC:
    case ExcellonRecordINCH:
      // The unit comes first because it may install a default format, which a format written on
      // the same line must then replace.
      ApplyLengthUnit(*file, recordType == ExcellonRecordINCH);
      ReadUnitFields(*file, *parser);
      return true;
    case ExcellonRecordCCW:
      if (!ReadOnOff(*parser, on)) return false;
      // The values are tool mode numbers: ReadData_EXCELLON treats 4 as counterclockwise and 3 as
      // clockwise.
      file->SetExcellonCCWDefault(on ? 4 : 3);
      return true;
    case ExcellonRecordICI:
      // Incremental input is noted only: coordinates are always read as absolute values.
      if (!ReadOnOff(*parser, on)) return false;
      file->SetAbsoluteCoordValues(!on);
      return true;
    default: return true;
  }
}

CEXCELLON_Record_Reset::~CEXCELLON_Record_Reset() = default;
bool CEXCELLON_Record_Reset::ReadData() { return true; }

CEXCELLON_Record_OperatorMessage::~CEXCELLON_Record_OperatorMessage() = default;
bool CEXCELLON_Record_OperatorMessage::ReadData() {
  if (!ConsumeCode(parser, file)) return false;
  if (!parser->IsComma(-1, true)) return false;
  // The result of the read is not tested, so an empty text after the comma is accepted.
  parser->ReadString(message, -1, true);
  return true;
}

CEXCELLON_Record_PercentSign::~CEXCELLON_Record_PercentSign() = default;
bool CEXCELLON_Record_PercentSign::ReadData() {
  if (!ConsumeCode(parser, file)) return false;
  // The same sign opens and closes the header. In a file without M48 the first one moves the stage
  // from -1 to 0 and the second to 1; after M48 the first one already gives 1.
  file->SetExcellonReadWriteStage(file->GetExcellonReadWriteStage() == -1 ? 0 : 1);
  return true;
}

CEXCELLON_Record_G00_RoutMode::~CEXCELLON_Record_G00_RoutMode() = default;
bool CEXCELLON_Record_G00_RoutMode::ReadData() {
  if (!ConsumeCode(parser, file)) return false;
  // The mode is set before the coordinates are read, so it stays changed even if the line then
  // fails.
  file->SetExcellonToolMode(1);
  return ExcellonReadCoords(*file, *parser, true);
}

CEXCELLON_Record_G01_LinearMode::~CEXCELLON_Record_G01_LinearMode() = default;
bool CEXCELLON_Record_G01_LinearMode::ReadData() { return true; }

CEXCELLON_Record_CircularMode::~CEXCELLON_Record_CircularMode() = default;
bool CEXCELLON_Record_CircularMode::ReadData() { return true; }
CEXCELLON_Record_G02_CircularCWMode::~CEXCELLON_Record_G02_CircularCWMode() = default;
CEXCELLON_Record_G03_CircularCCWMode::~CEXCELLON_Record_G03_CircularCCWMode() = default;

CEXCELLON_Record_G05_DrillMode::~CEXCELLON_Record_G05_DrillMode() = default;
bool CEXCELLON_Record_G05_DrillMode::ReadData() {
  if (!ConsumeCode(parser, file)) return false;
  file->SetExcellonToolMode(0);
  return true;
}

CEXCELLON_Record_WorkZero::~CEXCELLON_Record_WorkZero() = default;
bool CEXCELLON_Record_WorkZero::ReadData() {
  if (!ConsumeCode(parser, file)) return false;
  int x = 0, y = 0;
  // The sum includes the old work zero, so work zeros accumulate: with (1000, 0) in force,
  // "G93X500Y0" sets (1500, 0). An axis left out takes the value of the current point.
  if (!ExcellonReadCoords(*file, *parser, true) || !ExcellonCurCoordWithWorkZero(*file, x, y))
    return false;
  file->SetCurWorkZero(x, y);
  return true;
}

CEXCELLON_Record_EndOfPattern::~CEXCELLON_Record_EndOfPattern() = default;
bool CEXCELLON_Record_EndOfPattern::ReadData() { return true; }

CEXCELLON_Record_EndOfStepAndRepeat::~CEXCELLON_Record_EndOfStepAndRepeat() = default;
bool CEXCELLON_Record_EndOfStepAndRepeat::ReadData() {
  if (!CanRead()) return false;
  // Ends the accumulation of offsets: the next repetition line is measured from (0, 0) again.
  file->SetExcellonCurBlockOffset(0, 0);
  return true;
}

// ---- patterns

CEXCELLON_Record_BeginningOfPattern::~CEXCELLON_Record_BeginningOfPattern() {
  if (ownsEntities) ExcellonDeleteEntities(file, patternEntities);
  for (CGERBER_Record* r : patternRecords) delete r;
}

bool CEXCELLON_Record_BeginningOfPattern::ReadData() {
  if (!ConsumeCode(parser, file)) return false;
  return true;
}

// The result tells the caller whether the pattern kept the record. Coordinate and G01 to G03
// records are used at once for their entity and not kept, so they return false; only a tool record
// is stored and owned.
bool CEXCELLON_Record_BeginningOfPattern::AddChild(CGERBER_Record* child) {
  if (child == nullptr) return false;
  switch (child->GetRecordType()) {
    case GerberRecordX:
    case GerberRecordY:
    case ExcellonRecordG01:
    case ExcellonRecordG02:
    case ExcellonRecordG03:
      if (SVORN2DBaseEntity* e = child->CreateBaseEntity()) patternEntities.push_back(e);
      return false;
    case ExcellonRecordT:
      // A new tool means that the previous one has received all its hits, so that one is converted
      // now. This also keeps the entities in the order of the file.
      ProcessRecordsVector();
      patternRecords.push_back(child);
      child->parent = this;
      return true;
    default: return false;
  }
}

// Patterns do not nest: another M25 ends this one, as do the pattern end, the program end and the
// end of the input.
bool CEXCELLON_Record_BeginningOfPattern::IsLastChild(CGERBER_Record* candidate) {
  if (candidate == nullptr) return false;
  switch (candidate->GetRecordType()) {
    case ExcellonRecordM00M30:
    case ExcellonRecordM01M24:
    case ExcellonRecordM25:
    case GerberRecordEOF: return true;
    default: return false;
  }
}

// The entity is made before its record is deleted, as it is built from the record's data. The list
// is empty afterwards, so a further call does nothing, and AddChild and CreateBaseEntity can both
// call it.
bool CEXCELLON_Record_BeginningOfPattern::ProcessRecordsVector() {
  for (CGERBER_Record*& r : patternRecords) {
    SVORN2DBaseEntity* e = r->CreateBaseEntity();
    delete r;
    r = nullptr;
    if (e != nullptr) patternEntities.push_back(e);
  }
  patternRecords.clear();
  return true;
}

SVORN2DBaseEntity* CEXCELLON_Record_BeginningOfPattern::CreateBaseEntity() {
  if (file == nullptr) return nullptr;
  // The library is looked up before anything is converted, so without one the records and entities
  // stay with the pattern and its destructor cleans them up.
  CGERBER_Library* library = RootLibrary(*this);
  if (library == nullptr) return nullptr;
  ProcessRecordsVector();
  auto* structure = static_cast<SVORN2DBaseStructure*>(file->CreateBaseEntity(BaseEntityStructure));
  if (structure == nullptr) return nullptr;
  SVORN2DBaseEntity* s = structure;
  // On failure no child was attached, so deleting the structure leaves the entities with the
  // pattern.
  if (!ExcellonSetChildren(*file, *structure, patternEntities)) {
    file->DeleteBaseEntity(s);
    return nullptr;
  }
  structure->CopyString(structure->name, "Pattern");
  structure->referenced = true;
  // The structure now holds the pointers. Dropping the list and the ownership flag before the next
  // step that can fail keeps the destructor from deleting the same entities a second time.
  patternEntities.clear();
  ownsEntities = false;
  // The structure must be in the library before any repetition builds its entity, because
  // repetitions take the library's last structure.
  if (!library->AddStructure(structure)) {
    file->DeleteBaseEntity(s);
    return nullptr;
  }
  // The pattern is drilled where it was written, as well as at each repetition.
  int origin[2] = {0, 0};
  return PointReferenceAt(CreateEntityOnLayer(BaseEntityEntityReference, 2, origin), structure, 0);
}

CEXCELLON_Record_RepeatPatternOffset::~CEXCELLON_Record_RepeatPatternOffset() = default;

// Mirror codes and coordinates may come in either order: ExcellonReadCoords stops before a mirror
// code, and the loop here picks it up. Anything else ends the line without an error.
bool CEXCELLON_Record_RepeatPatternOffset::ReadData() {
  if (!ConsumeCode(parser, file)) return false;
  for (;;) {
    SkipBlanks(*parser);
    const unsigned char c = parser->At(static_cast<int>(parser->GetCurOperBufPosition()));
    if (c == 'M') {
      const eGERBER_RECORDTYPE code = parser->GetRecordType(-1, true);
      if (code == ExcellonRecordM23M70) {
        swapAxes = true;
      } else if (code == ExcellonRecordM21M80) {
        mirrorX = true;
      } else if (code == ExcellonRecordM22M90) {
        mirrorY = true;
      } else {
        break;
      }
      continue;
    }
    if (c != 'X' && c != 'Y') break;
    // Offsets are not modal like hit coordinates. Starting from (0, 0), "M02X500" means 500 in X
    // and nothing in Y, whatever the previous point was; the work zero is still added.
    file->SetCurCoord(0, 0);
    int x = 0, y = 0, blockX = 0, blockY = 0;
    const unsigned at = parser->GetCurOperBufPosition();
    if (!ExcellonReadCoords(*file, *parser, true) || !ExcellonCurCoordWithWorkZero(*file, x, y))
      return false;
    // Coordinates that read nothing (an "X" or "Y" the reader stops at) fail the line: reading
    // them again would never end.
    if (parser->GetCurOperBufPosition() == at) return false;
    file->GetExcellonCurBlockOffset(blockX, blockY);
    // Offsets accumulate over the lines; one that leaves the 32-bit range fails its line.
    const double sumX = static_cast<double>(x) + blockX;
    const double sumY = static_cast<double>(y) + blockY;
    if (!FitsInt32(sumX) || !FitsInt32(sumY)) return false;
    // With a work zero of (0, 0) and a stored offset of (1000, 0), the words "X500Y200" place this
    // repetition at (1500, 200).
    offsetX = static_cast<int>(sumX);
    offsetY = static_cast<int>(sumY);
    hasOffset = true;
  }
  // Stored only once the whole line has been read, which is why each failing return above leaves
  // the shared offset alone.
  file->SetExcellonCurBlockOffset(offsetX, offsetY);
  return true;
}

SVORN2DBaseEntity* CEXCELLON_Record_RepeatPatternOffset::CreateBaseEntity() {
  if (!hasOffset || file == nullptr) return nullptr;
  CGERBER_Library* library = RootLibrary(*this);
  // The last structure is the pattern only if the library has already built the M25 record, so
  // entities must be made in file order.
  SVORN2DBaseStructure* structure = library != nullptr ? library->GetLastStructure() : nullptr;
  if (structure == nullptr) return nullptr;
  int offset[2] = {offsetX, offsetY};
  // The two mirror flags combine as bits, so a repetition mirrored both ways carries 3.
  const uint16_t flags = static_cast<uint16_t>((mirrorX ? 1 : 0) | (mirrorY ? 2 : 0));
  return PointReferenceAt(CreateEntityOnLayer(BaseEntityEntityReference, 2, offset), structure,
                          flags);
}

// ---- children

bool ExcellonSetChildren(CGERBER_File& file, SVORN2DBaseStructure& container,
                         std::vector<SVORN2DBaseEntity*> const& children) {
  if (children.empty()) return true;
  const int n = static_cast<int>(children.size());
  SVORN2DBaseEntity** array = file.CreateArrayOfEntityPointers(n, BaseEntityPoint);
  if (array == nullptr) return false;
  for (int i = 0; i < n; ++i) array[i] = children[static_cast<size_t>(i)];
  // The container is touched only after the array exists and is filled, so pointer and count
  // change together or not at all.
  container.children = array;
  container.numChildren = n;
  return true;
}

void ExcellonDeleteEntities(CGERBER_File* file, std::vector<SVORN2DBaseEntity*>& entities) {
  if (file != nullptr) {
    for (SVORN2DBaseEntity*& e : entities) {
      if (e != nullptr) file->DeleteBaseEntity(e);
    }
  }
  entities.clear();
}

// ---- the fixed lines of an output

namespace {

// The file object's unit and format for the hits that follow; the document keeps its own.
void SetOutputUnit(CGERBER_File* file, bool inch) {
  // Without a file object the unit lines can still be written; there is just no state to adjust.
  if (file == nullptr) return;
  file->SetUnitInch(inch);
  if (inch) {
    file->SetCurCoordFormat(2, 4, 2, 4, false);
  } else {
    file->SetCurCoordFormat(3, 3, 3, 3, false);
  }
}

// The unit line, then the zero mode: without it readers that assume trailing zeros present
// (gerbv among them) read "X015" as 0.0015 inch.
bool WriteUnitLines(CGERBER_Writer* writer, CGERBER_File* file, bool inch) {
  if (writer == nullptr) return false;
  SetOutputUnit(file, inch);
  bool ok = writer->WriteCommand(inch ? ExcellonRecordM72 : ExcellonRecordM71, false, true);
  // WriteLine stands before the and, so the second line is attempted even if the first one failed,
  // and the result reports either failure.
  ok = writer->WriteLine(inch ? "INCH,LZ" : "METRIC,LZ") && ok;
  return ok;
}

}  // namespace

bool CEXCELLON_Record_Header::WriteData(SVORN2DBaseEntity*, SDllSaveOptions*) {
  return writer != nullptr && writer->WriteCommand(ExcellonRecordM48, false, true);
}

bool CEXCELLON_Record_HeaderEnd::WriteData(SVORN2DBaseEntity*, SDllSaveOptions*) {
  return writer != nullptr && writer->WriteCommand(ExcellonRecordM95, false, true);
}

CEXCELLON_Record_EndOfProgram::~CEXCELLON_Record_EndOfProgram() = default;
// Reading only consumes the code; no state changes.
bool CEXCELLON_Record_EndOfProgram::ReadData() { return ConsumeCode(parser, file); }
bool CEXCELLON_Record_EndOfProgram::WriteData(SVORN2DBaseEntity*, SDllSaveOptions*) {
  return writer != nullptr && writer->WriteCommand(ExcellonRecordM00M30, false, true);
}

CEXCELLON_Record_MetricMode::~CEXCELLON_Record_MetricMode() = default;
bool CEXCELLON_Record_MetricMode::ReadData() {
  if (!ConsumeCode(parser, file)) return false;
  ApplyLengthUnit(*file, false);
  return true;
}
// Besides writing, this changes the unit and format that later hits are written with, so it has to
// come before them.
bool CEXCELLON_Record_MetricMode::WriteData(SVORN2DBaseEntity*, SDllSaveOptions*) {
  return WriteUnitLines(writer, file, false);
}

CEXCELLON_Record_InchMode::~CEXCELLON_Record_InchMode() = default;
bool CEXCELLON_Record_InchMode::ReadData() {
  if (!ConsumeCode(parser, file)) return false;
  ApplyLengthUnit(*file, true);
  return true;
}
bool CEXCELLON_Record_InchMode::WriteData(SVORN2DBaseEntity*, SDllSaveOptions*) {
  return WriteUnitLines(writer, file, true);
}

// ---- the creator's write side

namespace {

// Makes a record of the class for writing, writes the entity with it and deletes it.
template <class Record>
bool WriteWith(eGERBER_RECORDTYPE type, CGERBER_Parser* p, CGERBER_Writer* w, CGERBER_File* f,
               SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  // The record lives on the stack for a single write, so it must not be kept by anything that
  // outlives the call.
  Record record(CGERBER_RecordCreator::WriteInfo(type), p, w, f);
  return record.WriteData(entity, options);
}

}  // namespace

bool CEXCELLON_RecordCreator::CreateRecordAndWriteRecordData(SVORN2DBaseEntity* entity,
                                                             SDllSaveOptions* options) {
  if (entity == nullptr || writer == nullptr) return false;
  // A filtered entity returns false just like a failed write, so callers cannot tell the two apart
  // by the result.
  if (file != nullptr && !file->ApplyFilter(entity)) return false;
  CGERBER_Parser* p = parser;
  CGERBER_Writer* w = writer;
  CGERBER_File* f = file;
  switch (entity->GetBaseEntityType()) {
    case BaseEntityStructure:
    case BaseEntityTool: {
      // The tools of a pattern, and the structures references place, are written as their
      // children (through this creator) under the container guard; the obrounds of a drill
      // tool are its slots.
      const bool outer = inDrillTool;
      // Recomputed for each container: a plain structure inside a drill tool clears the flag for
      // its own children, and restoring the saved value afterwards lets the outer tool go on
      // writing its obrounds as slots.
      SetContainer(entity);
      const bool ok = CGERBER_RecordCreator::CreateRecordAndWriteRecordData(entity, options);
      inDrillTool = outer;
      return ok;
    }
    case BaseEntityObround:
      // An obround is written only as a drilled slot; without a drill tool around it, it is
      // refused.
      if (!inDrillTool) return false;
      return WriteWith<CEXCELLON_Record_Tool>(ExcellonRecordT, p, w, f, entity, options);
    case BaseEntityCircle:
    case BaseEntityPolygon:
      return WriteWith<CEXCELLON_Record_Tool>(ExcellonRecordT, p, w, f, entity, options);
    case BaseEntityPoint:
      return WriteWith<CEXCELLON_Point>(ExcellonRecordPoint, p, w, f, entity, options);
    case BaseEntityLibrary: {
      // The library writer is built directly and not through WriteWith, since its constructor
      // takes no record info.
      CGERBER_Library library(p, w, f);
      return library.WriteData(entity, options);
    }
    case BaseEntityArrayReference:
    case BaseEntityEntityReference:
      return WriteWith<CGERBER_Record_StepAndRepeat>(GerberRecordSR, p, w, f, entity, options);
    default: return false;
  }
}

bool CEXCELLON_RecordCreator::CreateRecordAndWriteRecordData(eGERBER_RECORDTYPE type,
                                                             SVORN2DBaseEntity* entity,
                                                             SDllSaveOptions* options) {
  if (writer == nullptr) return false;
  // The entity may be null here, as the header, end and unit lines ignore it; the filter is
  // applied only when there is one.
  if (file != nullptr && entity != nullptr && !file->ApplyFilter(entity)) return false;
  CGERBER_Parser* p = parser;
  CGERBER_Writer* w = writer;
  CGERBER_File* f = file;
  switch (type) {
    case ExcellonRecordM00M30:
      return WriteWith<CEXCELLON_Record_EndOfProgram>(type, p, w, f, entity, options);
    case ExcellonRecordM48: return WriteWith<CEXCELLON_Record_Header>(type, p, w, f, entity, options);
    case ExcellonRecordM95:
      return WriteWith<CEXCELLON_Record_HeaderEnd>(type, p, w, f, entity, options);
    case ExcellonRecordM71:
      return WriteWith<CEXCELLON_Record_MetricMode>(type, p, w, f, entity, options);
    case ExcellonRecordM72:
      return WriteWith<CEXCELLON_Record_InchMode>(type, p, w, f, entity, options);
    case ExcellonRecordT: return WriteWith<CEXCELLON_Record_Tool>(type, p, w, f, entity, options);
    default: return false;
  }
}
