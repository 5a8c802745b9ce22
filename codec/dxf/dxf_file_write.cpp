// The write side of the DXF file object: the drivers of a whole and a partial save, the plan
// of the BLOCKS section, and the layer and name services the record writers use.

#include <charconv>
#include <cstring>
#include <new>
#include <vector>

#include "dxf_file.h"
#include "dxf_record.h"
#include "layer_info.h"
#include "save_input.h"
#include "structure.h"
#include "vorn_options.h"

namespace {

// to_chars ignores the locale, so the numbered names never pick up grouping characters. The
// longest 64-bit number takes twenty characters with its sign, which fits the array.
std::string Numbered(char const* prefix, long long n) {
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, n);
  return std::string(prefix) + std::string(digits, r.ptr);
}

bool HasChildren(SVORN2DBaseStructure const* s) {
  return s != nullptr && s->children != nullptr && s->numChildren >= 1;
}

}  // namespace

bool CDXF_File::OpenWriter(enumCompression compression, long long sizeGuess) {
  // The earlier writer is closed even before the name is checked, so a failing call does not leave
  // it in place.
  CloseWriter();
  if (dxfFileName.empty()) return false;
  const enumCompression stream = compression == CompressionGzip      ? CompressionGzip
                                 : compression == CompressionDiscard ? CompressionDiscard
                                                                     : CompressionPlain;
  auto* out = new (std::nothrow) CDXF_Writer(dxfFileName, stream, sizeGuess);
  if (out == nullptr) return false;
  // Stored in the member before the file is opened, so that CloseWriter can clear it away when the
  // opening fails.
  writer = out;
  out->SetOutputDescriptor(outputDescriptor);
  if (!out->OpenFile()) {
    CloseWriter();
    return false;
  }
  return true;
}

bool CDXF_File::FetchTopEntities(std::vector<SVORNBaseEntity*>& list) const {
  return DECODERFetchMainList(applicationInterface, list);
}

bool CDXF_File::CheckSaveInput(SDllSaveOptions* options) {
  if (options == nullptr || applicationInterface == nullptr) return false;
  // A partial save that names its entities takes nothing from the main list, so it is accepted
  // before the report tool is set or the list is fetched.
  if (options->savePartially && options->partialParams.entityCount >= 1 &&
      options->partialParams.entities != nullptr)
    return true;
  traverser.SetReportTool(options->reportContext, options->callback);
  std::vector<SVORNBaseEntity*> list;
  if (!FetchTopEntities(list)) {
    traverser.CompleteReport();
    return false;
  }
  if (options->savePartially) return true;
  if (DECODEROnlyLibrary(list) != nullptr) return true;
  traverser.Traverse(static_cast<int>(list.size()), list.data(), nullptr);
  traverser.CompleteReport();
  return false;
}

// Runs before PlanBlocks because layers and blocks draw on the same name maps: a long layer name
// takes its counter here and long block names continue after it. A null or empty name for id 7
// gives LAYER_7. When an id is listed twice, the later entry replaces the name of the earlier one.
void CDXF_File::NameLayers(SDllSaveOptions* options) {
  if (options->layerIds == nullptr) return;
  for (int i = 0; i < options->layerNameCount; ++i) {
    const short id = options->layerIds[i];
    char const* given = options->layerNames != nullptr ? options->layerNames[i] : nullptr;
    const std::string name = given != nullptr && given[0] != '\0'
                                 ? CreateValidLayerName(id, given)
                                 : Numbered("LAYER_", id);
    mapLayerIdsToNames[id] = name;
    mapLayerNamesToIds[name] = id;
  }
}

bool CDXF_File::WriteLibrary(SVORN2DBaseLibrary* library, SDllSaveOptions* options) {
  // The order is fixed: OutputFits counts the plan made here, and the record creator starts only
  // when the count passes, so a refused save writes no library record.
  PlanBlocks(library, options);
  if (!OutputFits(library, options)) return false;
  CDXF_RecordCreator creator(nullptr, GetWriter(), this);
  return creator.CreateRecordAndWriteRecordData(library, options);
}

bool CDXF_File::WriteFile(SDllSaveOptions* options) {
  if (writer == nullptr || options == nullptr) return false;
  if (options->savePartially) return WriteFilePartially(options);
  NameLayers(options);
  traverser.SetReportTool(options->reportContext, options->callback);
  std::vector<SVORNBaseEntity*> list;
  if (!FetchTopEntities(list)) return false;
  // The walk has to come before WriteLibrary, since PlanBlocks asks IsToWriteStructure and that
  // answers from what the traverser chose.
  traverser.Traverse(static_cast<int>(list.size()), list.data(), nullptr);
  SVORN2DBaseLibrary* library = DECODEROnlyLibrary(list);
  if (library == nullptr) {
    traverser.CompleteReport();
    return false;
  }
  const bool written = WriteLibrary(library, options);
  traverser.CompleteReport();
  return written;
}

bool CDXF_File::WriteFilePartially(SDllSaveOptions* options) {
  if (writer == nullptr || applicationInterface == nullptr || options == nullptr ||
      !options->savePartially)
    return false;
  NameLayers(options);
  traverser.SetReportTool(options->reportContext, options->callback);
  SSavePartiallyParams const& params = options->partialParams;

  SVORN2DFilter filter;
  if (params.layerMapActive) {
    for (int i = 0; i < params.layerCount && params.layers != nullptr; ++i) {
      if (params.layers[i] != nullptr)
        filter.layerVisibility[params.layers[i]->index] = params.layers[i]->visible;
    }
    // Stays off when the layer map is active but brings no layers; ApplyFilter then lets every
    // entity through. The filter must be in the traverser before Traverse is called below.
    filter.layerFilter = params.layerCount > 0 && params.layers != nullptr;
  }
  traverser.filter = filter;

  std::vector<SVORNBaseEntity*> list;
  if (params.entityCount > 0 && params.entities != nullptr) {
    list.assign(params.entities, params.entities + params.entityCount);
  } else if (!FetchTopEntities(list)) {
    traverser.CompleteReport();
    return false;
  }
  // A failed walk does not end the save. The structures it did select are still written, and the
  // failure is carried in result to the return value.
  bool result = traverser.Traverse(static_cast<int>(list.size()), list.data(), nullptr);

  const int count = traverser.GetNumStructuresToWrite(0);
  std::vector<SVORN2DBaseStructure*> structures(static_cast<size_t>(count > 0 ? count : 0));
  if (!traverser.GetStructuresToWrite(count, structures.data(), 0)) result = false;

  // A library of the occasion that only borrows the structures: its array is taken back before
  // it goes.
  SVORN2DBaseLibrary library;
  library.CopyString(library.name, "Structures");
  library.userUnit = applicationInterface->GetUnit(VORNUnitUser);
  library.metersPerUnit = applicationInterface->GetUnit(VORNUnitMetersPerUnit);
  // The child array holds base entity pointers, so the structures are copied into a vector of that
  // type. The library points into this vector until its children are reset below; an early return
  // added in between would leave the library holding memory it does not own.
  std::vector<SVORN2DBaseEntity*> children(structures.begin(), structures.end());
  library.children = children.empty() ? nullptr : children.data();
  library.numChildren = static_cast<int32_t>(children.size());
  const bool written = WriteLibrary(&library, options);
  library.children = nullptr;
  library.numChildren = 0;
  traverser.CompleteReport();
  return result && written;
}

// Needs a finished traversal. The plan of an earlier save is dropped first, and with a null or
// childless library it stays empty, so GetBlockName returns null for each structure.
void CDXF_File::PlanBlocks(SVORN2DBaseLibrary* library, SDllSaveOptions* options) {
  save.blockNames.clear();
  save.writtenBlockNames.clear();
  if (library == nullptr || library->children == nullptr) return;
  const bool topsAsBlocks =
      options != nullptr && options->dxfTopStructuresAsBlocks && !options->referenceMode;
  // The structures the BLOCKS section writes, in library order.
  std::vector<SVORN2DBaseStructure*> blocks;
  bool any = false;
  for (int i = 0; i < library->numChildren; ++i) {
    auto* s = dynamic_cast<SVORN2DBaseStructure*>(library->children[i]);
    if (s == nullptr) continue;
    // Decides whether there is a BLOCKS plan at all: one referenced structure with children is
    // enough, or one unreferenced structure when top structures are written as blocks. If neither
    // occurs, the list collected below is discarded. The test looks at every structure of the
    // library, also at those the next condition skips.
    if ((s->referenced && HasChildren(s)) || (!s->referenced && topsAsBlocks)) any = true;
    if (s->generated || (!s->referenced && s->GetBaseEntityType() == BaseEntityTool) ||
        !HasChildren(s) || !IsToWriteStructure(s))
      continue;
    blocks.push_back(s);
  }
  if (!any) return;
  // Named structures first, so that an unnamed one takes a number no name uses.
  std::unordered_map<std::string, SVORN2DBaseStructure const*> taken;
  for (SVORN2DBaseStructure* s : blocks) {
    if (s->name == nullptr || s->name[0] == '\0') continue;
    std::string name = CreateValidName(s->name);
    if (name.empty()) continue;
    // Names that differ in the model can become equal once made valid. With Pad, pad and pAd in
    // library order, the first takes PAD, the second finds it taken and gets PAD_1. The third also
    // arrives at PAD_1, so the loop starts again from that name and ends at PAD_1_1.
    if (taken.count(name) != 0) name = CreateUniqueValidName(s->name);
    while (taken.count(name) != 0) name = CreateUniqueValidName(name.c_str());
    taken[name] = s;
    save.blockNames[s] = name;
  }
  long long next = 0;
  for (SVORN2DBaseStructure* s : blocks) {
    if (save.blockNames.count(s) != 0) continue;
    std::string name;
    // The counter runs on across the unnamed structures and skips names already taken: if a named
    // structure holds STRUCTURE_0, the first unnamed one becomes STRUCTURE_1.
    do {
      name = Numbered("STRUCTURE_", next++);
    } while (taken.count(name) != 0);
    taken[name] = s;
    save.blockNames[s] = name;
  }
  for (auto const& [s, name] : save.blockNames) save.writtenBlockNames.insert(name);
}

// The pointer leads into the plan itself and holds until PlanBlocks clears it for another save.
std::string const* CDXF_File::GetBlockName(SVORN2DBaseStructure const* structure) const {
  const auto it = save.blockNames.find(structure);
  return it == save.blockNames.end() ? nullptr : &it->second;
}

bool CDXF_File::IsWrittenBlockName(std::string const& name) const {
  return save.writtenBlockNames.count(name) != 0;
}

std::string CDXF_File::GetLayerName(short id) const {
  if (id < 0) return "DEFAULT_LAYER";
  const auto it = mapLayerIdsToNames.find(id);
  if (it != mapLayerIdsToNames.end()) return it->second;
  return Numbered("LAYER_", id);
}

// The first call for a name stores its result, and later calls return it from the map. Names of up
// to 31 characters are not made unique here: "a" and "A" both give "A", and callers that need
// distinct names must check, as PlanBlocks does.
std::string CDXF_File::CreateValidName(char const* name) {
  if (name == nullptr || name[0] == '\0') return std::string();
  const std::string model(name);
  const auto known = mapNamesToValidNames.find(model);
  if (known != mapNamesToValidNames.end()) return known->second;
  std::string valid(model);
  for (char& c : valid) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || b == '$' || b == '-' || b == '_')
      continue;
    c = b >= 'a' && b <= 'z' ? static_cast<char>(b - 'a' + 'A') : '_';
  }
  if (valid.size() > 31) {
    valid.resize(31);
    // A name of 40 characters keeps its first 25 and gets 000001 behind them; a second long name
    // with the same 25 characters finds that taken and gets 000002. The zero padding keeps the
    // result at exactly 31 characters.
    for (int counter = 1; counter <= 999999; ++counter) {
      std::string digits = Numbered("", counter);
      digits.insert(0, 6 - digits.size(), '0');
      valid.replace(25, 6, digits);
      if (mapValidNamesToNames.count(valid) == 0) break;
    }
  }
  mapNamesToValidNames[model] = valid;
  mapValidNamesToNames[valid] = model;
  return valid;
}

std::string CDXF_File::CreateValidLayerName(int id, char const* name) {
  if (name != nullptr && name[0] != '\0') {
    std::string valid = CreateValidName(name);
    if (!valid.empty()) return valid;
  }
  return Numbered("LAYER_", id);
}

std::string CDXF_File::CreateUniqueValidName(char const* name) {
  if (name == nullptr || name[0] == '\0') return std::string();
  // A name not seen before needs no number and takes the ordinary path, which also records it.
  // From the next call on the same name gets a suffix.
  if (mapNamesToValidNames.count(name) == 0) return CreateValidName(name);
  const std::string base(name);
  std::string candidate;
  for (long long n = 1; n <= 1000000; ++n) {
    candidate = base + Numbered("_", n);
    if (mapValidNamesToNames.count(candidate) == 0) break;
  }
  return CreateValidName(candidate.c_str());
}

std::string CDXF_File::CreateValidTextString(char const* text) {
  if (text == nullptr) return std::string();
  std::string valid(text);
  // Works byte by byte, so the length in bytes is kept and a character of two UTF-8 bytes becomes
  // two underscores.
  for (char& c : valid) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b >= 0x80) c = '_';
  }
  return valid;
}

// The entity type is tested first, so that things other than structures pass without a question to
// the traverser. Null gives false.
bool CDXF_File::IsToWriteStructure(SVORN2DBaseEntity* e) {
  if (e == nullptr) return false;
  if (e->GetBaseEntityType() != BaseEntityStructure) return true;
  auto* s = dynamic_cast<SVORN2DBaseStructure*>(e);
  return s == nullptr || traverser.IsToWriteStructure(s, 0);
}

bool CDXF_File::IsEntryStructure(SVORN2DBaseEntity* e) {
  if (e == nullptr) return false;
  if (e->GetBaseEntityType() != BaseEntityStructure) return true;
  auto* s = dynamic_cast<SVORN2DBaseStructure*>(e);
  return s == nullptr || traverser.IsEntryNode(s);
}

bool CDXF_File::ApplyFilter(SVORN2DBaseEntity* e) const {
  if (e == nullptr || !traverser.filter.layerFilter) return true;
  // A layer the map does not mention counts as visible; only an entry set to false hides an
  // entity. Null also passes.
  const auto it = traverser.filter.layerVisibility.find(e->qlnLayerId);
  return it == traverser.filter.layerVisibility.end() || it->second;
}
