// The bird's-eye window on screen: its rectangle over the view, its zoom and pan modes, its
// other events, resizing, its toolbar across two documents, and its cursors.

#include "attached_fixture.h"

namespace {

using namespace std::chrono_literals;
using namespace quillon_attached;

}  // namespace
