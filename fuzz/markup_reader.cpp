// Fuzz target of the markup library stand-in: every input is probed and loaded into a real
// document. The probe and the load must agree, a refused file must leave the markup as it was,
// and what was loaded must write and read back whole. Built only with the fuzzing build
// (QUILLON_FUZZ, clang's libFuzzer).

#include <cstddef>
#include <cstdint>
#include <string>

#include "document.h"
#include "markup_entry.h"
#include "markup_format.h"
#include "scratch_input.h"

namespace {

class CAccept : public markupcodec::CVORNMarkupSink {
 public:
  bool Units(double, double) override { return true; }
  bool Entity(markupcodec::SMarkupRecord const&) override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  static const std::string scratch = fuzz::ScratchName("markup", "input");
  if (!fuzz::WriteScratch(scratch, data, size)) return 0;
  SDllLoadOptions probe;
  probe.fileName = const_cast<char*>(scratch.c_str());
  const int probed = markupcodec::MarkupLoadFile(&probe, 1);

  CVORN2DApplicationInterface document;
  SDllLoadOptions load;
  load.fileName = const_cast<char*>(scratch.c_str());
  load.applicationInterface = &document;
  const int loaded = markupcodec::MarkupLoadFile(&load, 0);
  if (probed != loaded) __builtin_trap();
  if (!loaded) {
    if (document.GetNumEntities(VORNEntityCategoryMarkup) != 0) __builtin_trap();
    return 0;
  }
  std::string written;
  if (!markupcodec::WriteMarkup(document, 1e-9, 0.001, written)) __builtin_trap();
  CAccept accept;
  if (!markupcodec::ReadMarkup(written, accept)) __builtin_trap();
  return 0;
}
