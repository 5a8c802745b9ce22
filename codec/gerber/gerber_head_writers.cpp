// The fixed lines of a Gerber output: the format statement, the unit, the aperture D10 with
// its select and the linear mode, the layer changes, and M02.
//
// The output begins exactly with FS, MO, the aperture line, "G54D10*" and "G01*". gerbv refuses
// an FS without zero omission ("Undefined handling of zeros") and takes a file without an
// aperture for RS-274D; no reader has an initial interpolation mode but ours. L and A put this
// codec's reader in the state it starts in anyway.

#include <cmath>
#include <string>

#include "entity.h"
#include "gerber_file.h"
#include "gerber_flash_cache.h"
#include "gerber_mode_records.h"
#include "gerber_parameter_records.h"
#include "gerber_writer.h"

namespace {

constexpr double kDecimalSteps[] = {1.0, 0.1, 0.01, 0.001, 0.0001, 0.00001, 0.000001};

bool IsPositive(double v) { return std::isfinite(v) && v > 0.0; }

// The user unit is the millimetre: the metres per step are the user step's thousandth.
bool IsMillimetreOutput(SDllSaveOptions const* options) {
  return options != nullptr &&
         std::fabs(options->metersPerUnit - options->userUnit * 0.001) < 1e-10;
}

unsigned Clamp(int v, int lo, int hi) { return static_cast<unsigned>(v < lo ? lo : v > hi ? hi : v); }

// The scale from document steps to output steps of d decimals; exactly 1 when within 1e-9.
double OutputScale(SDllSaveOptions const* options, unsigned decimals) {
  const double unitMeters = IsMillimetreOutput(options) ? 0.001 : 0.0254;
  const double k = options->metersPerUnit / (kDecimalSteps[decimals] * unitMeters);
  return std::fabs(k - 1.0) <= 1e-9 ? 1.0 : k;
}

// Whether the document's coordinates are written as they stand, whatever their step: the
// caller gave the units, the units are no positive numbers, or the document has none (DXF).
bool IsWrittenAsItStands(SDllSaveOptions const* options) {
  return options->unitsGiven || !IsPositive(options->userUnit) ||
         !IsPositive(options->metersPerUnit) ||
         (options->userUnit == 1.0 && options->metersPerUnit == 1.0);
}

}  // namespace

bool CGERBER_Record_FormatStatement::WriteData(SVORN2DBaseEntity*, SDllSaveOptions* options) {
  if (writer == nullptr || file == nullptr) return false;
  unsigned integers = 3, decimals = 6;
  double scale = 1.0;
  if (options != nullptr) {
    const bool digitsGiven = options->gerberIntegerDigits >= 1 &&
                             options->gerberIntegerDigits <= 6 &&
                             options->gerberDecimalDigits >= 1 && options->gerberDecimalDigits <= 6;
    if (digitsGiven) {
      integers = static_cast<unsigned>(options->gerberIntegerDigits);
      decimals = static_cast<unsigned>(options->gerberDecimalDigits);
    } else {
      const double unit = IsPositive(options->userUnit) ? options->userUnit : 1.0;
      const double d = std::trunc(0.0001 - std::log10(unit));
      decimals = Clamp(d < -1.0 ? -1 : d > 7.0 ? 7 : static_cast<int>(d), 0, 6);
      integers = Clamp(9 - static_cast<int>(decimals), 1, 6);
    }
    if (!IsWrittenAsItStands(options)) {
      scale = OutputScale(options, decimals);
      // A step that is no decimal step of the output unit (GDSII nanometres written in
      // inches) keeps its resolution with six decimals.
      if (scale != 1.0 && !digitsGiven) {
        integers = 3;
        decimals = 6;
        scale = OutputScale(options, decimals);
      }
    }
  }
  file->SetCurCoordFormat(integers, decimals, integers, decimals, false);
  file->SetOutputScale(scale);
  bool ok = writer->WriteString("%FSLAX", -1);
  for (int axis = 0; axis < 2; ++axis) {
    if (axis == 1) ok = writer->WriteString("Y", 1) && ok;
    ok = writer->WriteInt(static_cast<int>(integers), false, 0) && ok;
    ok = writer->WriteInt(static_cast<int>(decimals), false, 0) && ok;
  }
  return writer->WriteLine("*%") && ok;
}

bool CGERBER_Record_Mode::WriteData(SVORN2DBaseEntity*, SDllSaveOptions* options) {
  if (writer == nullptr || file == nullptr) return false;
  return writer->WriteLine(IsMillimetreOutput(options) ? "%MOMM*%" : "%MOIN*%");
}

bool CGERBER_Record_ApertureDefinition::WriteData(SVORN2DBaseEntity*, SDllSaveOptions* options) {
  if (writer == nullptr || file == nullptr || recordType != GerberRecordDefaultAperture)
    return false;
  unsigned xInt = 0, xDec = 0, yInt = 0, yDec = 0;
  file->GetCurCoordFormat(xInt, xDec, yInt, yDec);
  bool ok = writer->WriteString("%", 1);
  ok = writer->WriteCommand(GerberRecordAD, false, false) && ok;
  ok = writer->WriteString("D10C,", -1) && ok;
  if (options != nullptr && options->writeDefaultAperture &&
      IsPositive(options->defaultApertureSize)) {
    ok = writer->WriteDouble(options->defaultApertureSize, xInt != 0 && xDec != 0, xInt, xDec) &&
         ok;
  } else {
    // The finest line the format holds, but no finer than a ten-thousandth.
    ok = writer->WriteDouble(kDecimalSteps[xDec > 4 ? (xDec > 6 ? 6 : xDec) : 4], false, 0, 0) &&
         ok;
  }
  ok = writer->WriteLine("*%") && ok;
  ok = writer->WriteLine("G54D10*") && ok;
  return writer->WriteLine("G01*") && ok;
}

bool CGERBER_Record_LayerName::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions*) {
  if (entity == nullptr || writer == nullptr || file == nullptr) return false;
  if (file->FlashCache().Recording() != nullptr) {
    file->FlashCache().AddLayerChange(entity);
    return true;
  }
  const short layer = entity->layer;
  if (layer < 0 || layer == file->GetCurLayerID()) return true;
  std::string text = file->GetLayerNameFromMapLayerIdsToNames(layer);
  // "*" and "%" would end the block, a control character the line.
  for (char& c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '*' || c == '%' || u < 0x20 || u == 0x7f) c = '_';
  }
  bool ok = writer->WriteString("%LN", -1);
  ok = writer->WriteString(text.c_str(), static_cast<int>(text.size())) && ok;
  ok = writer->WriteLine("*%") && ok;
  file->SetCurLayerID(layer);
  file->SetCurLayerName(text);
  return ok;
}

bool CGERBER_Record_M02_EndOfProgram::WriteData(SVORN2DBaseEntity*, SDllSaveOptions*) {
  if (writer == nullptr) return false;
  return writer->WriteCommand(GerberRecordM02, true, true);
}
