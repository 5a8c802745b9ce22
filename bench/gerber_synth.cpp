/*
 * Writes the file section by section straight to a stdio stream: head and apertures, flashes,
 * traces, regions, arcs, the polarity block and a step-and-repeat block. One generator feeds the
 * sections in turn, so a changed count or an added draw shifts the random coordinates after it.
 * Aperture, interpolation mode and polarity carry over from one section to the next, so a section
 * cannot be moved without the selects before it.
 */
#include "gerber_synth.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// Coordinates in steps of 10^-6 mm.
constexpr int64_t kBoardX = 300000000;
constexpr int64_t kBoardY = 200000000;

class CRandom {
 public:
  // Adding 1 keeps seed 0 from giving state 0, which an xorshift generator never leaves.
  explicit CRandom(unsigned seed) : state(seed * 2654435761u + 1) {}
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<uint32_t>(state >> 11);
  }
  int64_t Below(int64_t n) { return static_cast<int64_t>(Next() % static_cast<uint64_t>(n)); }
  double Unit() { return Next() / 2097152.0 / 1048576.0; }

 private:
  uint64_t state;
};

class CWriter {
 public:
  explicit CWriter(std::FILE* f) : file(f) {}
  void Line(char const* text) { std::fputs(text, file), std::fputc('\n', file); }
  // With six decimals, 1000000 is 1 mm; d is 1 to draw, 2 to move and 3 to flash.
  void Point(int64_t x, int64_t y, int d) {
    std::fprintf(file, "X%lldY%lldD%02d*\n", static_cast<long long>(x), static_cast<long long>(y), d);
  }
  std::FILE* file;
};

}  // namespace

bool WriteSynthGerber(std::string const& path, SGerberSynthOptions const& o) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  CWriter w(f);
  CRandom r(o.seed);
  w.Line("G04 synthetic load benchmark*");
  w.Line("%FSLAX46Y46*%");
  w.Line("%MOMM*%");
  w.Line("%LPD*%");
  w.Line("%AMTHERM*7,0,0,0.8,0.5,0.1,45*%");
  w.Line("%AMBOXROT*21,1,$1,$2,0,0,$3*%");
  w.Line("%ADD10C,0.2*%");
  w.Line("%ADD11C,1.0*%");
  w.Line("%ADD12R,1.2X0.6*%");
  w.Line("%ADD13O,1.5X0.8*%");
  w.Line("%ADD14P,1.0X6X30*%");
  w.Line("%ADD15THERM*%");
  w.Line("%ADD16BOXROT,1.0X0.5X30*%");
  w.Line("%ADD17C,0.8X0.3*%");
  // Flashes, each after a select of one of the seven flash apertures.
  for (long long i = 0; i < o.flashes; ++i) {
    // D10 is left for the traces: i = 0 selects D11, 6 selects D17 and 7 is back at D11.
    std::fprintf(f, "D%d*\n", 11 + static_cast<int>(i % 7));
    w.Point(r.Below(kBoardX), r.Below(kBoardY), 3);
  }
  // Traces of 1 to 5 mm.
  w.Line("D10*");
  w.Line("G01*");
  for (long long i = 0; i < o.traces; ++i) {
    const int64_t x = r.Below(kBoardX), y = r.Below(kBoardY);
    const double angle = r.Unit() * 2 * M_PI, length = 1e6 + r.Unit() * 4e6;
    w.Point(x, y, 2);
    w.Point(x + static_cast<int64_t>(length * std::cos(angle)),
            y + static_cast<int64_t>(length * std::sin(angle)), 1);
  }
  // Regions: regular 5- to 7-gons of about 1 to 3 mm.
  for (long long i = 0; i < o.regions; ++i) {
    const int n = 5 + static_cast<int>(i % 3);
    const int64_t cx = r.Below(kBoardX), cy = r.Below(kBoardY);
    const double radius = 0.5e6 + r.Unit() * 1e6, phase = r.Unit() * 2 * M_PI;
    w.Line("G36*");
    for (int k = 0; k <= n; ++k) {
      // k % n makes the last point equal the first to the unit, so the contour closes exactly; n =
      // 5 writes one D02 and five D01.
      const double a = phase + 2 * M_PI * (k % n) / n;
      w.Point(cx + static_cast<int64_t>(radius * std::cos(a)),
              cy + static_cast<int64_t>(radius * std::sin(a)), k == 0 ? 2 : 1);
    }
    w.Line("G37*");
  }
  // Counterclockwise arcs of a quarter turn around a centre offset by I, J from the start.
  w.Line("G75*");
  for (long long i = 0; i < o.arcs; ++i) {
    const int64_t cx = r.Below(kBoardX), cy = r.Below(kBoardY);
    const double radius = 0.5e6 + r.Unit() * 2e6, a = r.Unit() * 2 * M_PI;
    const int64_t sx = cx + static_cast<int64_t>(radius * std::cos(a));
    const int64_t sy = cy + static_cast<int64_t>(radius * std::sin(a));
    const int64_t ex = cx + static_cast<int64_t>(radius * std::cos(a + M_PI / 2));
    const int64_t ey = cy + static_cast<int64_t>(radius * std::sin(a + M_PI / 2));
    // Back to linear mode for the move, since the arc before left G03 in force.
    std::fprintf(f, "G01*X%lldY%lldD02*\n", static_cast<long long>(sx), static_cast<long long>(sy));
    std::fprintf(f, "G03*X%lldY%lldI%lldJ%lldD01*\n", static_cast<long long>(ex),
                 static_cast<long long>(ey), static_cast<long long>(cx - sx),
                 static_cast<long long>(cy - sy));
  }
  w.Line(o.darkPolarityBlock ? "%LPD*%" : "%LPC*%");
  w.Line("D11*");
  for (long long i = 0; i < o.polarityFlashes; ++i) w.Point(r.Below(kBoardX), r.Below(kBoardY), 3);
  w.Line("%LPD*%");
  // Three by two copies 10 mm apart: the flash at 1, 1 mm appears at x 1, 11, 21 and y 1, 11.
  w.Line("%SRX3Y2I10.0J10.0*%");
  w.Line("D12*");
  w.Point(1000000, 1000000, 3);
  w.Line("%SR*%");
  w.Line("M02*");
  const bool ok = std::ferror(f) == 0;
  // fclose comes first so that the file is closed even after a write error; a failed last flush
  // counts as well.
  return std::fclose(f) == 0 && ok;
}
