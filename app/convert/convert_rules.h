#pragma once

#include <wx/string.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "layer_info.h"
#include "settings_record.h"
#include "vorn_options.h"

class CVORNBaseApplicationInterface;
class CVORNBaseApplicationCallback;
class CVORNReportSink;
class SVORN2DBaseStructure;

// The rules of the convert window and of the save it starts, without any window: the first
// choices from the settings, which controls each format and source enable, the three exclusive
// boxes, the names and filters of the file dialog, the save record and the dispatch of a
// record to the exports or to the document's save. The window stays a thin layer over them.

// The format entries of the window, in the order of its choice.
enum eVORNConvertFormat : int {
  VORN_CONVERT_TO_DXF = 0,
  VORN_CONVERT_TO_GDSII = 1,
  VORN_CONVERT_TO_PICTURE = 2,
  VORN_CONVERT_TO_POSTSCRIPT = 3,
  VORN_CONVERT_TO_GERBER = 4,
  VORN_CONVERT_TO_EXCELLON = 5,
};
inline constexpr int kConvertFormatCount = 6;

// What the window's controls hold.
struct SVORNConvertChoices {
  int format = VORN_CONVERT_TO_DXF;
  int compression = 0;  // 0 "None", 1 "GZ"
  bool createPolygons = false;
  bool circles = false;
  bool connect = false;
  bool disconnect = false;
  bool flatten = false;
  bool extraPoint = false;
  bool noZ = false;
  bool booleanUnion = false;
  bool noText = false;
  bool arcResolution = false;
  int arcResolutionValue = 32;
  bool stepRepeat = false;
  bool squares = false;
  bool layerFilter = false;
  bool structureFilter = false;
};

// Which of the controls are enabled.
struct SVORNConvertEnabled {
  bool compression = false;
  bool layerFilter = false;
  bool remap = false;
  bool structureFilter = false;
  bool createPolygons = false;
  bool circles = false;
  bool connect = false;
  bool disconnect = false;
  bool flatten = false;
  bool extraPoint = false;
  bool noZ = false;
  bool booleanUnion = false;
  bool noText = false;
  bool arcResolution = false;
  bool stepRepeat = false;
  bool squares = false;
  bool operator==(SVORNConvertEnabled const&) const = default;
};

// The window's first choices from the live settings (null: the defaults). A format outside
// 0..5 and a compression outside 0..1 give entry 0; a union ticked at the start clears connect
// and disconnect.
SVORNConvertChoices VORNInitialConvertChoices(SVORNLiveSettings const* settings);

// The enabling rules for format, source file type (enumFileLoaderType) and the union tick.
SVORNConvertEnabled VORNConvertEnabled(int format, int sourceType, bool unionTicked);

// The state the window's constructor gives before the rules first run: hasView false is a
// window without a view.
SVORNConvertEnabled VORNFirstConvertEnabled(int format, bool hasView, int sourceType,
                                            bool unionTicked);

// The three exclusive boxes, after a click has set the clicked box (1335 union, 1336 connect,
// 1337 disconnect) to its new state: a ticked box clears the other two.
void VORNClickExclusiveBox(SVORNConvertChoices& choices, int id);

// --- the file dialog
// The enumFileLoaderType of a format entry; FileLoaderTypeNone outside 0..5.
enumFileLoaderType VORNConvertOutputType(int format);
// The filters of a format, upper-case patterns included; empty outside 0..5.
wxString VORNConvertWildcard(int format);
// The extension of the filter filterIndex of a format (".dxf", ".bmp", ...); a picture's index
// outside 0..2 counts as 0.
wxString VORNConvertExtension(int format, int filterIndex);
// The proposed name: the title with the extension of its last path component removed (the
// whole title when nothing stands before that component's last "."), then "_converted".
wxString VORNDefaultConvertedName(wxString const& title);
// The directory and file the dialog opens on: the title's directory when it has one, else
// lastFilePath; the default name's last component plus the extension of the format's first
// filter.
void VORNConvertDialogPlace(wxString const& title, wxString const& lastFilePath, int format,
                            wxString& directory, wxString& file);
// The chosen path with the filter's extension added when its last component holds no ".".
wxString VORNWithFilterExtension(wxString const& path, int format, int filterIndex);
// 10 BMP, 11 JPEG, 12 PNG: the name's extension when it is one of these (any case), else the
// filter's.
int VORNPictureKind(wxString const& name, int filterIndex);

// --- the save record
// The window's state at "Save File", as the filler reads it.
struct SVORNFillInput {
  SVORNConvertChoices choices;
  int sourceType = 0;
  CVORNBaseApplicationInterface* document = nullptr;
  std::string fileName;  // the file-system bytes of the chosen path
  int filterIndex = 0;
  // The structure panel's choice; null for "<Whole File>".
  SVORN2DBaseStructure* structure = nullptr;
  // The layer filter: the document's layer records (taken, then given back after the save),
  // the panel's check marks into them, and the layer map.
  std::function<bool(int16_t& count, CVORNLayerInfo**& array)> takeLayers;
  std::function<void(int16_t& count, CVORNLayerInfo**& array)> giveBackLayers;
  std::function<bool(int16_t count, CVORNLayerInfo** array)> enabledFlags;
  bool hasLayerMap = false;
  std::function<int16_t(CVORNLayerInfo const* record)> targetLayer;
  // The local time of the save.
  std::tm now{};
};

// Fills a save record from the window's state and owns what it puts into it (the name, the
// structure list, the layer records and their targets) until it goes. Every option field is the
// box's tick and its enabled state together.
class CVORNSaveRecordFiller {
 public:
  CVORNSaveRecordFiller() = default;
  ~CVORNSaveRecordFiller();
  CVORNSaveRecordFiller(CVORNSaveRecordFiller const&) = delete;
  CVORNSaveRecordFiller& operator=(CVORNSaveRecordFiller const&) = delete;

  // False when the layer records asked for cannot be had; the record is then left unfilled.
  bool Fill(SDllSaveOptions& record, SVORNFillInput const& input);

 private:
  void Release();

  std::vector<char> name;
  SVORN2DBaseStructure* structures[1] = {nullptr};
  int16_t layerCount = 0;
  CVORNLayerInfo** layers = nullptr;
  std::function<void(int16_t&, CVORNLayerInfo**&)> giveBack;
  std::vector<int16_t> targets;
};

// The time stamp of the record from a broken-down local time (month 1..12).
void VORNStampSaveRecord(SDllSaveOptions& record, std::tm const& now);

// --- the dispatcher
// The largest number of placed entities a save asking for a union or connected lines takes.
inline constexpr long long kMaxConvertedEntities = 2000000;

// The report of one document save, as the dispatcher sees it.
class CVORNSaveReport {
 public:
  virtual ~CVORNSaveReport() = default;
  // The sink the format libraries report into, and the context that names it in the record.
  virtual CVORNReportSink* Sink() = 0;
  virtual void* Context() = 0;
  virtual bool HasReport() const = 0;
  // A converted save left out entities (code 10).
  virtual bool SawIncomplete() const = 0;
  // Shows the report, modal.
  virtual void Show() = 0;
};

// What the dispatcher calls on the way.
struct SVORNDispatchHooks {
  CVORNBaseApplicationCallback* callback = nullptr;
  std::tm now{};
  // The exports (bound to the view's canvas and the record's document); empty when none is
  // installed.
  std::function<bool(bool& proceed, int kind, wxString const& name)> savePicture;
  std::function<bool(bool& proceed, wxString const& name)> savePostScript;
  // The dispatcher's own report; may be null.
  CVORNSaveReport* report = nullptr;
  // A message box: text, caption, style.
  std::function<void(wxString const& text, wxString const& caption, long style)> message;
};

// Texts of the dispatcher's messages.
wxString VORNSaveFailureMessage(char const* refusal);
wxString VORNTooManyEntitiesMessage(long long count);

// Sends the record where its output type goes: 9 to the picture export, 14 to the PostScript
// export, every other type to the document's save, with the own report as context of an
// interactive save that brings none. False for a null record or document, a missing export, a
// refused pre-check or a failed save.
bool VORNDispatchSave(bool& proceed, SDllSaveOptions* record, SVORNDispatchHooks const& hooks);
