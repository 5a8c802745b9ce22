#pragma once

// The synthetic Gerber file of the load benchmarks, shaped like the corpus's synth_g1k.gbr:
// format 4.6 in millimetres, a 300 x 200 mm board, the macros THERM and BOXROT and apertures
// D10-D17; flashes over the seven flash apertures (an aperture select before each), D02/D01
// traces, regions of 5 to 7 vertices, G75 arcs written as 'G01*X...D02*' and
// 'G03*X...I...J...D01*', one block of flashes under clear polarity and one step-and-repeat
// block. The same options give the same bytes.

#include <string>

struct SGerberSynthOptions {
  long long flashes = 500000;
  long long traces = 350000;
  long long regions = 100000;
  long long arcs = 50000;
  // Flashes of the polarity block.
  long long polarityFlashes = 1000;
  // The polarity block is dark (the twin of the clear file) when set.
  bool darkPolarityBlock = false;
  unsigned seed = 20240601;
};

// Writes the file; false when it cannot be written.
bool WriteSynthGerber(std::string const& path, SGerberSynthOptions const& options);
