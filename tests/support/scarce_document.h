#pragma once

// A document that can make only so many entities, as one whose memory runs out: each
// Create2DEntity after the allowance answers null, as the document's own allocation does then.

#include <atomic>

#include "document.h"

namespace test_support {

class CScarceDocument : public CVORN2DApplicationInterface {
 public:
  explicit CScarceDocument(int allowed) : left(allowed) {}
  SVORN2DBaseEntity* Create2DEntity(enumBaseEntityType type) override {
    if (left.fetch_sub(1) <= 0) return nullptr;
    ++made;
    return CVORN2DApplicationInterface::Create2DEntity(type);
  }

  // The entities it made.
  std::atomic<int> made{0};

 private:
  std::atomic<int> left;
};

}  // namespace test_support
