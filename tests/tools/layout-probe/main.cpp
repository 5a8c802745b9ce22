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

// The containers a walk has met: a table of pointers probed in turn from a hash of their
// address, doubled when half full. A Gerber board has a tool for each aperture select (half a
// million in the million-object file), and a node of a hash set for each cost more than the
// walk itself.
class CWalkedSet {
 public:
  // Starts loading the slot where e is looked up: only a hint, e is not read.
  void Prefetch(SVORNBaseEntity const* e) const {
    if (!slots.empty()) __builtin_prefetch(&slots[Home(e, shift)]);
  }
  // False when e was met before.
  bool Insert(SVORNBaseEntity* e) {
    if (2 * (size + 1) > slots.size()) Grow();
    if (!Place(slots, shift, e)) return false;
    ++size;
    return true;
  }

 private:
  // The top bits of the address times an odd constant (Fibonacci hashing).
  static size_t Home(SVORNBaseEntity const* e, int shift) {
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(e) * 0x9E3779B97F4A7C15ull) >> shift);
  }
  static bool Place(std::vector<SVORNBaseEntity*>& table, int shift, SVORNBaseEntity* e) {
    const size_t mask = table.size() - 1;
    size_t i = Home(e, shift);
    for (; table[i] != nullptr; i = (i + 1) & mask) {
      if (table[i] == e) return false;
    }
    table[i] = e;
    return true;
  }
  void Grow() {
    const int bits = slots.empty() ? 10 : 65 - shift;
    std::vector<SVORNBaseEntity*> bigger(size_t{1} << bits, nullptr);
    for (SVORNBaseEntity* e : slots) {
      if (e != nullptr) Place(bigger, 64 - bits, e);
    }
    slots.swap(bigger);
    shift = 64 - bits;
  }

  std::vector<SVORNBaseEntity*> slots;
  int shift = 64;
  size_t size = 0;
};

// The children of a container (library, structure, tool, aperture): n and the array, else
// false.
bool ChildrenOf(SVORNBaseEntity* e, int type, SVORN2DBaseEntity**& children, int& n) {
  switch (type) {
    case BaseEntityLibrary: {
      auto* library = static_cast<SVORN2DBaseLibrary*>(e);
      children = library->children, n = library->numChildren;
      return true;
    }
    case BaseEntityStructure:
    case BaseEntityTool: {
      auto* structure = static_cast<SVORN2DBaseStructure*>(e);
      children = structure->children, n = structure->numChildren;
      return true;
    }
    case BaseEntityAperture: {
      auto* aperture = static_cast<SVORN2DBaseAperture*>(e);
      children = aperture->shapes, n = aperture->numShapes;
      return true;
    }
    default: return false;
  }
}

// Every entity stored in the tree once: libraries, structures, tools and aperture shapes are
// walked, references are not followed. A container reached twice is walked once; only
// containers are remembered, so the walk stays small beside the load it reports on.
//
// The walk waits on memory, not on its work: a million entities, their children arrays and the
// table are each read once. The children of a large container (a library of half a million
// tools) are therefore taken in order, each child's subtree walked before the next, while the
// child a few places ahead is asked for, then the children array of the one closer, then the
// first children of the one closer still, so that each is there by its turn.
class CEntityCounter {
 public:
  explicit CEntityCounter(Counts& counts) : counts(counts) {}

  void Count(SVORNBaseEntity* top) {
    pending.push_back(top);
    Drain();
  }

 private:
  static constexpr int kPipelinedFrom = 32;  // children of a container taken in order
  static constexpr int kMaxPipelinedDepth = 8;
  static constexpr int kEntityAhead = 12, kArrayAhead = 6, kChildrenAhead = 3;

  void Drain() {
    const size_t bottom = floor;
    while (pending.size() > bottom) {
      SVORNBaseEntity* e = pending.back();
      pending.pop_back();
      Visit(e);
    }
  }

  void Visit(SVORNBaseEntity* e) {
    const int type = e->GetBaseEntityType();
    SVORN2DBaseEntity** children = nullptr;
    int n = 0;
    if (ChildrenOf(e, type, children, n)) {
      if (!walked.Insert(e)) return;
      if (children != nullptr && n > 0) {
        if (n >= kPipelinedFrom && depth < kMaxPipelinedDepth) {
          WalkInOrder(children, n);
        } else {
          for (int i = n - 1; i >= 0; --i) {
            if (children[i] != nullptr) pending.push_back(children[i]);
          }
        }
      }
    }
    const int kind = KindIndex(type);
    if (kind < 0) return;
    // Neighbouring entities mostly share their layer: the row of the last one is kept at hand.
    if (lastRow == nullptr || e->qlnLayerId != lastLayer) {
      lastLayer = e->qlnLayerId;
      lastRow = &counts[lastLayer];
      if (lastRow->empty()) lastRow->assign(kNumKinds, 0);
    }
    (*lastRow)[kind] += 1;
  }

  void WalkInOrder(SVORN2DBaseEntity** children, int n) {
    ++depth;
    const size_t savedFloor = floor;
    floor = pending.size();
    for (int i = 0; i < n; ++i) {
      if (i + kEntityAhead < n) {
        __builtin_prefetch(children[i + kEntityAhead]);
        walked.Prefetch(children[i + kEntityAhead]);
      }
      SVORN2DBaseEntity** below = nullptr;
      int m = 0;
      if (i + kArrayAhead < n && children[i + kArrayAhead] != nullptr) {
        SVORN2DBaseEntity* ahead = children[i + kArrayAhead];
        if (ChildrenOf(ahead, ahead->GetBaseEntityType(), below, m) && below != nullptr)
          __builtin_prefetch(below);
      }
      if (i + kChildrenAhead < n && children[i + kChildrenAhead] != nullptr) {
        SVORN2DBaseEntity* ahead = children[i + kChildrenAhead];
        if (ChildrenOf(ahead, ahead->GetBaseEntityType(), below, m) && below != nullptr) {
          for (int k = 0; k < m && k < 4; ++k) __builtin_prefetch(below[k]);
        }
      }
      if (children[i] == nullptr) continue;
      pending.push_back(children[i]);
      Drain();
    }
    floor = savedFloor;
    --depth;
  }

  Counts& counts;
  std::vector<SVORNBaseEntity*> pending;
  size_t floor = 0;  // the entries below it belong to walks further out
  int depth = 0;
  CWalkedSet walked;
  int lastLayer = 0;
  std::vector<long long>* lastRow = nullptr;
};

void CountEntities(std::vector<SVORNBaseEntity*> const& top, Counts& counts) {
  CEntityCounter counter(counts);
  for (SVORNBaseEntity* e : top) {
    if (e != nullptr) counter.Count(e);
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
