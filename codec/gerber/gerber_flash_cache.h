#pragma once

// What a flash of an aperture writes, kept for the length of one Gerber save. A tool's flashes
// share one aperture entity, so the shapes of an aperture are approximated once: the first
// flash records the writes its shapes make (layer changes, regions and draw runs, with their
// points in the aperture's own coordinates), and every flash of it, the first included,
// replays them under its own placement. The output is byte for byte that of writing the
// shapes each time: the points go through the same conversion, polarity and layer changes.
//
// An aperture whose content flashes another aperture or holds a reference is not recorded:
// its content changes the transformation. Nor is one whose recording met a refusal of the
// container guard (a cycle), nor one beyond the budget of kept points; those are written
// shape by shape at every flash.

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

class SVORN2DBaseEntity;

struct SGERBER_FlashProgram {
  enum eStep : unsigned char { StepLayerChange, StepRegion, StepDrawRun };
  struct SStep {
    eStep kind = StepRegion;
    // A region's own polarity (the flash's polarity inverts a clear one).
    bool dark = true;
    int numPoints = 0;
    size_t offset = 0;
    // The entity whose layer a layer change takes.
    SVORN2DBaseEntity* entity = nullptr;
  };
  std::vector<SStep> steps;
  std::vector<double> points;
  // What the writes that do not depend on the placement answered (filters, approximations).
  bool result = true;
  // Container levels the write opens below its caller, the aperture's own included.
  int depth = 0;
  // False: written shape by shape at every flash.
  bool usable = true;
};

class CGERBER_FlashCache {
 public:
  // Points (x and y values) kept for all apertures of a save at most.
  static constexpr size_t kMaxKeptValues = size_t{1} << 21;

  // The program of the aperture, null before it was recorded.
  SGERBER_FlashProgram* Find(void const* aperture);
  // Starts the recording of the aperture's program; false while another is being recorded.
  SGERBER_FlashProgram* BeginRecording(void const* aperture);
  // Ends it: the program keeps its steps when it stayed usable and within the budget.
  void EndRecording(bool result, bool refused);
  // The program being recorded, null when none is.
  SGERBER_FlashProgram* Recording() { return recording; }

  // What the writers hand in while a program is recorded.
  void NoteDepth();
  void AddLayerChange(SVORN2DBaseEntity* entity);
  void AddPoints(SGERBER_FlashProgram::eStep kind, int numPoints, double const* xy, bool dark);
  // The content changes the transformation: this aperture is written shape by shape.
  void Refuse();

 private:
  std::unordered_map<void const*, std::unique_ptr<SGERBER_FlashProgram>> programs;
  SGERBER_FlashProgram* recording = nullptr;
  int recordingBase = 0;
  int recordingDeepest = 0;
  size_t keptValues = 0;
};
