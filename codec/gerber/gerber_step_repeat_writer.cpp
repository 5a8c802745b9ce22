// The write half of the step-and-repeat record: references written in place, element by
// element, or as one SR block.
//
// An SR block repeats its content in the +x and +y directions only, so an array goes into one
// only when its column step is (a, 0) with a > 0 and its row step (0, b) with b > 0 (each
// within 1e-9 relative; a single column or row has no step to check); a leftward run, a skewed
// lattice, a rotated or mirrored array goes element by element. No SR block is written inside
// another, nor into an Excellon program.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "container_guard.h"
#include "excellon_records.h"
#include "gerber_file.h"
#include "gerber_flash_cache.h"
#include "gerber_step_repeat.h"
#include "gerber_write_support.h"
#include "gerber_writer.h"
#include "output_count.h"
#include "point.h"
#include "polyline.h"
#include "reference.h"
#include "structure.h"
#include "transformation.h"

namespace {

// The structure (or tool) a reference writes, when it has children.
SVORN2DBaseStructure* ReferencedContent(SVORN2DBaseReference& reference) {
  SVORN2DBaseEntity* target = reference.referencedEntity;
  if (target == nullptr) return nullptr;
  const int type = target->GetBaseEntityType();
  if (type != BaseEntityStructure && type != BaseEntityTool) return nullptr;
  auto* structure = static_cast<SVORN2DBaseStructure*>(target);
  return structure->numChildren > 0 && structure->children != nullptr ? structure : nullptr;
}

std::unique_ptr<CGERBER_RecordCreator> MakeCreator(CGERBER_Writer* writer, CGERBER_File* file,
                                                   SDllSaveOptions const* options) {
  if (options != nullptr && options->outputFileType == FileLoaderTypeExcellon)
    return std::make_unique<CEXCELLON_RecordCreator>(nullptr, writer, file);
  return std::make_unique<CGERBER_RecordCreator>(nullptr, writer, file);
}

// Every child of the structure through the creator under the placement (then force).
bool WriteContent(CGERBER_RecordCreator& creator, SVORN2DBaseStructure& structure,
                  SVORN2DBaseTransformation const& placement,
                  SVORN2DBaseTransformation const* force, SDllSaveOptions* options) {
  SVORN2DBaseTransformation composed = GerberCompose(placement, force);
  CGERBER_SaveTransformationScope scope(options);
  scope.Set(&composed);
  bool ok = true;
  for (int i = 0; i < structure.numChildren; ++i) {
    if (structure.children[i] != nullptr)
      ok = creator.CreateRecordAndWriteRecordData(structure.children[i], options) && ok;
  }
  return ok;
}

// The scale of a transformation that is a uniform scale without rotation or mirror, else 0.
double UniformScale(SVORN2DBaseTransformation const* t) {
  if (t == nullptr || t->translationOnly) return 1.0;
  const double c = std::sqrt(t->m00 * t->m00 + t->m01 * t->m01);
  if (!(c > 0.0) || !std::isfinite(c)) return 0.0;
  const bool uniform = std::fabs(t->m00 / c - 1.0) < 1e-10 && std::fabs(t->m11 / c - 1.0) < 1e-10 &&
                       std::fabs(t->m10 / c) < 1e-10 && std::fabs(t->m01 / c) < 1e-10;
  return uniform ? c : 0.0;
}

// The column and row steps of an array: (P1 - P0) / columns, (P2 - P0) / rows.
bool ArraySteps(SVORN2DBaseArrayReference& array, double step[4]) {
  double p[6];
  for (int i = 0; i < 3; ++i) {
    if (!array.GetXYCoords(2 * i, p[2 * i], p[2 * i + 1])) return false;
  }
  const double columns = array.numCols > 0 ? array.numCols : 1;
  const double rows = array.numRows > 0 ? array.numRows : 1;
  step[0] = (p[2] - p[0]) / columns;
  step[1] = (p[3] - p[1]) / columns;
  step[2] = (p[4] - p[0]) / rows;
  step[3] = (p[5] - p[1]) / rows;
  return true;
}

// Whether a step (along, across) points along its axis: along > 0, across within 1e-9 of it.
bool IsAxisStep(double along, double across) {
  return std::isfinite(along) && std::isfinite(across) && along > 0.0 &&
         std::fabs(across) <= 1e-9 * along;
}

bool IsStepAndRepeatArray(SVORN2DBaseArrayReference& array, SDllSaveOptions const* options,
                          CGERBER_File const& file) {
  if (options == nullptr || !options->gerberStepRepeatOption ||
      options->outputFileType == FileLoaderTypeExcellon || file.GetCurStepAndRepeatDepth() != 0)
    return false;
  if (array.numCols <= 1 && array.numRows <= 1) return false;
  if (array.angle != 0.0 || (array.reflectionFlags & 0x3) != 0) return false;
  if (UniformScale(GerberTransformationInForce(options)) == 0.0) return false;
  double step[4];
  if (!ArraySteps(array, step)) return false;
  const bool columnsOk = array.numCols <= 1 || IsAxisStep(step[0], step[1]);
  const bool rowsOk = array.numRows <= 1 || IsAxisStep(step[3], step[2]);
  return columnsOk && rowsOk;
}

}  // namespace


bool CGERBER_Record_StepAndRepeat::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (entity == nullptr || writer == nullptr || file == nullptr) return false;
  // A reference inside a flashed aperture moves what follows: that aperture is not kept.
  if (file->FlashCache().Recording() != nullptr) {
    file->FlashCache().Refuse();
    return false;
  }
  switch (entity->GetBaseEntityType()) {
    case BaseEntityArrayReference: return WriteData_ArrayReference(entity, options);
    case BaseEntityEntityReference: return WriteData_EntityReference(entity, options);
    default: return false;
  }
}

bool CGERBER_Record_StepAndRepeat::WriteData_ArrayReference(SVORN2DBaseEntity* entity,
                                                            SDllSaveOptions* options) {
  if (entity == nullptr || writer == nullptr || file == nullptr || options == nullptr ||
      !options->referenceMode || entity->GetBaseEntityType() != BaseEntityArrayReference)
    return false;
  auto* array = static_cast<SVORN2DBaseArrayReference*>(entity);
  if (array->referencedEntity == nullptr) return false;
  if (IsStepAndRepeatArray(*array, options, *file)) {
    file->SetCurStepAndRepeatDepth(file->GetCurStepAndRepeatDepth() + 1);
    const bool ok = WriteData_ArrayReference_WithSR(array, options);
    file->SetCurStepAndRepeatDepth(file->GetCurStepAndRepeatDepth() - 1);
    return ok;
  }
  SVORN2DBaseStructure* content = ReferencedContent(*array);
  if (content == nullptr) return false;
  CVORNContainerGuard guard(content);
  if (!guard.IsOpen()) return false;
  SVORN2DBaseTransformation* force = GerberTransformationInForce(options);
  const SVORN2DBaseTransformation forceCopy = force != nullptr ? *force : SVORN2DBaseTransformation();
  const double widthScale = force != nullptr ? force->widthScale : 0.0;
  std::unique_ptr<CGERBER_RecordCreator> creator = MakeCreator(writer, file, options);
  bool ok = true;
  for (int column = 0; column < array->numCols; ++column) {
    for (int row = 0; row < array->numRows; ++row) {
      const SVORN2DBaseTransformation element =
          array->Create2DBaseTransformationForElement(column, row, widthScale);
      ok = WriteContent(*creator, *content, element, force != nullptr ? &forceCopy : nullptr,
                        options) &&
           ok;
    }
  }
  return ok;
}

bool CGERBER_Record_StepAndRepeat::WriteData_EntityReference(SVORN2DBaseEntity* entity,
                                                             SDllSaveOptions* options) {
  if (entity == nullptr || writer == nullptr || file == nullptr || options == nullptr ||
      !options->referenceMode || entity->GetBaseEntityType() != BaseEntityEntityReference)
    return false;
  auto* reference = static_cast<SVORN2DBaseEntityReference*>(entity);
  SVORN2DBaseStructure* content = ReferencedContent(*reference);
  if (content == nullptr) return false;
  CVORNContainerGuard guard(content);
  if (!guard.IsOpen()) return false;
  SVORN2DBaseTransformation* force = GerberTransformationInForce(options);
  const SVORN2DBaseTransformation placement =
      reference->Create2DBaseTransformation(force != nullptr ? force->widthScale : 0.0);
  std::unique_ptr<CGERBER_RecordCreator> creator = MakeCreator(writer, file, options);
  return WriteContent(*creator, *content, placement, force, options);
}

bool CGERBER_Record_StepAndRepeat::WriteData_ArrayReference_WithSR(
    SVORN2DBaseArrayReference* array, SDllSaveOptions* options) {
  if (array == nullptr || writer == nullptr || file == nullptr || options == nullptr) return false;
  SVORN2DBaseStructure* content = ReferencedContent(*array);
  if (content == nullptr) return false;
  CVORNContainerGuard guard(content);
  if (!guard.IsOpen()) return false;
  const int repeatX = array->numCols > 1 ? array->numCols : 1;
  const int repeatY = array->numRows > 1 ? array->numRows : 1;
  double step[4];
  if (!ArraySteps(*array, step)) return false;
  double stepI = repeatX > 1 ? step[0] : 0.0;
  double stepJ = repeatY > 1 ? step[3] : 0.0;
  if (options->unitsGiven) {
    const double u =
        std::isfinite(options->userUnit) && options->userUnit > 0.0 ? options->userUnit : 1.0;
    stepI /= u;
    stepJ /= u;
  }
  SVORN2DBaseTransformation* force = GerberTransformationInForce(options);
  const double scale = UniformScale(force) * file->GetOutputScale();
  const std::string textI = CreateCoordinateString(stepI * scale);
  const std::string textJ = CreateCoordinateString(stepJ * scale);
  if (textI.empty() || textJ.empty()) return false;
  std::unique_ptr<CGERBER_RecordCreator> creator = MakeCreator(writer, file, options);
  const double widthScale = force != nullptr ? force->widthScale : 0.0;
  const SVORN2DBaseTransformation forceCopy = force != nullptr ? *force : SVORN2DBaseTransformation();
  // A block repeats at most kMaxArrayCount columns and rows: a larger array is written as
  // several blocks, each a tile of it whose content stands at the tile's first element.
  constexpr int kMax = CDECODER_OutputCount::kMaxArrayCount;
  bool ok = true;
  for (int c = 0; c < repeatX; c += std::min(kMax, repeatX - c)) {
    for (int r = 0; r < repeatY; r += std::min(kMax, repeatY - r)) {
      ok = writer->WriteString("%", 1) && ok;
      ok = writer->WriteCommand(GerberRecordSR, false, false) && ok;
      ok = writer->WriteString("X", 1) && ok;
      ok = writer->WriteInt(std::min(kMax, repeatX - c), false, 0) && ok;
      ok = writer->WriteString("Y", 1) && ok;
      ok = writer->WriteInt(std::min(kMax, repeatY - r), false, 0) && ok;
      ok = writer->WriteString("I", 1) && ok;
      ok = writer->WriteString(textI.c_str(), static_cast<int>(textI.size())) && ok;
      ok = writer->WriteString("J", 1) && ok;
      ok = writer->WriteString(textJ.c_str(), static_cast<int>(textJ.size())) && ok;
      ok = writer->WriteLine("*%") && ok;
      const SVORN2DBaseTransformation first =
          array->Create2DBaseTransformationForElement(c, r, widthScale);
      ok = WriteContent(*creator, *content, first, force != nullptr ? &forceCopy : nullptr,
                        options) &&
           ok;
      ok = writer->WriteString("%", 1) && ok;
      ok = writer->WriteCommand(GerberRecordSR, false, false) && ok;
      ok = writer->WriteLine("*%") && ok;
    }
  }
  return ok;
}

std::string CGERBER_Record_StepAndRepeat::CreateCoordinateString(double value) {
  if (file == nullptr) return std::string();
  int steps = 0;
  if (!CGERBER_File::RoundOutputValue(value, steps)) return std::string();
  unsigned xInt = 0, xDec = 0, yInt = 0, yDec = 0;
  file->GetCurCoordFormat(xInt, xDec, yInt, yDec);
  int64_t divisor = 1;
  for (unsigned i = 0; i < xDec && i < 9; ++i) divisor *= 10;
  const int64_t magnitude = steps < 0 ? -static_cast<int64_t>(steps) : steps;
  std::string text = steps < 0 ? "-" : "";
  text += std::to_string(magnitude / divisor);
  if (xDec > 0) {
    std::string fraction = std::to_string(magnitude % divisor);
    text += '.';
    text.append(xDec > fraction.size() ? xDec - fraction.size() : 0, '0');
    text += fraction;
  }
  return text;
}

namespace {

// The bytes this writer takes for a shape's own lines, each point of it (a coordinate block
// with its line end), a curve approximated for its draws, and an SR block's own lines; an
// Excellon hit is one point. Taken on the large side.
constexpr int64_t kShapeBytes = 64;
constexpr int64_t kPointBytes = 40;
constexpr int64_t kCurvePoints = 64;
constexpr int64_t kBlockBytes = 64;

// What a Gerber or Excellon save writes: with referenceMode every reference is placed in full
// once per element, except that an outermost step-and-repeat array of a Gerber save is one SR
// block per tile; without it references write nothing. The top structures are written as
// themselves; an Excellon flash writes the hits of its aperture.
class CGERBER_OutputCount : public CDECODER_OutputCount {
 public:
  CGERBER_OutputCount(CGERBER_File& file, SDllSaveOptions* options)
      : file(file),
        options(options),
        excellon(options != nullptr && options->outputFileType == FileLoaderTypeExcellon) {}

 protected:
  // The head, the aperture or tool table and the end.
  int64_t FileBytes() override { return 4096; }
  bool IsWrittenAsItself(SVORN2DBaseStructure& structure) override {
    return !structure.referenced;
  }

  int64_t OwnBytes(SVORN2DBaseEntity& entity) override {
    const int type = entity.GetBaseEntityType();
    if (type == BaseEntityArrayReference || type == BaseEntityEntityReference) {
      auto& reference = static_cast<SVORN2DBaseReference&>(entity);
      return IsBlock(reference) ? Multiply(Tiles(reference), kBlockBytes) : 0;
    }
    if (type == BaseEntityPoint && static_cast<SVORN2DBasePoint&>(entity).flashAperture != nullptr)
      return kPointBytes;
    if (excellon) return kPointBytes;
    // A wide polyline is written as its outline: both sides and round ends.
    auto const* polyline = dynamic_cast<SVORN2DBasePolyline const*>(&entity);
    const int64_t points = IsCurve(type) ? kCurvePoints
                           : polyline != nullptr && polyline->width != 0.0
                               ? Add(Multiply(Points(entity), 2), kCurvePoints)
                               : Points(entity);
    return Add(kShapeBytes, Multiply(points > 0 ? points : 1, kPointBytes));
  }

  int64_t Placements(SVORN2DBaseReference& reference, bool outermost) override {
    if (options == nullptr || !options->referenceMode) return 0;
    if (outermost && IsBlock(reference)) return Tiles(reference);
    return Elements(reference);
  }

  // A flash is written as its aperture's shapes (an Excellon flash as their hits).
  int64_t FlashPlacements(SVORN2DBasePoint&) override { return 1; }

 private:
  bool IsBlock(SVORN2DBaseReference& reference) {
    return options != nullptr && options->referenceMode &&
           reference.GetBaseEntityType() == BaseEntityArrayReference &&
           IsStepAndRepeatArray(static_cast<SVORN2DBaseArrayReference&>(reference), options, file);
  }

  CGERBER_File& file;
  SDllSaveOptions* options;
  bool excellon;
};

}  // namespace

bool CGERBER_File::OutputFits(std::vector<SVORNBaseEntity*> const& entities,
                              SDllSaveOptions* options) {
  CGERBER_OutputCount count(*this, options);
  return count.Fits(entities, options);
}
