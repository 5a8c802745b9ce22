/*
 * Stores the entry points that are function objects and provides the single registry instance.
 * Setters take their argument by value and move it in, replacing the earlier entry; setting an
 * empty one uninstalls it.
 */
#include "service_registry.h"

#include <utility>

namespace {
// Any kind other than convert lands in slot 0, so the index stays within the two-element array.
int SlotOf(eVORNToolKind kind) { return kind == VORN_TOOL_CONVERT ? 1 : 0; }
}  // namespace

void CVORNServiceRegistry::SetToolFactory(eVORNToolKind kind, SVORNToolFactory factory) {
  toolFactories[SlotOf(kind)] = std::move(factory);
}

SVORNToolFactory const& CVORNServiceRegistry::GetToolFactory(eVORNToolKind kind) const {
  return toolFactories[SlotOf(kind)];
}

void CVORNServiceRegistry::SetMarkupControllerFactory(FVORNMarkupControllerFactory factory) {
  markup = std::move(factory);
}

void CVORNServiceRegistry::SetPrintoutLink(FVORNPrintoutLinkFactory factory) {
  printoutLink = std::move(factory);
}

void CVORNServiceRegistry::SetPopupShower(FVORNPopupShower shower) {
  popupShower = std::move(shower);
}

void CVORNServiceRegistry::SetTopStructureChooser(FVORNTopStructureChooser chooser) {
  topStructureChooser = std::move(chooser);
}

void CVORNServiceRegistry::SetSavePicture(FVORNSavePicture entry) {
  savePicture = std::move(entry);
}

void CVORNServiceRegistry::SetSavePostScript(FVORNSavePostScript entry) {
  savePostScript = std::move(entry);
}

CVORNServiceRegistry& VORNServiceRegistry() {
  // Built on the first call, so code running during static initialization can use it too.
  static CVORNServiceRegistry registry;
  return registry;
}
