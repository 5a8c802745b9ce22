/*
 * Builds one replayable program per aperture, keyed by its address. BeginRecording opens a
 * program, the Add calls append steps and points to it while it is usable, and EndRecording
 * settles its result, depth and usability. One recording runs at a time, and the budget of kept
 * values is shared by all programs.
 */
#include "gerber_flash_cache.h"

#include <algorithm>
#include <new>

#include "container_guard.h"

SGERBER_FlashProgram* CGERBER_FlashCache::Find(void const* aperture) {
  const auto it = programs.find(aperture);
  return it == programs.end() ? nullptr : it->second.get();
}

SGERBER_FlashProgram* CGERBER_FlashCache::BeginRecording(void const* aperture) {
  if (recording != nullptr) return nullptr;
  auto program = std::unique_ptr<SGERBER_FlashProgram>(new (std::nothrow) SGERBER_FlashProgram);
  if (program == nullptr) return nullptr;
  recording = program.get();
  // The map owns the program from here; the raw pointer survives rehashing because the program
  // lives on the heap.
  programs[aperture] = std::move(program);
  recordingBase = CVORNContainerGuard::OpenCount();
  recordingDeepest = recordingBase;
  return recording;
}

void CGERBER_FlashCache::EndRecording(bool result, bool refused) {
  if (recording == nullptr) return;
  SGERBER_FlashProgram& program = *recording;
  recording = nullptr;
  program.result = result;
  // Levels already open at the start do not count: base 3 and deepest 5 give depth 2.
  program.depth = recordingDeepest - recordingBase;
  if (refused || keptValues + program.points.size() > kMaxKeptValues) program.usable = false;
  if (!program.usable) {
    // Only the mark stays.
    program.steps = {};
    program.points = {};
    return;
  }
  program.steps.shrink_to_fit();
  program.points.shrink_to_fit();
  keptValues += program.points.size();
}

void CGERBER_FlashCache::NoteDepth() {
  if (recording != nullptr)
    recordingDeepest = std::max(recordingDeepest, CVORNContainerGuard::OpenCount());
}

void CGERBER_FlashCache::AddLayerChange(SVORN2DBaseEntity* entity) {
  if (recording == nullptr || !recording->usable) return;
  NoteDepth();
  SGERBER_FlashProgram::SStep step;
  step.kind = SGERBER_FlashProgram::StepLayerChange;
  step.entity = entity;
  recording->steps.push_back(step);
}

void CGERBER_FlashCache::AddPoints(SGERBER_FlashProgram::eStep kind, int numPoints,
                                   double const* xy, bool dark) {
  if (recording == nullptr || !recording->usable) return;
  NoteDepth();
  // Each point takes two values, so the budget holds 1,048,576 points.
  if (keptValues + recording->points.size() + 2 * static_cast<size_t>(numPoints) >
      kMaxKeptValues) {
    recording->usable = false;
    return;
  }
  SGERBER_FlashProgram::SStep step;
  step.kind = kind;
  step.dark = dark;
  step.numPoints = numPoints;
  // Taken before the insert, as an index that survives reallocation: after a first run of 4 points
  // it is 8.
  step.offset = recording->points.size();
  recording->points.insert(recording->points.end(), xy, xy + 2 * static_cast<size_t>(numPoints));
  recording->steps.push_back(step);
}

void CGERBER_FlashCache::Refuse() {
  if (recording != nullptr) recording->usable = false;
}
