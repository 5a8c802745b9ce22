#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "drawer_params.h"
#include "drawer_thread_registry.h"
#include "printout_link.h"
#include "raster_surface.h"

// The toolkit-free part of a print job: the page geometry of a tiled job, the page range, the
// names of the page files, the bound of a page image, and the hand-over of a page's band from
// its drawer thread.

// A world rectangle (minimum x, minimum y, maximum x, maximum y).
struct SVORNPrintArea {
  double minX = 0.0;
  double minY = 0.0;
  double maxX = 0.0;
  double maxY = 0.0;
  bool IsEmpty() const { return !(minX < maxX) || !(minY < maxY); }
};

// The options' box widened to the proportions of columns x rows pages of pageWidth x
// pageHeight: in x about its centre when the mosaic is wider than the box, else in y. False
// for an empty box, fewer than one column or row, or a proportion that is not positive.
bool VORNFitPrintMosaic(SVORNPrintOptions const& options, double pageWidth, double pageHeight,
                        SVORNPrintArea& fitted);

// The record of page (1 first, row by row from the bottom left) of a tiled job: the options
// with range code 3, one column and row, and the page's tile of the fitted box. False where
// VORNFitPrintMosaic is, or for a page outside 1 to columns x rows.
bool VORNTiledPageRecord(SVORNPrintOptions const& options, double pageWidth, double pageHeight,
                         int page, SVORNPrintOptions& record);

// Whether a job of columns x rows pages with the chosen range first to last prints page.
bool VORNIsPageInJob(int page, int columns, int rows, int first, int last);

// The file page of a job writes when the job prints to name: name itself for a one-page job,
// else the stem + "-" + page + the extension ("out.ps" -> "out-2.ps", "out" -> "out-2"); a full
// stop in a directory name or at the start of the file name begins no extension.
std::string VORNPageFileName(std::string const& name, int page, bool tiled);

// The page image's bound: at most this many bytes and this many pixels a side.
constexpr uint64_t kVORNMaxPageImageBytes = uint64_t(512) << 20;
constexpr int32_t kVORNMaxPageImageSide = 32767;
// The smallest k >= 1 for which a page of width x height pixels rendered at 1/k of its
// resolution (the sides divided by k, rounded up) fits the bound; 0 for an empty page.
int VORNPageReduction(int32_t width, int32_t height);

// The band hand-over of a printout. Its band's drawer thread lives in a registry (its lock is
// the thread lock): a new band stops and joins the one before; the page image arrives under the
// image lock and is taken from the thread's surface without a copy. After MarkDead a late image
// is dropped. The two locks are never held together.
class CVORNPrintJobCore : public CVORNPrintoutLink {
 public:
  CVORNPrintJobCore() = default;
  // Stops and joins the band thread.
  ~CVORNPrintJobCore() override;
  CVORNPrintJobCore(CVORNPrintJobCore const&) = delete;
  CVORNPrintJobCore& operator=(CVORNPrintJobCore const&) = delete;

  // --- the link (engine and band thread)
  CVORN2DDrawerThreadPrintout* StartDrawerThread() override;
  void ShowProgress() override;
  void OnImageReady(CVORNRasterSurface* surface, int band, int32_t width, int32_t height,
                    int32_t x, int32_t y, bool flag) override;
  void ReleaseDrawerThread(CVORN2DDrawerThreadPrintout* thread) override;

  // --- GUI thread
  // Cancels the band thread and joins it, with no lock held while it waits.
  void StopDrawerThread();
  // A band thread is registered (it has not yet exited).
  bool IsBandRunning();
  // Joins the band threads that have exited.
  void JoinEndedBands();
  // From now on images are dropped; the page image is freed.
  void MarkDead();
  bool IsDead();
  // Calls use(image, band) under the image lock when a page image is there; false otherwise.
  template <class F>
  bool UsePageImage(F&& use) {
    std::lock_guard<std::mutex> lock(imageLock);
    if (pageImage.Width() <= 0 || pageImage.Height() <= 0) return false;
    use(static_cast<CVORNRasterSurface const&>(pageImage), imageBand);
    return true;
  }
  // Frees the page image.
  void FreePageImage();
  // The pixels of the page image (null when there is none); for tests.
  uint32_t const* PageImagePixels();

 protected:
  // GUI thread, when the engine has started a band: the printout shows its progress.
  virtual void OnBandStarted() {}

 private:
  CVORNDrawerThreadRegistry threads;
  std::mutex imageLock;
  CVORNRasterSurface pageImage;
  int imageBand = 0;
  bool dead = false;
};
