/*
 * Reads the two-letter parameter blocks and carries their settings into the file object. Typically
 * ReadData checks CanRead, passes the code with SkipCode, takes its words byte by byte from the
 * parser and calls a setter on the file once the words are accepted. Aperture definitions and
 * macros work in two steps: ReadData builds an object that the record owns, and CreateBaseEntity
 * later offers it to the file object, which takes it over on success. The owns flags decide who
 * deletes it.
 */
#include "gerber_parameter_records.h"

#include "gerber_apertures.h"
#include "gerber_file.h"
#include "gerber_parser.h"

namespace {

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Consumes the parameter code ("%" and two letters, or the two letters).
bool SkipCode(CGERBER_Parser* parser) {
  // An unknown code leaves the position where it was and gives false, which the callers turn into
  // a failed read.
  return parser->GetRecordType(-1, true) != GerberRecordNone;
}

// Pairs of an axis letter "A" or "B" and a value read by read(value); the loop ends at any
// other character or the end of the block. False when a value cannot be read after its letter.
template <class Value, class Read>
bool ReadAxisPairs(CGERBER_Parser* parser, Value& a, Value& b, Read&& read) {
  unsigned char c = 0;
  // Looks at the byte without taking it, so the "*" or other byte that ends the loop stays unread.
  // A repeated letter overwrites the earlier value.
  while (parser->ReadByte(c, -1, false) && (c == 'A' || c == 'B')) {
    parser->ReadByte(c, -1, true);
    // One value may already be changed when the other fails, which is why the callers pass locals
    // and copy them only after success.
    if (!read(c == 'A' ? a : b)) return false;
  }
  return true;
}

}  // namespace

// ---- AD

CGERBER_Record_ApertureDefinition::~CGERBER_Record_ApertureDefinition() {
  // Once the file object has accepted the aperture the flag is false, and deleting it here would
  // free it twice.
  if (ownsAperture) delete aperture;
}

// For "%ADD10C,0.05*%" the steps take "%AD", "D", 10, "C" and the comma, and the new circle reads
// on from "0.05". A failure before the aperture is made leaves any earlier one in place.
bool CGERBER_Record_ApertureDefinition::ReadData() {
  if (!CanRead() || !SkipCode(parser)) return false;
  unsigned char d = 0, letter = 0, next = 0;
  if (!parser->ReadByte(d, -1, true) || d != 'D') return false;
  if (!parser->ReadInt(apertureCode, -1, true)) return false;
  if (!parser->ReadByte(letter, -1, true) || letter < 'A' || letter > 'Z') return false;
  if (!parser->ReadByte(next, -1, true)) return false;
  CGERBER_Aperture_Base* made = nullptr;
  // The comma right after the letter marks a built-in shape. A name such as "C1" therefore counts
  // as a macro although it begins with C, while a comma after a letter other than C, O, P or R
  // fails.
  if (next == ',') {
    switch (letter) {
      case 'C': made = new CGERBER_Aperture_Circle(parser, file); break;
      case 'O': made = new CGERBER_Aperture_Oval(parser, file); break;
      case 'P': made = new CGERBER_Aperture_RegularPolygon(parser, file); break;
      case 'R': made = new CGERBER_Aperture_Rectangle(parser, file); break;
      default: return false;
    }
  } else {
    made = new CGERBER_Aperture_Macro(parser, file);
  }
  // A repeated read replaces the aperture, but frees the old one only while this record still owns
  // it.
  if (ownsAperture) delete aperture;
  aperture = made;
  ownsAperture = true;
  if (aperture->ReadData()) return true;
  // An aperture that cannot be read is dropped at once, so CreateBaseEntity finds nothing to
  // register and the destructor nothing to delete.
  delete aperture;
  aperture = nullptr;
  ownsAperture = false;
  return false;
}

SVORN2DBaseEntity* CGERBER_Record_ApertureDefinition::CreateBaseEntity() {
  // Ownership passes only when AddAperture returns true; otherwise the destructor still deletes
  // the aperture. The cleared flag also keeps a second call from registering it again.
  if (ownsAperture && aperture != nullptr && file != nullptr &&
      file->AddAperture(apertureCode, aperture))
    ownsAperture = false;
  return nullptr;
}

// ---- AM

CGERBER_Record_ApertureMacro::CGERBER_Record_ApertureMacro(SGERBER_RecordInfo const& info,
                                                           CGERBER_Parser* p,
                                                           CGERBER_Writer* w, CGERBER_File* f)
    : CGERBER_Record(info, p, w, f), macroData(new CGERBER_ApertureMacroData(p, f)) {}

CGERBER_Record_ApertureMacro::~CGERBER_Record_ApertureMacro() {
  if (ownsMacroData) delete macroData;
}

bool CGERBER_Record_ApertureMacro::ReadData() {
  // SkipCode is not called here: the macro data starts with the parameter code still unread.
  return CanRead() && macroData != nullptr && macroData->ReadData();
}

SVORN2DBaseEntity* CGERBER_Record_ApertureMacro::CreateBaseEntity() {
  // The same handover as for an aperture: the record stays the owner unless the file object
  // accepts the macro data.
  if (ownsMacroData && macroData != nullptr && file != nullptr &&
      file->AddApertureMacroData(macroData))
    ownsMacroData = false;
  return nullptr;
}

// ---- AS

CGERBER_Record_AxisSelect::~CGERBER_Record_AxisSelect() = default;

bool CGERBER_Record_AxisSelect::ReadData() {
  if (!CanRead() || !SkipCode(parser)) return false;
  unsigned char a = 0, first = 0, b = 0, second = 0;
  // The four letters must come in the order A, axis, B, axis, so "BYAX" fails here. "AXBX" gets
  // through this test but matches neither pair below.
  if (!parser->ReadByte(a, -1, true) || a != 'A' || !parser->ReadByte(first, -1, true) ||
      !parser->ReadByte(b, -1, true) || b != 'B' || !parser->ReadByte(second, -1, true))
    return false;
  if (first == 'X' && second == 'Y') {
    file->SetAxisSelect(true, true);
    return true;
  }
  if (first == 'Y' && second == 'X') {
    file->SetAxisSelect(false, false);
    return true;
  }
  return false;
}

// ---- FS

CGERBER_Record_FormatStatement::~CGERBER_Record_FormatStatement() = default;

bool CGERBER_Record_FormatStatement::ReadData() {
  if (!CanRead() || !SkipCode(parser)) return false;
  unsigned char c = 0;
  // Walks the whole block, stepping over bytes it does not know, such as the closing "*" and "%".
  // In "%FSLAX24Y24*%" L and A set their flags at once, while X and Y each store 2 integer and 4
  // decimal digits for the call after the loop.
  while (parser->ReadByte(c, -1, true)) {
    switch (c) {
      case 'A': file->SetAbsoluteCoordValues(true); break;
      case 'I': file->SetAbsoluteCoordValues(false); break;
      case 'L': file->SetOmitLeadingZeroes(true); break;
      case 'T': file->SetOmitLeadingZeroes(false); break;
      // ReadInt leaves its target alone when no number follows, so the count then keeps its former
      // value.
      case 'N': parser->ReadInt(sequenceDigits, -1, true); break;
      case 'G': parser->ReadInt(gCodeDigits, -1, true); break;
      case 'D': parser->ReadInt(dCodeDigits, -1, true); break;
      case 'M': parser->ReadInt(mCodeDigits, -1, true); break;
      case 'X':
      case 'Y': {
        // Two digit characters: integer digits, then decimal digits.
        const int at = static_cast<int>(parser->GetCurOperBufPosition());
        // The digits are taken one at a time because ReadInt would turn "24" into twenty-four. At
        // skips no spaces, so "X 24" fails.
        const unsigned char i = parser->At(at), d = parser->At(at + 1);
        if (!IsDigit(i) || !IsDigit(d)) return false;
        parser->SetCurOperBufPosition(static_cast<unsigned>(at + 2));
        (c == 'X' ? xIntegerDigits : yIntegerDigits) = i - '0';
        (c == 'X' ? xDecimalDigits : yDecimalDigits) = d - '0';
        break;
      }
      default: break;
    }
  }
  // Both axes are handed over together after the block has been read; an axis that no X or Y has
  // set goes in with zero digits.
  file->SetCurCoordFormat(xIntegerDigits, xDecimalDigits, yIntegerDigits, yDecimalDigits, true);
  return true;
}

// ---- IF, IN, PF: a name that changes nothing (the include file is never opened)

CGERBER_Record_IncludeFile::~CGERBER_Record_IncludeFile() = default;
bool CGERBER_Record_IncludeFile::ReadData() {
  return CanRead() && SkipCode(parser) && parser->ReadString(name, -1, true);
}

CGERBER_Record_ImageName::~CGERBER_Record_ImageName() = default;
bool CGERBER_Record_ImageName::ReadData() {
  return CanRead() && SkipCode(parser) && parser->ReadString(name, -1, true);
}

CGERBER_Record_PlotFilm::~CGERBER_Record_PlotFilm() = default;
bool CGERBER_Record_PlotFilm::ReadData() {
  return CanRead() && SkipCode(parser) && parser->ReadString(name, -1, true);
}

// ---- IJ

CGERBER_Record_ImageJustify::~CGERBER_Record_ImageJustify() = default;

bool CGERBER_Record_ImageJustify::ReadData() {
  if (!CanRead() || !SkipCode(parser)) return false;
  bool a = true, b = true;
  file->GetImageJustify(a, b);  // the values of an earlier IJ stay where none is given
  const bool read = ReadAxisPairs(parser, a, b, [this](bool& value) {
    unsigned char c = 0;
    if (!parser->ReadByte(c, -1, true) || (c != 'L' && c != 'C')) return false;
    // L is kept as true and C as false, so "ALBC" gives true for A and false for B.
    value = c == 'L';
    return true;
  });
  // Leaves both the record and the file object with their old values.
  if (!read) return false;
  justifyA = a;
  justifyB = b;
  file->SetImageJustify(a, b);
  return true;
}

// ---- IO

CGERBER_Record_ImageOffset::~CGERBER_Record_ImageOffset() = default;

bool CGERBER_Record_ImageOffset::ReadData() {
  if (!CanRead() || !SkipCode(parser)) return false;
  // Unlike IJ and MI, the offsets start from zero and not from the file's values: "IOA1.5" sets B
  // to 0 whatever an earlier IO gave.
  double a = 0, b = 0;
  if (!ReadAxisPairs(parser, a, b, [this](double& v) { return parser->ReadDouble(v, -1, true); }))
    return false;
  offsetA = a;
  offsetB = b;
  file->SetImageOffset(a, b);
  return true;
}

// ---- IP

CGERBER_Record_ImagePolarity::~CGERBER_Record_ImagePolarity() = default;

bool CGERBER_Record_ImagePolarity::ReadData() {
  if (!CanRead() || !SkipCode(parser)) return false;
  unsigned char t[3] = {0, 0, 0};
  // Takes exactly three letters, and a block that ends sooner fails. What follows them is not
  // looked at.
  for (unsigned char& c : t) {
    if (!parser->ReadByte(c, -1, true)) return false;
  }
  if (t[0] == 'P' && t[1] == 'O' && t[2] == 'S') {
    file->SetImagePolarity(true);
    return true;
  }
  if (t[0] == 'N' && t[1] == 'E' && t[2] == 'G') {
    file->SetImagePolarity(false);
    return true;
  }
  return false;
}

// ---- IR: read, applied to nothing

CGERBER_Record_ImageRotation::~CGERBER_Record_ImageRotation() = default;
bool CGERBER_Record_ImageRotation::ReadData() {
  return CanRead() && SkipCode(parser) && parser->ReadDouble(rotation, -1, true);
}

// ---- KO, OF: nothing

CGERBER_Record_Knockout::~CGERBER_Record_Knockout() = default;
// Only the code has to be recognised; words after it stay unread and cause no failure.
bool CGERBER_Record_Knockout::ReadData() { return CanRead() && SkipCode(parser); }

CGERBER_Record_Offset::~CGERBER_Record_Offset() = default;
bool CGERBER_Record_Offset::ReadData() { return CanRead() && SkipCode(parser); }

// ---- LN

CGERBER_Record_LayerName::~CGERBER_Record_LayerName() = default;

bool CGERBER_Record_LayerName::ReadData() {
  // ReadString stops at a comma as well as at "*", so "LNTop,2" creates the layer "Top". An empty
  // name is also a success and reaches CreateLayer.
  if (!CanRead() || !SkipCode(parser) || !parser->ReadString(name, -1, true)) return false;
  file->CreateLayer(name);
  return true;
}

// ---- LP

CGERBER_Record_LayerPolarity::~CGERBER_Record_LayerPolarity() = default;

bool CGERBER_Record_LayerPolarity::ReadData() {
  if (!CanRead() || !SkipCode(parser)) return false;
  unsigned char c = 0;
  if (!parser->ReadByte(c, -1, true) || (c != 'D' && c != 'C')) return false;
  // D gives true and C gives false; any other letter has already failed.
  file->SetCurLayerPolarity(c == 'D');
  return true;
}

// ---- MI

CGERBER_Record_MirrorImage::~CGERBER_Record_MirrorImage() = default;

bool CGERBER_Record_MirrorImage::ReadData() {
  if (!CanRead() || !SkipCode(parser)) return false;
  bool a = false, b = false;
  // Starts from the current mirroring, so an axis that the block does not name keeps its state.
  file->GetCurMirrorImage(a, b);
  const bool read = ReadAxisPairs(parser, a, b, [this](bool& value) {
    unsigned char c = 0;
    if (!parser->ReadByte(c, -1, true) || (c != '0' && c != '1')) return false;
    value = c == '1';
    return true;
  });
  if (!read) return false;
  mirrorA = a;
  mirrorB = b;
  file->SetCurMirrorImage(a, b);
  return true;
}

// ---- MO

CGERBER_Record_Mode::~CGERBER_Record_Mode() = default;

bool CGERBER_Record_Mode::ReadData() {
  if (!CanRead() || !SkipCode(parser)) return false;
  unsigned char a = 0, b = 0;
  // Both letters are read before either is tested, and only the pairs IN and MM are accepted.
  if (!parser->ReadByte(a, -1, true) || !parser->ReadByte(b, -1, true)) return false;
  if (a == 'I' && b == 'N') {
    file->SetUnitInch(true);
    return true;
  }
  if (a == 'M' && b == 'M') {
    file->SetUnitInch(false);
    return true;
  }
  return false;
}

// ---- SF: stored, applied to nothing

CGERBER_Record_ScaleFactor::~CGERBER_Record_ScaleFactor() = default;

bool CGERBER_Record_ScaleFactor::ReadData() {
  if (!CanRead() || !SkipCode(parser)) return false;
  // An axis that is not named gets the factor 1, not the value of an earlier SF.
  double a = 1.0, b = 1.0;
  unsigned char c = 0;
  while (parser->ReadByte(c, -1, true)) {
    // Unlike ReadAxisPairs, this loop goes on to the end of the block and steps over other bytes.
    // "SFA2B0.5*%" gives 2 and 0.5 and passes the "*" and "%".
    if (c != 'A' && c != 'B') continue;
    if (!parser->ReadDouble(c == 'A' ? a : b, -1, true)) return false;
  }
  scaleA = a;
  scaleB = b;
  file->SetScaleFactor(a, b);
  return true;
}
