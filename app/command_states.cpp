/*
 * Both lookups answer null and the computation answers value-initialized states, whatever the
 * input.
 */
#include "command_states.h"

SVORNToolState const* SVORNCommandStates::FindTool(int) const { return nullptr; }
SVORNMenuItemState const* SVORNCommandStates::FindMenuItem(int) const { return nullptr; }
SVORNCommandStates ComputeCommandStates(SVORNCommandStateInput const&) { return {}; }
