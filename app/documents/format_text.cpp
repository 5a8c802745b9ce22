#include "format_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "application_interface.h"

namespace {

// The largest number of decimals shown.
constexpr int kMaxDecimals = 6;

// value with the given number of fraction digits, in the C locale's form ("%.Nf").
wxString FixedText(double value, int decimals) {
  char buffer[400];  // the longest finite double with 6 decimals needs 317
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return wxString();
  return wxString::FromAscii(buffer, result.ptr - buffer);
}

wxString Int64Text(int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return wxString::FromAscii(buffer, result.ptr - buffer);
}

// Digits of value, at least width of them, zero-filled on the left ("%.Nd").
wxString ZeroFilled(int64_t value, int width) {
  wxString digits = Int64Text(value);
  if (static_cast<int>(digits.length()) < width) {
    digits.insert(0, width - digits.length(), '0');
  }
  return digits;
}

// Names from files are 8-bit text: each byte is its Latin-1 character.
wxString FromFileBytes(char const* bytes) { return wxString::From8BitData(bytes); }

}  // namespace

wxString FormatCoordinate(double value, CVORNBaseApplicationInterface* document) {
  short integerDigits = 0;
  short decimals = 0;
  if (document == nullptr || !document->GetCoordFormat2D(integerDigits, decimals) ||
      decimals <= 0) {
    return FixedText(value, 6);
  }
  const int n = std::min<int>(decimals, kMaxDecimals);
  const double unit = document->GetUnit(VORNUnitUser);
  const double scaled = value * unit;
  const double w = std::fabs(scaled);
  const double power = std::pow(10.0, n);
  // Past 2^53 the digits are no longer those of an integer, and the 64-bit parts below would
  // overflow: the plain fixed text of the scaled value is exact enough there.
  if (!std::isfinite(w * power) || w * power >= 9007199254740992.0) {
    return FixedText(scaled, n);
  }
  // The small bias makes values that sit a hair below a step (from the multiplication) show as
  // that step; the digits beyond N are cut, not rounded.
  const int64_t integer = static_cast<int64_t>(w + 0.1 / power);
  const double fraction = w - static_cast<double>(integer);
  const int64_t digits = std::max<int64_t>(0, static_cast<int64_t>(fraction * power + 0.1));
  wxString text = value < 0 ? wxString("-") : wxString();
  text << Int64Text(integer) << '.' << ZeroFilled(digits, n);
  return text;
}

wxString GetPositionText(double x, double y, CVORNBaseApplicationInterface* document) {
  return "Pos=(" + FormatCoordinate(x, document) + ", " + FormatCoordinate(y, document) + ")";
}

wxString GetLayerLabel(CVORNLayerInfo const* layer, int fileCount) {
  if (layer == nullptr) return wxString();
  wxString suffix;
  if (fileCount > 1) suffix = wxString::Format("  [File = %d]", layer->fileId + 1);
  if (layer->text != nullptr && layer->text[0] != '\0') {
    wxString label = FromFileBytes(layer->text);
    if (layer->layer >= 0) label << wxString::Format("  [ID=%d]", layer->layer);
    return label + suffix;
  }
  if (layer->name != nullptr && layer->name[0] != '\0') return FromFileBytes(layer->name) + suffix;
  if (layer->datatype <= 0) return wxString::Format("%d", layer->layer) + suffix;
  return wxString::Format("%d [datatype=%d] ", layer->layer, layer->datatype) + suffix;
}

wxString GetFileTypeName(int type) {
  switch (type) {
    case FileLoaderTypeGDSIIBinary: return "GDSII Binary";
    case FileLoaderTypeGerber: return "GERBER";
    case FileLoaderTypeDXF: return "DXF";
    case FileLoaderTypeDXFAscii: return "DXF ASCII";
    case FileLoaderTypeDXFBinary: return "DXF Binary";
    case FileLoaderTypeOASIS: return "OASIS";
    case FileLoaderTypeMarkup: return "Quillon Markup";
    case FileLoaderTypeText: return "Text";
    case FileLoaderTypePicture: return "Picture (BMP, JPEG, PNG)";
    case FileLoaderTypePostScript: return "PostScript";
    case FileLoaderTypeOrCAD: return "ORCAD";
    case FileLoaderTypeOrCADCapture: return "OrCAD Capture";
    case FileLoaderTypeExcellon: return "Excellon drill";
    default: return "Unknown file format";
  }
}

wxString GetFilterStatusText(int entityPixelThreshold, int maxStructureDepth) {
  if (maxStructureDepth < 1) {
    return wxString::Format("Min. Ent. Size = %d,  Max. Str. Level = infinite",
                            entityPixelThreshold);
  }
  return wxString::Format("Min. Ent. Size = %d,  Max. Str. Level = %d", entityPixelThreshold,
                          maxStructureDepth);
}

wxString GetLoadingStatusText(int percent) { return wxString::Format("Loading: %d%%", percent); }

wxString GetRecentFileLabel(SVORNRecentFile const (&files)[kRecentFileCount], int index) {
  wxString label = "&" + Int64Text(int64_t{index} + 1) + "  ";
  if (static_cast<unsigned>(index) < static_cast<unsigned>(kRecentFileCount)) {
    // A single "&" in a menu label marks the mnemonic; doubled it shows as itself.
    wxString name = files[index].fileName;
    name.Replace("&", "&&");
    label += name;
  }
  return label;
}
