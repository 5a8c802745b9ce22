// layout-probe FILE [--save OUT | --dump]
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
// With --dump the summary is followed by the geometry: for every library of the main list and
// each child structure in order "structure <name> top|ref <children>", then a line per child,
// indented two blanks (the children of nested structures and tools four), numbers as the
// shortest text that reads back exactly, layers by name (else <layer>/<datatype>, "-" for none):
//   polygon|polyline <layer> sub= w= n= x,y ... [z=...] [b=...]
//   arc <layer> cx,cy sx,sy ex,ey r= pen= attr=
//   circle <layer> cx,cy r= pen= filled=0|1
//   ellipse|elliptic_arc <layer> cx,cy mx,my a= b= [t=start,end]
//   point <layer> x,y
//   text <layer> x,y h= rot= align=<h>,<v> mirror= "<string>"   bytes < 0x20, >= 0x7f as \xNN
//   sref|aref <layer> <name> x,y [x1,y1 x2,y2 cols= rows=] scale= angle= flags=
// Top entities of the main list that are no library follow under "orphans <n>".
// With --save OUT the document is then saved as plain GDSII with its own units, stamped with
// SOURCE_DATE_EPOCH (UTC) when set, else the current time. Any failure prints one line
// "layout-probe: <what failed>: <file>" on stderr and exits with 1.

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "application_callback.h"
#include "application_interface.h"
#include "aperture.h"
#include "arc.h"
#include "ellipse.h"
#include "point.h"
#include "polygon.h"
#include "polyline.h"
#include "reference.h"
#include "text.h"
#include "dynlib.h"
#include "layer_info.h"
#include "structure.h"
#include "vorn_entry_points.h"
#include "vorn_options.h"

namespace {

class QuietCallback : public CVORNBaseApplicationCallback {
 public:
  void SetReadingStatus(int) override {}
  bool AskForFileFormat(int&, enumLengthUnit&, enumCoordsZeroFormat&, int, enumFileLoaderType*,
                        bool, bool) override {
    return false;
  }
  bool SetFileType(int) override { return true; }
  bool Report(void*, int, SVORNBaseEntity*) override { return true; }
};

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

std::string Shortest(double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general);
  return std::string(text, result.ptr);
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

// Every entity stored in the tree once: libraries, structures, tools and aperture shapes are
// walked, references are not followed.
void CountEntities(std::vector<SVORNBaseEntity*> const& top, Counts& counts) {
  std::vector<SVORNBaseEntity*> pending(top.rbegin(), top.rend());
  std::unordered_set<SVORNBaseEntity*> seen;
  auto pushChildren = [&pending](SVORN2DBaseEntity** children, int n) {
    if (children == nullptr) return;
    for (int i = n - 1; i >= 0; --i) {
      if (children[i] != nullptr) pending.push_back(children[i]);
    }
  };
  while (!pending.empty()) {
    SVORNBaseEntity* e = pending.back();
    pending.pop_back();
    if (!seen.insert(e).second) continue;
    const int type = e->GetBaseEntityType();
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
    std::vector<long long>& row = counts[e->qlnLayerId];
    if (row.empty()) row.assign(kNumKinds, 0);
    row[kind] += 1;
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

// ---- --dump

std::string Coords(SVORN2DBaseEntity const& e, int first, int count) {
  std::string out;
  for (int i = first; i + 1 < first + count && i + 1 < e.numXYCoords; i += 2) {
    if (!out.empty()) out += ' ';
    out += Shortest(e.GetXYCoord(i)) + "," + Shortest(e.GetXYCoord(i + 1));
  }
  return out;
}

std::string List(int n, double const* values) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    if (i > 0) out += ',';
    out += Shortest(values[i]);
  }
  return out;
}

std::string ZList(SVORN2DBaseEntity const& e) {
  if (e.numZCoords <= 0) return "";
  std::vector<double> z;
  for (int i = 0; i < e.numZCoords; ++i) z.push_back(e.GetZCoord(i));
  return " z=" + List(static_cast<int>(z.size()), z.data());
}

std::string Quoted(char const* text) {
  std::string out = "\"";
  for (char const* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c >= 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

class Dumper {
 public:
  explicit Dumper(CVORNBaseApplicationInterface& doc) {
    const short n = static_cast<short>(doc.GetNumLayers(0));
    std::vector<CVORNLayerInfo> records(n > 0 ? n : 0);
    std::vector<CVORNLayerInfo*> pointers;
    for (CVORNLayerInfo& r : records) pointers.push_back(&r);
    if (n > 0 && doc.GetLayerInfos(n, pointers.data(), true, 0)) {
      for (CVORNLayerInfo const& r : records) {
        names[r.index] = r.name != nullptr && r.name[0] != '\0'
                             ? std::string(r.name)
                             : std::to_string(r.layer) + "/" + std::to_string(r.datatype);
      }
    }
  }

  void Library(SVORN2DBaseLibrary& library) {
    if (library.children == nullptr) return;
    for (int i = 0; i < library.numChildren; ++i) {
      auto* s = dynamic_cast<SVORN2DBaseStructure*>(library.children[i]);
      if (s == nullptr) continue;
      std::printf("structure %s %s %d\n", s->name != nullptr ? s->name : "",
                  s->referenced ? "ref" : "top", s->numChildren);
      Children(*s, 2);
    }
  }

  void Entity(SVORN2DBaseEntity* e, int indent) {
    if (e == nullptr) return;
    const std::string pad(static_cast<size_t>(indent), ' ');
    const std::string layer = LayerOf(*e);
    char const* p = pad.c_str();
    char const* l = layer.c_str();
    switch (e->GetBaseEntityType()) {
      case BaseEntityPolygon:
      case BaseEntityPolyline: {
        const bool polyline = e->GetBaseEntityType() == BaseEntityPolyline;
        auto* line = polyline ? static_cast<SVORN2DBasePolyline*>(e) : nullptr;
        const int sub = polyline ? line->subType : static_cast<SVORN2DBasePolygon*>(e)->subType;
        std::string bulges;
        if (line != nullptr && line->numBulges > 0 && line->bulges != nullptr)
          bulges = " b=" + List(line->numBulges, line->bulges);
        std::printf("%s%s %s sub=%d w=%s n=%d %s%s%s\n", p, polyline ? "polyline" : "polygon", l,
                    sub, Shortest(line != nullptr ? line->width : 0.0).c_str(),
                    e->numXYCoords / 2, Coords(*e, 0, e->numXYCoords).c_str(), ZList(*e).c_str(),
                    bulges.c_str());
        break;
      }
      case BaseEntityArc: {
        auto* arc = static_cast<SVORN2DBaseArc*>(e);
        std::printf("%sarc %s %s r=%s pen=%s attr=%u\n", p, l, Coords(*e, 0, 6).c_str(),
                    Shortest(arc->GetRadius()).c_str(), Shortest(arc->penWidth).c_str(),
                    static_cast<unsigned>(arc->attribute));
        break;
      }
      case BaseEntityCircle: {
        auto* c = static_cast<SVORN2DBaseCircle*>(e);
        std::printf("%scircle %s %s r=%s pen=%s filled=%d\n", p, l, Coords(*e, 0, 2).c_str(),
                    Shortest(c->radius).c_str(), Shortest(c->penWidth).c_str(), c->filled ? 1 : 0);
        break;
      }
      case BaseEntityEllipse:
      case BaseEntityEllipticArc: {
        auto* el = static_cast<SVORN2DBaseEllipse*>(e);
        const bool arc = e->GetBaseEntityType() == BaseEntityEllipticArc;
        std::string range;
        if (arc)
          range = " t=" + Shortest(el->GetStartParameter()) + "," + Shortest(el->GetEndParameter());
        std::printf("%s%s %s %s a=%s b=%s%s\n", p, arc ? "elliptic_arc" : "ellipse", l,
                    Coords(*e, 0, 4).c_str(), Shortest(el->halfMajorAxis).c_str(),
                    Shortest(el->halfMinorAxis).c_str(), range.c_str());
        break;
      }
      case BaseEntityPoint:
        std::printf("%spoint %s %s\n", p, l, Coords(*e, 0, 2).c_str());
        break;
      case BaseEntityText: {
        auto* t = static_cast<SVORN2DBaseText*>(e);
        std::printf("%stext %s %s h=%s rot=%s align=%u,%u mirror=%u %s\n", p, l,
                    Coords(*e, 0, 2).c_str(), Shortest(t->size).c_str(),
                    Shortest(t->angle).c_str(), static_cast<unsigned>(t->horizontalJustification),
                    static_cast<unsigned>(t->verticalJustification),
                    static_cast<unsigned>(t->attribute), Quoted(t->text).c_str());
        break;
      }
      case BaseEntityArrayReference:
      case BaseEntityEntityReference: {
        auto* r = static_cast<SVORN2DBaseReference*>(e);
        const bool array = e->GetBaseEntityType() == BaseEntityArrayReference;
        std::string placement = Coords(*e, 0, array ? 6 : 2);
        if (array) {
          auto* a = static_cast<SVORN2DBaseArrayReference*>(e);
          placement += " cols=" + std::to_string(a->numCols) + " rows=" + std::to_string(a->numRows);
        }
        std::printf("%s%s %s %s %s scale=%s angle=%s flags=%u\n", p, array ? "aref" : "sref", l,
                    r->referenceName != nullptr ? r->referenceName : "", placement.c_str(),
                    Shortest(r->scale).c_str(), Shortest(r->angle).c_str(),
                    static_cast<unsigned>(r->reflectionFlags));
        break;
      }
      case BaseEntityStructure:
      case BaseEntityTool: {
        auto* s = static_cast<SVORN2DBaseStructure*>(e);
        std::printf("%sstructure %s %d\n", p, s->name != nullptr ? s->name : "", s->numChildren);
        Children(*s, indent + 2);
        break;
      }
      default:
        std::printf("%sentity %d %s\n", p, static_cast<int>(e->GetBaseEntityType()), l);
        break;
    }
  }

 private:
  void Children(SVORN2DBaseStructure& s, int indent) {
    if (s.children == nullptr) return;
    for (int k = 0; k < s.numChildren; ++k) Entity(s.children[k], indent);
  }

  std::string LayerOf(SVORNBaseEntity const& e) const {
    if (e.layer < 0) return "-";
    const auto it = names.find(e.qlnLayerId);
    return it != names.end() ? it->second : std::string("-");
  }

  std::map<int, std::string> names;
};

void PrintDump(CVORNBaseApplicationInterface& doc) {
  const int n = doc.GetNumEntities(VORNEntityCategoryMain);
  std::vector<SVORNBaseEntity*> top(n > 0 ? n : 0, nullptr);
  if (n > 0 && !doc.GetEntities(n, top.data(), VORNEntityCategoryMain)) top.clear();
  Dumper dumper(doc);
  std::vector<SVORN2DBaseEntity*> orphans;
  for (SVORNBaseEntity* e : top) {
    auto* library = dynamic_cast<SVORN2DBaseLibrary*>(e);
    if (library != nullptr) {
      dumper.Library(*library);
    } else if (auto* entity = dynamic_cast<SVORN2DBaseEntity*>(e)) {
      orphans.push_back(entity);
    }
  }
  if (orphans.empty()) return;
  std::printf("orphans %zu\n", orphans.size());
  for (SVORN2DBaseEntity* e : orphans) dumper.Entity(e, 2);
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

}  // namespace

int main(int argc, char** argv) {
  const bool dump = argc == 3 && std::strcmp(argv[2], "--dump") == 0;
  if (argc != 2 && !dump && !(argc == 4 && std::strcmp(argv[2], "--save") == 0)) {
    std::fprintf(stderr, "usage: layout-probe FILE [--save OUT | --dump]\n");
    return 1;
  }
  char* fileName = argv[1];
  char* saveName = argc == 4 ? argv[3] : nullptr;

  dynlib::Handle library = dynlib::LoadBesideExecutable("libmodelapi.so");
  if (library == nullptr) return Fail("cannot open libmodelapi.so", fileName);
  auto load = reinterpret_cast<FVORNLoadFile>(dynlib::FindSymbol(library, "api_load_file"));
  auto release = reinterpret_cast<FVORNDeleteApplicationInterface>(
      dynlib::FindSymbol(library, "api_delete_application_interface"));
  if (load == nullptr || release == nullptr) {
    dynlib::Free(library);
    return Fail("libmodelapi.so lacks its entry points", fileName);
  }

  QuietCallback callback;
  SDllLoadOptions options;
  options.fileName = fileName;
  options.callback = &callback;
  const int loaded = load(&options, 1);
  CVORNBaseApplicationInterface* doc = options.applicationInterface;
  int status = 0;
  if (loaded == 0 || doc == nullptr) {
    status = Fail("cannot load", fileName);
  } else {
    PrintSummary(*doc, options.fileType);
    if (dump) PrintDump(*doc);
    std::fflush(stdout);
    if (saveName != nullptr) {
      SDllSaveOptions save;
      save.fileName = saveName;
      save.sourceInterface = doc;
      save.sourceFileType = options.fileType;
      save.outputFileType = FileLoaderTypeGDSIIBinary;
      save.compression = CompressionPlain;
      save.unitsGiven = false;
      save.userUnit = doc->GetUnit(VORNUnitUser);
      save.metersPerUnit = doc->GetUnit(VORNUnitMetersPerUnit);
      StampTime(save);
      if (!doc->SaveIntoFile(&save)) status = Fail("cannot save", saveName);
    }
  }
  if (doc != nullptr) release(&doc);
  dynlib::Free(library);
  return status;
}
