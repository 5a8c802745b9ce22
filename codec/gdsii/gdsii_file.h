#pragma once

// The GDSII codec's file object: one per entry-point call. It owns the parser or the writer,
// points to the document being filled or saved, and gives the records what they share: units
// and coordinate format, layers, structure names, the entity filter, the layer map and the
// decoder traverser that decides which structures are written.

#include <map>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "codec_skeleton.h"
#include "decoder_traverser.h"
#include "gdsii_stream.h"
#include "vorn_export.h"
#include "vorn_options.h"

class SVORN2DBaseStructure;

// The decoder traverser of the GDSII writer. A reference that names a structure the document
// does not hold (an external cell, or the closing reference of a cycle) is written under its
// name, so the walk counts such a reference as content, like a shape: a structure that holds
// only such references is still written.
class VORN_EXPORT CGDSII_DecoderTraverser : public CVORNDecoderTraverser {
 public:
  CGDSII_DecoderTraverser();
  ~CGDSII_DecoderTraverser() override;

  bool TraverseEntity_ArrayReference(SVORNTraversalResult& R, SVORN2DBaseEntity* entity,
                                     T* t) override;
  bool TraverseEntity_EntityReference(SVORNTraversalResult& R, SVORN2DBaseEntity* entity,
                                      T* t) override;

  // Whether the entity is a reference without a structure but with a name.
  static bool IsNamedUnresolvedReference(SVORN2DBaseEntity* entity);

 private:
  static bool CountAsContent(SVORNTraversalResult& R);
};

class VORN_EXPORT CGDSII_File : public CDECODER_File {
 public:
  CGDSII_File(std::string const& name, CVORNBaseApplicationInterface* document);
  // Closes parser and writer.
  ~CGDSII_File() override;

  // Closes any parser and opens one for the file name; false for an empty name or when the
  // file cannot be opened.
  bool OpenParser();
  // Closes any writer and opens one: compression 2 gzip, 3 discard, anything else plain.
  bool OpenWriter(enumCompression compression, long long sizeGuess);
  // Whether the stream begins with 00 06 00 02, the header of every GDSII file.
  bool CheckFile();
  // Reads the whole file into the document; false only without a parser.
  bool ReadFile();
  // Writes the document's one library (or, with savePartially, the chosen structures).
  bool WriteFile(SDllSaveOptions* options);
  bool WriteFilePartially(SDllSaveOptions* options);
  // What a save needs before any output is opened: a non-empty main list (or chosen entities
  // for a partial save) and, for a whole-file save, exactly one library. When the library
  // count is wrong the traverser still reports what it found and completes its report.
  bool CheckSaveInput(SDllSaveOptions* options);
  // Counts what writing the entities writes, every array as its AREF tiles; false, with the
  // options' refusal saying why, when that passes the options' outputByteLimit
  // (gdsii_reference_records.cpp).
  bool OutputFits(std::vector<SVORNBaseEntity*> const& entities, SDllSaveOptions* options);

  // The document's unit; 1.0 without a document.
  double GetUnit(eVORNUnitType type);
  using CDECODER_File::SetUnit;
  void SetCoordFormat(short integerDigits, short decimals);
  bool GetCoordFormat(short& integerDigits, short& decimals) const;

  using CDECODER_File::CreateArrayOfEntityPointers;
  using CDECODER_File::CreateBaseEntity;
  using CDECODER_File::DeleteBaseEntity;
  using CDECODER_File::InsertEntityIntoLayer;

  // False for null; true for everything that is not a structure; for a structure the
  // traverser's verdict.
  bool IsToWriteStructure(SVORN2DBaseEntity* entity);
  // Whether an entity is written at all: false only while the layer filter is on and lists
  // the entity's layer as not visible.
  bool ApplyFilter(SVORN2DBaseEntity* entity);
  // The layer map of an active partial-save layer list; false, map unchanged, otherwise.
  bool GenerateQLNLayerToLayerMap(SDllSaveOptions* options);
  // The GDSII layer to write: the layer map's entry, else the entity's layer when not
  // negative, else 0.
  short GenerateLayer(SVORN2DBaseEntity* entity, SDllSaveOptions* options);
  // The datatype of the document layer the entity is filed on (its qlnLayerId), 0 for none or
  // an unknown one. The layers are looked up once per file object.
  short GetLayerDatatype(SVORN2DBaseEntity* entity);
  // "STRUCTURE_<n>" for a structure, the same within one write, never a name that the
  // document or the output already uses.
  std::string CreateStructureName(SVORN2DBaseStructure* structure);

  // Report code with the entity through the options' callback; a temporary entity that a
  // writer made for a source entity is reported as its source.
  void Report(SDllSaveOptions* options, int code, SVORN2DBaseEntity* entity);
  void BeginTemporary(SVORN2DBaseEntity* temporary, SVORN2DBaseEntity* source);
  void EndTemporary(SVORN2DBaseEntity* temporary);

  CGDSII_Parser* GetParser() const { return static_cast<CGDSII_Parser*>(parser); }
  CGDSII_Writer* GetWriter() const { return static_cast<CGDSII_Writer*>(writer); }
  CGDSII_DecoderTraverser& GetTraverser() { return traverser; }
  CVORNBaseApplicationInterface* GetDocument() const { return applicationInterface; }
  std::string const& GetFileName() const { return gdsiiFileName; }

 private:
  void CollectUsedNames();

  std::string gdsiiFileName;
  short integerDigits = 0;
  short decimals = 0;
  std::map<SVORN2DBaseStructure*, std::string> structureNames;
  CGDSII_DecoderTraverser traverser;
  std::map<int, short> layerMap;
  // Document layer index -> datatype, filled by the first GetLayerDatatype.
  std::map<int, short> layerDatatypes;
  bool layerDatatypesCollected = false;
  std::unordered_set<std::string> usedNames;
  bool usedNamesCollected = false;
  int nextStructureNumber = 0;
  std::vector<std::pair<SVORN2DBaseEntity*, SVORN2DBaseEntity*>> temporaries;
};
