#pragma once

#include <wx/cmndata.h>
#include <wx/dialog.h>
#include <wx/print.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <mutex>

#include "print_job_core.h"

class CVORNChildCanvas;
class CVORNPrintout;

// The small modeless dialog of a print job: "Preparing page %d" and Cancel, which ends the
// job. Built hidden by its printout, shown and hidden by it, destroyed by it.
class CVORNPrintoutStateDialog : public wxDialog {
 public:
  CVORNPrintoutStateDialog(wxWindow* parent, CVORNPrintout* printout);
  ~CVORNPrintoutStateDialog() override = default;

  void SetPage(int page);
  wxStaticText* GetPageLabel() const { return pageLabel; }

 private:
  void OnCancel(wxCommandEvent& event);

  CVORNPrintout* printout = nullptr;
  wxStaticText* pageLabel = nullptr;

  wxDECLARE_EVENT_TABLE();
};

// The owner of a print job's progress timer (id 1985, every 20 ms, repeating).
class CVORNPrintoutEventHandler : public wxEvtHandler {
 public:
  explicit CVORNPrintoutEventHandler(CVORNPrintout* printout);
  ~CVORNPrintoutEventHandler() override;

  void StartTimer();
  void StopTimer();
  bool IsTimerRunning();

 private:
  void OnTimer(wxTimerEvent& event);

  CVORNPrintout* printout;
  std::mutex timerLock;
  int timerInterval = 20;
  wxTimer timer;

  wxDECLARE_EVENT_TABLE();
};

// One print job of one view, driven by the toolkit's printing or its preview. A printing job
// renders each page on a band thread while its progress dialog shows, then prints it as a print
// job of its own and starts the next page. Every printout that lives counts as a running print
// job. A job ends by Finish: it stops, leaves its canvas and is deleted once no handler and no
// print call of it is on the stack. The two printouts of a preview are the preview's.
class CVORNPrintout : public wxPrintout, public CVORNPrintJobCore {
 public:
  CVORNPrintout(CVORNChildCanvas* canvas, SVORNPrintOptions const& options, bool spawnsJob);
  ~CVORNPrintout() override;

  // Begins printing at the current page; false when the job did not begin (it has ended). The
  // caller does not touch the printout afterwards.
  bool Start(bool showPrintDialog);
  bool StartRange(int first, int last);
  // Tiled jobs: hands the page's tile to the canvas for rendering on a band thread; false when
  // the job ended.
  bool RenderPage(int page);
  bool PrintPreparedPage(int page);
  void HideProgress();
  // A timer tick: prints the page once its band has arrived.
  void OnProgressTimer();
  // Ends the job, at most once (see the class comment).
  void Finish();

  // --- the toolkit's printout
  bool OnBeginDocument(int startPage, int endPage) override;
  void OnEndDocument() override;
  bool HasPage(int page) override;
  bool OnPrintPage(int page) override;
  void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;

  // --- the canvas goes: the band thread is joined, the progress dialog deleted; a printing job
  // ends, a preview's printouts draw nothing more and close their frame.
  void EndWithCanvas() override;

  // --- for tests
  CVORNPrintoutStateDialog* GetProgressDialog() const { return progressDialog; }
  SVORNPrintOptions const& GetOptions() const { return options; }
  int GetCurrentPage() const { return currentPage; }
  wxPrintDialogData& GetPrintDialogData() { return printDialogData; }

 protected:
  // The engine started the page's band: the dialog shows the page and the timer runs.
  void OnBandStarted() override;

 private:
  int PageCount() const { return int(options.columns) * int(options.rows); }
  bool IsTiled() const { return options.columns != 1 || options.rows != 1; }
  // The print area by range code; false for code 2 without a drawing.
  bool PrintArea(SVORNPrintArea& area);
  // Renders the one page of an untiled job.
  bool RenderSinglePage();
  // The printer page in pixels, reduced to the page-image bound; k the reduction.
  bool PrinterPageSize(int32_t& w, int32_t& h, int& k);
  bool DrawPreviewPage(int page);
  void ScheduleDelete();

  bool spawnsJob = false;
  CVORNChildCanvas* canvas = nullptr;
  SVORNPrintOptions options;
  CVORNPrintoutStateDialog* progressDialog = nullptr;
  CVORNPrintoutEventHandler eventHandler;
  wxPrintDialogData printDialogData;
  int firstPage = 1;
  int lastPage = 1;
  int currentPage = 1;
  // The printer page's reduction of the page being printed.
  int pageReduction = 1;
  // The file a job printing to files was given; each page writes its own name of it.
  wxString fileName;
  bool counted = false;
  bool finished = false;
  bool inPrintCall = false;
  bool deletePending = false;
  // The page printed last asks for the next one.
  bool renderNext = false;
  // The page of the print call under way.
  int printingPage = 0;
  bool canvasGone = false;
};

