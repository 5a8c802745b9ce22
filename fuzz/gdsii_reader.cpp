// Fuzz target of the GDSII reader: every input is written to a scratch file, loaded by the
// codec into a real document and, when the codec takes it, saved again with the discarding
// writer. Each input is also read with the structures on worker threads (the limits lowered so
// that any file takes that road), which must give a document of the same shape. Built only with
// the fuzzing build (QUILLON_FUZZ, clang's libFuzzer).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document.h"
#include "fuzz_support.h"
#include "gdsii_entry.h"
#include "gdsii_parallel_read.h"
#include "structure.h"

namespace {

// The input and the output each live in a scratch file that was unlinked as soon as it was
// made (fuzz_support.h), reached by the codec through its descriptor's /proc name: nothing is
// left behind, whatever way the process ends.
std::string ProcName(fuzz::ScratchFile const& file) {
  return "/proc/self/fd/" + std::to_string(file.fd());
}

fuzz::ScratchFile& InputFile() {
  static fuzz::ScratchFile file;
  return file;
}

fuzz::ScratchFile& OutputFile() {
  static fuzz::ScratchFile file;
  return file;
}

// The result, the layer count, and per main entity its type and, for a library, its structures
// and their children.
std::string Shape(int result, CVORN2DApplicationInterface& document) {
  std::string shape = std::to_string(result) + " " + std::to_string(document.GetNumLayers(0));
  const int n = document.GetNumEntities(VORNEntityCategoryMain);
  std::vector<SVORNBaseEntity*> entities(n > 0 ? static_cast<size_t>(n) : 0, nullptr);
  if (n > 0) document.GetEntities(n, entities.data(), VORNEntityCategoryMain);
  for (SVORNBaseEntity* e : entities) {
    if (e == nullptr) continue;
    shape += " " + std::to_string(e->GetBaseEntityType());
    auto* library = dynamic_cast<SVORN2DBaseLibrary*>(e);
    if (library == nullptr) continue;
    for (int k = 0; k < library->numChildren; ++k) {
      auto* s = dynamic_cast<SVORN2DBaseStructure*>(library->children[k]);
      if (s != nullptr) shape += "/" + std::to_string(s->numChildren);
    }
  }
  return shape;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  InputFile().Replace(fuzz::Bytes(data, data + size));
  std::string input = ProcName(InputFile());
  CVORN2DApplicationInterface document;
  SDllLoadOptions load;
  load.fileName = input.data();
  load.applicationInterface = &document;
  CGDSII_ParallelReader::SetLimits(1LL << 62, 1, 0);
  const int result = GDSIILoadFile(&load, 0);
  {
    CVORN2DApplicationInterface twin;
    SDllLoadOptions again;
    again.fileName = input.data();
    again.applicationInterface = &twin;
    CGDSII_ParallelReader::SetLimits(0, 3, 1);
    const int twinResult = GDSIILoadFile(&again, 0);
    if (Shape(result, document) != Shape(twinResult, twin)) __builtin_trap();
  }
  if (result != 1) return 0;
  OutputFile().Clear();
  std::string output = ProcName(OutputFile());
  SDllSaveOptions save;
  save.fileName = output.data();
  save.sourceInterface = &document;
  save.outputFileType = FileLoaderTypeGDSIIBinary;
  save.compression = CompressionDiscard;
  save.userUnit = document.GetUnit(VORNUnitUser);
  save.metersPerUnit = document.GetUnit(VORNUnitMetersPerUnit);
  save.year = 2009;
  save.month = 1;
  save.day = 2;
  GDSIISaveFile(&save);
  return 0;
}
