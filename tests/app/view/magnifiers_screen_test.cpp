// The magnifying window and the magnifying glass on screen, driven as the view's modes drive
// them, and the lifetimes of the attached windows over a larger document.

#include "attached_fixture.h"

namespace {

using namespace std::chrono_literals;
using namespace quillon_attached;

}  // namespace
