// The markup of a document view over the program: the view adapter draws into the view's
// presentation image through its world drawing operations, the host adapter reaches the
// program through its services, and the panels live in the main window's side window.

#include <wx/filename.h>

#include "child_canvas.h"
#include "enter_text_dialog.h"
#include "file_dialogs.h"
#include "markup.h"
#include "markup_helper_window.h"
#include "program_services.h"
#include "prompter.h"

namespace {

wxColour ToWx(SVORNMarkupColour c) { return wxColour(c.r, c.g, c.b); }

// Passes the controller's drawing and view requests to one canvas, in world coordinates and with
// the VORN_COPY mode. It does not own the canvas and uses it without a null check, so the canvas
// must outlive it.
class CVORNCanvasMarkupView : public CVORNMarkupView {
 public:
  explicit CVORNCanvasMarkupView(CVORNChildCanvas* canvas) : canvas(canvas) {}
  void Redraw(bool render) override { canvas->Redraw(render); }
  void DrawEntities(std::vector<SVORNMarkupDrawItem> const& items,
                    SVORN2DBaseTransformation* t) override {
    // The canvas takes pairs of entity and colour, so the items are repacked. Only the pointers
    // are copied; the entities stay where they are.
    std::vector<std::pair<SVORNBaseEntity*, SVORNColour>> batch;
    batch.reserve(items.size());
    for (SVORNMarkupDrawItem const& item : items)
      batch.push_back({item.entity, SVORNColour{item.colour.r, item.colour.g, item.colour.b, true}});
    // Markup has no layer and no size threshold: the view's filters are not applied.
    canvas->DrawWorldEntities(batch, t, VORN_COPY, false);
  }
  void DrawLine(double x1, double y1, double x2, double y2, SVORNMarkupColour c,
                int pen) override {
    canvas->DrawWorldLine(x1, y1, x2, y2, wxPen(ToWx(c), pen, wxPENSTYLE_SOLID), VORN_COPY);
  }
  void DrawMarker(double x, double y, int size, SVORNMarkupColour c) override {
    canvas->DrawWorldMarker(x, y, size, ToWx(c), VORN_COPY);
  }
  void DrawText(double x, double y, char const* text, SVORNMarkupColour c) override {
    canvas->DrawWorldText(x, y, wxString::FromUTF8(text), ToWx(c), VORN_COPY);
  }
  void DrawCircle(double cx, double cy, double r, SVORNMarkupColour c, int pen) override {
    canvas->DrawWorldCircle(cx, cy, r, wxPen(ToWx(c), pen, wxPENSTYLE_SOLID), VORN_COPY);
  }
  void DrawArc(double cx, double cy, double sx, double sy, double ex, double ey,
               SVORNMarkupColour c, int pen) override {
    canvas->DrawWorldArc(cx, cy, sx, sy, ex, ey, wxPen(ToWx(c), pen, wxPENSTYLE_SOLID), VORN_COPY);
  }
  void DrawEllipse(double cx, double cy, double ax, double ay, double ratio,
                   SVORNMarkupColour c) override {
    canvas->DrawWorldEllipse(cx, cy, ax, ay, ratio, ToWx(c), VORN_COPY);
  }
  void GetCanvasSize(int32_t& w, int32_t& h) override { canvas->GetCanvasSize(w, h); }
  double GetWorldPerPixel(int32_t w, int32_t h) override {
    return canvas->GetWorldPerPixel(w, h, true);
  }
  void GetVisibleWorldRect(double& a, double& b, double& c, double& d) override {
    canvas->GetVisibleWorldRect(a, b, c, d);
  }
  bool CanZoomPrevious() override { return canvas->CanZoomPrevious(); }
  bool CanZoomNext() override { return canvas->CanZoomNext(); }
  bool EnterText(SVORNMarkupTextFont& font, std::string& text) override {
    // The dialog works on a record built from the font, not on the font itself, so Cancel leaves
    // both the font and the text of the caller as they were.
    CVORNEnterTextDialog dialog(canvas, VORNMarkupFontDataOf(font));
    if (dialog.ShowModal() != wxID_OK) return false;
    text = dialog.GetText().utf8_string();
    // The codes change only with a font the user picked: a font built from them may report
    // another family than the one stored.
    if (dialog.WasFontPicked()) font = VORNMarkupFontOf(dialog.GetFont());
    return true;
  }
  void ShowPopupMenu(std::vector<SVORNMenuEntry> const& entries, int x, int y) override {
    canvas->ShowPopupMenu(entries, x, y);
  }

 private:
  CVORNChildCanvas* canvas;
};

// Paths and titles go through the toolkit's file name conversion in both directions, so a name
// read from the disk gives the same bytes again. Messages, captions and wildcards are the
// program's own texts and are read as UTF-8 instead.
wxString FromBytes(std::string const& s) { return wxString(s.c_str(), *wxConvFileName); }
std::string ToBytes(wxString const& s) {
  // The buffer is held in a local because data() points into it. When the name cannot be converted
  // data() is null, and the answer is an empty string.
  const wxCharBuffer bytes = s.fn_str();
  return bytes.data() != nullptr ? std::string(bytes.data()) : std::string();
}

// Looks the program services up again on each call that needs them and keeps no pointer to them.
// Without services these calls answer false or an empty string, or do nothing, so the controller
// can run without a main window.
class CVORNProgramMarkupHost : public CVORNMarkupHost {
 public:
  explicit CVORNProgramMarkupHost(CVORNChildCanvas* canvas) : canvas(canvas) {}
  bool HasMainWindow() override { return GetProgramServices() != nullptr; }
  bool GetMarkupDefaults(SVORNMarkupSettings& s) override {
    CVORNProgramServices* services = GetProgramServices();
    if (services == nullptr) return false;
    s = services->GetLiveSettings().markupSettings;
    return true;
  }
  void SetMarkupDefaults(SVORNMarkupSettings const& s) override {
    if (CVORNProgramServices* services = GetProgramServices()) services->SetMarkupSettings(s);
  }
  std::string GetLastFileDirectory() override {
    CVORNProgramServices* services = GetProgramServices();
    return services != nullptr ? ToBytes(services->GetLiveSettings().lastFilePath) : std::string();
  }
  bool GetDocumentTitle(std::string& title) override {
    // The title belongs to the window around the canvas, so the search starts at the canvas's
    // parent. Without such a window the caller's title is left unchanged.
    CVORNDocumentWindowCalls* window = VORNDocumentWindowOf(canvas->GetParent());
    if (window == nullptr) return false;
    title = ToBytes(window->GetDocumentTitle());
    return true;
  }
  bool ChooseOpenFile(std::string const& message, std::string const& directory,
                      std::string const& wildcard, std::string& path) override {
    wxString chosen;
    // An empty path counts as a cancel, like a false answer; in both cases the caller's path is
    // not touched.
    if (!Chooser().ChooseFile(canvas, wxString::FromUTF8(message), FromBytes(directory),
                              wxString(), wxString::FromUTF8(wildcard), chosen) ||
        chosen.empty())
      return false;
    path = ToBytes(chosen);
    return true;
  }
  // The toolkit's save dialog on GTK adds no extension: the proposed name carries ".mrk", a
  // name chosen without an extension gets it, and the user confirms replacing such a name.
  bool ChooseSaveFile(std::string const& message, std::string const& directory,
                      std::string const& name, std::string const& wildcard,
                      std::string& path) override {
    wxString chosen;
    if (!Chooser().ChooseSaveFile(canvas, wxString::FromUTF8(message), FromBytes(directory),
                                  FromBytes(name + ".mrk"), wxString::FromUTF8(wildcard), true,
                                  chosen) ||
        chosen.empty())
      return false;
    wxFileName file(chosen);
    // The dialog saw the name only as it was typed. For "plan" the file written is "plan.mrk", so
    // whether that one exists has to be asked here. A name with another extension, such as
    // "plan.txt", is kept as it is.
    if (!file.HasExt()) {
      file.SetExt("mrk");
      if (file.FileExists() &&
          VORNMessageBox("Replace the existing file " + file.GetFullPath() + "?",
                         wxString::FromUTF8(message), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION,
                         canvas) != wxYES)
        return false;
    }
    path = ToBytes(file.GetFullPath());
    return true;
  }
  void Message(std::string const& text, std::string const& caption,
               eVORNMarkupMessage icon) override {
    VORNMessageBox(wxString::FromUTF8(text), wxString::FromUTF8(caption),
                   wxOK | (icon == VORN_MARKUP_ERROR ? wxICON_ERROR : wxICON_EXCLAMATION), nullptr);
  }
  bool LoadFileInto(std::string const& path, CVORNBaseApplicationInterface* document) override {
    CVORNProgramServices* services = GetProgramServices();
    if (services == nullptr) return false;
    // The loader reports a type through this variable, and it is dropped. The document is passed
    // as the address of the parameter, so a pointer changed by the loader would not reach the
    // caller.
    int type = 0;
    return services->LoadFileInto(&type, path.c_str(), &document);
  }
  bool SaveConverted(bool& proceed, SDllSaveOptions* options) override {
    CVORNProgramServices* services = GetProgramServices();
    return services != nullptr && services->SaveConverted(proceed, options, nullptr);
  }
  void BeginBusy() override { CVORNBeginBusy(); }
  void EndBusy() override { CVORNEndBusy(); }

 private:
  // A chooser installed in the registry goes before the built-in one. It is looked up for each
  // dialog, so one installed after this host was made is still used.
  CVORNFileChooser& Chooser() {
    if (CVORNFileChooser* installed = VORNServiceRegistry().GetFileChooser()) return *installed;
    return ownChooser;
  }
  CVORNChildCanvas* canvas;
  CVORNFileDialogChooser ownChooser;
};

// The adapters live as long as the controller: they are made before it and go after it.
struct SVORNMarkupAdapters {
  // Both adapters get the same canvas, so the dialogs belong to the view that is drawn into.
  explicit SVORNMarkupAdapters(CVORNChildCanvas* canvas)
      : canvasView(canvas), programHost(canvas) {}
  CVORNCanvasMarkupView canvasView;
  CVORNProgramMarkupHost programHost;
};

// The order of the two bases matters. Bases are built in the order written here, and the
// CVORNMarkup constructor already calls the host to load the defaults; with the bases swapped it
// would call an object not yet built. Destruction runs the other way, so the controller's
// destructor still finds both adapters.
class CVORNCanvasMarkup : private SVORNMarkupAdapters, public CVORNMarkup {
 public:
  CVORNCanvasMarkup(CVORNChildCanvas* canvas, CVORNBaseApplicationInterface* document)
      : SVORNMarkupAdapters(canvas),
        CVORNMarkup(&canvasView, document, &programHost,
                    [canvas](CVORNMarkup* owner, CVORNMarkupBaseEntity* tool,
                             int flags) -> CVORNMarkupPanel* {
                      // This runs whenever a tool asks for a panel, not when the controller is
                      // built, so a side window that appears later is found. Without one the
                      // answer is null and the tool gets no panel. The canvas pointer is captured
                      // by value, since the lambda outlives the constructor.
                      CVORNProgramServices* services = GetProgramServices();
                      if (services == nullptr || services->GetSideLayoutWindow() == nullptr)
                        return nullptr;
                      return new CVORNMarkupHelperWindow(owner, tool, canvas, 0, flags);
                    }) {}
};

}  // namespace

void VORNInstallMarkupControllerFactory() {
  // A factory that is already installed stays, so calling this twice changes nothing, and another
  // factory can take its place by being set earlier.
  if (VORNServiceRegistry().GetMarkupControllerFactory()) return;
  VORNServiceRegistry().SetMarkupControllerFactory(
      [](CVORNChildCanvas* canvas, CVORNBaseApplicationInterface* document) -> CVORNMarkupController* {
        // The adapters use the canvas unchecked, so without a canvas no controller is made and the
        // caller must expect null. A null document is passed on, since the controller checks for
        // it.
        if (canvas == nullptr) return nullptr;
        return new CVORNCanvasMarkup(canvas, document);
      });
}
