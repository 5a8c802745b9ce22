// A stand-in format library for the loader's tests. One source is built once per format word
// (FAKE_CODEC_WORD, "gdsii", "dxf", ...) into lib<word>codec.so, and follows the entry-point
// contracts of the real codecs: a null record, name or document gives 0; a probe only decides;
// a load reads through the document's factory inside StartReadingFile / EndReadingFile and
// tells the record's callback the file type; a save writes the record it saw and a summary of
// the document it was handed (entity counts by type and layer, polygon areas by layer).
//
// Variants, each a definition:
//   FAKE_CODEC_NO_ENTRY_POINTS  exports nothing;
//   FAKE_CODEC_THROWS           every entry point does its work and then throws;
//   FAKE_CODEC_FAILS            takes what the first line gives it, then fails half-way: the
//                               load adds one entity and answers 0, the save writes half of its
//                               output and answers 0.
//
// What a fake takes is said by the first line of the input file: tokens separated by blanks,
// each a word followed by settings joined with ':'. A word alone means its library takes the
// file; the settings are
//   type=N   the probe writes fileType N;
//   given=N  the probe writes fileTypeGiven, givenFileType N and fileType N, and the load
//            refuses the file unless the record still carries them;
//   unit=N   the probe writes lengthUnitGiven and lengthUnit N;
//   nodoc    the probe takes the file also from a record without a document;
//   ask      the probe asks the document's AskForFileFormat with the candidates 2 and 17, the
//            zero format and the length unit, and logs "<word> ask choice=<c> unit=<u>
//            zeros=<z>", or "<word> ask no answer" when the question was refused.
// Example: "dxf:type=4 gerber:given=17:unit=3".
//
// Every call appends one line to the file named by QUILLON_FAKE_CODEC_LOG:
//   "<word> api_load_file <checkOnly> entities=<n> ... result=<r>" (n is -1 without a document),
//   "<word> api_save_file <outputFileType> result=<r>",
// and loading and unloading the library append "<word> attach <directory>" and
// "<word> detach -".

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "application_callback.h"
#include "application_interface.h"
#include "arc.h"
#include "entity.h"
#include "polygon.h"
#include "structure.h"
#include "vorn_entry_points.h"
#include "vorn_options.h"

#ifndef FAKE_CODEC_WORD
#error "FAKE_CODEC_WORD names the format word"
#endif

namespace {

constexpr char kWord[] = FAKE_CODEC_WORD;
#ifdef FAKE_CODEC_FAILS
constexpr bool kFailsHalfWay = true;
#else
constexpr bool kFailsHalfWay = false;
#endif

void AppendLog(std::string const& line) {
  char const* path = std::getenv("QUILLON_FAKE_CODEC_LOG");
  if (path == nullptr || path[0] == '\0') return;
  if (std::FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s %s\n", kWord, line.c_str());
    std::fclose(f);
  }
}

std::string OwnDirectory() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&OwnDirectory), &info) == 0 || !info.dli_fname)
    return "?";
  std::string path = info.dli_fname;
  return path.substr(0, path.rfind('/'));
}

__attribute__((constructor)) void Attached() { AppendLog("attach " + OwnDirectory()); }
__attribute__((destructor)) void Detached() { AppendLog("detach -"); }

#ifndef FAKE_CODEC_NO_ENTRY_POINTS

// What the first line of the input file says about this library.
struct Settings {
  bool take = false;
  bool nodoc = false;
  bool ask = false;
  int type = -1;
  int given = -1;
  int unit = -1;
};

bool ReadSettings(char const* fileName, Settings& settings) {
  std::FILE* f = std::fopen(fileName, "rb");
  if (f == nullptr) return false;
  char line[4096] = {};
  if (std::fgets(line, sizeof line, f) == nullptr) line[0] = '\0';
  std::fclose(f);
  char* save = nullptr;
  for (char* token = strtok_r(line, " \t\r\n", &save); token != nullptr;
       token = strtok_r(nullptr, " \t\r\n", &save)) {
    char* part = nullptr;
    char* word = strtok_r(token, ":", &part);
    if (word == nullptr || std::strcmp(word, kWord) != 0) continue;
    settings.take = true;
    for (char* s = strtok_r(nullptr, ":", &part); s != nullptr; s = strtok_r(nullptr, ":", &part)) {
      if (std::strcmp(s, "nodoc") == 0) settings.nodoc = true;
      else if (std::strcmp(s, "ask") == 0) settings.ask = true;
      else if (std::strncmp(s, "type=", 5) == 0) settings.type = std::atoi(s + 5);
      else if (std::strncmp(s, "given=", 6) == 0) settings.given = std::atoi(s + 6);
      else if (std::strncmp(s, "unit=", 5) == 0) settings.unit = std::atoi(s + 5);
    }
  }
  return true;
}

int Probe(SDllLoadOptions* o, Settings const& settings) {
  if (!settings.take) return 0;
  if (o->applicationInterface == nullptr && !settings.nodoc) return 0;
  if (settings.ask && o->applicationInterface != nullptr) {
    enumFileLoaderType candidates[] = {FileLoaderTypeGerber, FileLoaderTypeExcellon};
    int choice = -1;
    enumLengthUnit unit = LengthUnitDetect;
    enumCoordsZeroFormat zeros = CoordsZeroFormatDetect;
    if (o->applicationInterface->AskForFileFormat(choice, unit, zeros, 2, candidates, true, true)) {
      AppendLog("ask choice=" + std::to_string(choice) + " unit=" + std::to_string(int(unit)) +
                " zeros=" + std::to_string(int(zeros)));
    } else {
      AppendLog("ask no answer");
    }
  }
  if (settings.type >= 0) o->fileType = static_cast<enumFileLoaderType>(settings.type);
  if (settings.given >= 0) {
    o->fileTypeGiven = true;
    o->givenFileType = settings.given;
    o->fileType = static_cast<enumFileLoaderType>(settings.given);
  }
  if (settings.unit >= 0) {
    o->lengthUnitGiven = true;
    o->lengthUnit = static_cast<enumLengthUnit>(settings.unit);
  }
  if (o->callback != nullptr) o->callback->SetFileType(o->fileType);
  return 1;
}

// Reads the file as one rectangle (0, 0)-(10, 20) on layer 7, named "fake <word>".
int Read(SDllLoadOptions* o, Settings const& settings, std::string& notes) {
  if (!settings.take) return 0;
  if (settings.given >= 0) {
    if (!o->fileTypeGiven || o->givenFileType != settings.given) return 0;
    o->fileType = static_cast<enumFileLoaderType>(o->givenFileType);
  }
  CVORNBaseApplicationInterface* doc = o->applicationInterface;
  const int fileId = doc->StartReadingFile(o->fileName);
  if (fileId < 0) return 0;
  const std::string layerName = std::string("fake ") + kWord;
  doc->CreateLayer(7, true, layerName.c_str(), nullptr, static_cast<short>(fileId), 0,
                   LayerInfoCodec);
  SVORN2DBaseEntity* e = doc->Create2DEntity(BaseEntityPolygon);
  if (e == nullptr) return 0;
  // The entity comes from the document library's factory; its classes are known here too.
  notes += " polygon=" + std::to_string(dynamic_cast<SVORN2DBasePolygon*>(e) != nullptr);
  notes += " circle=" + std::to_string(dynamic_cast<SVORN2DBaseCircle*>(e) != nullptr);
  double ring[] = {0, 0, 10, 0, 10, 20, 0, 20, 0, 0};
  e->SetXYCoords(10, ring);
  doc->InsertEntityIntoLayer(7, e, static_cast<short>(fileId), 0);
  doc->AddEntity(e, VORNEntityCategoryMain);
  doc->SetReadingStatus(50);
  if (kFailsHalfWay) {
    doc->EndReadingFile(false);
    return 0;
  }
  doc->SetReadingStatus(100);
  doc->EndReadingFile(false);
  if (o->callback != nullptr) o->callback->SetFileType(o->fileType);
  return 1;
}

int Load(SDllLoadOptions* o, int checkOnly, std::string& notes) {
  if (o == nullptr || o->fileName == nullptr) return 0;
  Settings settings;
  if (!ReadSettings(o->fileName, settings)) return 0;
  if (checkOnly != 0) return Probe(o, settings);
  if (o->applicationInterface == nullptr) return 0;
  return Read(o, settings, notes);
}

void Put(std::string& out, char const* key, double value) {
  char line[128];
  std::snprintf(line, sizeof line, "%s=%.17g\n", key, value);
  out += line;
}
void Put(std::string& out, char const* key, long value) {
  out += std::string(key) + "=" + std::to_string(value) + "\n";
}

// What the document handed to the saver holds, as a writer would meet it: every entity of the
// main list and, inside libraries, structures, tools and apertures, their children (references
// are not followed). For each type code and layer number the count, "count.<type>.<layer>=n",
// and for each layer the total signed area of its polygons, "area.<layer>=a".
struct Summary {
  std::map<std::pair<int, int>, long> counts;
  std::map<int, double> areas;
  std::set<SVORN2DBaseEntity const*> seen;

  void Add(SVORN2DBaseEntity* e) {
    if (e == nullptr || !seen.insert(e).second) return;
    ++counts[{static_cast<int>(e->GetBaseEntityType()), e->layer}];
    if (e->GetBaseEntityType() == BaseEntityPolygon) areas[e->layer] += SignedArea(*e);
    if (auto* s = dynamic_cast<SVORN2DBaseStructure*>(e)) AddAll(s->numChildren, s->children);
    if (auto* l = dynamic_cast<SVORN2DBaseLibrary*>(e)) AddAll(l->numChildren, l->children);
    if (auto* a = dynamic_cast<SVORN2DBaseAperture*>(e)) AddAll(a->numShapes, a->shapes);
  }
  void AddAll(int n, SVORN2DBaseEntity** children) {
    for (int i = 0; children != nullptr && i < n; ++i) Add(children[i]);
  }
  static double SignedArea(SVORN2DBaseEntity const& e) {
    const int n = e.numXYCoords / 2;
    double twice = 0;
    for (int k = 0; k < n; ++k) {
      const int l = (k + 1) % n;
      twice += e.GetXYCoord(2 * k) * e.GetXYCoord(2 * l + 1) -
               e.GetXYCoord(2 * l) * e.GetXYCoord(2 * k + 1);
    }
    return twice / 2;
  }
};

void PutSummary(std::string& out, CVORNBaseApplicationInterface& doc) {
  const int n = doc.GetNumEntities(VORNEntityCategoryMain);
  std::vector<SVORNBaseEntity*> main(n > 0 ? n : 0);
  if (n <= 0 || !doc.GetEntities(n, main.data(), VORNEntityCategoryMain)) return;
  Summary summary;
  for (SVORNBaseEntity* e : main) summary.Add(dynamic_cast<SVORN2DBaseEntity*>(e));
  for (auto const& [key, count] : summary.counts) {
    const std::string name = "count." + std::to_string(key.first) + "." + std::to_string(key.second);
    Put(out, name.c_str(), count);
  }
  for (auto const& [layer, area] : summary.areas)
    Put(out, ("area." + std::to_string(layer)).c_str(), area);
}

// The record as the saver sees it, one "key=value" line per field, then the summary of the
// document.
std::string Describe(SDllSaveOptions const& o) {
  std::string out = std::string("fileName=") + o.fileName + "\n";
  Put(out, "sourceFileType", static_cast<long>(o.sourceFileType));
  Put(out, "outputFileType", static_cast<long>(o.outputFileType));
  Put(out, "unitsGiven", static_cast<long>(o.unitsGiven));
  Put(out, "userUnit", o.userUnit);
  Put(out, "metersPerUnit", o.metersPerUnit);
  Put(out, "dxfPrecision", o.dxfPrecision);
  Put(out, "referenceMode", static_cast<long>(o.referenceMode));
  Put(out, "layerNamesOwned", static_cast<long>(o.layerNamesOwned));
  Put(out, "layerNameCount", static_cast<long>(o.layerNameCount));
  Put(out, "layerNameLength", static_cast<long>(o.layerNameLength));
  for (int i = 0; i < o.layerNameCount && o.layerIds && o.layerFlags && o.layerNames; ++i) {
    out += "layer=" + std::to_string(o.layerIds[i]) + " " + (o.layerFlags[i] ? "1" : "0") + " " +
           (o.layerNames[i] ? o.layerNames[i] : "(null)") + "\n";
  }
  Put(out, "entities",
      static_cast<long>(o.sourceInterface->GetNumEntities(VORNEntityCategoryMain)));
  PutSummary(out, *o.sourceInterface);
  return out;
}

int Save(SDllSaveOptions* o) {
  if (o == nullptr || o->fileName == nullptr || o->sourceInterface == nullptr) return 0;
  // Opened as a real writer opens its output: created, or emptied when it exists.
  std::FILE* f = std::fopen(o->fileName, "wb");
  if (f == nullptr) return 0;
  std::string content = o->compression == CompressionDiscard ? std::string() : Describe(*o);
#ifdef FAKE_CODEC_FAILS
  content.resize(content.size() / 2);
#endif
  const bool written = std::fwrite(content.data(), 1, content.size(), f) == content.size();
  const bool closed = std::fclose(f) == 0;
  return written && closed && !kFailsHalfWay ? 1 : 0;
}

#endif  // FAKE_CODEC_NO_ENTRY_POINTS

}  // namespace

#ifndef FAKE_CODEC_NO_ENTRY_POINTS

extern "C" VORN_EXPORT int api_load_file(SDllLoadOptions* o, int checkOnly) {
  std::string notes;
  if (o != nullptr && o->applicationInterface != nullptr)
    notes = " entities=" +
            std::to_string(o->applicationInterface->GetNumEntities(VORNEntityCategoryMain));
  else
    notes = " entities=-1";
  const int result = Load(o, checkOnly, notes);
#ifdef FAKE_CODEC_THROWS
  AppendLog("api_load_file " + std::to_string(checkOnly) + notes + " result=throw");
  throw std::runtime_error("fake codec failure");
#endif
  AppendLog("api_load_file " + std::to_string(checkOnly) + notes + " result=" +
            std::to_string(result));
  return result;
}

extern "C" VORN_EXPORT int api_save_file(SDllSaveOptions* o) {
  const std::string type = std::to_string(o != nullptr ? static_cast<int>(o->outputFileType) : -1);
  const int result = Save(o);
#ifdef FAKE_CODEC_THROWS
  AppendLog("api_save_file " + type + " result=throw");
  throw std::runtime_error("fake codec failure");
#endif
  AppendLog("api_save_file " + type + " result=" + std::to_string(result));
  return result;
}

// The entry points have the types the loader calls them through.
static_assert(std::is_same_v<decltype(&api_load_file), FVORNCodecLoadFile>);
static_assert(std::is_same_v<decltype(&api_save_file), FVORNCodecSaveFile>);

#endif  // FAKE_CODEC_NO_ENTRY_POINTS
