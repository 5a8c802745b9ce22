#pragma once

// The DXF codec's file object: one per entry-point call. It owns the reader or the writer,
// points to the document being filled or written, recognises a file as ASCII or binary DXF,
// drives the reading of an ASCII file into the document and the writing of a document (whole
// or a selection) as DXF R12 ASCII, and turns DXF layer names into the document's layer ids and
// model names into valid DXF names.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "codec_skeleton.h"
#include "decoder_traverser.h"
#include "dxf_parser.h"
#include "dxf_writer.h"

struct SDllSaveOptions;
class SVORN2DBaseStructure;
class SVORN2DBaseLibrary;

// What one save decides before it writes and keeps while it writes: the DXF name of every
// structure written as a BLOCK (one name per structure, never shared) and the structures open
// on the path of a flattening write. What the save writes in all is counted before it writes
// (OutputFits).
struct SDXF_SaveState {
  // Nesting of flattened references past which a reference writes nothing.
  static constexpr int kMaxFlattenDepth = 256;

  std::unordered_map<SVORN2DBaseStructure const*, std::string> blockNames;
  std::set<std::string> writtenBlockNames;
  std::unordered_set<SVORN2DBaseStructure const*> openStructures;
  int flattenDepth = 0;
};

class VORN_EXPORT CDXF_File : public CDECODER_File {
 public:
  // fileFormat values.
  static constexpr int kFormatNone = 0;
  static constexpr int kFormatASCII = 1;
  static constexpr int kFormatBinary = 4;
  // Set once the HEADER of a written file names its version (R12).
  static constexpr int kFormatWritten = 2;
  // Layer ids are the document's 16-bit layer numbers.
  static constexpr int kMaxLayers = 32767;

  CDXF_File(std::string const& name, CVORNBaseApplicationInterface* document);
  ~CDXF_File() override;

  // Closes any reader and opens one for the file name; false for an empty name or when the
  // file cannot be opened.
  bool OpenParser();
  // The ASCII test, then the binary test; opens the reader when needed.
  bool CheckFile();
  // The two tests; each sets fileFormat on success.
  bool CheckFileASCII();
  bool CheckFileBinary();
  // Reads the file into the document, from position 0; false only without a reader.
  bool ReadFile();

  // Closes any writer and opens one on the file name: stream 2 gzip for compression 2, 3
  // discard for 3, else 1 plain. False for an empty name or when the file cannot be made.
  bool OpenWriter(enumCompression compression, long long sizeGuess);
  // Whether the save can write anything, decided before any output: the document has top
  // entities and, for a whole save, exactly one library; a partial save needs something to
  // walk. When it cannot, the traverser still walks and completes its report.
  bool CheckSaveInput(SDllSaveOptions* options);
  // The write drivers: the whole document's one library, or the structures a partial save
  // selects under a temporary library "Structures" that only borrows them.
  bool WriteFile(SDllSaveOptions* options);
  bool WriteFilePartially(SDllSaveOptions* options);
  // Plans the BLOCKS section of the library: the structures it writes and their block names.
  void PlanBlocks(SVORN2DBaseLibrary* library, SDllSaveOptions* options);
  // Counts what writing the planned library writes, references placed in full and arrays
  // written as one INSERT per element or per tile included; false, with the options' refusal
  // saying why, when that passes the options' outputByteLimit.
  bool OutputFits(SVORN2DBaseLibrary* library, SDllSaveOptions* options);
  // The block name planned for a structure, or null when it is not written as a block.
  std::string const* GetBlockName(SVORN2DBaseStructure const* structure) const;
  // Whether the BLOCKS section writes a block of that DXF name.
  bool IsWrittenBlockName(std::string const& name) const;

  // "DEFAULT_LAYER" for a negative id, the name the save lists for it, else "LAYER_<id>".
  std::string GetLayerName(short id) const;
  // Upper case, only digits, letters, "$", "-" and "_" (any other byte "_"); names past 31
  // characters cut to 31 with a six-digit counter in characters 26 to 31. The same name gives
  // the same result for the whole save. Empty for a null or empty name.
  std::string CreateValidName(char const* name);
  // CreateValidName of the name, or "LAYER_<id>" when that is empty.
  std::string CreateValidLayerName(int id, char const* name);
  // CreateValidName of name + "_<n>" with the first n whose candidate is no valid name yet.
  std::string CreateUniqueValidName(char const* name);
  // The text with every byte below 0x20 and from 0x80 replaced by "_".
  static std::string CreateValidTextString(char const* text);
  // Whether the walk chose the structure (true for an entity that is no structure).
  bool IsToWriteStructure(SVORN2DBaseEntity* e);
  // Whether the structure is one the walk started from.
  bool IsEntryStructure(SVORN2DBaseEntity* e);
  // Whether an entity passes the partial save's layer filter (always, without one).
  bool ApplyFilter(SVORN2DBaseEntity* e) const;
  int CreateUniqueHandle() { return ++lastHandle; }

  // The layer id of a DXF layer name, made on first use; -1 for an empty name, when 32767
  // names are taken, or when the document refused the layer.
  short GetLayerID(std::string const& name);
  // Gives a new name the next id (and, while reading, a document layer).
  bool CreateLayer(std::string const& name);

  using CDECODER_File::CreateArrayOfEntityPointers;
  using CDECODER_File::CreateBaseEntity;
  using CDECODER_File::DeleteBaseEntity;
  using CDECODER_File::InsertEntityIntoLayer;

  CDXF_Parser* GetParser() const { return static_cast<CDXF_Parser*>(parser); }
  CDXF_Writer* GetWriter() const { return static_cast<CDXF_Writer*>(writer); }
  CVORNBaseApplicationInterface* GetDocument() const { return applicationInterface; }
  std::string const& GetFileName() const { return dxfFileName; }

  std::string dxfFileName;
  bool isReading = false;
  int fileFormat = kFormatNone;
  std::map<std::string, short> mapLayerNamesToIds;
  std::map<short, std::string> mapLayerIdsToNames;
  std::map<std::string, std::string> mapNamesToValidNames;
  std::map<std::string, std::string> mapValidNamesToNames;
  int lastHandle = 0;
  CVORNDecoderTraverser traverser;
  SDXF_SaveState save;

 private:
  // Fills the layer names from the save's layer list.
  void NameLayers(SDllSaveOptions* options);
  // The top entities of the document; false when there are none or they cannot be fetched.
  bool FetchTopEntities(std::vector<SVORNBaseEntity*>& list) const;
  // Writes the library through the record creator.
  bool WriteLibrary(SVORN2DBaseLibrary* library, SDllSaveOptions* options);
};
