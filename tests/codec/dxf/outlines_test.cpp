// Curves and outlines as DXF gives them: elliptic arcs across parameter 0, polygon and polyface
// meshes (left out), and outlines that a save keeps outlines (a wide frame, an ELLIPSE), read
// back by ezdxf and KLayout as they read the source. The peers' checks skip without them.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dxf_test_support.h"
#include "ellipse.h"
#include "polyline.h"
#include "probe_runner.h"

namespace dxf_test {
namespace {

using gdsii_test::Quoted;

constexpr double kTwoPi = 6.283185307179586;

bool HasEzdxf() {
  return FileExists("/usr/bin/python3") &&
         std::system("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null") == 0;
}

bool HasKLayout() { return FileExists("/usr/bin/klayout"); }

// Runs a Python program with ezdxf; what it prints.
std::string Ezdxf(std::string const& program) {
  TempPath script("ezdxf.py");
  WriteText(script.path(), "import ezdxf, sys\n" + program);
  return gdsii_test::RunCommand("/usr/bin/python3 " + Quoted(script.path()) + " 2>&1").out;
}

// Writes the source drawing as ezdxf makes it (a new R2000 drawing d, the program adds to it),
// a whole file the peers read as they read others; without ezdxf, the same drawing as text.
void WriteSource(std::string const& path, std::string const& program, std::string const& text) {
  if (HasEzdxf())
    Ezdxf("d = ezdxf.new('R2000')\n" + program + "d.saveas(" + Quoted(path) + ")\n");
  if (!FileExists(path) || ReadText(path).empty()) WriteText(path, text);
}

// Saves the file through layout-probe as the format; the probe's summary (empty on failure).
std::string Save(std::string const& in, std::string const& out, std::string const& format) {
  const gdsii_test::ProbeRun run =
      gdsii_test::RunCommand(Quoted(gdsii_test::ProbePath()) + " " + Quoted(in) + " --save " +
                             Quoted(out) + " --as " + format + " 2>&1");
  return run.status == 0 ? run.out : std::string();
}

// The "bbox" line of layout-probe's summary of a file: xmin, ymin, xmax, ymax.
std::vector<double> ProbeBox(std::string const& path) {
  std::istringstream in(gdsii_test::RunCommand(Quoted(gdsii_test::ProbePath()) + " " +
                                               Quoted(path) + " 2>&1")
                            .out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("bbox ", 0) != 0) continue;
    std::istringstream values(line.substr(5));
    std::vector<double> box(4, 0.0);
    for (double& v : box) values >> v;
    return box;
  }
  return {};
}

// ezdxf's add_ellipse((0, 0), major_axis=(10, 0), ratio=1, start_param=5.5, end_param=0.5) on
// layer ARC, as DXF text.
std::string ArcAcrossZero() {
  return InEntities(Dxf()
                        .Zero("ELLIPSE")
                        .G(8, "ARC")
                        .G(10, 0.0).G(20, 0.0).G(30, 0.0)
                        .G(11, 10.0).G(21, 0.0).G(31, 0.0)
                        .G(40, 1.0).G(41, 5.5).G(42, 0.5)
                        .text);
}

TEST(DxfEllipticArcs, AcrossParameterZeroTheyAreTheShortArcThroughPlusX) {
  TempPath source("arc_source.dxf");
  WriteSource(source.path(),
              "d.modelspace().add_ellipse((0, 0), major_axis=(10, 0), ratio=1, start_param=5.5, "
              "end_param=0.5, dxfattribs={'layer': 'ARC'})\n",
              ArcAcrossZero());

  // Read: the end a turn on from 0.5, 1.28 rad after the start.
  auto loaded = LoadFile(source.path());
  ASSERT_EQ(loaded->result, 1);
  auto* arc = dynamic_cast<SVORN2DBaseEllipticArc*>(loaded->Entity(0));
  ASSERT_NE(arc, nullptr);
  EXPECT_DOUBLE_EQ(arc->GetStartParameter(), 5.5);
  EXPECT_NEAR(arc->GetEndParameter() - arc->GetStartParameter(), 0.5 + kTwoPi - 5.5, 1e-12);

  // Saved as DXF and as GDSII: every point right of x = 10 cos 0.78 = 7.09 (the complement
  // would reach x = -10), and the arc reaches x = 10.
  for (char const* format : {"dxf", "gdsii"}) {
    SCOPED_TRACE(format);
    TempPath saved(std::string("arc_saved.") + (format[0] == 'd' ? "dxf" : "gds"));
    ASSERT_NE(Save(source.path(), saved.path(), format), "");
    const std::vector<double> box = ProbeBox(saved.path());
    ASSERT_EQ(box.size(), 4u);
    EXPECT_GT(box[0], 0.7 * box[2]);
    EXPECT_GT(box[2], 0.0);
    if (format[0] == 'd') {
      auto back = LoadFile(saved.path());
      SVORN2DBaseEntity* line = back->Entity(0);
      ASSERT_NE(line, nullptr);
      const std::vector<double> xy = XY(line);
      ASSERT_GE(xy.size(), 4u);
      for (size_t i = 0; i + 1 < xy.size(); i += 2) EXPECT_GT(xy[i], 7.0) << i;
      EXPECT_NEAR(xy[0], 10 * std::cos(5.5), 1e-9);
      EXPECT_NEAR(xy[xy.size() - 2], 10 * std::cos(0.5), 1e-9);
    }
  }
  // ezdxf reads the vertices of our DXF save on the +x side as well.
  if (HasEzdxf()) {
    TempPath saved("arc_peer.dxf");
    ASSERT_NE(Save(source.path(), saved.path(), "dxf"), "");
    const std::string xs = Ezdxf("d = ezdxf.readfile(" + Quoted(saved.path()) + ")\n"
                                 "print(min(v.dxf.location.x for e in d.modelspace()\n"
                                 "          if e.dxftype() == 'POLYLINE' for v in e.vertices))\n");
    EXPECT_GT(std::atof(xs.c_str()), 7.0) << xs;
  }
}

// A pyramid as a polyface mesh (five vertices, four faces) and a 3 x 3 polygon mesh, away from
// the origin, beside a LINE: only the LINE is read, and nothing reaches (0, 0).
std::string Meshes() {
  Dxf d;
  d.Zero("POLYLINE").G(8, "MESH").I(66, 1).G(10, 0.0).G(20, 0.0).G(30, 0.0).I(70, 64).I(71, 5)
      .I(72, 4);
  const double apex[5][3] = {{100, 100, 0}, {110, 100, 0}, {110, 110, 0}, {100, 110, 0},
                             {105, 105, 10}};
  for (auto const& v : apex)
    d.Zero("VERTEX").G(8, "MESH").G(10, v[0]).G(20, v[1]).G(30, v[2]).I(70, 192);
  const int faces[4][3] = {{1, 2, 5}, {2, 3, 5}, {3, 4, 5}, {4, 1, 5}};
  for (auto const& f : faces) {
    // Face records carry no point of their own: a reader that took them would reach (0, 0).
    d.Zero("VERTEX").G(8, "MESH").G(10, 0.0).G(20, 0.0).G(30, 0.0).I(70, 128).I(71, f[0])
        .I(72, f[1]).I(73, f[2]);
  }
  d.Zero("SEQEND").G(8, "MESH");
  d.Zero("POLYLINE").G(8, "MESH").I(66, 1).G(10, 0.0).G(20, 0.0).G(30, 0.0).I(70, 16).I(71, 3)
      .I(72, 3);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      d.Zero("VERTEX").G(8, "MESH").G(10, 120.0 + i).G(20, 100.0 + j).G(30, double(i * j))
          .I(70, 64);
  }
  d.Zero("SEQEND").G(8, "MESH");
  d.Line(200, 200, 210, 210, "LINES");
  return InEntities(d.text);
}

TEST(DxfMeshes, PolygonAndPolyfaceMeshesAreLeftOut) {
  std::vector<std::string> sources = {Meshes()};
  if (HasEzdxf()) {
    TempPath made("meshes_ezdxf.dxf");
    Ezdxf("d = ezdxf.new('R2000')\nm = d.modelspace()\n"
          "p = m.add_polyface(dxfattribs={'layer': 'MESH'})\n"
          "p.append_faces([[(100, 100, 0), (110, 100, 0), (105, 105, 10)],\n"
          "                [(110, 100, 0), (110, 110, 0), (105, 105, 10)],\n"
          "                [(110, 110, 0), (100, 110, 0), (105, 105, 10)],\n"
          "                [(100, 110, 0), (100, 100, 0), (105, 105, 10)]])\n"
          "g = m.add_polymesh((3, 3), dxfattribs={'layer': 'MESH'})\n"
          "for i in range(3):\n    for j in range(3):\n"
          "        g.set_mesh_vertex((i, j), (120 + i, 100 + j, i * j))\n"
          "m.add_line((200, 200), (210, 210), dxfattribs={'layer': 'LINES'})\n"
          "d.saveas(" + Quoted(made.path()) + ")\n");
    const std::string text = ReadText(made.path());
    EXPECT_FALSE(text.empty());
    if (!text.empty()) sources.push_back(text);
  }
  for (std::string const& text : sources) {
    auto loaded = LoadText(text);
    ASSERT_EQ(loaded->result, 1);
    ASSERT_EQ(loaded->NumEntities(), 1);
    EXPECT_EQ(loaded->LayerName(loaded->Entity(0)), "LINES");
    double box[4] = {};
    ASSERT_TRUE(loaded->ExactBox(box));
    EXPECT_EQ(box[0], 200.0);
    EXPECT_EQ(box[1], 200.0);
  }
}

// A title block's frame (a closed LWPOLYLINE of constant width 2) and an outline ellipse.
std::string TitleBlock() {
  Dxf d;
  d.Zero("LWPOLYLINE").G(100, "AcDbEntity").G(8, "FRAME").G(100, "AcDbPolyline").I(90, 4).I(70, 1).G(43, 2.0);
  for (auto const& [x, y] : {std::pair{0.0, 0.0}, {420.0, 0.0}, {420.0, 297.0}, {0.0, 297.0}})
    d.G(10, x).G(20, y);
  d.Zero("ELLIPSE").G(100, "AcDbEntity").G(8, "ELL").G(100, "AcDbEllipse").G(10, 100.0).G(20, 100.0).G(30, 0.0).G(11, 50.0).G(21, 0.0)
      .G(31, 0.0).G(40, 0.5).G(41, 0.0).G(42, kTwoPi);
  return InEntities(d.text);
}

TEST(DxfOutlines, AFrameAndAnEllipseStayOutlines) {
  TempPath source("title_block.dxf"), saved("title_block_saved.dxf");
  WriteSource(source.path(),
              "m = d.modelspace()\n"
              "m.add_lwpolyline([(0, 0), (420, 0), (420, 297), (0, 297)], close=True,\n"
              "                 dxfattribs={'layer': 'FRAME', 'const_width': 2})\n"
              "m.add_ellipse((100, 100), major_axis=(50, 0), ratio=0.5, dxfattribs={'layer': 'ELL'})\n",
              TitleBlock());
  auto loaded = LoadFile(source.path());
  ASSERT_EQ(loaded->result, 1);
  auto* frame = dynamic_cast<SVORN2DBasePolyline*>(loaded->Entity(0));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->width, 2.0);
  auto* ellipse = dynamic_cast<SVORN2DBaseEllipse*>(loaded->Entity(1));
  ASSERT_NE(ellipse, nullptr);
  EXPECT_FALSE(ellipse->filled);

  ASSERT_NE(Save(source.path(), saved.path(), "dxf"), "");
  auto back = LoadFile(saved.path());
  ASSERT_EQ(back->NumEntities(), 2);
  // The frame comes back as the same wide line; the ellipse as the open line of its outline.
  auto* frameBack = dynamic_cast<SVORN2DBasePolyline*>(back->Entity(0));
  ASSERT_NE(frameBack, nullptr);
  EXPECT_EQ(frameBack->width, 2.0);
  EXPECT_EQ(XY(frameBack), XY(frame));
  EXPECT_EQ(back->Entity(1)->GetBaseEntityType(), BaseEntityPolyline);

  if (HasEzdxf()) {
    // ezdxf: one entity per layer on both sides, the frame closed with its width.
    const std::string program =
        "for path in sys.argv[1:]:\n"
        "    d = ezdxf.readfile(path)\n"
        "    for e in d.modelspace():\n"
        "        closed = e.closed if e.dxftype() == 'LWPOLYLINE' else (\n"
        "            e.is_closed if e.dxftype() == 'POLYLINE' else '-')\n"
        "        width = (e.dxf.get('const_width', 0) if e.dxftype() == 'LWPOLYLINE' else\n"
        "                 e.dxf.get('default_start_width', 0) if e.dxftype() == 'POLYLINE' else 0)\n"
        "        print(e.dxf.layer, closed if e.dxf.layer == 'FRAME' else '', width)\n"
        "    print('--')\n";
    TempPath script("ezdxf_counts.py");
    WriteText(script.path(), "import ezdxf, sys\n" + program);
    const std::string out =
        gdsii_test::RunCommand("/usr/bin/python3 " + Quoted(script.path()) + " " +
                               Quoted(source.path()) + " " + Quoted(saved.path()) + " 2>&1")
            .out;
    const size_t split = out.find("--\n");
    ASSERT_NE(split, std::string::npos) << out;
    EXPECT_EQ(out.substr(0, split), "FRAME True 2.0\nELL  0\n");
    EXPECT_EQ(out.substr(split + 3), "FRAME True 2.0\nELL  0\n--\n");
  }
  if (HasKLayout()) {
    // KLayout: the frame's merged area and the ellipse's (none: a curve) as in the source.
    TempPath listing("klayout.list");
    WriteText(listing.path(), source.path() + " 1 0.001 area\n" + saved.path() + " 1 0.001 area\n");
    const std::string out =
        gdsii_test::RunCommand("QT_QPA_PLATFORM=offscreen klayout -b -rd list=" +
                               Quoted(listing.path()) + " -r " +
                               Quoted(std::string(QUILLON_SOURCE_DIR) +
                                      "/tests/codec/dxf/klayout_check.py") +
                               " 2>/dev/null")
            .out;
    std::map<std::string, std::map<std::string, double>> areas;
    std::string file;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("file ", 0) == 0) file = line.substr(5);
      if (line.rfind("area ", 0) != 0) continue;
      std::istringstream fields(line.substr(5));
      std::string layer;
      double area = 0;
      fields >> layer >> area;
      areas[file][layer] = area;
    }
    ASSERT_EQ(areas.size(), 2u) << out;
    auto const& theirs = areas[source.path()];
    auto const& ours = areas[saved.path()];
    ASSERT_EQ(theirs.count("FRAME"), 1u) << out;
    EXPECT_GT(theirs.at("FRAME"), 2800.0);
    EXPECT_NEAR(ours.at("FRAME"), theirs.at("FRAME"), 1e-6 * theirs.at("FRAME")) << out;
    EXPECT_EQ(ours.at("ELL"), theirs.at("ELL")) << out;
  }
}

}  // namespace
}  // namespace dxf_test
