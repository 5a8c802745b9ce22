#pragma once

// Test doubles of the drawing tests: renderers, entities, a host and a thread link.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fake_document.h"
#include "drawer.h"
#include "drawer_entity.h"
#include "drawer_thread_link.h"
#include "drawing_host.h"
#include "entity.h"

namespace drawing_test {

// An entity of any type code with a settable box; counts box computations.
class CTestEntity : public SVORN2DBaseEntity {
 public:
  explicit CTestEntity(int32_t type, int32_t layerIndex = 0, int16_t layerNumber = 0)
      : SVORN2DBaseEntity(BaseEntityPolygon) {
    entityType = type;
    qlnLayerId = layerIndex;
    layer = layerNumber;
  }
  enumBaseEntityType GetBaseEntityType() const override {
    return static_cast<enumBaseEntityType>(entityType);
  }
  void SetBox(double x0, double y0, double x1, double y1) {
    box[0] = x0;
    box[1] = y0;
    box[2] = x1;
    box[3] = y1;
    hasBox = true;
  }
  bool GetBoundingBox(double& a, double& b, double& c, double& d, unsigned long,
                      T const* t) override {
    ++exactBoxes;
    return Give(a, b, c, d, t);
  }
  bool GetBoundingBoxApproximation(double& a, double& b, double& c, double& d,
                                   T const* t) override {
    ++approximateBoxes;
    return Give(a, b, c, d, t);
  }

  int exactBoxes = 0;
  int approximateBoxes = 0;

 private:
  bool Give(double& a, double& b, double& c, double& d, T const* t) const {
    if (!hasBox) return false;
    double x0 = box[0], y0 = box[1], x1 = box[2], y1 = box[3];
    VORNApplyTransformation(t, x0, y0);
    VORNApplyTransformation(t, x1, y1);
    a = std::min(x0, x1);
    b = std::min(y0, y1);
    c = std::max(x0, x1);
    d = std::max(y0, y1);
    return true;
  }
  double box[4] = {0, 0, 0, 0};
  bool hasBox = false;
};

// Records what reaches it and answers as told; optionally runs the base filter first, and can
// add to the drawn count as the structure renderer does for instance images.
class CFakeRenderer : public CVORN2DDrawerEntity {
 public:
  struct Call {
    int slot;
    int32_t type;
    int32_t depth;
  };
  CFakeRenderer(CVORN2DDrawer* d, int slot_, std::vector<Call>* log_)
      : CVORN2DDrawerEntity(d), slot(slot_), log(log_) {}
  bool Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity, SVORNFitTransform const* fit,
            SVORN2DBaseTransformation* t) override {
    if (log) log->push_back({slot, entity->GetBaseEntityType(), drawer->structureDepth});
    const uint64_t count = calls.fetch_add(1, std::memory_order_relaxed) + 1;
    if (onCall) onCall(count);
    if (useFilter && IsFilteredOut(surface, entity, fit, t)) return true;
    if (!answer) return false;
    if (applyPen) drawer->ApplyEntityPenAndBrush(surface, entity);
    drawer->drawnCount += extraCount;
    return true;
  }

  int slot;
  std::vector<Call>* log;
  bool answer = true;
  bool useFilter = false;
  bool applyPen = false;
  uint64_t extraCount = 0;
  std::atomic<uint64_t> calls{0};
  // Called on the drawing's thread after each call is counted, with the count.
  std::function<void(uint64_t)> onCall;
};

// Fills every slot with a fake renderer logging into log; answers the renderers by slot.
inline std::vector<CFakeRenderer*> FillSlots(CVORN2DDrawer& drawer,
                                             std::vector<CFakeRenderer::Call>* log) {
  std::vector<CFakeRenderer*> out;
  for (int slot = 0; slot < CVORN2DDrawer::kNumRenderers; ++slot) {
    auto r = std::make_unique<CFakeRenderer>(&drawer, slot, log);
    out.push_back(r.get());
    drawer.SetRenderer(slot, std::move(r));
  }
  return out;
}

// A host that notes its status texts and hands out fake documents.
class CFakeHost : public CVORNDrawingHost {
 public:
  void SetStatusMessage(std::string const& text) override {
    std::lock_guard<std::mutex> lock(mutex);
    messages.push_back(text);
  }
  CVORNBaseApplicationInterface* CreateApplicationInterface() override {
    ++created;
    return new CFakeDocument();
  }
  bool DeleteApplicationInterface(CVORNBaseApplicationInterface*& doc) override {
    if (!doc) return false;
    ++deleted;
    delete doc;
    doc = nullptr;
    return true;
  }
  std::vector<std::string> Messages() {
    std::lock_guard<std::mutex> lock(mutex);
    return messages;
  }

  int created = 0;
  int deleted = 0;

 private:
  std::mutex mutex;
  std::vector<std::string> messages;
};

// Installs a host for the length of a scope.
class CHostScope {
 public:
  explicit CHostScope(CVORNDrawingHost* host) { SetDrawingHost(host); }
  ~CHostScope() { SetDrawingHost(nullptr); }
};

// A thread link whose state another thread may set; notes the count at every question.
class CFakeThreadLink : public CVORNDrawerThreadLink {
 public:
  explicit CFakeThreadLink(CVORN2DDrawer* d = nullptr) : drawer(d) {}
  int32_t GetState() const override { return state.load(std::memory_order_acquire); }
  bool TestDestroy() override {
    testDestroyCalls.fetch_add(1);
    if (drawer) destroyCounts.push_back(drawer->drawnCount);
    return destroyAnswer;
  }
  void Cancel() override {
    ++cancels;
    state.store(kCancelled, std::memory_order_release);
  }
  void ShowProgress() override {
    if (drawer) progressCounts.push_back(drawer->drawnCount);
  }

  CVORN2DDrawer* drawer;
  std::atomic<int32_t> state{0};
  bool destroyAnswer = false;
  std::atomic<int> testDestroyCalls{0};
  int cancels = 0;
  std::vector<uint64_t> destroyCounts;
  std::vector<uint64_t> progressCounts;
};

}  // namespace drawing_test
