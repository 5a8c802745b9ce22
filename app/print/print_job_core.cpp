/*
 * Splits a print job into pages and takes over the image a drawer thread renders for one page. The
 * geometry functions keep no state: the box is widened to the proportions of the sheet grid and
 * cut into tiles, and each tile becomes a one-page record. The class runs one band at a time,
 * receives its image under the image lock and holds it until a new start, MarkDead or
 * FreePageImage clears it.
 */
#include "print_job_core.h"

#include <cmath>
#include <utility>

#include "drawer_thread.h"

bool VORNFitPrintMosaic(SVORNPrintOptions const& options, double pageWidth, double pageHeight,
                        SVORNPrintArea& fitted) {
  SVORNPrintArea a{options.boxMinX, options.boxMinY, options.boxMaxX, options.boxMaxY};
  if (options.columns < 1 || options.rows < 1 || a.IsEmpty()) return false;
  // r is the grid's width-to-height ratio over the box's. Two columns and one row of 200 by 200
  // pages around a 100 by 100 box give r = 2, so x widens to -50..150 and y stays.
  const double r = ((double(options.columns) * pageWidth) / (double(options.rows) * pageHeight)) /
                   ((a.maxX - a.minX) / (a.maxY - a.minY));
  // A page height of zero makes r infinite or NaN, which ends here before it reaches the box.
  if (!std::isfinite(r) || !(r > 0.0)) return false;
  if (r >= 1.0) {
    const double cx = (a.minX + a.maxX) / 2.0;
    a.minX = cx + r * (a.minX - cx);
    a.maxX = cx + r * (a.maxX - cx);
  } else {
    const double cy = (a.minY + a.maxY) / 2.0;
    a.minY = cy + (a.minY - cy) / r;
    a.maxY = cy + (a.maxY - cy) / r;
  }
  if (a.IsEmpty() || !std::isfinite(a.minX) || !std::isfinite(a.maxX) ||
      !std::isfinite(a.minY) || !std::isfinite(a.maxY))
    return false;
  fitted = a;
  return true;
}

bool VORNTiledPageRecord(SVORNPrintOptions const& options, double pageWidth, double pageHeight,
                         int page, SVORNPrintOptions& record) {
  SVORNPrintArea a;
  if (!VORNFitPrintMosaic(options, pageWidth, pageHeight, a)) return false;
  if (page < 1 || page > int(options.columns) * int(options.rows)) return false;
  const double tw = (a.maxX - a.minX) / options.columns;
  const double th = (a.maxY - a.minY) / options.rows;
  // With 3 columns, page 4 gives c = 0 and k = 1: the first tile of the second row up from minY.
  const int c = (page - 1) % options.columns;
  const int k = (page - 1) / options.columns;
  record = options;
  record.rangeMode = 3;
  record.columns = 1;
  record.rows = 1;
  record.boxMinX = a.minX + c * tw;
  record.boxMinY = a.minY + k * th;
  record.boxMaxX = a.minX + c * tw + tw;
  record.boxMaxY = a.minY + k * th + th;
  return true;
}

bool VORNIsPageInJob(int page, int columns, int rows, int first, int last) {
  // Both bounds count: a 2 by 2 job with the range 3 to 9 stops after page 4.
  return page >= 1 && page <= columns * rows && page >= first && page <= last;
}

std::string VORNPageFileName(std::string const& name, int page, bool tiled) {
  if (!tiled) return name;
  const size_t slash = name.rfind('/');
  const size_t base = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = name.rfind('.');
  // One test covers both cases: in "a.b/out" the full stop is at 1 and the base at 4, so the
  // number goes at the end, "a.b/out-2".
  if (dot == std::string::npos || dot <= base) dot = name.size();
  return name.substr(0, dot) + "-" + std::to_string(page) + name.substr(dot);
}

int VORNPageReduction(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return 0;
  // Ends at the latest when both sides have shrunk to 1. For 40000 x 20000, k = 1 breaks the side
  // limit, k = 2 needs 800,000,000 bytes, and k = 3 fits with 13334 x 6667.
  for (int64_t k = 1;; ++k) {
    const int64_t w = (width + k - 1) / k, h = (height + k - 1) / k;
    if (w <= kVORNMaxPageImageSide && h <= kVORNMaxPageImageSide &&
        uint64_t(w) * uint64_t(h) * 4 <= kVORNMaxPageImageBytes)
      return int(k);
  }
}

// ---- the band hand-over

CVORNPrintJobCore::~CVORNPrintJobCore() { StopDrawerThread(); }

CVORN2DDrawerThreadPrintout* CVORNPrintJobCore::StartDrawerThread() {
  // The old band is joined before the image is freed, so it cannot deliver a late image into the
  // new page.
  StopDrawerThread();
  // The page printed last goes before the next page's band is drawn.
  FreePageImage();
  std::unique_ptr<CVORN2DDrawerThreadPrintout> made;
  try {
    made = std::make_unique<CVORN2DDrawerThreadPrintout>();
  } catch (std::bad_alloc const&) {
    return nullptr;
  }
  CVORN2DDrawerThreadPrintout* thread = made.get();
  threads.Register(std::move(made));
  return thread;
}

// The printout's override starts its progress timer here, and a running timer is how it later
// knows that a band did start.
void CVORNPrintJobCore::ShowProgress() { OnBandStarted(); }

void CVORNPrintJobCore::OnImageReady(CVORNRasterSurface* surface, int band, int32_t width,
                                     int32_t height, int32_t x, int32_t y, bool /*flag*/) {
  if (surface == nullptr || width <= 0 || height <= 0) return;
  std::lock_guard<std::mutex> lock(imageLock);
  // Tested under the same lock that MarkDead takes: an image is either stored before it and freed
  // by it, or dropped here.
  if (dead) return;
  if (x == 0 && y == 0 && width == surface->Width() && height == surface->Height()) {
    // The thread does not touch its surface after the call: its pixels become the page's.
    pageImage.Swap(*surface);
  } else if (pageImage.Create(width, height)) {
    pageImage.Blit(0, 0, width, height, surface, x, y, VORN_COPY);
  }
  imageBand = band;
}

void CVORNPrintJobCore::ReleaseDrawerThread(CVORN2DDrawerThreadPrintout* thread) {
  threads.OnThreadExit(thread);
}

void CVORNPrintJobCore::StopDrawerThread() { threads.Stop(); }

bool CVORNPrintJobCore::IsBandRunning() { return threads.IsDrawing(); }

void CVORNPrintJobCore::JoinEndedBands() { threads.JoinReaped(); }

void CVORNPrintJobCore::MarkDead() {
  std::lock_guard<std::mutex> lock(imageLock);
  dead = true;
  // A size of zero is what UsePageImage reads as no image.
  pageImage.Create(0, 0);
}

bool CVORNPrintJobCore::IsDead() {
  std::lock_guard<std::mutex> lock(imageLock);
  return dead;
}

void CVORNPrintJobCore::FreePageImage() {
  std::lock_guard<std::mutex> lock(imageLock);
  pageImage.Create(0, 0);
}

uint32_t const* CVORNPrintJobCore::PageImagePixels() {
  std::lock_guard<std::mutex> lock(imageLock);
  return pageImage.Pixels();
}
