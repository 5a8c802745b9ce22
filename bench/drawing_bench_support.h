/*
 * Lets a drawing engine run outside the program and times KLayout on the same picture. The host
 * drops status messages, creates no documents and hands deletion to the library. The timing writes
 * a script, runs it in KLayout and parses the printed seconds.
 */
#pragma once

// The drawing benchmarks' host: documents through the document library's entry points, every
// setting at its default.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "drawing_host.h"
#include "load_bench_support.h"

namespace bench {

class CBenchHost : public CVORNDrawingHost {
 public:
  explicit CBenchHost(DocumentLibrary& library_) : library(library_) {}
  void SetStatusMessage(std::string const&) override {}
  CVORNBaseApplicationInterface* CreateApplicationInterface() override { return nullptr; }
  // A null document gives false without reaching the library.
  bool DeleteApplicationInterface(CVORNBaseApplicationInterface*& doc) override {
    return doc != nullptr && library.release(&doc) != 0;
  }

 private:
  // Held by reference, so the library must outlive the host.
  DocumentLibrary& library;
};

// KLayout's save_image of the fitted view at width x height, in seconds; -1 without KLayout or
// on failure.
inline double KLayoutSaveImageSeconds(std::string const& path, int width, int height) {
  if (!Exists(std::string(kKLayoutDir) + "/klayout")) return -1;
  const std::string dir = ExecutableDirectory() + "/../bench-data";
  const std::string script = dir + "/kl_draw.py";
  if (FILE* f = std::fopen(script.c_str(), "w")) {
    // The clock starts after loading and fitting, so the figure covers save_image alone.
    std::fputs(
        "import pya, time\n"
        "lv = pya.LayoutView(); lv.load_layout(infile, True); lv.max_hier(); lv.zoom_fit()\n"
        "t = time.time(); lv.save_image(outfile, int(width), int(height)); "
        "print(\"save_image_s %.3f\" % (time.time() - t))\n",
        f);
    std::fclose(f);
  }
  const Run run = RunKLayoutTool("klayout", {"-b", "-r", script, "-rd", "infile=" + path, "-rd",
                                             "outfile=" + dir + "/kl.png", "-rd",
                                             "width=" + std::to_string(width), "-rd",
                                             "height=" + std::to_string(height)});
  const size_t at = run.out.find("save_image_s ");
  if (run.status != 0 || at == std::string::npos) return -1;
  // 13 is the length of the marker with its trailing space: "save_image_s 1.250" is parsed from
  // the 1 and gives 1.25.
  return std::strtod(run.out.c_str() + at + 13, nullptr);
}

}  // namespace bench
