// GDSII files saved as Gerber (layout-probe --flatten --native-shapes: the meander's path is a
// polyline, which only the native shapes write) and read back by KLayout's Gerber import
// through a PCB project file: the merged area stays the one KLayout finds in the GDSII file
// (peer-oracles/klayout-0.28.5_layout_stats.tsv), within 0.5 %. The nanometre steps of GDSII
// are no decimal step of the inch: this checks that they are scaled. Skipped without klayout,
// the corpus, and in the sanitizer build.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "gerbv_pictures.h"

namespace {

using namespace gerbv_pictures;

constexpr char kKlayout[] = "/usr/bin/klayout";

void WriteText(std::string const& path, std::string const& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string Project(std::string const& gerber) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<pcb-project><invert-negative-layers>false</invert-negative-layers><border>5000</border>\n"
         "<free-layer-mapping>true</free-layer-mapping><layout-layers><layout-layer>1/0</layout-layer>"
         "</layout-layers>\n"
         "<mounting>top</mounting><num-metal-layers>0</num-metal-layers><num-via-types>0</num-via-types>\n"
         "<artwork-files></artwork-files><drill-files></drill-files><free-files><free-file>\n"
         "<filename>" + gerber + "</filename><layout-layers><index>0</index></layout-layers>"
         "</free-file></free-files>\n"
         "<reference-points></reference-points><explicit-trans>r0 *1 0,0</explicit-trans>"
         "<layer-properties-file/>\n"
         "<num-circle-points>-1</num-circle-points><merge-flag>false</merge-flag><dbu>0.001</dbu>"
         "<cell-name>PCB</cell-name></pcb-project>\n";
}

TEST(GerberWriterKlayout, MergedAreasSurviveTheSave) {
  const std::string missing = MissingOracle(kKlayout);
  if (!missing.empty()) GTEST_SKIP() << missing;
  struct SCase {
    char const* path;
    double area;
  };
  const SCase cases[] = {{"klayout/gds/t166_au.gds.gz", 14282.57}, {"klayout/gds/meander.gds.gz", 12750}};
  gerber_test::TempPath script("area.py");
  WriteText(script.str(),
            "import pya\n"
            "ly = pya.Layout()\n"
            "ly.read(infile)\n"
            "r = pya.Region(ly.top_cells()[0].begin_shapes_rec(ly.layer(1, 0)))\n"
            "print('area %.6f' % (r.merged().area() * ly.dbu ** 2))\n");
  const std::string probe = gdsii_test::ExecutableDirectory() + "/layout-probe";
  // The two imports take a few seconds each: they run at once.
  double areas[2] = {-1, -1};
  std::string outputs[2];
  std::vector<std::thread> workers;
  for (int k = 0; k < 2; ++k) {
    workers.emplace_back([&, k] {
      gerber_test::TempPath gerber("out.gbr"), project("out.pcb");
      int status = 0;
      RunCapture(gdsii_test::Quoted(probe) + " " +
                     gdsii_test::Quoted(Corpus() + "/" + cases[k].path) + " --save " +
                     gerber.str() + " --as gerber --flatten --native-shapes",
                 status);
      if (status != 0) return;
      // The project names its files relative to its own directory, which is the output's.
      WriteText(project.str(), Project(gerber.str().substr(gerber.str().rfind('/') + 1)));
      outputs[k] = RunCapture(std::string(kKlayout) + " -b -r " + script.str() + " -rd infile=" +
                                  project.str(),
                              status);
      const size_t at = outputs[k].find("area ");
      if (at != std::string::npos) areas[k] = std::stod(outputs[k].substr(at + 5));
    });
  }
  for (std::thread& t : workers) t.join();
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(cases[k].path);
    EXPECT_NEAR(areas[k], cases[k].area, cases[k].area * 0.005) << outputs[k];
  }
}

}  // namespace
