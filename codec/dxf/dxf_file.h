#pragma once

// The DXF codec's file object: one per entry-point call. It owns the reader, points to the
// document being filled, recognises a file as ASCII or binary DXF, drives the reading of an
// ASCII file into the document and turns DXF layer names into the document's layer ids.

#include <cstdint>
#include <map>
#include <string>

#include "codec_skeleton.h"
#include "decoder_traverser.h"
#include "dxf_parser.h"

class VORN_EXPORT CDXF_File : public CDECODER_File {
 public:
  // fileFormat values.
  static constexpr int kFormatNone = 0;
  static constexpr int kFormatASCII = 1;
  static constexpr int kFormatBinary = 4;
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
};
