#pragma once

// Helpers of the GDSII codec tests: GDSII byte streams built record by record, temporary
// files, documents loaded through the codec, single entities written through a record creator,
// and written bytes turned back into readable record lines.

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "document.h"
#include "gdsii_entry.h"
#include "gdsii_file.h"
#include "gdsii_real.h"
#include "gdsii_record.h"
#include "layer_info.h"
#include "recording_callback.h"
#include "structure.h"
#include "temp_path.h"

namespace gdsii_test {

using Bytes = std::vector<unsigned char>;

// ---- files

class TempPath : public test_support::TempPath {
 public:
  explicit TempPath(std::string const& tag) : test_support::TempPath("gdsii_", tag) {}
};

inline void WriteBytes(std::string const& path, Bytes const& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadBytes(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes as a gzip file holds them.
inline Bytes Gzip(Bytes const& bytes) {
  TempPath path("packed.gz");
  gzFile gz = gzopen(path.path().c_str(), "wb");
  gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size()));
  gzclose(gz);
  return ReadBytes(path.path());
}

inline bool FileExists(std::string const& path) { return ::access(path.c_str(), F_OK) == 0; }

inline Bytes Hex(std::string const& text) {
  Bytes out;
  int nibbles = 0;
  unsigned value = 0;
  for (char c : text) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    if (v < 0) continue;
    value = value * 16 + static_cast<unsigned>(v);
    if (++nibbles == 2) {
      out.push_back(static_cast<unsigned char>(value));
      nibbles = 0;
      value = 0;
    }
  }
  return out;
}

// ---- building streams

class Gds {
 public:
  Gds& Raw(Bytes const& b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return *this;
  }
  // A record with an explicit length word (which need not match the payload).
  Gds& RecordWithLength(unsigned length, int type, int dataType, Bytes const& payload) {
    Word(length);
    bytes.push_back(static_cast<unsigned char>(type));
    bytes.push_back(static_cast<unsigned char>(dataType));
    return Raw(payload);
  }
  Gds& Record(int type, int dataType, Bytes const& payload = {}) {
    return RecordWithLength(static_cast<unsigned>(4 + payload.size()), type, dataType, payload);
  }
  Gds& Shorts(int type, std::vector<int> const& values) {
    Bytes p;
    for (int v : values) {
      p.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
      p.push_back(static_cast<unsigned char>(v & 0xff));
    }
    return Record(type, 2, p);
  }
  Gds& Ints(int type, std::vector<int64_t> const& values) {
    Bytes p;
    for (int64_t v : values) {
      const auto u = static_cast<uint32_t>(v);
      for (int s = 24; s >= 0; s -= 8) p.push_back(static_cast<unsigned char>(u >> s));
    }
    return Record(type, 3, p);
  }
  Gds& Reals(int type, std::vector<double> const& values) {
    Bytes p;
    for (double v : values) {
      unsigned char b[8];
      GDSIIRealFromDouble(v, b);
      p.insert(p.end(), b, b + 8);
    }
    return Record(type, 5, p);
  }
  Gds& String(int type, std::string const& text) {
    Bytes p(text.begin(), text.end());
    if (p.size() % 2) p.push_back(0);
    return Record(type, 6, p);
  }
  Gds& Bits(int type, int b0, int b1) {
    return Record(type, 1, {static_cast<unsigned char>(b0), static_cast<unsigned char>(b1)});
  }

  Gds& Header() { return Shorts(GDSII_HEADER, {5}); }
  Gds& BgnLib() { return Shorts(GDSII_BGNLIB, {109, 1, 2, 3, 4, 5, 109, 1, 2, 3, 4, 5}); }
  Gds& LibName(std::string const& name) { return String(GDSII_LIBNAME, name); }
  Gds& Units(double u1 = 0.001, double u2 = 1e-9) { return Reals(GDSII_UNITS, {u1, u2}); }
  Gds& EndLib() { return Record(GDSII_ENDLIB, 0); }
  Gds& BgnStr(std::string const& name) {
    Shorts(GDSII_BGNSTR, {109, 1, 2, 3, 4, 5, 109, 1, 2, 3, 4, 5});
    return String(GDSII_STRNAME, name);
  }
  Gds& EndStr() { return Record(GDSII_ENDSTR, 0); }
  Gds& EndEl() { return Record(GDSII_ENDEL, 0); }
  Gds& Layer(int layer) { return Shorts(GDSII_LAYER, {layer}); }
  Gds& Datatype(int datatype) { return Shorts(GDSII_DATATYPE, {datatype}); }
  Gds& XY(std::vector<int64_t> const& values) { return Ints(GDSII_XY, values); }
  Gds& Boundary(int layer, int datatype, std::vector<int64_t> const& xy) {
    Record(GDSII_BOUNDARY, 0);
    Layer(layer);
    Datatype(datatype);
    XY(xy);
    return EndEl();
  }
  Gds& Sref(std::string const& name, int64_t x, int64_t y) {
    Record(GDSII_SREF, 0);
    String(GDSII_SNAME, name);
    XY({x, y});
    return EndEl();
  }
  // The frame of a library named LIB with units 0.001 / 1e-9 around the structures.
  Gds& OpenLibrary() { return Header().BgnLib().LibName("LIB").Units(); }

  Gds& Word(unsigned v) {
    bytes.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
    bytes.push_back(static_cast<unsigned char>(v & 0xff));
    return *this;
  }

  Bytes bytes;
};

// A closed square of side s at (x, y): five points.
inline std::vector<int64_t> Square(int64_t x, int64_t y, int64_t s) {
  return {x, y, x + s, y, x + s, y + s, x, y + s, x, y};
}

// The 170 bytes of the reference file and its zero fill to 2048 bytes.
inline Bytes ReferenceFixture() {
  Gds g;
  g.OpenLibrary().BgnStr("TOP").Boundary(1, 0, {0, 0, 10, 0, 10, 10, 0, 10, 0, 0}).EndStr().EndLib();
  g.bytes.resize(2048, 0);
  return g.bytes;
}

// ---- documents

struct Loaded {
  std::unique_ptr<CVORN2DApplicationInterface> doc = std::make_unique<CVORN2DApplicationInterface>();
  CVORNRecordingCallback callback;
  int result = 0;

  std::vector<SVORNBaseEntity*> Main() {
    const int n = doc->GetNumEntities(VORNEntityCategoryMain);
    std::vector<SVORNBaseEntity*> list(n > 0 ? n : 0, nullptr);
    if (n > 0) doc->GetEntities(n, list.data(), VORNEntityCategoryMain);
    return list;
  }
  // The first library of the main list, or null.
  SVORN2DBaseLibrary* Library() {
    for (SVORNBaseEntity* e : Main()) {
      if (auto* l = dynamic_cast<SVORN2DBaseLibrary*>(e)) return l;
    }
    return nullptr;
  }
  SVORN2DBaseStructure* Structure(std::string const& name) {
    SVORN2DBaseLibrary* l = Library();
    if (l == nullptr) return nullptr;
    for (int i = 0; i < l->numChildren; ++i) {
      auto* s = dynamic_cast<SVORN2DBaseStructure*>(l->children[i]);
      if (s != nullptr && s->name != nullptr && name == s->name) return s;
    }
    return nullptr;
  }
  // The names of the library's structures whose referenced flag is clear, in child order.
  std::vector<std::string> Tops() {
    std::vector<std::string> out;
    SVORN2DBaseLibrary* l = Library();
    if (l == nullptr) return out;
    for (int i = 0; i < l->numChildren; ++i) {
      auto* s = dynamic_cast<SVORN2DBaseStructure*>(l->children[i]);
      if (s != nullptr && !s->referenced) out.emplace_back(s->name ? s->name : "");
    }
    return out;
  }
};

// Loads the bytes (written to a temporary file) through the codec into a fresh document that
// has the recording callback.
inline std::unique_ptr<Loaded> LoadBytes(Bytes const& bytes, int checkOnly = 0) {
  auto loaded = std::make_unique<Loaded>();
  TempPath path("load.gds");
  WriteBytes(path.path(), bytes);
  loaded->doc->SetBaseApplicationCallback(&loaded->callback);
  SDllLoadOptions options;
  options.fileName = path.c_str();
  options.callback = &loaded->callback;
  options.applicationInterface = loaded->doc.get();
  loaded->result = GDSIILoadFile(&options, checkOnly);
  return loaded;
}

// The layer number and datatype of the document layer an entity is filed on.
struct LayerKey {
  int layer = -2;
  int datatype = -1;
};

inline LayerKey LayerOf(Loaded& l, SVORN2DBaseEntity* e) {
  LayerKey key;
  const short n = static_cast<short>(l.doc->GetNumLayers(0));
  std::vector<CVORNLayerInfo> all(n);
  std::vector<CVORNLayerInfo*> out;
  for (auto& i : all) out.push_back(&i);
  l.doc->GetLayerInfos(n, out.data(), false, 0);
  for (auto& i : all) {
    if (i.index == e->qlnLayerId) key = {i.layer, i.datatype};
  }
  return key;
}

// Save options as the tests use them: 2009-01-02 03:04:05, plain, the reference units.
inline SDllSaveOptions Options(CVORNBaseApplicationInterface* doc = nullptr) {
  SDllSaveOptions o;
  o.sourceInterface = doc;
  o.outputFileType = FileLoaderTypeGDSIIBinary;
  o.year = 2009;
  o.month = 1;
  o.day = 2;
  o.hour = 3;
  o.minute = 4;
  o.second = 5;
  o.userUnit = 0.001;
  o.metersPerUnit = 1e-9;
  o.compression = CompressionPlain;
  return o;
}

struct Saved {
  int result = 0;
  Bytes bytes;
};

// Saves the document through the codec's save entry point into a temporary file.
inline Saved SaveDocument(CVORNBaseApplicationInterface* doc, SDllSaveOptions options) {
  TempPath path("save.gds");
  options.fileName = path.c_str();
  options.sourceInterface = doc;
  Saved saved;
  saved.result = GDSIISaveFile(&options);
  saved.bytes = ReadBytes(path.path());
  return saved;
}

struct Written {
  bool result = false;
  Bytes bytes;
};

// Writes one entity by entity through a record creator of a plain writer over a temporary file.
inline Written WriteEntity(CVORNBaseApplicationInterface* doc, SVORN2DBaseEntity* entity,
                           SDllSaveOptions options) {
  TempPath path("entity.gds");
  Written w;
  {
    CGDSII_File file(path.path(), doc);
    if (!file.OpenWriter(CompressionPlain, 0)) return w;
    CGDSII_RecordCreator creator(nullptr, file.GetWriter(), &file);
    w.result = creator.CreateRecordAndWriteRecordData(entity, &options);
    file.CloseWriter();
  }
  w.bytes = ReadBytes(path.path());
  return w;
}

// ---- reading written bytes back as lines

inline char const* RecordName(int type) {
  static char const* const names[] = {
      "HEADER",   "BGNLIB",  "LIBNAME",  "UNITS",  "ENDLIB",   "BGNSTR",       "STRNAME",
      "ENDSTR",   "BOUNDARY", "PATH",    "SREF",   "AREF",     "TEXT",         "LAYER",
      "DATATYPE", "WIDTH",   "XY",       "ENDEL",  "SNAME",    "COLROW",       "TEXTNODE",
      "NODE",     "TEXTTYPE", "PRESENTATION", "SPACING", "STRING", "STRANS", "MAG",
      "ANGLE"};
  if (type >= 0 && type < static_cast<int>(sizeof names / sizeof names[0])) return names[type];
  switch (type) {
    case GDSII_PATHTYPE: return "PATHTYPE";
    case GDSII_BOX: return "BOX";
    case GDSII_BOXTYPE: return "BOXTYPE";
    case GDSII_BGNEXTN: return "BGNEXTN";
    case GDSII_ENDEXTN: return "ENDEXTN";
    default: return "?";
  }
}

struct RawRecord {
  unsigned length = 0;
  int type = 0;
  int dataType = 0;
  Bytes payload;
};

// The records of a byte stream up to the first length below 4 (the zero fill).
inline std::vector<RawRecord> SplitRecords(Bytes const& bytes) {
  std::vector<RawRecord> out;
  size_t p = 0;
  while (p + 4 <= bytes.size()) {
    RawRecord r;
    r.length = (bytes[p] << 8) | bytes[p + 1];
    if (r.length < 4 || p + r.length > bytes.size()) break;
    r.type = bytes[p + 2];
    r.dataType = bytes[p + 3];
    r.payload.assign(bytes.begin() + static_cast<long>(p) + 4,
                     bytes.begin() + static_cast<long>(p + r.length));
    out.push_back(r);
    p += r.length;
  }
  return out;
}

inline int64_t IntAt(Bytes const& b, size_t i) {
  return static_cast<int32_t>((static_cast<uint32_t>(b[i]) << 24) | (b[i + 1] << 16) |
                              (b[i + 2] << 8) | b[i + 3]);
}

inline std::string Number(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// One line per record: its name and its values ("XY 0 0 10 0", "STRANS 80 00", "SNAME A").
// XY records of more than 8 points are shown by their point count only ("XY #4097").
inline std::vector<std::string> Lines(Bytes const& bytes) {
  std::vector<std::string> out;
  for (RawRecord const& r : SplitRecords(bytes)) {
    std::string line = RecordName(r.type);
    Bytes const& p = r.payload;
    switch (r.dataType) {
      case 1: {
        char hex[8];
        for (unsigned char c : p) {
          std::snprintf(hex, sizeof hex, " %02X", c);
          line += hex;
        }
        break;
      }
      case 2:
        for (size_t i = 0; i + 1 < p.size(); i += 2)
          line += " " + std::to_string(static_cast<int16_t>((p[i] << 8) | p[i + 1]));
        break;
      case 3:
        if (r.type == GDSII_XY && p.size() / 8 > 8) {
          line += " #" + std::to_string(p.size() / 8);
        } else {
          for (size_t i = 0; i + 3 < p.size(); i += 4) line += " " + std::to_string(IntAt(p, i));
        }
        break;
      case 5:
        for (size_t i = 0; i + 7 < p.size(); i += 8) line += " " + Number(GDSIIRealToDouble(&p[i]));
        break;
      case 6:
        line += " " + std::string(std::string(p.begin(), p.end()).c_str());
        break;
      default:
        break;
    }
    out.push_back(line);
  }
  return out;
}

// ---- building documents for writing

// Puts the entity on the layer of the current file and returns it.
template <class E>
E* OnLayer(CVORNBaseApplicationInterface& doc, E* e, short layer, short datatype = 0) {
  doc.InsertEntityIntoLayer(layer, e, -1, datatype);
  return e;
}

template <class E>
E* Make(CVORNBaseApplicationInterface& doc, enumBaseEntityType type) {
  return dynamic_cast<E*>(doc.Create2DEntity(type));
}

inline void Adopt(CVORNBaseApplicationInterface& doc, SVORN2DBaseStructure& s,
                  std::vector<SVORN2DBaseEntity*> const& children) {
  s.numChildren = static_cast<int32_t>(children.size());
  s.children = doc.CreateArrayOf2DEntityPointers(s.numChildren, BaseEntityStructure);
  for (size_t i = 0; i < children.size(); ++i) s.children[i] = children[i];
}

inline void Adopt(CVORNBaseApplicationInterface& doc, SVORN2DBaseLibrary& l,
                  std::vector<SVORN2DBaseEntity*> const& children) {
  l.numChildren = static_cast<int32_t>(children.size());
  l.children = doc.CreateArrayOf2DEntityPointers(l.numChildren, BaseEntityStructure);
  for (size_t i = 0; i < children.size(); ++i) l.children[i] = children[i];
}

inline SVORN2DBaseStructure* NewStructure(CVORNBaseApplicationInterface& doc, char const* name,
                                          std::vector<SVORN2DBaseEntity*> const& children) {
  auto* s = Make<SVORN2DBaseStructure>(doc, BaseEntityStructure);
  if (name != nullptr) s->CopyString(s->name, name);
  if (!children.empty()) Adopt(doc, *s, children);
  return s;
}

// A library of the structures, handed to the document's main list.
inline SVORN2DBaseLibrary* AddLibrary(CVORNBaseApplicationInterface& doc,
                                      std::vector<SVORN2DBaseEntity*> const& structures,
                                      char const* name = "LIB") {
  auto* l = Make<SVORN2DBaseLibrary>(doc, BaseEntityLibrary);
  l->CopyString(l->name, name);
  if (!structures.empty()) Adopt(doc, *l, structures);
  doc.AddEntity(l, VORNEntityCategoryMain);
  return l;
}

}  // namespace gdsii_test
