#include "decoder_traverser.h"

namespace {

bool HasChildren(SVORN2DBaseStructure const& s) {
  return s.numChildren > 0 && s.children != nullptr;
}

}  // namespace

CVORNDecoderTraverser::CVORNDecoderTraverser(void* context, CVORNBaseApplicationCallback* sink)
    : reportContext(context), callback(sink), state(DecoderTraverserStateConstructed) {}

CVORNDecoderTraverser::~CVORNDecoderTraverser() = default;

bool CVORNDecoderTraverser::Traverse(int count, SVORNBaseEntity** entities, T* t) {
  state = DecoderTraverserStateTraversing;
  const bool walked = CVORN2DStructTreeTraverser::Traverse(count, entities, t);
  CreateReport();
  state = DecoderTraverserStateDone;
  return walked;
}

bool CVORNDecoderTraverser::TraverseEntity_SimpleEntity(SVORNTraversalResult&, SVORN2DBaseEntity*,
                                                        T*) {
  return true;
}

bool CVORNDecoderTraverser::CompleteReport() {
  if (reportContext == nullptr || callback == nullptr) return false;
  callback->Report(reportContext, kReportComplete, nullptr);
  return true;
}

void CVORNDecoderTraverser::SetReportTool(void* context, CVORNBaseApplicationCallback* sink) {
  reportContext = context;
  callback = sink;
}

bool CVORNDecoderTraverser::SetState(enumDecoderTraverserState value) {
  state = value;
  return true;
}

bool CVORNDecoderTraverser::CreateReport() {
  if (reportContext == nullptr || callback == nullptr) return false;
  for (auto const& [structure, node] : GetNodes()) {
    if (node == nullptr || node->nonEmpty) continue;
    const int code = HasChildren(*structure) ? kReportFilteredStructure : kReportEmptyStructure;
    callback->Report(reportContext, code, structure);
  }
  return true;
}

bool CVORNDecoderTraverser::IsToWriteStructure(SVORN2DBaseStructure* structure, unsigned long) {
  if (structure == nullptr) return false;
  if (state != DecoderTraverserStateDone) return true;
  CVORN2DStructTreeNode const* node = GetNode(structure);
  if (node != nullptr) return node->nonEmpty;
  return HasChildren(*structure);
}

int CVORNDecoderTraverser::GetNumStructuresToWrite(unsigned long flags) {
  int n = 0;
  for (auto const& entry : GetNodes()) {
    if (IsToWriteStructure(entry.first, flags)) ++n;
  }
  return n;
}

bool CVORNDecoderTraverser::GetStructuresToWrite(int count, SVORN2DBaseStructure** array,
                                                 unsigned long flags) {
  if (count <= 0 || array == nullptr || count != GetNumStructuresToWrite(flags)) return false;
  int i = 0;
  for (auto const& entry : GetNodes()) {
    if (IsToWriteStructure(entry.first, flags)) array[i++] = entry.first;
  }
  return true;
}
