/*
 * Turns DXF text built in memory into a loaded document that tests can query. A test chains Dxf
 * calls, often wraps the result with InEntities, and passes it to LoadText, which writes a
 * temporary file and hands over to LoadFile. The Loaded that comes back owns the document, and its
 * accessors go from the main list to the first library and then to its structures and their
 * children. The entity pointers they return are non-owning, so the Loaded has to stay alive while
 * a test uses them.
 */
#pragma once

// Helpers of the DXF codec tests: DXF texts built pair by pair, temporary files, documents
// loaded through the codec, and the dump of a loaded document in the layout probe's form.

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "arc.h"
#include "document.h"
#include "dxf_entry.h"
#include "dxf_file.h"
#include "ellipse.h"
#include "geometry_dump.h"
#include "point.h"
#include "polygon.h"
#include "polyline.h"
#include "recording_callback.h"
#include "reference.h"
#include "structure.h"
#include "temp_path.h"
#include "text.h"

namespace dxf_test {

class TempPath : public test_support::TempPath {
 public:
  explicit TempPath(std::string const& tag) : test_support::TempPath("dxf_", tag) {}
};

// Binary mode keeps the line ends as given, so a test controls the exact bytes the codec reads.
inline void WriteText(std::string const& path, std::string const& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// A file that cannot be opened reads as an empty string.
inline std::string ReadText(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// gzclose flushes the pending data and writes the trailer, so the file is complete once this
// returns.
inline void WriteGzip(std::string const& path, std::string const& text) {
  gzFile gz = gzopen(path.c_str(), "wb");
  gzwrite(gz, text.data(), static_cast<unsigned>(text.size()));
  gzclose(gz);
}

// F_OK asks for existence alone, so a directory counts too; DXF_REQUIRE_CORPUS relies on that.
inline bool FileExists(std::string const& path) { return ::access(path.c_str(), F_OK) == 0; }

// A DXF text: pairs of a group code (written right-aligned in three columns) and a value,
// every line ended by a line feed.
class Dxf {
 public:
  Dxf& G(int code, std::string const& value) {
    char head[16];
    std::snprintf(head, sizeof head, "%3d\n", code);
    text += head;
    text += value;
    text += '\n';
    return *this;
  }
  // Seventeen significant digits bring a double back unchanged, which lets tests compare with
  // EXPECT_EQ. 0.5 is written as "0.5", and 1.0 as "1" without a decimal point.
  Dxf& G(int code, double value) {
    char v[64];
    std::snprintf(v, sizeof v, "%.17g", value);
    return G(code, std::string(v));
  }
  Dxf& I(int code, long long value) { return G(code, std::to_string(value)); }
  Dxf& Zero(std::string const& name) { return G(0, name); }
  Dxf& Section(std::string const& name) { return Zero("SECTION").G(2, name); }
  Dxf& EndSec() { return Zero("ENDSEC"); }
  Dxf& Eof() { return Zero("EOF"); }
  Dxf& Block(std::string const& name) { return Zero("BLOCK").G(8, "0").G(2, name); }
  Dxf& EndBlk() { return Zero("ENDBLK"); }
  // The record is left open: groups chained after it still belong to this LINE until the next
  // group 0. Insert works the same way.
  Dxf& Line(double x0, double y0, double x1, double y1, std::string const& layer = "0") {
    return Zero("LINE").G(8, layer).G(10, x0).G(20, y0).G(11, x1).G(21, y1);
  }
  Dxf& Insert(std::string const& block, double x = 0, double y = 0) {
    return Zero("INSERT").G(8, "0").G(2, block).G(10, x).G(20, y);
  }
  // The lines must be whole pairs ending in a line feed; otherwise codes and values fall out of
  // step for the rest of the text.
  Dxf& Raw(std::string const& lines) {
    text += lines;
    return *this;
  }
  std::string text;
};

// An ENTITIES section holding the given entity text, then EOF.
inline std::string InEntities(std::string const& entities) {
  return Dxf().Section("ENTITIES").Raw(entities).EndSec().Eof().text;
}

// The options hold raw pointers to the path's buffer, the callback and the document. LoadFile
// therefore builds the object on the heap and returns the unique_ptr, as moving the struct itself
// would leave them pointing into the old one.
struct Loaded {
  std::unique_ptr<CVORN2DApplicationInterface> doc =
      std::make_unique<CVORN2DApplicationInterface>();
  CVORNRecordingCallback callback;
  SDllLoadOptions options;
  std::string path;
  int result = 0;

  std::vector<SVORNBaseEntity*> Main() {
    const int n = doc->GetNumEntities(VORNEntityCategoryMain);
    std::vector<SVORNBaseEntity*> list(n > 0 ? n : 0, nullptr);
    if (n > 0) doc->GetEntities(n, list.data(), VORNEntityCategoryMain);
    return list;
  }
  SVORN2DBaseLibrary* Library() {
    for (SVORNBaseEntity* e : Main()) {
      if (auto* l = dynamic_cast<SVORN2DBaseLibrary*>(e)) return l;
    }
    return nullptr;
  }
  int NumStructures() {
    SVORN2DBaseLibrary* l = Library();
    return l != nullptr ? l->numChildren : 0;
  }
  // Null stands for a missing library, an index out of range and a child that is no structure, so
  // callers check the result.
  SVORN2DBaseStructure* At(int i) {
    SVORN2DBaseLibrary* l = Library();
    if (l == nullptr || i < 0 || i >= l->numChildren) return nullptr;
    return dynamic_cast<SVORN2DBaseStructure*>(l->children[i]);
  }
  // The last structure of that name, or null.
  SVORN2DBaseStructure* Structure(std::string const& name) {
    SVORN2DBaseStructure* found = nullptr;
    for (int i = 0; i < NumStructures(); ++i) {
      SVORN2DBaseStructure* s = At(i);
      // The name is tested first because comparing a std::string with a null pointer is undefined.
      if (s != nullptr && s->name != nullptr && name == s->name) found = s;
    }
    return found;
  }
  std::vector<std::string> Tops() {
    std::vector<std::string> out;
    for (int i = 0; i < NumStructures(); ++i) {
      SVORN2DBaseStructure* s = At(i);
      if (s != nullptr && !s->referenced) out.emplace_back(s->name ? s->name : "");
    }
    return out;
  }
  // Child k of "ENTITIES".
  SVORN2DBaseEntity* Entity(int k = 0) {
    SVORN2DBaseStructure* s = Structure("ENTITIES");
    if (s == nullptr || k < 0 || k >= s->numChildren) return nullptr;
    return s->children[k];
  }
  // -1 means there is no "ENTITIES" structure, while 0 means it exists but is empty.
  int NumEntities() {
    SVORN2DBaseStructure* s = Structure("ENTITIES");
    return s != nullptr ? s->numChildren : -1;
  }
  // The name of the document layer the entity is on, "-" for none.
  std::string LayerName(SVORNBaseEntity const* e);
  // The exact box of everything in the main list (entity boxes, not the document's fast one).
  bool ExactBox(double box[4]);
};

inline std::string Loaded::LayerName(SVORNBaseEntity const* e) {
  if (e == nullptr) return "-";
  const short n = static_cast<short>(doc->GetNumLayers(0));
  std::vector<CVORNLayerInfo> records(n > 0 ? n : 0);
  std::vector<CVORNLayerInfo*> pointers;
  // The pointers are taken after the records vector has its final size, since growing it would
  // move the records.
  for (CVORNLayerInfo& r : records) pointers.push_back(&r);
  if (n <= 0 || !doc->GetLayerInfos(n, pointers.data(), true, 0)) return "-";
  for (CVORNLayerInfo const& r : records) {
    if (r.index == e->qlnLayerId) return r.name != nullptr ? r.name : "";
  }
  return "-";
}

inline bool Loaded::ExactBox(double box[4]) {
  bool any = false;
  for (SVORNBaseEntity* e : Main()) {
    auto* e2 = dynamic_cast<SVORN2DBaseEntity*>(e);
    double b[4];
    if (e2 == nullptr || !e2->GetBoundingBox(b[0], b[1], b[2], b[3], 0, nullptr)) continue;
    // The caller's box may be uninitialised, so the first box is copied and later ones are merged:
    // (0, 0, 1, 1) and (2, -1, 3, 0) give (0, -1, 3, 1). Without any box the array is left
    // untouched.
    if (!any) {
      for (int i = 0; i < 4; ++i) box[i] = b[i];
    } else {
      box[0] = std::min(box[0], b[0]);
      box[1] = std::min(box[1], b[1]);
      box[2] = std::max(box[2], b[2]);
      box[3] = std::max(box[3], b[3]);
    }
    any = true;
  }
  return any;
}

// Loads the file through the codec's entry point into a fresh document with the recording
// callback.
inline std::unique_ptr<Loaded> LoadFile(std::string const& path, int checkOnly = 0) {
  auto loaded = std::make_unique<Loaded>();
  loaded->doc->SetBaseApplicationCallback(&loaded->callback);
  loaded->path = path;
  // fileName points into loaded->path, so the path must be set before this and not changed
  // afterwards.
  loaded->options.fileName = const_cast<char*>(loaded->path.c_str());
  loaded->options.callback = &loaded->callback;
  loaded->options.applicationInterface = loaded->doc.get();
  loaded->result = DXFLoadFile(&loaded->options, checkOnly);
  return loaded;
}

inline std::unique_ptr<Loaded> LoadText(std::string const& text, int checkOnly = 0) {
  TempPath path("load.dxf");
  WriteText(path.path(), text);
  return LoadFile(path.path(), checkOnly);
}

// The polyline or polygon's XY values.
inline std::vector<double> XY(SVORN2DBaseEntity const* e) {
  std::vector<double> out;
  // A null entity gives an empty list, so a comparison fails instead of crashing the test run.
  if (e == nullptr) return out;
  for (int i = 0; i < e->numXYCoords; ++i) out.push_back(e->GetXYCoord(i));
  return out;
}

// An empty list means that no Z values are stored, which differs from stored zeros such as {0}.
inline std::vector<double> Z(SVORN2DBaseEntity const* e) {
  std::vector<double> out;
  if (e == nullptr) return out;
  for (int i = 0; i < e->numZCoords; ++i) out.push_back(e->GetZCoord(i));
  return out;
}

// The document's geometry as layout-probe --dump prints it.
inline std::string DumpOf(Loaded& loaded) { return probe::DumpText(*loaded.doc); }

inline std::string CorpusRoot() { return std::string(QUILLON_SOURCE_DIR) + "/../shared/corpus"; }

// GTEST_SKIP returns from the function it stands in, so this has to be a macro used directly in
// the test body.
#define DXF_REQUIRE_CORPUS()                                       \
  do {                                                             \
    if (!::dxf_test::FileExists(::dxf_test::CorpusRoot()))         \
      GTEST_SKIP() << "no corpus at " << ::dxf_test::CorpusRoot(); \
  } while (0)

}  // namespace dxf_test
