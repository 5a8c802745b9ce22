#pragma once

#include "vorn_export.h"

// Guards the recursive walks of containers (structures, tools, libraries, apertures) against
// reference cycles and against hierarchies nested deeper than anything real: a file may name
// A -> B -> A, and a hostile one may nest thousands of levels.
//
// Each thread keeps the set of containers it has open. Opening a container that is already
// open, or opening more than kMaxOpenContainers, fails; the operation then answers its failure
// value and its parent's union simply skips it. A computation during which some guard failed
// is incomplete, so caches are only filled from computations that met no refusal.
class VORN_EXPORT CVORNContainerGuard {
 public:
  static constexpr int kMaxOpenContainers = 1024;

  explicit CVORNContainerGuard(void const* container);
  ~CVORNContainerGuard();
  CVORNContainerGuard(CVORNContainerGuard const&) = delete;
  CVORNContainerGuard& operator=(CVORNContainerGuard const&) = delete;

  // False when the container was already open on this thread or the nesting cap was reached.
  bool IsOpen() const { return open; }

  // Number of refusals on this thread so far; a computation compares it before and after.
  static unsigned long RefusalCount();
  // Counts a refusal made by a walk that keeps its open containers itself (children_box.cpp).
  static void NoteRefusal();
  // Of those, the refusals because the nesting cap was reached (a cycle's are not counted): a
  // writer that met one has left out real content below the cap.
  static unsigned long DepthRefusalCount();

  // Whether container is open on this thread now. A walk asks it before following a reference,
  // so that a reference back into the path is refused before anything is visited.
  static bool IsContainerOpen(void const* container);

  // Number of containers open on this thread now.
  static int OpenCount();

 private:
  void const* key;
  bool open = false;
};
