/*
 * Keeps a view's id, file type, document and markup controller, and answers the remaining view
 * calls with fixed values or nothing. The setters only store; the document set here is the one the
 * destructor passes on for deletion, and the markup calls depend on CreateMarkup having run.
 */
#pragma once

// A stand-in of the document view until the real canvas (app/view) joins: the members the
// document window and the opener call, with the document kept and deleted through the main
// frame's binding, and no drawing.

#include <wx/wx.h>

#include <memory>

class CVORNBaseApplicationInterface;
class CVORNMarkupController;

class CVORNChildCanvas : public wxScrolledWindow {
 public:
  CVORNChildCanvas(wxWindow* parent, wxPoint const& pos, wxSize const& size);
  // Defined in the source file because the unique_ptr member needs CVORNMarkupController as a
  // complete type when it deletes it.
  ~CVORNChildCanvas() override;

  void SetViewId(int id) { viewId = id; }
  int GetViewId() const { return viewId; }
  void SetApplicationInterface(CVORNBaseApplicationInterface* doc) { document = doc; }
  CVORNBaseApplicationInterface* GetApplicationInterface() const { return document; }
  void SetFileType(int type) { fileType = type; }
  int GetFileType() const { return fileType; }

  void Redraw(bool renderAgain);
  void PauseDrawing() {}
  void ResumeDrawing() {}
  void StopDrawing() {}
  // Pausing and stopping keep no state, so both queries answer false even straight after
  // PauseDrawing.
  bool IsDrawing() const { return false; }
  bool IsDrawingPaused() const { return false; }
  void ClearZoomHistory() {}
  bool CanZoomPrevious() const { return false; }
  bool CanZoomNext() const { return false; }

  void ZoomFit(bool drawNow);
  void ZoomX2() {}
  void ZoomHalf() {}
  void ZoomByWheel(wxMouseEvent&) {}
  void ApplyMouseMode() {}
  // The argument is ignored and the caller is told that nothing was added.
  bool AddFile(wxString const&) { return false; }
  void ShowStructuresWindow() {}
  void ShowLayersDialog() {}
  void ShowBirdsEye() {}
  void ShowMagnifyWindow() {}
  void ShowDistanceTool() {}
  void ShowMeasureToolVariant() {}
  void ShowConvertWindow() {}
  bool Print(bool, double const*) { return false; }
  void PrintPreview() {}
  void SavePicture() {}

  bool CreateMarkup();
  bool CloseMarkup(bool saveFirst);
  bool OpenMarkup(bool add);
  bool SaveMarkup();
  void DeleteLastMarkupEntity();
  void MarkupApply();
  void MarkupUndo();
  void MarkupReset();
  void MarkupFinalize();
  void MarkupMove();
  void MarkupEdit();
  void MarkupDelete();
  void SetMarkupTool(int type);
  int GetMarkupToolType() const;

 private:
  // Stays -1 until SetViewId is called.
  int viewId = -1;
  int fileType = 0;
  CVORNBaseApplicationInterface* document = nullptr;
  // Null before CreateMarkup and again after CloseMarkup.
  std::unique_ptr<CVORNMarkupController> markup;
};
