// Fuzz target of the DXF reader and writer: every input is written to a scratch file, loaded by
// the codec into a real document, whose box and entity counts are then taken. A document that
// holds something is then saved as DXF twice: with every writer flag into the discard stream,
// and with the defaults into a second scratch file, which is read back; whatever the writer
// writes, the reader must take. Documents whose references would place more than a few hundred
// thousand entities are not saved: one iteration must stay within the fuzzer's time limit. Built only with the fuzzing build (QUILLON_FUZZ, clang's
// libFuzzer).

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "document.h"
#include "reference.h"
#include "dxf_entry.h"
#include "scratch_input.h"
#include "structure.h"

namespace {

// The children of every structure of every library, counted.
long long CountEntities(CVORN2DApplicationInterface& document) {
  long long count = 0;
  const int n = document.GetNumEntities(VORNEntityCategoryMain);
  std::vector<SVORNBaseEntity*> entities(n > 0 ? static_cast<size_t>(n) : 0, nullptr);
  if (n > 0) document.GetEntities(n, entities.data(), VORNEntityCategoryMain);
  for (SVORNBaseEntity* e : entities) {
    auto* library = dynamic_cast<SVORN2DBaseLibrary*>(e);
    if (library == nullptr) {
      ++count;
      continue;
    }
    for (int k = 0; k < library->numChildren; ++k) {
      auto* s = dynamic_cast<SVORN2DBaseStructure*>(library->children[k]);
      if (s == nullptr) __builtin_trap();  // a library holds structures only
      count += s->numChildren;
    }
  }
  return count;
}

constexpr long long kMostPlaced = 200000;

long long Capped(long long v) { return v > kMostPlaced ? kMostPlaced + 1 : v; }

// What the structure places when every reference is written in full (elements times the
// target's content), capped just above kMostPlaced. The writer's own budget allows 10^8 per
// save, far more than one fuzz iteration may take.
long long Placed(SVORN2DBaseStructure* s, std::map<SVORN2DBaseStructure*, long long>& memo,
                 std::set<SVORN2DBaseStructure*>& open) {
  if (s == nullptr || open.size() > 300 || !open.insert(s).second) return 0;
  const auto known = memo.find(s);
  if (known != memo.end()) {
    open.erase(s);
    return known->second;
  }
  long long sum = 0;
  for (int i = 0; i < s->numChildren && s->children != nullptr; ++i) {
    auto* ref = dynamic_cast<SVORN2DBaseReference*>(s->children[i]);
    long long n = 1;
    if (ref != nullptr) {
      long long elements = 1;
      if (auto* array = dynamic_cast<SVORN2DBaseArrayReference*>(ref))
        elements = static_cast<long long>(array->numCols > 0 ? array->numCols : 0) *
                   (array->numRows > 0 ? array->numRows : 0);
      auto* target = dynamic_cast<SVORN2DBaseStructure*>(ref->referencedEntity);
      const long long inner = target != nullptr ? Placed(target, memo, open) : 1;
      n = Capped(elements * (inner > 1 ? inner : 1));
    }
    sum = Capped(sum + n);
  }
  open.erase(s);
  memo[s] = sum;
  return sum;
}

bool IsSmallToWrite(CVORN2DApplicationInterface& document) {
  const int n = document.GetNumEntities(VORNEntityCategoryMain);
  std::vector<SVORNBaseEntity*> entities(n > 0 ? static_cast<size_t>(n) : 0, nullptr);
  if (n > 0) document.GetEntities(n, entities.data(), VORNEntityCategoryMain);
  std::map<SVORN2DBaseStructure*, long long> memo;
  long long total = 0;
  for (SVORNBaseEntity* e : entities) {
    auto* library = dynamic_cast<SVORN2DBaseLibrary*>(e);
    for (int k = 0; library != nullptr && k < library->numChildren; ++k) {
      std::set<SVORN2DBaseStructure*> open;
      total = Capped(total + Placed(dynamic_cast<SVORN2DBaseStructure*>(library->children[k]),
                                    memo, open));
    }
  }
  return total <= kMostPlaced;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  static std::string input = fuzz::ScratchName("dxf_fuzz", "in.dxf");
  if (!fuzz::WriteScratch(input, data, size)) return 0;
  CVORN2DApplicationInterface document;
  SDllLoadOptions load;
  load.fileName = input.data();
  load.applicationInterface = &document;
  const int result = DXFLoadFile(&load, 0);
  if (result == 0 && document.GetNumEntities(VORNEntityCategoryMain) != 0) __builtin_trap();
  double box[4];
  document.Get2DBoundingBox(4, box, 0, 0, nullptr, false);
  CountEntities(document);
  if (document.GetNumEntities(VORNEntityCategoryMain) == 0 || !IsSmallToWrite(document)) return 0;

  static std::string output = fuzz::ScratchName("dxf_fuzz", "out.dxf");
  if (output.empty()) return 0;
  SDllSaveOptions save;
  save.fileName = output.data();
  save.sourceInterface = &document;
  save.outputFileType = FileLoaderTypeDXFAscii;
  save.compression = CompressionDiscard;
  save.writeNativeShapes = save.circlesAsPolylines = save.outlinesAsLines = true;
  save.referenceMode = save.dxfClosedOutlines = save.dxfIgnoreZCoords = true;
  save.dxfTopStructuresAsBlocks = save.connectPolylines = true;
  DXFSaveFile(&save);

  SDllSaveOptions plain;
  plain.fileName = output.data();
  plain.sourceInterface = &document;
  plain.outputFileType = FileLoaderTypeDXFAscii;
  if (DXFSaveFile(&plain) == 1) {
    CVORN2DApplicationInterface again;
    SDllLoadOptions reload;
    reload.fileName = output.data();
    reload.applicationInterface = &again;
    if (DXFLoadFile(&reload, 0) != 1) __builtin_trap();  // what we write is DXF
    CountEntities(again);
  }
  return 0;
}
