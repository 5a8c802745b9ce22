#include "boolean_wrappers.h"

#include <new>

#include "application_interface.h"
#include "bool_engine.h"
#include "polygon.h"

namespace {

// The one set of tuning values every engine runs with. Only the grid of SetDGrid takes effect
// in our engine: points are rounded to 1/1000 of a unit and meet exactly there.
void Arm(Bool_Engine& engine) {
  engine.SetMarge(0.001);
  engine.SetGrid(10000);
  engine.SetDGrid(1000);
  engine.SetCorrectionFactor(500);
  engine.SetCorrectionAber(1);
  engine.SetSmoothAber(10);
  engine.SetMaxlinemerge(1000);
  engine.SetRoundfactor(1.5);
}

// One entity's stored points as a ring of the group. EndPolygonAdd follows even when the ring
// could not be opened, so the engine never keeps a ring open across entities.
void AddRing(Bool_Engine& engine, int group, SVORN2DBaseEntity const* e) {
  if (e == nullptr || e->numXYCoords < 2) return;
  if (engine.StartPolygonAdd(group)) {
    const int n = e->numXYCoords / 2;
    for (int k = 0; k < n; ++k) engine.AddPoint(e->GetXYCoord(2 * k), e->GetXYCoord(2 * k + 1));
  }
  engine.EndPolygonAdd();
}

void AddSet(Bool_Engine& engine, int group, int count, SVORN2DBasePolygon** set) {
  if (set == nullptr) return;
  for (int i = 0; i < count; ++i) AddRing(engine, group, set[i]);
}

// Reads one result ring into a new polygon of output, closed by a copy of its first point, and
// hands it to output's main list. False when the polygon could not be made, stored or handed
// over; a polygon that was made is then not left behind.
bool StoreRing(Bool_Engine& engine, int n, CVORNBaseApplicationInterface* output) {
  const int values = 2 * n + 2;
  double* xy = new (std::nothrow) double[values]();
  if (xy == nullptr) return false;
  int read = 0;
  while (read < n && engine.PolygonHasMorePoints()) {
    xy[2 * read] = engine.GetPolygonXPoint();
    xy[2 * read + 1] = engine.GetPolygonYPoint();
    ++read;
  }
  engine.EndPolygonGet();
  xy[2 * n] = xy[0];
  xy[2 * n + 1] = xy[1];

  SVORN2DBaseEntity* polygon = output ? output->Create2DEntity(BaseEntityPolygon) : nullptr;
  bool stored = polygon != nullptr && polygon->SetXYCoords(values, xy);
  delete[] xy;
  if (polygon == nullptr) return false;
  if (!output->AddEntity(polygon, VORNEntityCategoryMain)) {
    SVORNBaseEntity* doomed = polygon;
    output->DeleteBaseEntity(doomed);
    return false;
  }
  return stored;
}

// Every result ring of the last operation. A ring without points is passed over; moving on is
// StartPolygonGet's job, so the loop always advances.
bool ReadResults(Bool_Engine& engine, CVORNBaseApplicationInterface* output) {
  bool result = true;
  while (engine.StartPolygonGet()) {
    const int n = engine.GetPolygonNumPoints();
    if (n <= 0 || n > (1 << 28)) {
      engine.EndPolygonGet();
      if (n > 0) result = false;  // a ring too large to store
      continue;
    }
    if (!StoreRing(engine, n, output)) result = false;
  }
  return result;
}

int OperationOf(unsigned long flags) {
  if (flags & 0x10) return BOOL_AND;
  if (flags & 0x20) return BOOL_OR;
  if (flags & 0x40) return BOOL_A_SUB_B;
  if (flags & 0x80) return BOOL_B_SUB_A;
  if (flags & 0x100) return BOOL_EXOR;
  return BOOL_AND;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// PolygonsMerger

PolygonsMerger::PolygonsMerger(int count, SVORN2DBasePolygon** polygons,
                               CVORNBaseApplicationInterface* output)
    : count(count), polygons(polygons), output(output) {}

void PolygonsMerger::ArmBoolEng(Bool_Engine& engine) { Arm(engine); }

void PolygonsMerger::AddPolygonsToBoolEng(Bool_Engine& engine) {
  AddSet(engine, GROUP_A, count, polygons);
}

bool PolygonsMerger::GetPolygonsFromBoolEng(Bool_Engine& engine) {
  return ReadResults(engine, output);
}

// A failed union reports 0, so that a save or conversion built on it fails too.
int PolygonsMerger::Merge() {
  Bool_Engine engine;
  ArmBoolEng(engine);
  AddPolygonsToBoolEng(engine);
  const bool united = engine.Do_Operation(BOOL_OR);
  const bool read = GetPolygonsFromBoolEng(engine);
  return united && read ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// CVORNBooleanEngine

CVORNBooleanEngine::CVORNBooleanEngine(CVORNBaseApplicationInterface* output, int countA,
                                       SVORN2DBasePolygon** polygonsA, int countB,
                                       SVORN2DBasePolygon** polygonsB)
    : countA(countA), polygonsA(polygonsA), countB(countB), polygonsB(polygonsB), output(output) {}

bool CVORNBooleanEngine::ArmBooleanEngine(Bool_Engine& engine) {
  Arm(engine);
  return true;
}

bool CVORNBooleanEngine::AddPolygonsToBooleanEngine(Bool_Engine& engine) {
  AddSet(engine, GROUP_A, countA, polygonsA);
  AddSet(engine, GROUP_B, countB, polygonsB);
  return true;
}

bool CVORNBooleanEngine::GetPolygonsFromBooleanEngine(Bool_Engine& engine) {
  return ReadResults(engine, output);
}

bool CVORNBooleanEngine::DoBoolean(unsigned long flags) {
  Bool_Engine engine;
  ArmBooleanEngine(engine);
  AddPolygonsToBooleanEngine(engine);
  const bool done = engine.Do_Operation(OperationOf(flags));
  const bool read = GetPolygonsFromBooleanEngine(engine);
  return done && read;
}
