#include "printout.h"

#include <unistd.h>
#include <wx/app.h>
#include <wx/dcprint.h>
#include <wx/generic/dcpsg.h>
#include <wx/printdlg.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

#include <cstdio>

#include "child_canvas.h"
#include "dc_surface.h"
#include "program_services.h"
#include "print_view.h"
#include "prompter.h"
#include "raster_surface.h"
#include "recording_surface.h"

namespace {

constexpr int kProgressTimerId = 1985;

// Adds delta to the running print jobs' count under the print job lock.
void CountJob(int delta) {
  CVORNProgramServices* services = GetProgramServices();
  if (services == nullptr) return;
  wxCriticalSectionLocker lock(services->GetPrintJobLock());
  if (int* count = services->GetRunningPrintJobs()) *count += delta;
}

// The print settings a PostScript printer context was opened with; null for another context.
wxPrintData const* PrintDataOfDC(wxDC* dc) {
  auto* impl = dc != nullptr ? dynamic_cast<wxPostScriptDCImpl*>(dc->GetImpl()) : nullptr;
  return impl != nullptr ? &impl->GetPrintData() : nullptr;
}

}  // namespace

int VORNRunningPrintJobs() {
  CVORNProgramServices* services = GetProgramServices();
  if (services == nullptr) return 0;
  wxCriticalSectionLocker lock(services->GetPrintJobLock());
  int* count = services->GetRunningPrintJobs();
  return count != nullptr ? *count : 0;
}

// ---- the progress dialog

wxBEGIN_EVENT_TABLE(CVORNPrintoutStateDialog, wxDialog)
  EVT_BUTTON(wxID_CANCEL, CVORNPrintoutStateDialog::OnCancel)
wxEND_EVENT_TABLE()

CVORNPrintoutStateDialog::CVORNPrintoutStateDialog(wxWindow* parent, CVORNPrintout* owner)
    : wxDialog(parent, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
               "dialog"),
      printout(owner) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  pageLabel = new wxStaticText(this, wxID_ANY, "Preparing page      ");
  sizer->Add(pageLabel, 0, wxALIGN_CENTER | wxALL, 10);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALIGN_CENTER | wxALL, 5);
  sizer->Add(row, 0, wxALIGN_CENTER | wxALL, 5);
  SetSizer(sizer);
  sizer->Fit(this);
  sizer->SetSizeHints(this);
  Centre(wxBOTH | wxCENTRE_ON_SCREEN);
}

void CVORNPrintoutStateDialog::SetPage(int page) {
  if (pageLabel == nullptr) return;
  pageLabel->SetLabel(wxString::Format("Preparing page %d", page));
}

void CVORNPrintoutStateDialog::OnCancel(wxCommandEvent&) {
  // The printout's end only destroys this dialog later (Destroy), never inside this handler.
  if (printout != nullptr) printout->Finish();
}

// ---- the progress timer

wxBEGIN_EVENT_TABLE(CVORNPrintoutEventHandler, wxEvtHandler)
  EVT_TIMER(kProgressTimerId, CVORNPrintoutEventHandler::OnTimer)
wxEND_EVENT_TABLE()

CVORNPrintoutEventHandler::CVORNPrintoutEventHandler(CVORNPrintout* owner)
    : printout(owner), timer(this, kProgressTimerId) {}

CVORNPrintoutEventHandler::~CVORNPrintoutEventHandler() { StopTimer(); }

void CVORNPrintoutEventHandler::StartTimer() {
  std::lock_guard<std::mutex> lock(timerLock);
  timer.Start(timerInterval, wxTIMER_CONTINUOUS);
}

void CVORNPrintoutEventHandler::StopTimer() {
  std::lock_guard<std::mutex> lock(timerLock);
  timer.Stop();
}

bool CVORNPrintoutEventHandler::IsTimerRunning() {
  std::lock_guard<std::mutex> lock(timerLock);
  return timer.IsRunning();
}

void CVORNPrintoutEventHandler::OnTimer(wxTimerEvent&) {
  if (printout != nullptr) printout->OnProgressTimer();
}

// ---- the printout

CVORNPrintout::CVORNPrintout(CVORNChildCanvas* view, SVORNPrintOptions const& values,
                             bool spawns)
    : wxPrintout(""), spawnsJob(spawns), canvas(view), options(values), eventHandler(this) {
  if (canvas != nullptr) progressDialog = new CVORNPrintoutStateDialog(canvas, this);
  CVORNProgramServices* services = GetProgramServices();
  wxPrintData* data = services != nullptr ? services->GetPrintData() : nullptr;
  printDialogData = data != nullptr ? wxPrintDialogData(*data) : wxPrintDialogData();
  firstPage = 1;
  currentPage = 1;
  lastPage = PageCount();
  if (canvas != nullptr) canvas->RegisterPrintout(this);
  if (services != nullptr) {
    CountJob(1);
    counted = true;
  }
}

CVORNPrintout::~CVORNPrintout() {
  if (progressDialog != nullptr) {
    progressDialog->Destroy();
    progressDialog = nullptr;
  }
  if (canvas != nullptr) canvas->UnregisterPrintout(this);
  HideProgress();
  StopDrawerThread();
  if (counted) CountJob(-1);
}

void CVORNPrintout::Finish() {
  if (finished) return;
  finished = true;
  MarkDead();
  HideProgress();
  StopDrawerThread();
  if (progressDialog != nullptr) {
    progressDialog->Destroy();
    progressDialog = nullptr;
  }
  // Out of the canvas's set at once: a view closed before the deletion sees the job no more.
  if (canvas != nullptr) canvas->UnregisterPrintout(this);
  canvas = nullptr;
  // An ended job runs no more, though its deletion waits.
  if (counted) CountJob(-1);
  counted = false;
  ScheduleDelete();
}

void CVORNPrintout::ScheduleDelete() {
  if (inPrintCall) {
    deletePending = true;
    return;
  }
  if (wxTheApp != nullptr)
    wxTheApp->CallAfter([this] { delete this; });
  else
    delete this;
}

void CVORNPrintout::EndWithCanvas() {
  StopDrawerThread();
  // The dialog's parent is going: it goes now.
  delete progressDialog;
  progressDialog = nullptr;
  HideProgress();
  canvas = nullptr;
  canvasGone = true;
  wxPrintPreviewBase* preview = GetPreview();
  if (preview == nullptr && !spawnsJob) {
    Finish();
    return;
  }
  // A preview's printouts are the preview's: its frame closes, which deletes both.
  if (preview != nullptr && preview->GetFrame() != nullptr && wxTheApp != nullptr) {
    wxWeakRef<wxFrame> frame(preview->GetFrame());
    wxTheApp->CallAfter([frame] {
      if (frame) frame->Close(true);
    });
  }
}

bool CVORNPrintout::PrinterPageSize(int32_t& w, int32_t& h, int& k) {
  CVORNProgramServices* services = GetProgramServices();
  wxPrintData* data = services != nullptr ? services->GetPrintData() : nullptr;
  wxPrinterDC dc(data != nullptr ? *data : printDialogData.GetPrintData());
  if (!dc.IsOk()) return false;
  int pw = 0, ph = 0;
  dc.GetSize(&pw, &ph);
  k = VORNPageReduction(pw, ph);
  if (k < 1) return false;
  w = (pw + k - 1) / k;
  h = (ph + k - 1) / k;
  return true;
}

bool CVORNPrintout::PrintArea(SVORNPrintArea& area) {
  area = SVORNPrintArea{};
  switch (options.rangeMode) {
    case 2: {
      double box[4] = {0, 0, 0, 0};
      if (canvas == nullptr || !canvas->GetDrawingBoundingBox(4, box, true)) return false;
      area = {box[0], box[1], box[2], box[3]};
      return true;
    }
    case 1:
      if (canvas != nullptr) canvas->GetVisibleWorldRect(area.minX, area.minY, area.maxX, area.maxY);
      return true;
    case 3:
      area = {options.boxMinX, options.boxMinY, options.boxMaxX, options.boxMaxY};
      return true;
    default:
      return true;
  }
}

bool CVORNPrintout::Start(bool showPrintDialog) {
  if (canvas == nullptr || GetProgramServices() == nullptr || options.columns < 1 ||
      options.rows < 1 || currentPage < firstPage || currentPage > lastPage) {
    Finish();
    return false;
  }
  const int n = PageCount();
  printDialogData.SetMinPage(1);
  printDialogData.SetMaxPage(n);
  printDialogData.SetFromPage(1);
  printDialogData.SetToPage(n);
  if (showPrintDialog) {
    // The dialog offers the destination of the last job: its Print to File box shows the
    // print settings' mode (the dialog sets the mode from the box again on OK).
    printDialogData.SetPrintToFile(printDialogData.GetPrintData().GetPrintMode() ==
                                   wxPRINT_MODE_FILE);
    wxPrintDialog dialog(canvas, &printDialogData);
    if (dialog.ShowModal() != wxID_OK) {
      Finish();
      return false;
    }
    printDialogData = dialog.GetPrintDialogData();
    firstPage = currentPage = printDialogData.GetFromPage();
    lastPage = printDialogData.GetToPage();
    GetProgramServices()->SetPrintData(printDialogData.GetPrintData());
  }
  fileName = printDialogData.GetPrintData().GetFilename();
  if (!IsTiled()) return RenderSinglePage();
  SVORNPrintArea area;
  if (!PrintArea(area) || area.IsEmpty()) {
    Finish();
    return false;
  }
  options.boxMinX = area.minX;
  options.boxMinY = area.minY;
  options.boxMaxX = area.maxX;
  options.boxMaxY = area.maxY;
  return RenderPage(currentPage);
}

bool CVORNPrintout::StartRange(int first, int last) {
  firstPage = first;
  lastPage = last;
  currentPage = first;
  return Start(false);
}

bool CVORNPrintout::RenderSinglePage() {
  int32_t w = 0, h = 0;
  if (!PrinterPageSize(w, h, pageReduction)) {
    Finish();
    return false;
  }
  // The engine needs only the page's size: the band thread draws into a surface of its own.
  CVORNRecordingSurface page;
  page.SetSize(w, h);
  canvas->DrawPrintBand(page, options, this, currentPage);
  if (eventHandler.IsTimerRunning()) return true;
  Finish();
  return false;
}

bool CVORNPrintout::RenderPage(int page) {
  if (canvas == nullptr || GetProgramServices() == nullptr ||
      (options.columns < 2 && options.rows < 2)) {
    Finish();
    return false;
  }
  int32_t w = 0, h = 0;
  SVORNPrintOptions record;
  if (!PrinterPageSize(w, h, pageReduction) ||
      !VORNTiledPageRecord(options, double(w), double(h), page, record)) {
    Finish();
    return false;
  }
  CVORNRecordingSurface surface;
  surface.SetSize(w, h);
  canvas->DrawPrintBand(surface, record, this, page);
  // A page for which no band started ends the job: nothing would print it.
  if (!eventHandler.IsTimerRunning()) {
    Finish();
    return false;
  }
  return true;
}

void CVORNPrintout::OnBandStarted() {
  if (progressDialog != nullptr) {
    progressDialog->SetPage(currentPage);
    progressDialog->Show();
  }
  eventHandler.StartTimer();
}

void CVORNPrintout::HideProgress() {
  if (progressDialog != nullptr) progressDialog->Hide();
  eventHandler.StopTimer();
}

void CVORNPrintout::OnProgressTimer() {
  if (finished) return;
  if (IsBandRunning()) return;
  JoinEndedBands();
  HideProgress();
  if (GetProgramServices() == nullptr || canvas == nullptr) {
    Finish();
    return;
  }
  if (IsPreview()) return;
  printDialogData.SetFromPage(currentPage);
  printDialogData.SetToPage(currentPage);
  printDialogData.SetMinPage(currentPage);
  printDialogData.SetMaxPage(currentPage);
  // The range, not all pages: the toolkit starts at the from page.
  printDialogData.SetAllPages(false);
  if (!fileName.empty())
    printDialogData.GetPrintData().SetFilename(
        VORNPageFileName(fileName.ToStdString(), currentPage, IsTiled()));
  wxPrinter printer(&printDialogData);
  printingPage = currentPage;
  inPrintCall = true;
  const bool printed = printer.Print(canvas, this, false);
  inPrintCall = false;
  if (!printed) {
    if (wxPrinter::GetLastError() == wxPRINTER_ERROR)
      VORNMessageBox("There was a problem printing.\nPerhaps your current printer is not set "
                     "correctly?",
                     "Printing", wxOK | wxICON_ERROR, nullptr);
    else {
      // The cancelled call had begun its file: a page file without its page is not left.
      wxPrintData const& data = printDialogData.GetPrintData();
      if (data.GetPrintMode() == wxPRINT_MODE_FILE && !data.GetFilename().empty())
        ::unlink(data.GetFilename().fn_str());
      VORNMessageBox("You canceled printing", "Printing", wxOK | wxICON_INFORMATION, nullptr);
    }
    // A job whose print call failed takes no further step: it ends.
    Finish();
  }
  if (deletePending) {
    deletePending = false;
    ScheduleDelete();
    return;
  }
  if (finished) return;
  if (renderNext) {
    renderNext = false;
    RenderPage(currentPage);
    return;
  }
  Finish();
}

bool CVORNPrintout::OnBeginDocument(int startPage, int endPage) {
  if (!spawnsJob) return wxPrintout::OnBeginDocument(startPage, endPage);
  if (canvasGone) return true;
  auto* job = new CVORNPrintout(canvas, options, false);
  // The job prints where the preview's print dialog chose.
  if (wxPrintData const* data = PrintDataOfDC(GetDC()))
    job->printDialogData.SetPrintData(*data);
  job->StartRange(startPage, endPage);
  return true;
}

void CVORNPrintout::OnEndDocument() {
  wxPrintout::OnEndDocument();
  if (!spawnsJob) return;
  // The spawning printout's own document holds no page: it leaves no file behind.
  wxPrintData const* data = PrintDataOfDC(GetDC());
  if (data != nullptr && data->GetPrintMode() == wxPRINT_MODE_FILE && !data->GetFilename().empty())
    ::unlink(data->GetFilename().fn_str());
}

bool CVORNPrintout::HasPage(int page) {
  if (spawnsJob || canvasGone) return false;
  // A job's own print call prints the one page that is ready.
  if (inPrintCall) return page == printingPage;
  return page >= 1 && page <= PageCount();
}

void CVORNPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) {
  const int n = PageCount();
  *minPage = 1;
  *maxPage = n;
  *pageFrom = 1;
  *pageTo = n;
  // Inside a job's own print call the toolkit prints exactly the page that is ready.
  if (inPrintCall && !spawnsJob) *minPage = *maxPage = *pageFrom = *pageTo = printingPage;
}

bool CVORNPrintout::OnPrintPage(int page) {
  if (!IsPreview() && !spawnsJob) return PrintPreparedPage(page);
  return DrawPreviewPage(page);
}

bool CVORNPrintout::PrintPreparedPage(int page) {
  wxDC* dc = GetDC();
  if (canvas == nullptr || dc == nullptr || options.columns <= 0 || options.rows <= 0)
    return false;
  if (page != currentPage) return true;
  if (!IsTiled() && page != 1) return false;
  double sx = 1, sy = 1;
  dc->GetUserScale(&sx, &sy);
  dc->SetUserScale(pageReduction, pageReduction);
  UsePageImage([&](CVORNRasterSurface const& image, int) {
    VORNDrawRasterOnDC(*dc, image, 0, 0, image.Width(), image.Height(), 0, 0, false,
                       SVORNColour::Empty());
  });
  dc->SetUserScale(sx, sy);
  ++currentPage;
  // The next page is rendered once the print call has returned: its page size comes from a
  // printer context of its own, which must not be opened while this one prints.
  renderNext = IsTiled() &&
               VORNIsPageInJob(currentPage, options.columns, options.rows, firstPage, lastPage);
  return true;
}

bool CVORNPrintout::DrawPreviewPage(int page) {
  wxDC* dc = GetDC();
  if (canvas == nullptr || dc == nullptr || options.columns <= 0 || options.rows <= 0)
    return false;
  SVORNPrintOptions record = options;
  if (!IsTiled()) {
    if (page != 1) return false;
  } else {
    SVORNPrintArea area;
    if (!PrintArea(area) || area.IsEmpty()) return false;
    SVORNPrintOptions fitted = options;
    fitted.boxMinX = area.minX;
    fitted.boxMinY = area.minY;
    fitted.boxMaxX = area.maxX;
    fitted.boxMaxY = area.maxY;
    int mw = 0, mh = 0;
    GetPageSizeMM(&mw, &mh);
    if (!VORNTiledPageRecord(fitted, double(mw), double(mh), page, record)) return false;
  }
  // Drawn as the printed page is, into a picture of the context's device size, and put on the
  // context at its device scale.
  int w = 0, h = 0;
  dc->GetSize(&w, &h);
  CVORNRasterSurface picture;
  if (!picture.Create(w, h)) return false;
  canvas->DrawToDeviceContext(picture, record);
  double sx = 1, sy = 1;
  dc->GetUserScale(&sx, &sy);
  dc->SetUserScale(1, 1);
  VORNDrawRasterOnDC(*dc, picture, 0, 0, w, h, 0, 0, false, SVORNColour::Empty());
  dc->SetUserScale(sx, sy);
  return true;
}
