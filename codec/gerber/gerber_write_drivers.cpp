// The drivers of a Gerber save: the output opened, the head, the document's library or the
// chosen entities, M02; the decoder traverser reports the structures left out and the end of
// the report. Also the output state every writer record shares (scale, polarity, rounding).

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "decoder_traverser.h"
#include "excellon_records.h"
#include "excellon_traverser.h"
#include "gerber_file.h"
#include "gerber_record.h"
#include "gerber_write_support.h"
#include "gerber_writer.h"
#include "layer_info.h"
#include "save_input.h"
#include "structure.h"

namespace {

// These are the two types that the record creator unfolds into children, so both places must agree
// when a container type is added.
bool IsContainer(SVORNBaseEntity* e) {
  const int type = e->GetBaseEntityType();
  return type == BaseEntityStructure || type == BaseEntityTool;
}

// The head: format, unit, the aperture D10 selected and the linear mode.
bool WriteHead(CGERBER_RecordCreator& creator, SDllSaveOptions* options) {
  // Each call stands left of &&, so a failing record does not keep the later ones from being
  // written. The format and unit go first because the aperture size and all coordinates are read
  // by them.
  bool ok = creator.CreateRecordAndWriteRecordData(GerberRecordFS, nullptr, options);
  ok = creator.CreateRecordAndWriteRecordData(GerberRecordMO, nullptr, options) && ok;
  ok = creator.CreateRecordAndWriteRecordData(GerberRecordDefaultAperture, nullptr, options) && ok;
  return ok;
}

// The one library of the list (the last one when there are several).
SVORNBaseEntity* TheLibrary(std::vector<SVORNBaseEntity*> const& list) {
  // Stays null when the list holds no library.
  SVORNBaseEntity* library = nullptr;
  for (SVORNBaseEntity* e : list) {
    if (e != nullptr && e->GetBaseEntityType() == BaseEntityLibrary) library = e;
  }
  return library;
}

// The chosen entities of a partial save: a library with its result ANDed into the answer; the
// children of a structure (or a tool, written like one), each through the filter, without.
bool WriteChosenEntities(CGERBER_RecordCreator& creator, std::vector<SVORNBaseEntity*> const& list,
                         SDllSaveOptions* options) {
  // Stays true unless a library fails, so a list of structures alone answers true.
  bool result = true;
  // Null entries, and entities that are neither a library nor a container, are passed over without
  // changing the result.
  for (SVORNBaseEntity* e : list) {
    if (e == nullptr) continue;
    if (e->GetBaseEntityType() == BaseEntityLibrary) {
      result = creator.CreateRecordAndWriteRecordData(static_cast<SVORN2DBaseEntity*>(e), options) &&
               result;
    } else if (IsContainer(e)) {
      // The children go to the creator one by one, so the container itself is not put through the
      // layer filter. Their answers are not used, since a child hidden by the filter also answers
      // false.
      auto* structure = static_cast<SVORN2DBaseStructure*>(e);
      for (int i = 0; structure->children != nullptr && i < structure->numChildren; ++i) {
        if (structure->children[i] != nullptr)
          creator.CreateRecordAndWriteRecordData(structure->children[i], options);
      }
    }
  }
  return result;
}

// Containers lead on through their children and the two reference types through what they refer
// to. Every other type, including one unknown here, counts as a leaf.
bool IsLeaf(SVORN2DBaseEntity const* e) {
  switch (e->GetBaseEntityType()) {
    case BaseEntityLibrary:
    case BaseEntityStructure:
    case BaseEntityTool:
    case BaseEntityArrayReference:
    case BaseEntityEntityReference: return false;
    default: return true;
  }
}

// A structure whose children are all leaves, one of which the walk finds: not empty, and it
// leads to no other structure, so its walk can report nothing.
bool IsSettled(CVORNDecoderTraverser& walker, SVORN2DBaseStructure const& structure) {
  // An empty structure is not settled, so it stays in the walked list, where the walk can report
  // it.
  if (structure.numChildren <= 0 || structure.children == nullptr) return false;
  bool found = false;
  for (int i = 0; i < structure.numChildren; ++i) {
    SVORN2DBaseEntity* child = structure.children[i];
    if (child == nullptr) continue;
    // One child that may lead elsewhere is enough to need the full walk, even if a leaf was found
    // before it.
    if (!IsLeaf(child)) return false;
    // Once one leaf is found, the others are checked by type only. For a structure of 500 leaves
    // whose first is found, that is one traversal and 500 type checks.
    if (!found) {
      SVORNTraversalResult R;
      found = walker.TraverseEntity(R, child, nullptr) && R.found;
    }
  }
  return found;
}

// What the walk of a whole save (no filter: it only reports the structures left out) needs to
// see of the main list: a library's top structures without the settled ones, which would each
// cost a node of the walk and report nothing (a Gerber file's library holds one tool per
// aperture select). Structures they reference are reached from the rest as before.
std::vector<SVORNBaseEntity*> EntitiesToWalk(CVORNDecoderTraverser& walker,
                                             std::vector<SVORNBaseEntity*> const& list) {
  std::vector<SVORNBaseEntity*> out;
  for (SVORNBaseEntity* e : list) {
    // A dynamic_cast of null gives null, so null entries take the branch below and are dropped
    // there.
    auto* library = dynamic_cast<SVORN2DBaseLibrary*>(e);
    // Anything but a library with children is handed over as it is, so an empty library still
    // reaches the walk.
    if (library == nullptr || library->numChildren <= 0 || library->children == nullptr) {
      if (e != nullptr) out.push_back(e);
      continue;
    }
    for (int i = 0; i < library->numChildren; ++i) {
      SVORN2DBaseEntity* child = library->children[i];
      if (child == nullptr) continue;
      // Children of a library that are not structures fail this cast and are always kept. A
      // structure that holds a reference is never settled, so the path to the referenced structure
      // is not lost by leaving the latter out.
      auto* structure = dynamic_cast<SVORN2DBaseStructure*>(child);
      // As the walk of a library: referenced structures are reached through their references.
      if (structure != nullptr && (structure->referenced || IsSettled(walker, *structure)))
        continue;
      out.push_back(child);
    }
  }
  return out;
}

}  // namespace

// The member has the base type. The cast holds because OpenWriter stores a CGERBER_Writer there; a
// null writer stays null.
CGERBER_Writer* CGERBER_File::GetWriter() const { return static_cast<CGERBER_Writer*>(writer); }

// Replaces the current writer. The size guess and the descriptor are handed over before OpenFile,
// so that they are in place when the output is opened.
bool CGERBER_File::OpenWriter(enumCompression compression, long long sizeGuess) {
  // Comes before the checks, so a call that fails has still closed the earlier writer.
  CloseWriter();
  if (fullFileName.empty()) return false;
  auto* opened = new (std::nothrow) CGERBER_Writer(fullFileName.c_str(), compression);
  if (opened == nullptr) return false;
  opened->SetSizeGuess(sizeGuess);
  // Stored in the member before opening, so that CloseWriter can clean up when OpenFile fails.
  writer = opened;
  opened->SetOutputDescriptor(outputDescriptor);
  if (!opened->OpenFile()) {
    CloseWriter();
    return false;
  }
  return true;
}

// Checks the input of a save with the same choice of list as the save itself: the chosen entities
// when a partial save names some, otherwise the main list.
bool CGERBER_File::CheckSaveInput(SDllSaveOptions* options) {
  if (options == nullptr || applicationInterface == nullptr) return false;
  std::vector<SVORNBaseEntity*> list;
  if (options->savePartially && options->partialParams.entityCount >= 1 &&
      options->partialParams.entities != nullptr) {
    list.assign(options->partialParams.entities,
                options->partialParams.entities + options->partialParams.entityCount);
  } else {
    if (!DECODERFetchMainList(applicationInterface, list)) return false;
    // Only a whole save needs the single library; a partial save may run on a main list without
    // one.
    if (!options->savePartially && DECODEROnlyLibrary(list) == nullptr) return false;
  }
  return OutputFits(list, options);
}

// True means write. Only a layer listed as invisible is held back: with layer 3 mapped to false
// and layer 5 not in the map, an entity on 3 is dropped and one on 5 is written. Without a
// traverser or with the filter off, everything passes.
bool CGERBER_File::ApplyFilter(SVORN2DBaseEntity* entity) {
  if (entity == nullptr || traverser == nullptr || !traverser->filter.layerFilter) return true;
  auto const& visibility = traverser->filter.layerVisibility;
  const auto it = visibility.find(entity->qlnLayerId);
  return it == visibility.end() || it->second;
}

// Expects a writer from OpenWriter. The order is fixed: the walk that reports what is left out,
// the head, the library, M02, and last the end of the report.
bool CGERBER_File::WriteFile_GERBER(SDllSaveOptions* options) {
  if (writer == nullptr || options == nullptr) return false;
  if (options->savePartially) return WriteFilePartially_GERBER(options);
  // The names must be in place before the creator runs, because a layer name record goes ahead of
  // each entity.
  CreateMapLayerIdsToNames(options->layerNameCount, options->layerIds,
                           const_cast<char const**>(options->layerNames));
  std::vector<SVORNBaseEntity*> list;
  if (!DECODERFetchMainList(applicationInterface, list) || DECODEROnlyLibrary(list) == nullptr)
    return false;
  SVORNBaseEntity* library = TheLibrary(list);
  // The traverser is a member that stays with the file object, so a later save reuses it.
  if (traverser == nullptr) {
    traverser = new (std::nothrow) CVORNDecoderTraverser(nullptr, nullptr);
    if (traverser == nullptr) return false;
  }
  // The walk only reports what will not be written; its filter stays off.
  traverser->SetReportTool(options->reportContext, options->callback);
  std::vector<SVORNBaseEntity*> walked = EntitiesToWalk(*traverser, list);
  // Nothing is left to walk when every top structure is settled or referenced. The answer of the
  // walk is not part of the result of a whole save.
  if (!walked.empty()) traverser->Traverse(static_cast<int>(walked.size()), walked.data(), nullptr);

  // The parser is null because these records only write.
  CGERBER_RecordCreator creator(nullptr, GetWriter(), this);
  WriteHead(creator, options);
  const bool written =
      creator.CreateRecordAndWriteRecordData(static_cast<SVORN2DBaseEntity*>(library), options);
  // Written even after a failed library, so that the output still gets its end record; both
  // answers count for the result.
  const bool ended = creator.CreateRecordAndWriteRecordData(GerberRecordM02, nullptr, options);
  traverser->CompleteReport();
  return written && ended;
}

// Unlike the whole save, this one filters by layer, accepts a list of chosen entities and lets the
// answer of the walk count.
bool CGERBER_File::WriteFilePartially_GERBER(SDllSaveOptions* options) {
  if (writer == nullptr || applicationInterface == nullptr || options == nullptr ||
      !options->savePartially)
    return false;
  CreateMapLayerIdsToNames(options->layerNameCount, options->layerIds,
                           const_cast<char const**>(options->layerNames));
  if (traverser == nullptr) {
    traverser = new (std::nothrow) CVORNDecoderTraverser(nullptr, nullptr);
    if (traverser == nullptr) return false;
  }
  traverser->SetReportTool(options->reportContext, options->callback);
  SSavePartiallyParams const& params = options->partialParams;
  // Set before the walk and before any record, since ApplyFilter reads this same filter for every
  // entity the creator writes.
  traverser->filter = VORNPartialSaveLayerFilter(params);

  std::vector<SVORNBaseEntity*> list;
  // Without chosen entities the whole main list is taken, limited only by the layer filter.
  if (params.entityCount >= 1 && params.entities != nullptr) {
    list.assign(params.entities, params.entities + params.entityCount);
  } else if (!DECODERFetchMainList(applicationInterface, list)) {
    // The report was set up above, so it is ended on this early return too.
    traverser->CompleteReport();
    return false;
  }
  bool result = traverser->Traverse(static_cast<int>(list.size()), list.data(), nullptr);

  CGERBER_RecordCreator creator(nullptr, GetWriter(), this);
  WriteHead(creator, options);
  // The call stands left of &&, so the entities are written even when the walk answered false.
  result = WriteChosenEntities(creator, list, options) && result;
  result = creator.CreateRecordAndWriteRecordData(GerberRecordM02, nullptr, options) && result;
  traverser->CompleteReport();
  return result;
}

// ---- Excellon

namespace {

// Sets the options' output type for the time of a save and puts it back.
class CEXCELLON_OutputTypeScope {
 public:
  // The old type is taken from the parameter before the body overwrites it. The options must not
  // be null; both callers check that first.
  explicit CEXCELLON_OutputTypeScope(SDllSaveOptions* o) : options(o), type(o->outputFileType) {
    options->outputFileType = FileLoaderTypeExcellon;
  }
  ~CEXCELLON_OutputTypeScope() { options->outputFileType = type; }
  // Not copyable, because a second object would put the type back a second time, possibly after
  // someone else had set it.
  CEXCELLON_OutputTypeScope(CEXCELLON_OutputTypeScope const&) = delete;
  CEXCELLON_OutputTypeScope& operator=(CEXCELLON_OutputTypeScope const&) = delete;

 private:
  SDllSaveOptions* options;
  enumFileLoaderType type;
};

}  // namespace

// Makes sure that the file's traverser is the Excellon kind, keeping one that already is. A
// replaced traverser takes its filter with it, so a caller must set the filter after this call.
CVORNExcellonTraverser* CGERBER_File::PrepareExcellonTraverser(SDllSaveOptions* options) {
  auto* excellon = dynamic_cast<CVORNExcellonTraverser*>(traverser);
  if (excellon == nullptr) {
    excellon = new (std::nothrow) CVORNExcellonTraverser(nullptr, nullptr);
    if (excellon == nullptr) return nullptr;
    // Deleted only once the new one exists, so a failed allocation leaves the old traverser in
    // place.
    delete traverser;
    traverser = excellon;
  }
  excellon->SetReportTool(options->reportContext, options->callback);
  return excellon;
}

// Walks the entities for their drills and fills the file's two maps from diameter to id, one keyed
// by double and one by int. It has to run before the header, which contains the tool record.
bool CGERBER_File::CollectExcellonDrills(CVORNExcellonTraverser& walker, SDllSaveOptions* options,
                                         std::vector<SVORNBaseEntity*>& list) {
  const SEXCELLON_OutputUnits units = ExcellonOutputUnits(options);
  walker.SetPrecision(units.precision);
  // With a precision of 1000 and a factor of 2, the walker would scale by 2000.
  walker.SetScale(units.precision * units.factor);
  walker.SetSquaresToDrills(options->squaresToDrills);
  // The hits divide by userUnit themselves when the caller gave the units.
  SetOutputScale(options->unitsGiven ? 1.0 : units.factor);
  // The pointer counts only while the switch is on; otherwise the walk gets null.
  SVORN2DBaseTransformation* t =
      options->useTransformation ? options->transformation : nullptr;
  bool ok = walker.Traverse(static_cast<int>(list.size()), list.data(), t);
  // Both maps are built even after a walk that answered false, and any failure stays in the
  // result.
  ok = walker.CreateMapDoubleDrillDiameterToId(mapExcellonDoubleDrillDiameterToId) && ok;
  ok = walker.CreateMapIntDrillDiameterToId(mapExcellonIntDrillDiameterToId) && ok;
  return ok;
}

// Stage 0 covers the header and stage 1 what follows. M48 opens the header, M71 (metric) or M72
// (inch) gives the unit in which the tool diameters are read, and M95 closes it.
bool CGERBER_File::WriteExcellonHeader(CEXCELLON_RecordCreator& creator, SDllSaveOptions* options) {
  SetExcellonReadWriteStage(0);
  bool ok = creator.CreateRecordAndWriteRecordData(ExcellonRecordM48, nullptr, options);
  const bool metric = ExcellonOutputUnits(options).metric;
  ok = creator.CreateRecordAndWriteRecordData(metric ? ExcellonRecordM71 : ExcellonRecordM72,
                                              nullptr, options) && ok;
  ok = creator.CreateRecordAndWriteRecordData(ExcellonRecordT, nullptr, options) && ok;
  ok = creator.CreateRecordAndWriteRecordData(ExcellonRecordM95, nullptr, options) && ok;
  // Moved on even when a header record failed, because the callers write the body either way.
  SetExcellonReadWriteStage(1);
  return ok;
}

// The same course as the whole Gerber save, but the walk gets the complete list: it gathers the
// drills, so settled structures may not be left out of it.
bool CGERBER_File::WriteFile_EXCELLON(SDllSaveOptions* options) {
  if (writer == nullptr || options == nullptr) return false;
  if (options->savePartially) return WriteFilePartially_EXCELLON(options);
  CVORNExcellonTraverser* walker = PrepareExcellonTraverser(options);
  if (walker == nullptr) return false;
  std::vector<SVORNBaseEntity*> list;
  if (!DECODERFetchMainList(applicationInterface, list) || DECODEROnlyLibrary(list) == nullptr)
    return false;
  SVORNBaseEntity* library = TheLibrary(list);
  // Lasts until the function returns, so collecting, header and body all see the Excellon type and
  // the caller's options get their own back.
  CEXCELLON_OutputTypeScope typeScope(options);
  CollectExcellonDrills(*walker, options, list);

  CEXCELLON_RecordCreator creator(nullptr, GetWriter(), this);
  WriteExcellonHeader(creator, options);
  const bool written =
      creator.CreateRecordAndWriteRecordData(static_cast<SVORN2DBaseEntity*>(library), options);
  // Ends the program even if the library failed, as the Gerber save does with M02.
  const bool ended = creator.CreateRecordAndWriteRecordData(ExcellonRecordM00M30, nullptr, options);
  walker->CompleteReport();
  return written && ended;
}

bool CGERBER_File::WriteFilePartially_EXCELLON(SDllSaveOptions* options) {
  if (writer == nullptr || applicationInterface == nullptr || options == nullptr ||
      !options->savePartially)
    return false;
  CVORNExcellonTraverser* walker = PrepareExcellonTraverser(options);
  if (walker == nullptr) return false;
  SSavePartiallyParams const& params = options->partialParams;
  // Must follow PrepareExcellonTraverser, which may have made a new traverser, and come before the
  // drills are collected.
  walker->filter = VORNPartialSaveLayerFilter(params);

  std::vector<SVORNBaseEntity*> list;
  if (params.entityCount >= 1 && params.entities != nullptr) {
    list.assign(params.entities, params.entities + params.entityCount);
  } else if (!DECODERFetchMainList(applicationInterface, list)) {
    // The options' output type has not been changed yet at this point, so only the report needs
    // ending.
    walker->CompleteReport();
    return false;
  }
  CEXCELLON_OutputTypeScope typeScope(options);
  bool result = CollectExcellonDrills(*walker, options, list);

  CEXCELLON_RecordCreator creator(nullptr, GetWriter(), this);
  WriteExcellonHeader(creator, options);
  // Collecting has filled the drill maps by now, and the entities are written after the header
  // even if that step answered false.
  result = WriteChosenEntities(creator, list, options) && result;
  result = creator.CreateRecordAndWriteRecordData(ExcellonRecordM00M30, nullptr, options) && result;
  walker->CompleteReport();
  return result;
}

// ---- output state

bool CGERBER_File::RoundOutputValue(double value, int& out) {
  // Forwards to the shared rounding function, so that callers of the file object follow the same
  // rule as its other users.
  return GerberRoundOutputValue(value, out);
}

// Builds a fresh map from the options on each call, so it follows a transformation changed in
// between. For many points under the same options, ConvertAll builds the map once.
bool CGERBER_File::ConvertOutputPoint(double x, double y, SDllSaveOptions const* options,
                                      int& outX, int& outY) const {
  return SGERBER_OutputMap(options, outputScale).Convert(x, y, outX, outY);
}

// Writes a polarity line only on a change. Starting dark, the regions dark, dark, clear give one
// LPC line, ahead of the third. Anything that writes polarity by another way would leave
// outputDark out of step with the output.
bool CGERBER_File::SetOutputPolarity(bool dark) {
  if (dark == outputDark) return true;
  CGERBER_Writer* w = GetWriter();
  // Returns before outputDark is touched, so the remembered polarity still matches what was
  // written.
  if (w == nullptr) return false;
  outputDark = dark;
  return w->WriteLine(dark ? "%LPD*%" : "%LPC*%");
}
