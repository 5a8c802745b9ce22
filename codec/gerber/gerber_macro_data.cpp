/*
 * Reads the body of one aperture macro from the parser's blocks into a list of primitives, and
 * builds an aperture entity from that list for each definition that asks. Reading goes block by
 * block and joins a primitive spread over several lines before that primitive reads itself. Making
 * an instance charges the file's shared macro budget first, then evaluates the primitives in order
 * against a copy of the modifiers. If a clear primitive is found and the budget allows, the shapes
 * pass through scratch documents and polygon Booleans; otherwise, or when that pass fails, they
 * are taken uncut. The shapes belong to the running call until the finished aperture takes them
 * over.
 */
#include "gerber_macro_data.h"

#include <cstring>

#include "aperture.h"
#include "application_interface.h"
#include "gerber_apertures.h"
#include "gerber_file.h"
#include "gerber_macro_primitives.h"
#include "gerber_parser.h"
#include "vorn_convert_params.h"

namespace {

using Entities = std::vector<SVORN2DBaseEntity*>;

bool IsLineEnd(unsigned char c) { return c == '\r' || c == '\n'; }

// The current block's text without the line end it may close with.
std::string BlockText(CGERBER_Parser* parser) {
  int n = parser->GetCurOperBufferSize();
  unsigned char const* line = parser->LineBuffer();
  while (n > 0 && IsLineEnd(line[n - 1])) --n;
  return std::string(reinterpret_cast<char const*>(line), static_cast<size_t>(n));
}

bool BeginsWithPercent(CGERBER_Parser* parser) {
  unsigned char c = 0;
  return parser->ReadByte(c, 0, false) && c == '%';
}

// A scratch document of the file's document, returned to it when the holder goes.
class CScratchDocument {
 public:
  explicit CScratchDocument(CGERBER_File* f) : file(f), doc(f->CreateNewLocalApplicationInterface()) {}
  ~CScratchDocument() { Reset(); }
  CScratchDocument(CScratchDocument const&) = delete;
  CScratchDocument& operator=(CScratchDocument const&) = delete;
  // Setting doc to null keeps a second Reset, or the destructor after a Reset, from handing the
  // same document back twice.
  void Reset() {
    if (doc != nullptr) file->DeleteLocalApplicationInterface(doc);
    doc = nullptr;
  }
  // Replaces the document with a new one; false when none can be made.
  bool Renew() {
    // The old document is given up before the new one is asked for, so its contents are gone even
    // when this returns false.
    Reset();
    doc = file->CreateNewLocalApplicationInterface();
    return doc != nullptr;
  }
  CVORNBaseApplicationInterface* get() const { return doc; }
  CVORNBaseApplicationInterface* operator->() const { return doc; }
  explicit operator bool() const { return doc != nullptr; }

 private:
  CGERBER_File* file;
  CVORNBaseApplicationInterface* doc;
};

// The record of one conversion: every main entity of input into output.
SConvertParams Params(CVORNBaseApplicationInterface* input, CVORNBaseApplicationInterface* other,
                      CVORNBaseApplicationInterface* output, unsigned long flags) {
  SConvertParams p;
  p.interfaceA = input;
  p.interfaceB = other;
  p.flags = flags;
  p.minimumSize = 0.0;
  p.outputInterface = output;
  p.forceLayer = false;
  p.forcedLayer = -1;
  return p;
}

constexpr unsigned long kUniteFlat = VORN_CONVERT_SAVE_MARK | VORN_CONVERT_FLATTEN | VORN_CONVERT_UNION;
constexpr unsigned long kFlat = VORN_CONVERT_SAVE_MARK | VORN_CONVERT_FLATTEN;

// The conversions' results are not looked at: an empty result (a clear shape that cuts
// everything, or nothing yet to cut) also reports false.
void Convert(CScratchDocument const& input, CScratchDocument const& output, unsigned long flags) {
  SConvertParams p = Params(input.get(), nullptr, output.get(), flags);
  input->ConvertData(&p);
}

}  // namespace

CGERBER_ApertureMacroData::CGERBER_ApertureMacroData(CGERBER_Parser* p, CGERBER_File* f)
    : parser(p), file(f) {
  InitializeVariables();
}

CGERBER_ApertureMacroData::~CGERBER_ApertureMacroData() { primitives.clear(); }

bool CGERBER_ApertureMacroData::ReadData() {
  if (parser == nullptr || file == nullptr) return false;
  // "%AM" (or "AM") and the name.
  parser->GetRecordType(0, true);
  name.clear();
  if (!parser->ReadString(name, -1, true)) return false;
  for (;;) {
    // Taken before each read, so that the block that turns out to begin with "%" can be given back
    // whole.
    const long long position = parser->GetFilePosition();
    if (!parser->ReadLineIntoBuffer()) return false;
    unsigned char c = 0;
    if (!parser->ReadByte(c, -1, false)) return false;
    if (c == '%') {
      // The record reader reads the closing block again.
      return parser->SetFilePosition(position) == position;
    }
    std::unique_ptr<CGERBER_AperturePrimitive_Base> primitive = CreateAperturePrimitive(parser, file);
    if (primitive == nullptr) continue;  // comments and other blocks are passed over
    // The join rewrites the parser's current block, so it has to run before the primitive reads
    // itself. A primitive that is too long or cannot be read is left out, and the macro goes on
    // without it.
    if (!JoinContinuationLines()) continue;
    if (primitive->ReadData()) primitives.push_back(std::move(primitive));
  }
}

bool CGERBER_ApertureMacroData::JoinContinuationLines() {
  const int length = parser->GetCurOperBufferSize();
  // A block that ends in "*" is left as it is, cursor included. One that ends in "*" and a line
  // end goes on below, where the loop does not run and the text is written back without the line
  // end.
  if (length > 0 && parser->LineBuffer()[length - 1] == '*') return true;
  std::string joined = BlockText(parser);
  bool fits = true;
  while (joined.empty() || joined.back() != '*') {
    const long long position = parser->GetFilePosition();
    // When the input ends here, or a "%" block comes next, the text gathered so far is still used,
    // although it has no closing "*".
    if (!parser->ReadLineIntoBuffer()) break;
    if (BeginsWithPercent(parser)) {
      // The end of the body; it is read again by the body loop.
      parser->SetFilePosition(position);
      break;
    }
    const std::string more = BlockText(parser);
    // With 4000 characters joined, 95 more make 4095 and are kept; 96 more make 4096 and drop the
    // primitive.
    if (joined.size() + more.size() > static_cast<size_t>(kMaxJoinedPrimitive)) {
      // Too long: the rest is consumed but not kept, and the primitive is dropped.
      fits = false;
      // Empty text keeps the loop running, so the later pieces are gathered only to find the
      // closing "*"; fits stays false whatever they hold.
      joined.clear();
      if (!more.empty() && more.back() == '*') break;
      continue;
    }
    joined += more;
  }
  if (!fits) return false;
  // Looking ahead has overwritten the parser's buffer, so the text, its length and the cursor are
  // all put back to make the joined primitive look like one block just read.
  std::memcpy(parser->LineBuffer(), joined.data(), joined.size());
  parser->SetLineLength(static_cast<int>(joined.size()));
  parser->SetCurOperBufPosition(0);
  return true;
}

// A worst case worked out from the primitive types alone, before anything is made: one thermal,
// two plain shapes and an assignment cost 4 + 2 + 0 = 6.
int64_t CGERBER_ApertureMacroData::ShapeCost() const {
  int64_t cost = 0;
  for (auto const& p : primitives) {
    switch (p->GetApertureType()) {
      case GerberPrimitiveMoire: cost += 2 * kGerberMacroMoireMaxRings + 2; break;
      case GerberPrimitiveThermal: cost += 4; break;
      case GerberPrimitiveOperation:
      case GerberPrimitiveEndOfFile: break;
      default: cost += 1; break;
    }
  }
  return cost;
}

SVORN2DBaseAperture* CGERBER_ApertureMacroData::CreateAperture(int code,
                                                               CGERBER_Aperture_Macro* aperture) {
  if (file == nullptr || aperture == nullptr || aperture->macroName != name) return nullptr;
  SGERBER_MacroBudget& budget = file->GetMacroBudget();
  const int64_t cost = ShapeCost();
  // Compared with what is left rather than added to what is spent: with 5 shapes left, a cost of 6
  // is refused and nothing is charged.
  if (cost > budget.shapeLimit - budget.shapes) return nullptr;
  // Charged before any shape exists and not given back, even if the instance turns out empty or
  // fails.
  budget.shapes += cost;
  // Assignments change only this copy.
  std::vector<double> variables = aperture->parameters;
  Entities entities;
  bool made = false;
  if (DoesZeroExposureExist(variables) &&
      static_cast<int64_t>(primitives.size()) <= budget.booleanPrimitiveLimit &&
      budget.booleanPasses < budget.booleanPassLimit) {
    // Counted in primitives, not instances. The test above looks only at what was spent before, so
    // with 99 of 100 spent a macro of 10 still runs and brings the count to 109; the next instance
    // takes the plain pass.
    budget.booleanPasses += static_cast<int64_t>(primitives.size());
    made = CreateEntitiesWithZeroExposures(entities, variables);
  }
  // The plain pass: also the fallback of a failed Boolean pass, with clear shapes drawn dark.
  if (!made) CreateEntitiesWithoutZeroExposures(entities, variables);
  auto dropAll = [this, &entities] {
    for (SVORN2DBaseEntity* e : entities) file->DeleteBaseEntity(e);
  };
  if (entities.empty()) return nullptr;
  auto* result = static_cast<SVORN2DBaseAperture*>(file->CreateBaseEntity(BaseEntityAperture));
  SVORN2DBaseEntity** shapes =
      result != nullptr
          ? file->CreateArrayOfEntityPointers(static_cast<int>(entities.size()), BaseEntityNone)
          : nullptr;
  // Reached when either the aperture or its array could not be made; the shapes still belong to
  // this call and must be deleted with the aperture.
  if (shapes == nullptr) {
    SVORN2DBaseEntity* e = result;
    if (e != nullptr) file->DeleteBaseEntity(e);
    dropAll();
    return nullptr;
  }
  result->SetSubType(Aperture2DTypePhotoplotter);
  const std::string apertureName = "ADD" + std::to_string(code) + "_" + name;
  result->CopyString(result->name, apertureName.c_str());
  // From here the aperture holds the shapes; the vector is simply left behind, and deleting its
  // entities now would leave dangling pointers in the array.
  for (size_t i = 0; i < entities.size(); ++i) shapes[i] = entities[i];
  result->shapes = shapes;
  result->numShapes = static_cast<int32_t>(entities.size());
  return result;
}

bool CGERBER_ApertureMacroData::DoesZeroExposureExist(std::vector<double>& variables) {
  for (auto const& p : primitives) {
    if (p->GetExposure(variables) == 0) return true;
  }
  return false;
}

bool CGERBER_ApertureMacroData::CreateEntitiesWithoutZeroExposures(Entities& entities,
                                                                   std::vector<double>& variables) {
  // Primitives that give no entity, such as assignments, are still called, because they may change
  // the variables that later primitives read.
  for (auto const& p : primitives) {
    if (SVORN2DBaseEntity* e = p->CreateBaseEntity(variables)) entities.push_back(e);
  }
  return true;
}

// Works through the primitives in file order, keeping the area so far in result. For dark D1,
// clear C1, dark D2, result becomes D1, then D1 - C1, then that united with D2, so C1 does not cut
// D2. Every return of false comes before the first push_back, which lets the caller start the
// plain pass with an empty list.
bool CGERBER_ApertureMacroData::CreateEntitiesWithZeroExposures(Entities& entities,
                                                                std::vector<double>& variables) {
  if (file == nullptr) return false;
  // R: the united dark shapes so far minus the clear shapes after them.
  CScratchDocument result(file);
  if (!result) return false;
  for (auto const& p : primitives) {
    SVORN2DBaseEntity* e = p->CreateBaseEntity(variables);
    if (e == nullptr) continue;  // assignments, the end of file, failures
    CScratchDocument dark(file), clear(file);
    bool ok = dark && clear;
    if (ok && p->GetExposure(variables) != 0) {
      ok = result->AddEntity(e, VORNEntityCategoryMain);
      // A null e records that a document has taken the entity; one still set below was refused and
      // must be deleted here.
      if (ok) e = nullptr;
    } else if (ok) {
      CScratchDocument shape(file);
      ok = shape && shape->AddEntity(e, VORNEntityCategoryMain);
      if (ok) {
        e = nullptr;
        Convert(shape, clear, kUniteFlat);
      }
    }
    if (e != nullptr) file->DeleteBaseEntity(e);
    if (!ok) return false;
    // The area has to be copied into dark before Renew discards it, since result is also where the
    // difference is written. After a dark primitive, clear is empty and there is nothing to
    // subtract.
    Convert(result, dark, kUniteFlat);
    if (!result.Renew()) return false;
    SConvertParams difference =
        Params(dark.get(), clear.get(), result.get(), VORN_CONVERT_A_MINUS_B);
    dark->DoBooleanOnPolygons(&difference);
  }
  CScratchDocument flat(file);
  if (!flat) return false;
  Convert(result, flat, kFlat);
  result.Reset();
  const int n = flat->GetNumEntities(VORNEntityCategoryMain);
  // Clear shapes may have cut everything away. That counts as success, so the caller makes no
  // aperture instead of falling back to drawing the clear shapes dark.
  if (n < 1) return true;
  std::vector<SVORNBaseEntity*> made(static_cast<size_t>(n), nullptr);
  if (!flat->GetEntities(n, made.data(), VORNEntityCategoryMain)) return false;
  for (SVORNBaseEntity* e : made) {
    if (auto* shape = dynamic_cast<SVORN2DBaseEntity*>(e)) entities.push_back(shape);
  }
  // The shapes now belong to the caller, so flat must let go of them before its holder returns the
  // document.
  flat->RemoveAllBaseEntities(VORNEntityCategoryMain);
  return true;
}
