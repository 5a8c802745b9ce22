// Partial writing: chosen structures, the layers a layer list keeps, under a library made for
// the occasion.

#include <new>
#include <vector>

#include "gdsii_file.h"
#include "gdsii_record.h"
#include "structure.h"

bool CGDSII_File::WriteFilePartially(SDllSaveOptions* options) {
  if (writer == nullptr || applicationInterface == nullptr || options == nullptr ||
      !options->savePartially)
    return false;
  traverser.SetReportTool(options->reportContext, options->callback);
  SSavePartiallyParams const& params = options->partialParams;

  // The layer filter: what the list marks as not visible is left out.
  traverser.filter = VORNPartialSaveLayerFilter(params);

  std::vector<SVORNBaseEntity*> list;
  if (params.entityCount >= 1 && params.entities != nullptr) {
    list.assign(params.entities, params.entities + params.entityCount);
  } else {
    const int n = applicationInterface->GetNumEntities(VORNEntityCategoryMain);
    if (n <= 0) return false;
    list.assign(static_cast<size_t>(n), nullptr);
    if (!applicationInterface->GetEntities(n, list.data(), VORNEntityCategoryMain)) return false;
  }
  const bool traversed =
      traverser.Traverse(static_cast<int>(list.size()), list.data(), nullptr);

  const int count = traverser.GetNumStructuresToWrite(0);
  std::vector<SVORN2DBaseStructure*> structures;
  try {
    structures.assign(static_cast<size_t>(count > 0 ? count : 0), nullptr);
  } catch (...) {
    traverser.CompleteReport();
    return false;
  }
  const bool listed = traverser.GetStructuresToWrite(count, structures.data(), 0);

  // A library of the occasion that only borrows the structures: its array is taken back before
  // it goes.
  SVORN2DBaseLibrary library;
  library.CopyString(library.name, "Structures");
  std::vector<SVORN2DBaseEntity*> children(structures.begin(), structures.end());
  library.children = children.empty() ? nullptr : children.data();
  library.numChildren = static_cast<int32_t>(children.size());

  CGDSII_RecordCreator creator(nullptr, GetWriter(), this);
  const bool header = creator.CreateRecordAndWriteRecordData(GDSII_HEADER, nullptr, nullptr);
  const bool written = creator.CreateRecordAndWriteRecordData(&library, options);
  library.children = nullptr;
  library.numChildren = 0;
  traverser.CompleteReport();
  return traversed && listed && header && written;
}
