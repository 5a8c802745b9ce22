#pragma once

// Helpers of the Gerber codec tests: temporary files, documents loaded through the codec's
// entry, a file object with an open parser over a text, the blocks a text cuts into, the records
// a text makes, and walks over the library a load gave.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "aperture.h"
#include "document.h"
#include "gerber_entry.h"
#include "gerber_file.h"
#include "gerber_parser.h"
#include "gerber_record.h"
#include "recording_callback.h"
#include "structure.h"
#include "temp_path.h"

namespace gerber_test {

class TempPath : public test_support::TempPath {
 public:
  explicit TempPath(std::string const& tag) : test_support::TempPath("gerber_", tag) {}
};

inline void WriteFile(std::string const& path, std::string const& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

inline void WriteGzip(std::string const& path, std::string const& content) {
  gzFile gz = gzopen(path.c_str(), "wb");
  ASSERT_NE(gz, nullptr);
  gzwrite(gz, content.data(), static_cast<unsigned>(content.size()));
  gzclose(gz);
}

// A temporary file holding the text.
class TextFile {
 public:
  explicit TextFile(std::string const& content, std::string const& tag = "in.gbr") : path_(tag) {
    WriteFile(path_.str(), content);
  }
  std::string const& str() const { return path_.str(); }
  char const* c_str() const { return path_.c_str(); }

 private:
  TempPath path_;
};

// Runs a shell command line and gives what it writes to the pipe (redirect in the line what
// it should not) and its exit status, -1 when it did not exit.
inline std::string RunPipe(std::string const& command, int& status) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return out;
  }
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
  const int raw = ::pclose(pipe);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

// The standard output of a shell command line (its errors are dropped) and its exit status.
inline std::string RunCapture(std::string const& command, int& status) {
  return RunPipe(command + " 2>/dev/null", status);
}

// The error output of a shell command line (its standard output is dropped).
inline std::string RunCaptureErrors(std::string const& command, int& status) {
  return RunPipe(command + " 2>&1 >/dev/null", status);
}

// Reads the file as the given type (no probe) into the document; the entry point's result.
inline int LoadGivenType(std::string const& path, CVORN2DApplicationInterface& doc,
                         enumFileLoaderType type = FileLoaderTypeGerber) {
  SDllLoadOptions options;
  options.fileName = const_cast<char*>(path.c_str());
  options.applicationInterface = &doc;
  options.fileTypeGiven = true;
  options.givenFileType = type;
  return GerberLoadFile(&options, 0);
}

// The step between the cuts that a test of every cut reads: every fifth in the sanitizer
// build, where each load is slow.
inline size_t CutStep() {
#ifdef QUILLON_SANITIZED_BUILD
  return 5;
#else
  return 1;
#endif
}

// Reads every cut of the text (every CutStep()-th) as Gerber into a new document; each gives 1.
inline void ExpectEveryCutReads(std::string const& text) {
  TempPath path("cut.gbr");
  for (size_t cut = 0; cut <= text.size(); cut += CutStep()) {
    WriteFile(path.str(), text.substr(0, cut));
    CVORN2DApplicationInterface doc;
    ASSERT_EQ(LoadGivenType(path.str(), doc), 1) << cut;
  }
}

// One load through the codec's entry point (probe, then read) into a new document.
struct Loaded {
  std::unique_ptr<CVORN2DApplicationInterface> doc = std::make_unique<CVORN2DApplicationInterface>();
  CVORNRecordingCallback callback;
  int probe = 0;
  int load = 0;
};

inline std::unique_ptr<Loaded> LoadPath(std::string const& path,
                                        enumGerberOvalApertureType oval = GerberOvalApertureObround,
                                        CVORN2DApplicationInterface* into = nullptr) {
  auto loaded = std::make_unique<Loaded>();
  if (into != nullptr) loaded->doc.reset(into);
  SDllLoadOptions options;
  options.fileName = const_cast<char*>(path.c_str());
  options.applicationInterface = loaded->doc.get();
  options.callback = &loaded->callback;
  options.ovalApertureType = oval;
  loaded->doc->SetBaseApplicationCallback(&loaded->callback);
  // The format question is refused, as while several files are opened at once: the proposal
  // stands and no unit or zero format is preselected.
  loaded->callback.askAnswer = false;
  loaded->probe = GerberLoadFile(&options, 1);
  if (loaded->probe == 1) loaded->load = GerberLoadFile(&options, 0);
  return loaded;
}

inline std::unique_ptr<Loaded> LoadText(std::string const& text,
                                        enumGerberOvalApertureType oval = GerberOvalApertureObround) {
  TextFile file(text);
  return LoadPath(file.str(), oval);
}

// The libraries of the document's main list.
inline std::vector<SVORN2DBaseLibrary*> Libraries(CVORN2DApplicationInterface& doc) {
  std::vector<SVORN2DBaseLibrary*> out;
  const int n = doc.GetNumEntities(VORNEntityCategoryMain);
  std::vector<SVORNBaseEntity*> top(n > 0 ? static_cast<size_t>(n) : 0);
  if (n > 0) doc.GetEntities(n, top.data(), VORNEntityCategoryMain);
  for (SVORNBaseEntity* e : top) {
    if (e != nullptr && e->GetBaseEntityType() == BaseEntityLibrary)
      out.push_back(static_cast<SVORN2DBaseLibrary*>(e));
  }
  return out;
}

// The library's children of one type, in order.
inline std::vector<SVORN2DBaseStructure*> Children(SVORN2DBaseLibrary* library,
                                                   enumBaseEntityType type) {
  std::vector<SVORN2DBaseStructure*> out;
  if (library == nullptr) return out;
  for (int i = 0; i < library->numChildren; ++i) {
    SVORN2DBaseEntity* c = library->children[i];
    if (c != nullptr && c->GetBaseEntityType() == type)
      out.push_back(static_cast<SVORN2DBaseStructure*>(c));
  }
  return out;
}

inline std::vector<SVORN2DBaseTool*> Tools(Loaded& loaded) {
  std::vector<SVORN2DBaseTool*> out;
  for (SVORN2DBaseLibrary* library : Libraries(*loaded.doc)) {
    for (SVORN2DBaseStructure* s : Children(library, BaseEntityTool))
      out.push_back(static_cast<SVORN2DBaseTool*>(s));
  }
  return out;
}

// Every drawn entity (the children of the tools), in order.
inline std::vector<SVORN2DBaseEntity*> Drawn(Loaded& loaded) {
  std::vector<SVORN2DBaseEntity*> out;
  for (SVORN2DBaseTool* tool : Tools(loaded)) {
    for (int i = 0; i < tool->numChildren; ++i) out.push_back(tool->children[i]);
  }
  return out;
}

// The points of an entity as integers.
inline std::vector<long long> Points(SVORN2DBaseEntity* e) {
  std::vector<long long> out;
  if (e == nullptr) return out;
  for (int i = 0; i < e->numXYCoords; ++i)
    out.push_back(static_cast<long long>(e->GetXYCoord(i)));
  return out;
}

// A file object on the text with its parser open in Gerber mode (no document unless given).
struct Session {
  explicit Session(std::string const& text, CVORNBaseApplicationInterface* doc = nullptr)
      : file_(text), file(file_.c_str(), doc, nullptr) {
    EXPECT_TRUE(file.OpenParser());
    parser()->SetReadMode(GerberReadModeGerber);
  }
  CGERBER_Parser* parser() { return file.GetParser(); }
  // The next block as text; empty at the end.
  std::string NextBlock() {
    if (!parser()->ReadLineIntoBuffer()) return std::string();
    return std::string(reinterpret_cast<char const*>(parser()->LineBuffer()),
                       static_cast<size_t>(parser()->GetCurOperBufferSize()));
  }
  // Every block up to the end of the input.
  std::vector<std::string> Blocks() {
    std::vector<std::string> out;
    for (std::string b = NextBlock(); !b.empty(); b = NextBlock()) out.push_back(b);
    return out;
  }
  // Reads the next record through a Gerber record creator.
  std::unique_ptr<CGERBER_Record> NextRecord(bool* readOk = nullptr, bool* created = nullptr) {
    CGERBER_RecordCreator creator(parser(), nullptr, &file);
    CGERBER_Record* record = nullptr;
    bool ok = false;
    const bool made = creator.CreateRecordAndReadRecordData(record, ok);
    if (readOk != nullptr) *readOk = ok;
    if (created != nullptr) *created = made;
    return std::unique_ptr<CGERBER_Record>(record);
  }

  TextFile file_;
  CGERBER_File file;
};

// A parser over one block (the text is the whole block).
struct Block {
  explicit Block(std::string const& text, enumGERBER_ReadMode mode = GerberReadModeGerber)
      : session(text) {
    session.parser()->SetReadMode(mode);
    session.parser()->ReadLineIntoBuffer();
  }
  CGERBER_Parser& parser() { return *session.parser(); }
  Session session;
};

}  // namespace gerber_test
