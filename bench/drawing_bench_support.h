#pragma once

// The drawing benchmarks' host: documents through the document library's entry points, every
// setting at its default.

#include <string>

#include "drawing_host.h"
#include "load_bench_support.h"

namespace bench {

class CBenchHost : public CVORNDrawingHost {
 public:
  explicit CBenchHost(DocumentLibrary& library_) : library(library_) {}
  void SetStatusMessage(std::string const&) override {}
  CVORNBaseApplicationInterface* CreateApplicationInterface() override { return nullptr; }
  bool DeleteApplicationInterface(CVORNBaseApplicationInterface*& doc) override {
    return doc != nullptr && library.release(&doc) != 0;
  }

 private:
  DocumentLibrary& library;
};

}  // namespace bench
