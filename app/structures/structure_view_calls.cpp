/*
 * Hands the structure windows their view calls: the set installed in the service registry, or a
 * stateless stand-by whose answers are null, 0 or false, so callers need no test for a missing
 * set.
 */
#include "structure_view_calls.h"

#include "service_registry.h"

namespace {

// A view that is not there: no window, no document, nothing drawn.
class CNoViewCalls : public CVORNStructureViewCalls {
 public:
  wxWindow* GetWindow(CVORNChildCanvas*) override { return nullptr; }
  int GetViewId(CVORNChildCanvas*) override { return 0; }
  CVORNBaseApplicationInterface* GetApplicationInterface(CVORNChildCanvas*) override {
    return nullptr;
  }
  bool SetTopStructures(CVORNChildCanvas*, bool, int, SVORNBaseEntity**) override {
    return false;
  }
  int GetTopStructureCount(CVORNChildCanvas*) override { return 0; }
  bool GetTopStructures(CVORNChildCanvas*, int, SVORNBaseEntity**) override { return false; }
  void ShowChangedTopStructures(CVORNChildCanvas*) override {}
};

CNoViewCalls noView;

}  // namespace

CVORNStructureViewCalls& StructureViewCalls() {
  // Looked up on each call, so a set installed later is used from the next call on; a kept
  // reference would miss it.
  CVORNStructureViewCalls* installed = VORNServiceRegistry().GetStructureViewCalls();
  return installed != nullptr ? *installed : static_cast<CVORNStructureViewCalls&>(noView);
}
