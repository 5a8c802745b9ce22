/*
 * Settings become choices, format and source type become enabled flags, and a ticked box reaches
 * the save record only where its flag is set too. A save runs in two steps: the filler points the
 * record at buffers it owns, then the dispatch stamps the record, routes it by output type and
 * swaps the registry's report sink around a document save. The filler must therefore outlive the
 * use of its record. Paths are split at "/" alone.
 */
#include "convert_rules.h"

#include <wx/defs.h>
#include <wx/filename.h>

#include <cmath>
#include <numbers>

#include "application_interface.h"
#include "service_registry.h"

namespace {

// Picture and PostScript give false, and with it lose compression and both filters, since the
// enabling rules take those flags straight from this answer.
bool IsFileFormat(int format) {
  return format == VORN_CONVERT_TO_DXF || format == VORN_CONVERT_TO_GDSII ||
         format == VORN_CONVERT_TO_GERBER || format == VORN_CONVERT_TO_EXCELLON;
}

// The last path component's start in path.
size_t LastComponentStart(wxString const& path) {
  // A path ending in "/" gives its own length, an empty last component; callers test for that.
  // "a/b.gds" gives 2.
  const size_t slash = path.find_last_of("/");
  return slash == wxString::npos ? 0 : slash + 1;
}

}  // namespace

SVORNConvertChoices VORNInitialConvertChoices(SVORNLiveSettings const* s) {
  SVORNConvertChoices c;
  if (s == nullptr) return c;
  // A stored value outside the list must not reach the window's choice, so it falls back to the
  // first entry.
  c.format = s->conversionFileFormatSelection >= 0 &&
                     s->conversionFileFormatSelection < kConvertFormatCount
                 ? s->conversionFileFormatSelection
                 : 0;
  c.compression = s->conversionCompression == 1 ? 1 : 0;
  c.createPolygons = s->conversionOutlineConversion;
  c.circles = s->conversionOutlineCircles;
  c.booleanUnion = s->conversionDoBooleanOperationUnion;
  // The stored union wins over both line options, which keeps the exclusive boxes consistent
  // before any click has run the exclusion rule.
  c.connect = s->conversionConnectLines && !c.booleanUnion;
  c.disconnect = s->conversionDisconnectPolylines && !c.booleanUnion;
  c.flatten = s->conversionNoInserts;
  c.extraPoint = s->conversionExtraPointInPolygon;
  c.noZ = s->conversionIgnoreZCoords;
  c.noText = s->conversionGdsNoText;
  c.arcResolution = s->conversionGdsArcResolution;
  c.arcResolutionValue = s->conversionGdsArcResolutionValue;
  c.stepRepeat = s->conversionGerberStepAndRepeat;
  c.squares = s->conversionExcellonSquaresToDrills;
  c.layerFilter = s->conversionLayerFilter;
  c.structureFilter = s->conversionStructureFilter;
  return c;
}

// All flags start false, so a format turns on just what it names. DXF from a Gerber source with
// the union ticked leaves connect, extraPoint, noZ and booleanUnion of the DXF boxes.
SVORNConvertEnabled VORNConvertEnabled(int f, int s, bool unionTicked) {
  SVORNConvertEnabled e;
  const bool file = IsFileFormat(f);
  e.compression = file;
  e.layerFilter = file;
  e.remap = f == VORN_CONVERT_TO_GDSII;
  e.structureFilter = file;
  if (f == VORN_CONVERT_TO_DXF) {
    e.createPolygons = true;
    e.circles = s != FileLoaderTypeGDSIIBinary;
    e.connect = s == FileLoaderTypeGerber;
    e.disconnect = s != FileLoaderTypeGerber;
    e.flatten = e.extraPoint = e.noZ = true;
    e.booleanUnion = s == FileLoaderTypeGerber;
    // This has to follow the assignments above, which would otherwise switch the three boxes on
    // again.
    if (unionTicked) e.createPolygons = e.circles = e.flatten = false;
  }
  e.noText = e.arcResolution = f == VORN_CONVERT_TO_GDSII;
  e.stepRepeat = f == VORN_CONVERT_TO_GERBER;
  e.squares = f == VORN_CONVERT_TO_EXCELLON && s == FileLoaderTypeGDSIIBinary;
  return e;
}

SVORNConvertEnabled VORNFirstConvertEnabled(int f, bool hasView, int s, bool unionTicked) {
  SVORNConvertEnabled e;
  // Without a view there is no source type to go by, so s is ignored and both connect and
  // disconnect come out enabled.
  const bool gerber = !hasView || s == FileLoaderTypeGerber;
  e.booleanUnion = e.connect = gerber;
  e.disconnect = !hasView || s != FileLoaderTypeGerber;
  e.circles = !hasView || s != FileLoaderTypeGDSIIBinary;
  e.createPolygons = e.flatten = e.extraPoint = e.noZ = true;
  if (unionTicked) e.createPolygons = e.circles = e.flatten = false;
  e.compression = IsFileFormat(f);
  // The two panels keep their own first states until the rules first run.
  e.layerFilter = e.structureFilter = true;
  return e;
}

// Each test looks at the clicked box's new state, so unticking a box leaves the other two as they
// are.
void VORNClickExclusiveBox(SVORNConvertChoices& c, int id) {
  if (id == 1335 && c.booleanUnion) c.connect = c.disconnect = false;
  if (id == 1336 && c.connect) c.booleanUnion = c.disconnect = false;
  if (id == 1337 && c.disconnect) c.booleanUnion = c.connect = false;
}

enumFileLoaderType VORNConvertOutputType(int format) {
  // The order must follow eVORNConvertFormat, because the format itself is the index; the range
  // test below keeps other values out of the table.
  static constexpr enumFileLoaderType kTypes[kConvertFormatCount] = {
      FileLoaderTypeDXFAscii,    FileLoaderTypeGDSIIBinary,  FileLoaderTypePicture,
      FileLoaderTypePostScript, FileLoaderTypeGerber, FileLoaderTypeExcellon};
  return format >= 0 && format < kConvertFormatCount ? kTypes[format] : FileLoaderTypeNone;
}

wxString VORNConvertWildcard(int format) {
  switch (format) {
    case VORN_CONVERT_TO_DXF: return "DXF file(*.dxf)|*.dxf;*.DXF";
    case VORN_CONVERT_TO_GDSII: return "GDSII file(*.gds)|*.gds;*.GDS";
    case VORN_CONVERT_TO_PICTURE:
      // The order of these three filters fixes the index that VORNConvertExtension and
      // VORNPictureKind read: 0 BMP, 1 JPEG, 2 PNG. Reordering them means changing both.
      return "BMP file(*.bmp)|*.bmp;*.BMP|JPEG file(*.jpg)|*.jpg;*.JPG|PNG file(*.png)|*.png;*.PNG";
    case VORN_CONVERT_TO_POSTSCRIPT: return "PostScript file(*.ps)|*.ps;*.PS";
    case VORN_CONVERT_TO_GERBER: return "GERBER file(*.gbr)|*.gbr;*.GBR";
    case VORN_CONVERT_TO_EXCELLON: return "Excellon drill file(*.drl)|*.drl;*.DRL";
    default: return wxString();
  }
}

wxString VORNConvertExtension(int format, int filterIndex) {
  switch (format) {
    case VORN_CONVERT_TO_DXF: return ".dxf";
    case VORN_CONVERT_TO_GDSII: return ".gds";
    case VORN_CONVERT_TO_PICTURE: return filterIndex == 1 ? ".jpg" : filterIndex == 2 ? ".png" : ".bmp";
    case VORN_CONVERT_TO_POSTSCRIPT: return ".ps";
    case VORN_CONVERT_TO_GERBER: return ".gbr";
    case VORN_CONVERT_TO_EXCELLON: return ".drl";
    default: return wxString();
  }
}

wxString VORNDefaultConvertedName(wxString const& title) {
  const size_t start = LastComponentStart(title);
  const size_t dot = title.find_last_of(".");
  wxString stem = title;
  // The dot must stand behind the component's first character. "/a/chip.gds" becomes "/a/chip",
  // while "/a.b/chip" and "/a/.gds" stay whole.
  if (dot != wxString::npos && dot > start) stem = title.substr(0, dot);
  return stem + "_converted";
}

void VORNConvertDialogPlace(wxString const& title, wxString const& lastFilePath, int format,
                            wxString& directory, wxString& file) {
  const wxString name = VORNDefaultConvertedName(title);
  const size_t start = LastComponentStart(name);
  // The slash itself is dropped: "/a/chip.gds" gives the directory "/a" and, for DXF, the file
  // "chip_converted.dxf".
  directory = start > 0 ? name.substr(0, start - 1) : lastFilePath;
  // For a title directly in the root, such as "/chip.gds", the cut above leaves an empty
  // directory.
  if (start == 1) directory = "/";
  file = name.substr(start) + VORNConvertExtension(format, 0);
}

wxString VORNWithFilterExtension(wxString const& path, int format, int filterIndex) {
  const size_t start = LastComponentStart(path);
  // Searching from the last component keeps a dot in a directory name from counting: "/a.b/chip"
  // gets an extension, "chip.v2" does not. A path without a last component is returned unchanged.
  if (path.find('.', start) != wxString::npos || start == path.length()) return path;
  return path + VORNConvertExtension(format, filterIndex);
}

int VORNPictureKind(wxString const& name, int filterIndex) {
  const size_t start = LastComponentStart(name);
  const size_t dot = name.find_last_of(".");
  // Here a leading dot does count, unlike in the default name: ".png" gives 12. "x.png" gives 12
  // under any filter, while "x.tif" falls through to the filter's kind.
  if (dot != wxString::npos && dot >= start) {
    const wxString ext = name.substr(dot + 1).Lower();
    if (ext == "bmp") return 10;
    if (ext == "jpg" || ext == "jpeg") return 11;
    if (ext == "png") return 12;
  }
  return filterIndex == 1 ? 11 : filterIndex == 2 ? 12 : 10;
}

// --- the save record

CVORNSaveRecordFiller::~CVORNSaveRecordFiller() { Release(); }

// The layer records go back while count and array are still set; clearing them afterwards makes a
// repeated call return nothing twice.
void CVORNSaveRecordFiller::Release() {
  if (layers != nullptr && giveBack) giveBack(layerCount, layers);
  layers = nullptr;
  layerCount = 0;
  targets.clear();
  name.clear();
}

// std::tm counts years from 1900 and months from 0, so tm_year 100 with tm_mon 0 becomes year
// 2000, month 1.
void VORNStampSaveRecord(SDllSaveOptions& record, std::tm const& now) {
  record.year = now.tm_year + 1900;
  record.month = now.tm_mon + 1;
  record.day = now.tm_mday;
  record.hour = now.tm_hour;
  record.minute = now.tm_min;
  record.second = now.tm_sec;
}

// Several fields are written only when their option applies, such as the arc step, the units and
// the partial lists. Otherwise they keep what the record brought, so pass a freshly made record.
bool CVORNSaveRecordFiller::Fill(SDllSaveOptions& r, SVORNFillInput const& in) {
  // Pointers in a record filled earlier by this object are stale from here on.
  Release();
  SVORNConvertChoices const& c = in.choices;
  const int f = c.format;
  const SVORNConvertEnabled e = VORNConvertEnabled(f, in.sourceType, c.booleanUnion);

  name.assign(in.fileName.begin(), in.fileName.end());
  // The record takes a bare char pointer, so the name needs its own terminator, and the vector
  // must not change while the record is in use.
  name.push_back('\0');
  r.fileName = name.data();
  r.sourceInterface = in.document;
  r.sourceFileType = static_cast<enumFileLoaderType>(in.sourceType);
  r.outputFileType = VORNConvertOutputType(f);
  if (in.document != nullptr) {
    // The writers take the units' logarithms: only finite positive units replace the 1.0.
    const double user = in.document->GetUnit(VORNUnitUser);
    const double meters = in.document->GetUnit(VORNUnitMetersPerUnit);
    if (std::isfinite(user) && user > 0) r.userUnit = user;
    if (std::isfinite(meters) && meters > 0) r.metersPerUnit = meters;
  }
  r.compression = c.compression == 1 && e.compression ? CompressionGzip : CompressionPlain;
  if (f == VORN_CONVERT_TO_PICTURE)
    r.pictureKind = VORNPictureKind(wxString(in.fileName.c_str(), *wxConvFileName), in.filterIndex);

  // A tick can outlast a change of format: flatten ticked for DXF is still set in the choices when
  // GDSII is saved, and the enabled flag drops it here.
  r.booleanUnion = c.booleanUnion && e.booleanUnion;
  r.connectPolylines = c.connect && e.connect;
  r.writeNativeShapes = c.createPolygons && e.createPolygons;
  r.circlesAsPolylines = c.circles && e.circles;
  r.outlinesAsLines = c.disconnect && e.disconnect;
  r.referenceMode = c.flatten && e.flatten;
  r.dxfClosedOutlines = c.extraPoint && e.extraPoint;
  r.dxfIgnoreZCoords = c.noZ && e.noZ;
  r.gdsiiSkipTexts = c.noText && e.noText;
  // The value is the number of steps in a full circle: 32 gives 2 pi / 32, about 0.196 radians or
  // 11.25 degrees. Outside 6..4096 the arc fields are left untouched.
  if (c.arcResolution && e.arcResolution && c.arcResolutionValue >= 6 &&
      c.arcResolutionValue <= 4096) {
    r.approximateArcs = true;
    r.arcAngleStep = 2.0 * std::numbers::pi / c.arcResolutionValue;
  }
  // Without both the Gerber and Excellon writers leave out every shape but polygons and every
  // reference; the window has no box for either in these formats.
  if (f == VORN_CONVERT_TO_GERBER || f == VORN_CONVERT_TO_EXCELLON) {
    r.writeNativeShapes = true;
    r.referenceMode = true;
  }
  r.gerberStepRepeatOption = c.stepRepeat && e.stepRepeat;
  r.squaresToDrills = c.squares && e.squares;

  const bool structureFilter = c.structureFilter && e.structureFilter;
  const bool layerFilter = c.layerFilter && e.layerFilter;
  r.savePartially = structureFilter || layerFilter;
  SSavePartiallyParams& p = r.partialParams;
  if (structureFilter && in.structure != nullptr) {
    // The list lives in the filler, not on the stack, because the record keeps a pointer to it
    // after this call.
    structures[0] = in.structure;
    p.entityCount = 1;
    p.entities = reinterpret_cast<SVORNBaseEntity**>(structures);
  }
  if (layerFilter) {
    // On failure the fields set above remain and only the file name is withdrawn, so the caller
    // must go by the return value. Clearing the members keeps Release from giving back records
    // that were not obtained.
    if (!in.takeLayers || !in.takeLayers(layerCount, layers) || layers == nullptr ||
        layerCount < 1) {
      layers = nullptr;
      layerCount = 0;
      r.fileName = nullptr;
      return false;
    }
    // Stored only once the records are held, so that Release hands back what was really taken.
    giveBack = in.giveBackLayers;
    if (in.enabledFlags) in.enabledFlags(layerCount, layers);
    p.layerMapActive = true;
    p.layerCount = layerCount;
    p.layers = layers;
    if (in.hasLayerMap && e.remap && in.targetLayer) {
      targets.resize(static_cast<size_t>(layerCount));
      // Targets run parallel to the layer array: targets[i] belongs to layers[i]. The vector gets
      // its full size first, so the pointer stored below stays valid.
      for (int16_t i = 0; i < layerCount; ++i) targets[i] = in.targetLayer(layers[i]);
      p.targetLayers = targets.data();
    }
  }
  VORNStampSaveRecord(r, in.now);
  return true;
}

// --- the dispatcher

wxString VORNSaveFailureMessage(char const* refusal) {
  wxString text = "The converted file could not be written";
  if (refusal != nullptr && refusal[0] != '\0') text += ": " + wxString::FromUTF8(refusal);
  return text + ".\nAn existing file of that name has not been changed.";
}

wxString VORNTooManyEntitiesMessage(long long count) {
  return wxString::Format(
      "The document places %lld entities: too many for the Boolean UNION or the connection of "
      "lines (at most %lld).\nNothing has been written.",
      count, kMaxConvertedEntities);
}

// The exports return early; just the document save passes the entity limit and the report
// handling. When proceed comes in false, no message or report of the dispatcher's own is shown.
bool VORNDispatchSave(bool& proceed, SDllSaveOptions* record, SVORNDispatchHooks const& hooks) {
  if (record == nullptr || record->sourceInterface == nullptr) return false;
  // Copied at the start because the exports receive proceed by reference.
  const bool interactive = proceed;
  auto say = [&](wxString const& text, long style) {
    if (interactive && hooks.message) hooks.message(text, "Converting", style);
  };
  record->callback = hooks.callback;
  // Replaces any earlier stamp, so the time in the record is that of the dispatch.
  VORNStampSaveRecord(*record, hooks.now);
  // The record holds the file-system bytes of the name.
  const wxString name =
      record->fileName != nullptr ? wxString(record->fileName, *wxConvFileName) : wxString();

  if (record->outputFileType == FileLoaderTypePicture ||
      record->outputFileType == FileLoaderTypePostScript) {
    const bool picture = record->outputFileType == FileLoaderTypePicture;
    if (picture ? !hooks.savePicture : !hooks.savePostScript) {
      say(VORNSaveFailureMessage(nullptr), wxOK | wxICON_ERROR);
      return false;
    }
    return picture ? hooks.savePicture(proceed, record->pictureKind, name)
                   : hooks.savePostScript(proceed, name);
  }

  // Counting is needed only for these two options. 2000000 entities still pass, 2000001 are
  // refused, and this happens before the sink is swapped, so the early return has nothing to
  // restore.
  if (record->booleanUnion || record->connectPolylines) {
    const long long placed =
        record->sourceInterface->GetNumDrawableEntities(0, nullptr, nullptr, false);
    if (placed > kMaxConvertedEntities) {
      say(VORNTooManyEntitiesMessage(placed), wxOK | wxICON_EXCLAMATION);
      return false;
    }
  }

  CVORNSaveReport* report = hooks.report;
  // A context already in the record belongs to the caller: it stays in place, and a failure then
  // shows only in the return value.
  const bool own = interactive && report != nullptr && record->reportContext == nullptr;
  CVORNServiceRegistry& registry = VORNServiceRegistry();
  CVORNReportSink* const previousSink = registry.GetReportSink();
  if (own) {
    record->reportContext = report->Context();
    registry.SetReportSink(report->Sink());
  }
  // Emptied first, so that the failure message cannot quote the refusal of an earlier save.
  record->refusal[0] = '\0';
  const bool result = record->sourceInterface->SaveIntoFile(record);
  if (own) {
    // The sink and the context are put back before the modal report opens, so neither still refers
    // to this report while it is on screen or after the return.
    registry.SetReportSink(previousSink);
    record->reportContext = nullptr;
    if (report->HasReport()) report->Show();
    // An incomplete save has already been noted in the report, so the failure box is left out
    // then.
    if (!result && !report->SawIncomplete()) say(VORNSaveFailureMessage(record->refusal), wxOK | wxICON_ERROR);
  }
  return result;
}
