#pragma once

// Helpers of the Excellon tests: a file object reading a text line by line in Excellon mode,
// loads of a text as Excellon (the type given, or through a probe answered by a script), and
// walks over what a load gave.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "excellon_records.h"
#include "excellon_tool.h"
#include "gerber_test_support.h"
#include "arc.h"
#include "point.h"
#include "reference.h"

namespace excellon_test {

using gerber_test::TextFile;

// A file object of type Excellon over the text, with an Excellon creator (no document unless
// given).
struct Lines {
  explicit Lines(std::string const& text, CVORNBaseApplicationInterface* doc = nullptr)
      : session(text, doc) {
    session.parser()->SetReadMode(GerberReadModeExcellon);
    file().SetFileType(FileLoaderTypeExcellon);
    file().SetDefaults_EXCELLON();
  }
  CGERBER_File& file() { return session.file; }
  CGERBER_Parser& parser() { return *session.parser(); }
  // The next line's record (null when the line makes none); readOk its ReadData result.
  std::unique_ptr<CGERBER_Record> Next(bool* readOk = nullptr) {
    CEXCELLON_RecordCreator creator(session.parser(), nullptr, &session.file);
    CGERBER_Record* record = nullptr;
    bool ok = false;
    EXPECT_TRUE(creator.CreateRecordAndReadRecordData(record, ok));
    if (readOk != nullptr) *readOk = ok;
    return std::unique_ptr<CGERBER_Record>(record);
  }
  // Reads every line up to the end of the input; the readOk of each record in order.
  std::vector<bool> ReadAll() {
    std::vector<bool> out;
    for (;;) {
      bool ok = false;
      std::unique_ptr<CGERBER_Record> r = Next(&ok);
      if (r != nullptr && r->GetRecordType() == GerberRecordEOF) break;
      if (r != nullptr) out.push_back(ok);
    }
    return out;
  }
  gerber_test::Session session;
};

// A load of the text through the entry point with the type given as Excellon, no probe.
inline std::unique_ptr<gerber_test::Loaded> LoadExcellon(std::string const& text) {
  TextFile file(text, "in.drl");
  auto loaded = std::make_unique<gerber_test::Loaded>();
  loaded->doc->SetBaseApplicationCallback(&loaded->callback);
  SDllLoadOptions options;
  options.fileName = const_cast<char*>(file.c_str());
  options.applicationInterface = loaded->doc.get();
  options.callback = &loaded->callback;
  options.fileTypeGiven = true;
  options.givenFileType = FileLoaderTypeExcellon;
  loaded->probe = 1;
  loaded->load = GerberLoadFile(&options, 0);
  return loaded;
}

// The one library of a load (null when none).
inline SVORN2DBaseLibrary* TheLibrary(gerber_test::Loaded& loaded) {
  std::vector<SVORN2DBaseLibrary*> libraries = gerber_test::Libraries(*loaded.doc);
  return libraries.size() == 1 ? libraries[0] : nullptr;
}

// The points of a structure's children, as (x, y) pairs.
inline std::vector<std::pair<long long, long long>> HitPoints(SVORN2DBaseStructure const* s) {
  std::vector<std::pair<long long, long long>> out;
  if (s == nullptr) return out;
  for (int i = 0; i < s->numChildren; ++i) {
    std::vector<long long> p = gerber_test::Points(s->children[i]);
    if (p.size() == 2) out.emplace_back(p[0], p[1]);
  }
  return out;
}

// The radius of an aperture's first shape (a circle); -1 when it has none.
inline double DrillRadius(SVORN2DBaseAperture const* aperture) {
  if (aperture == nullptr || aperture->numShapes < 1 || aperture->shapes[0] == nullptr ||
      aperture->shapes[0]->GetBaseEntityType() != BaseEntityCircle)
    return -1;
  return static_cast<SVORN2DBaseCircle const*>(aperture->shapes[0])->radius;
}

// The entity references of the library's tools (each wrapped in a tool of its own).
inline std::vector<SVORN2DBaseEntityReference*> References(SVORN2DBaseLibrary* library) {
  std::vector<SVORN2DBaseEntityReference*> out;
  for (SVORN2DBaseStructure* tool : gerber_test::Children(library, BaseEntityTool)) {
    for (int i = 0; i < tool->numChildren; ++i) {
      if (tool->children[i] != nullptr &&
          tool->children[i]->GetBaseEntityType() == BaseEntityEntityReference)
        out.push_back(static_cast<SVORN2DBaseEntityReference*>(tool->children[i]));
    }
  }
  return out;
}

// Tools of the library that hold hits (points), in order.
inline std::vector<SVORN2DBaseTool*> HitTools(SVORN2DBaseLibrary* library) {
  std::vector<SVORN2DBaseTool*> out;
  for (SVORN2DBaseStructure* s : gerber_test::Children(library, BaseEntityTool)) {
    if (s->numChildren > 0 && s->children[0] != nullptr &&
        s->children[0]->GetBaseEntityType() == BaseEntityPoint)
      out.push_back(static_cast<SVORN2DBaseTool*>(s));
  }
  return out;
}

}  // namespace excellon_test
