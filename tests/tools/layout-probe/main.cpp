// layout-probe FILE [--dump] [--save OUT [--as FORMAT] [save options]]
//
// Loads FILE through libmodelapi.so beside this executable, as the program does (a new document,
// a callback that asks nothing), and prints in the "C" locale:
//   type <code> <name>
//   units <unit 1> <unit 2>                  shortest text that reads back exactly
//   structures <n>                           structures in the main list's libraries
//   tops <n>, then top <name> per top structure, in child order
//   layer <file> <layer> <datatype> kind=count ...   per layer in id order, kinds in type order
//   layer none kind=count ...                entities on no layer
//   bbox <xmin> <ymin> <xmax> <ymax>         the document's box, or "bbox none"
// With --dump the summary is followed by the geometry (geometry_dump.h).
// With --save OUT the document is then saved as a plain file of the format --as names (see
// kOutputFormats; gdsii when not given) with its own units (unitsGiven stays clear), stamped
// with SOURCE_DATE_EPOCH (UTC) when set, else the current time. The save options of kSaveFlags
// set their option (writeNativeShapes, referenceMode, gerberStepRepeatOption, squaresToDrills,
// and for DXF circlesAsPolylines, outlinesAsLines, dxfClosedOutlines, dxfIgnoreZCoords,
// dxfTopStructuresAsBlocks, connectPolylines); --default-aperture SIZE asks for a default Gerber
// aperture of that size; --gzip compresses a DXF save; --output-limit BYTES sets the largest
// output the writer may write (outputByteLimit, 2 GiB when not given). Save options need --save.
// Any failure prints one line "layout-probe: <what failed>: <file>" on stderr and exits with 1;
// a save that the writer refused names the writer's reason as what failed.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "aperture.h"
#include "document_load.h"
#include "geometry_dump.h"
#include "layer_info.h"
#include "structure.h"
#include "vorn_options.h"

namespace {

using probe::Shortest;

int Fail(char const* what, char const* file) {
  std::fprintf(stderr, "layout-probe: %s: %s\n", what, file);
  return 1;
}

char const* FileTypeName(int type) {
  switch (type) {
    case 1: return "GDSII Binary";
    case 2: return "GERBER";
    case 3: return "DXF";
    case 4: return "DXF ASCII";
    case 5: return "DXF Binary";
    case 6: return "OASIS";
    case 7: return "Quillon Markup";
    case 8: return "Text";
    case 9: return "Picture (BMP, JPEG, PNG)";
    case 14: return "PostScript";
    case 15: return "ORCAD";
    case 16: return "OrCAD Capture";
    case 17: return "Excellon drill";
    default: return "Unknown file format";
  }
}


// The kinds that are counted, in type-code order.
struct Kind {
  enumBaseEntityType type;
  char const* name;
};
constexpr Kind kKinds[] = {
    {BaseEntityArc, "arc"},         {BaseEntityCircle, "circle"},
    {BaseEntityEllipse, "ellipse"}, {BaseEntityEllipticArc, "elliptic_arc"},
    {BaseEntityPoint, "point"},     {BaseEntityPolygon, "polygon"},
    {BaseEntityPolyline, "polyline"}, {BaseEntityObround, "obround"},
    {BaseEntityOval, "oval"},       {BaseEntityText, "text"},
    {BaseEntityArrayReference, "aref"}, {BaseEntityEntityReference, "sref"},
};
constexpr int kNumKinds = sizeof kKinds / sizeof kKinds[0];

int KindIndex(int type) {
  for (int i = 0; i < kNumKinds; ++i) {
    if (kKinds[i].type == type) return i;
  }
  return -1;
}

using Counts = std::map<int, std::vector<long long>>;  // layer index -> count per kind

// The containers a walk has met: a table of pointers probed in turn from their address, doubled
// when half full. A Gerber board has a tool for each aperture select (half a million in the
// million-object file), and a node of a hash set for each cost more than the walk itself.
class CWalkedSet {
 public:
  // False when e was met before.
  bool Insert(SVORNBaseEntity* e) {
    if (2 * (size + 1) > slots.size()) Grow();
    if (!Place(slots, e)) return false;
    ++size;
    return true;
  }

 private:
  // Entities lie at least sixteen bytes apart, and the containers of a document mostly in the
  // order of the walk: their slots then follow each other through the table, where a mixing
  // hash would send each to a cache line of its own.
  static size_t Home(SVORNBaseEntity const* e, size_t mask) {
    return (reinterpret_cast<uintptr_t>(e) >> 4) & mask;
  }
  static bool Place(std::vector<SVORNBaseEntity*>& table, SVORNBaseEntity* e) {
    const size_t mask = table.size() - 1;
    size_t i = Home(e, mask);
    for (; table[i] != nullptr; i = (i + 1) & mask) {
      if (table[i] == e) return false;
    }
    table[i] = e;
    return true;
  }
  void Grow() {
    std::vector<SVORNBaseEntity*> bigger(slots.empty() ? 1024 : 2 * slots.size(), nullptr);
    for (SVORNBaseEntity* e : slots) {
      if (e != nullptr) Place(bigger, e);
    }
    slots.swap(bigger);
  }

  std::vector<SVORNBaseEntity*> slots;
  size_t size = 0;
};

// Every entity stored in the tree once: libraries, structures, tools and aperture shapes are
// walked, references are not followed. A container reached twice is walked once; only
// containers are remembered, so the walk stays small beside the load it reports on.
void CountEntities(std::vector<SVORNBaseEntity*> const& top, Counts& counts) {
  std::vector<SVORNBaseEntity*> pending(top.rbegin(), top.rend());
  CWalkedSet walked;
  auto pushChildren = [&pending](SVORN2DBaseEntity** children, int n) {
    if (children == nullptr) return;
    for (int i = n - 1; i >= 0; --i) {
      if (children[i] != nullptr) pending.push_back(children[i]);
    }
  };
  // Neighbouring entities mostly share their layer: the row of the last one is kept at hand.
  int lastLayer = 0;
  std::vector<long long>* lastRow = nullptr;
  // The entity a few pops ahead is asked for before its turn: the walk otherwise waits for the
  // first cache line of each of a million entities in turn.
  constexpr size_t kAhead = 8;
  while (!pending.empty()) {
    if (pending.size() > kAhead) __builtin_prefetch(pending[pending.size() - 1 - kAhead]);
    SVORNBaseEntity* e = pending.back();
    pending.pop_back();
    const int type = e->GetBaseEntityType();
    const bool container = type == BaseEntityLibrary || type == BaseEntityStructure ||
                           type == BaseEntityTool || type == BaseEntityAperture;
    if (container && !walked.Insert(e)) continue;
    if (type == BaseEntityLibrary) {
      auto* library = static_cast<SVORN2DBaseLibrary*>(e);
      pushChildren(library->children, library->numChildren);
    } else if (type == BaseEntityStructure || type == BaseEntityTool) {
      auto* structure = static_cast<SVORN2DBaseStructure*>(e);
      pushChildren(structure->children, structure->numChildren);
    } else if (type == BaseEntityAperture) {
      auto* aperture = static_cast<SVORN2DBaseAperture*>(e);
      pushChildren(aperture->shapes, aperture->numShapes);
    }
    const int kind = KindIndex(type);
    if (kind < 0) continue;
    if (lastRow == nullptr || e->qlnLayerId != lastLayer) {
      lastLayer = e->qlnLayerId;
      lastRow = &counts[lastLayer];
      if (lastRow->empty()) lastRow->assign(kNumKinds, 0);
    }
    (*lastRow)[kind] += 1;
  }
}

void PrintCounts(char const* label, std::vector<long long> const& row) {
  std::printf("layer %s", label);
  for (int i = 0; i < kNumKinds; ++i) {
    if (row[i] > 0) std::printf(" %s=%lld", kKinds[i].name, row[i]);
  }
  std::printf("\n");
}

void PrintSummary(CVORNBaseApplicationInterface& doc, int fileType) {
  std::printf("type %d %s\n", fileType, FileTypeName(fileType));
  std::printf("units %s %s\n", Shortest(doc.GetUnit(VORNUnitUser)).c_str(),
              Shortest(doc.GetUnit(VORNUnitMetersPerUnit)).c_str());

  const int n = doc.GetNumEntities(VORNEntityCategoryMain);
  std::vector<SVORNBaseEntity*> top(n > 0 ? n : 0, nullptr);
  if (n > 0 && !doc.GetEntities(n, top.data(), VORNEntityCategoryMain)) top.clear();

  long long structures = 0;
  std::vector<std::string> tops;
  for (SVORNBaseEntity* e : top) {
    if (e == nullptr || e->GetBaseEntityType() != BaseEntityLibrary) continue;
    auto* library = static_cast<SVORN2DBaseLibrary*>(e);
    if (library->children == nullptr) continue;
    for (int i = 0; i < library->numChildren; ++i) {
      SVORN2DBaseEntity* child = library->children[i];
      if (child == nullptr || child->GetBaseEntityType() != BaseEntityStructure) continue;
      ++structures;
      auto* s = static_cast<SVORN2DBaseStructure*>(child);
      if (!s->referenced) tops.emplace_back(s->name != nullptr ? s->name : "");
    }
  }
  std::printf("structures %lld\n", structures);
  std::printf("tops %zu\n", tops.size());
  for (std::string const& name : tops) std::printf("top %s\n", name.c_str());

  Counts counts;
  CountEntities(top, counts);
  const short numLayers = static_cast<short>(doc.GetNumLayers(0));
  std::vector<CVORNLayerInfo> records(numLayers > 0 ? numLayers : 0);
  std::vector<CVORNLayerInfo*> pointers;
  for (CVORNLayerInfo& r : records) pointers.push_back(&r);
  if (numLayers > 0 && doc.GetLayerInfos(numLayers, pointers.data(), true, 0)) {
    for (CVORNLayerInfo const& r : records) {
      const auto it = counts.find(r.index);
      if (it == counts.end()) continue;
      char label[64];
      std::snprintf(label, sizeof label, "%d %d %d", r.fileId, r.layer, r.datatype);
      PrintCounts(label, it->second);
      counts.erase(it);
    }
  }
  // What is left lies on no layer of the document.
  std::vector<long long> none(kNumKinds, 0);
  bool anyNone = false;
  for (auto const& [index, row] : counts) {
    for (int i = 0; i < kNumKinds; ++i) none[i] += row[i];
    anyNone = true;
  }
  if (anyNone) PrintCounts("none", none);

  double box[4];
  if (doc.Get2DBoundingBox(4, box, 0, 0, nullptr, false)) {
    std::printf("bbox %.6f %.6f %.6f %.6f\n", box[0], box[1], box[2], box[3]);
  } else {
    std::printf("bbox none\n");
  }
}

// The save time: SOURCE_DATE_EPOCH (UTC) when set, else now.
void StampTime(SDllSaveOptions& options) {
  std::time_t when = std::time(nullptr);
  if (char const* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    long long value = 0;
    const auto r = std::from_chars(epoch, epoch + std::strlen(epoch), value);
    if (r.ec == std::errc()) when = static_cast<std::time_t>(value);
  }
  std::tm utc{};
  gmtime_r(&when, &utc);
  options.year = utc.tm_year + 1900;
  options.month = utc.tm_mon + 1;
  options.day = utc.tm_mday;
  options.hour = utc.tm_hour;
  options.minute = utc.tm_min;
  options.second = utc.tm_sec;
}

// The formats --as names.
struct SOutputFormat {
  char const* name;
  enumFileLoaderType type;
};
constexpr SOutputFormat kOutputFormats[] = {
    {"gdsii", FileLoaderTypeGDSIIBinary},
    {"gerber", FileLoaderTypeGerber},
    {"excellon", FileLoaderTypeExcellon},
    {"dxf", FileLoaderTypeDXFAscii},
};

// The save options that a flag sets.
struct SSaveFlag {
  char const* name;
  bool SDllSaveOptions::*field;
};
constexpr SSaveFlag kSaveFlags[] = {
    {"--native-shapes", &SDllSaveOptions::writeNativeShapes},
    {"--flatten", &SDllSaveOptions::referenceMode},
    {"--step-repeat", &SDllSaveOptions::gerberStepRepeatOption},
    {"--squares-to-drills", &SDllSaveOptions::squaresToDrills},
    {"--circles-as-polylines", &SDllSaveOptions::circlesAsPolylines},
    {"--outlines-as-lines", &SDllSaveOptions::outlinesAsLines},
    {"--closing-vertex", &SDllSaveOptions::dxfClosedOutlines},
    {"--no-z", &SDllSaveOptions::dxfIgnoreZCoords},
    {"--top-blocks", &SDllSaveOptions::dxfTopStructuresAsBlocks},
    {"--connect", &SDllSaveOptions::connectPolylines},
};

struct SArguments {
  char* fileName = nullptr;
  bool dump = false;
  char* saveName = nullptr;
  enumFileLoaderType outputType = FileLoaderTypeGDSIIBinary;
  SDllSaveOptions flags;  // only the fields the options set
};

bool ParseArguments(int argc, char** argv, SArguments& out) {
  if (argc < 2 || argv[1][0] == '-') return false;
  out.fileName = argv[1];
  bool formatGiven = false;
  bool saveFlags = false;
  for (int i = 2; i < argc; ++i) {
    char const* a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(a, "--dump") == 0) {
      out.dump = true;
    } else if (std::strcmp(a, "--save") == 0 && hasValue) {
      out.saveName = argv[++i];
    } else if (std::strcmp(a, "--as") == 0 && hasValue) {
      char const* name = argv[++i];
      formatGiven = false;
      for (SOutputFormat const& f : kOutputFormats) {
        if (std::strcmp(f.name, name) == 0) out.outputType = f.type, formatGiven = true;
      }
      if (!formatGiven) return false;
    } else if (std::strcmp(a, "--default-aperture") == 0 && hasValue) {
      char const* value = argv[++i];
      double size = 0.0;
      const auto r = std::from_chars(value, value + std::strlen(value), size);
      if (r.ec != std::errc() || *r.ptr != '\0') return false;
      out.flags.writeDefaultAperture = true;
      out.flags.defaultApertureSize = size;
      saveFlags = true;
    } else if (std::strcmp(a, "--output-limit") == 0 && hasValue) {
      char const* value = argv[++i];
      long long limit = 0;
      const auto r = std::from_chars(value, value + std::strlen(value), limit);
      if (r.ec != std::errc() || *r.ptr != '\0' || limit < 0) return false;
      out.flags.outputByteLimit = limit;
      saveFlags = true;
    } else if (std::strcmp(a, "--gzip") == 0) {
      out.flags.compression = CompressionGzip;
      saveFlags = true;
    } else {
      bool known = false;
      for (SSaveFlag const& f : kSaveFlags) {
        if (std::strcmp(f.name, a) == 0) out.flags.*f.field = true, known = true;
      }
      if (!known) return false;
      saveFlags = true;
    }
  }
  // Save options only with a save; a compressed save only as DXF.
  if (saveFlags && out.saveName == nullptr) return false;
  return out.flags.compression == CompressionPlain || out.outputType == FileLoaderTypeDXFAscii;
}

// The options the flags set, copied into the save record.
void ApplySaveFlags(SDllSaveOptions const& flags, SDllSaveOptions& save) {
  for (SSaveFlag const& f : kSaveFlags) save.*f.field = flags.*f.field;
  save.writeDefaultAperture = flags.writeDefaultAperture;
  save.defaultApertureSize = flags.defaultApertureSize;
  save.compression = flags.compression;
  save.outputByteLimit = flags.outputByteLimit;
}

}  // namespace

int main(int argc, char** argv) {
  SArguments args;
  if (!ParseArguments(argc, argv, args)) {
    std::fprintf(stderr,
                 "usage: layout-probe FILE [--dump] [--save OUT [--as gdsii|gerber|excellon|dxf] "
                 "[--native-shapes] [--flatten] [--step-repeat] [--squares-to-drills] "
                 "[--default-aperture SIZE] [--circles-as-polylines] [--outlines-as-lines] "
                 "[--closing-vertex] [--no-z] [--top-blocks] [--connect] [--gzip] "
                 "[--output-limit BYTES]]\n");
    return 1;
  }
  char* fileName = args.fileName;
  char* saveName = args.saveName;
  const bool dump = args.dump;

  test_tools::SLoadedDocument loaded;
  char const* failed = test_tools::Load(fileName, loaded);
  CVORNBaseApplicationInterface* doc = loaded.document;
  int status = 0;
  if (failed == loaded.message) {
    // The library's message names the file itself.
    std::fprintf(stderr, "layout-probe: %s\n", failed);
    status = 1;
  } else if (failed != nullptr) {
    status = Fail(failed, fileName);
  } else {
    PrintSummary(*doc, loaded.fileType);
    if (dump) probe::PrintDump(*doc, stdout);
    std::fflush(stdout);
    if (saveName != nullptr) {
      SDllSaveOptions save;
      save.fileName = saveName;
      save.sourceInterface = doc;
      save.sourceFileType = loaded.fileType;
      save.outputFileType = args.outputType;
      ApplySaveFlags(args.flags, save);
      save.unitsGiven = false;
      save.userUnit = doc->GetUnit(VORNUnitUser);
      save.metersPerUnit = doc->GetUnit(VORNUnitMetersPerUnit);
      StampTime(save);
      if (!doc->SaveIntoFile(&save))
        status = Fail(save.refusal[0] != '\0' ? save.refusal : "cannot save", saveName);
    }
  }
  test_tools::Unload(loaded);
  return status;
}
