#pragma once

#include <functional>

// The one registry of the subsystems' entry points. Each subsystem installs its entries here
// (the main frame installs the ones it provides when it is made); the code that needs an entry
// asks the registry at every use. An entry not installed is empty (a null pointer or an empty
// function), and each user does without it as it did before anything was installed. Pointers
// are not owned: whoever installs one keeps it alive while it is installed and puts null back
// before it goes. Everything here is for the GUI thread.

class CVORNBaseApplicationInterface;
class CVORNBaseTool;
class CVORNChildCanvas;
class CVORNChildFrame;
class CVORNFileChooser;
class CVORNFileFormatQuestion;
class CVORNMarkupController;
class CVORNPrintoutLink;
class CVORNPrompter;
class CVORNReportSink;
class CVORNStructureViewCalls;
class wxClassInfo;
class wxMenu;
class wxString;
class wxWindow;

// The kinds of tool window a view opens, and the factory of each: the class information that
// tells whether an attached tool is of the kind (IsKindOf), and make, which creates the window
// for a view and its document (the window registers itself with the view). The measurement
// and conversion subsystems install theirs; without one the view opens nothing.
enum eVORNToolKind : int { VORN_TOOL_DISTANCE = 0, VORN_TOOL_CONVERT = 1 };
struct SVORNToolFactory {
  wxClassInfo* classInfo = nullptr;
  std::function<CVORNBaseTool*(CVORNChildCanvas* canvas, CVORNBaseApplicationInterface* document,
                               int dimension)>
      make;
};

// Makes the markup controller of a view over its document; the canvas owns what it gives.
using FVORNMarkupControllerFactory =
    std::function<CVORNMarkupController*(CVORNChildCanvas* canvas,
                                         CVORNBaseApplicationInterface* document)>;
// Shows the right-button menu of a window (a document view, a bird's-eye window) at its client
// pixels (x, y); each uses the toolkit's PopupMenu while none is installed.
using FVORNPopupShower = std::function<void(wxWindow& owner, wxMenu& menu, int x, int y)>;
// Makes the printout of a view for printing or a preview: areaCode is the print command's area
// (the whole drawing, the view, a region). The printout is what the view's band threads ask
// (CVORNPrintoutLink) and registers itself with the view; the caller owns it.
using FVORNPrintoutLinkFactory = std::function<CVORNPrintoutLink*(
    CVORNChildCanvas* canvas, CVORNBaseApplicationInterface* document, int areaCode)>;
// Asks which top structure a GDSII view shows, after an open has drawn it.
using FVORNTopStructureChooser = std::function<void(CVORNChildCanvas* canvas)>;
// The picture and PostScript outputs of a conversion: each draws the document as the view's
// canvas shows it into the named file, after a dialog of its own. A Cancel in that dialog
// clears proceed and answers true; otherwise the answer says whether the file was written.
// kind: 10 BMP, 11 JPEG, 12 PNG.
using FVORNSavePicture =
    std::function<bool(CVORNChildCanvas* canvas, CVORNBaseApplicationInterface* document,
                       bool& proceed, int kind, wxString const& name)>;
using FVORNSavePostScript =
    std::function<bool(CVORNChildCanvas* canvas, CVORNBaseApplicationInterface* document,
                       bool& proceed, wxString const& name)>;

class CVORNServiceRegistry {
 public:
  // --- ToolFactory: one per tool kind (measurement, conversion).
  void SetToolFactory(eVORNToolKind kind, SVORNToolFactory factory);
  SVORNToolFactory const& GetToolFactory(eVORNToolKind kind) const;

  // --- MarkupControllerFactory (markup).
  void SetMarkupControllerFactory(FVORNMarkupControllerFactory factory);
  FVORNMarkupControllerFactory const& GetMarkupControllerFactory() const { return markup; }

  // --- PrintoutLink (printing): the printouts of a view.
  void SetPrintoutLink(FVORNPrintoutLinkFactory factory);
  FVORNPrintoutLinkFactory const& GetPrintoutLink() const { return printoutLink; }

  // --- ReportSink (conversion): takes the findings of the save that runs now. The report
  // context a save record carries only names the sink; the findings go to the sink installed
  // here, and to none when the context names another.
  void SetReportSink(CVORNReportSink* sink) { reportSink = sink; }
  CVORNReportSink* GetReportSink() const { return reportSink; }

  // --- StructureViewCalls (structures): the structure windows' calls on a document view.
  void SetStructureViewCalls(CVORNStructureViewCalls* calls) { structureViewCalls = calls; }
  CVORNStructureViewCalls* GetStructureViewCalls() const { return structureViewCalls; }

  // --- PopupShower (tests): how a view and a bird's-eye window show their right-button menus.
  void SetPopupShower(FVORNPopupShower shower);
  FVORNPopupShower const& GetPopupShower() const { return popupShower; }

  // --- FileChooser (the main frame; tests): where the names of files to open come from.
  void SetFileChooser(CVORNFileChooser* chooser) { fileChooser = chooser; }
  CVORNFileChooser* GetFileChooser() const { return fileChooser; }

  // --- FileFormatQuestion (the main frame; tests): which format a doubtful file has.
  void SetFileFormatQuestion(CVORNFileFormatQuestion* question) { fileFormatQuestion = question; }
  CVORNFileFormatQuestion* GetFileFormatQuestion() const { return fileFormatQuestion; }

  // --- TopStructureChooser (structures, installed by the main frame; tests).
  void SetTopStructureChooser(FVORNTopStructureChooser chooser);
  FVORNTopStructureChooser const& GetTopStructureChooser() const { return topStructureChooser; }

  // --- SavePicture and SavePostScript (printing and export): where a conversion to a picture
  // or to PostScript goes; without one such a conversion fails.
  void SetSavePicture(FVORNSavePicture entry);
  FVORNSavePicture const& GetSavePicture() const { return savePicture; }
  void SetSavePostScript(FVORNSavePostScript entry);
  FVORNSavePostScript const& GetSavePostScript() const { return savePostScript; }

  // --- Prompter (tests): the message boxes the dialogs and views put to the user.
  void SetPrompter(CVORNPrompter* value) { prompter = value; }
  CVORNPrompter* GetPrompter() const { return prompter; }

 private:
  SVORNToolFactory toolFactories[2];
  FVORNMarkupControllerFactory markup;
  FVORNPrintoutLinkFactory printoutLink;
  CVORNReportSink* reportSink = nullptr;
  CVORNStructureViewCalls* structureViewCalls = nullptr;
  FVORNPopupShower popupShower;
  CVORNFileChooser* fileChooser = nullptr;
  CVORNFileFormatQuestion* fileFormatQuestion = nullptr;
  FVORNTopStructureChooser topStructureChooser;
  CVORNPrompter* prompter = nullptr;
  FVORNSavePicture savePicture;
  FVORNSavePostScript savePostScript;
};

// The program's registry; it exists from the first call to the end of the program, with or
// without a main frame.
CVORNServiceRegistry& VORNServiceRegistry();
