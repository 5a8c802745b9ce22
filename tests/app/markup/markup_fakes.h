/*
 * Lets a test drive the markup controller without a window: the test sets public answer fields,
 * the controller calls back, and the test compares the strings and records left behind. Hex and
 * Num fix how colours and numbers are spelled in the view's log, so a change to either changes the
 * expected strings. The view and the host keep their records in themselves, while a panel deletes
 * itself on Close and so writes to a record held outside it. Loads and saves are not purely
 * simulated: unless the test makes them fail, the host passes them on to the file loader and the
 * document.
 */
#pragma once

// Fakes of what the markup asks of the view, the panel and the program, for the markup's
// headless tests: the view logs every call with its arguments, the panel records its flags
// and button states, the host answers what the test sets and logs the messages and saves.

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "entity.h"
#include "file_loader.h"
#include "vorn_options.h"
#include "markup.h"
#include "markup_text_font.h"
#include "transformation.h"

namespace markup_test {

// Two lower-case digits a channel, zero padded: 255, 0, 10 gives "#ff000a".
inline std::string Hex(SVORNMarkupColour c) {
  char b[16];
  std::snprintf(b, sizeof b, "#%02x%02x%02x", c.r, c.g, c.b);
  return b;
}

// %g keeps six significant digits and drops trailing zeros: 10.0 gives "10", 23.5 gives "23.5",
// 1234567 gives "1.23457e+06". Values that differ only beyond the sixth digit therefore log alike.
inline std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

class CRecordingView : public CVORNMarkupView {
 public:
  void Redraw(bool render) override { log.push_back(render ? "redraw render" : "redraw"); }
  // Logs one line an item, with the entity's type number and the item's colour but no coordinates;
  // drawn gets the same entities in the same order, for tests that must tell them apart.
  void DrawEntities(std::vector<SVORNMarkupDrawItem> const& items,
                    SVORN2DBaseTransformation* t) override {
    for (auto const& item : items) {
      log.push_back("entity " + std::to_string(item.entity->GetBaseEntityType()) + " " +
                    Hex(item.colour));
      // Borrowed pointers: the view neither deletes the entities nor keeps them alive.
      drawn.push_back(item.entity);
    }
    // One entry a call, not an item, even when items is empty; -1 marks a call without a
    // transformation.
    widthScales.push_back(t ? t->widthScale : -1.0);
  }
  void DrawLine(double x1, double y1, double x2, double y2, SVORNMarkupColour c,
                int pen) override {
    log.push_back("line " + Num(x1) + "," + Num(y1) + " " + Num(x2) + "," + Num(y2) + " " +
                  Hex(c) + " pen " + std::to_string(pen));
  }
  void DrawMarker(double x, double y, int size, SVORNMarkupColour c) override {
    log.push_back("marker " + Num(x) + "," + Num(y) + " " + std::to_string(size) + " " + Hex(c));
  }
  void DrawText(double x, double y, char const* text, SVORNMarkupColour c) override {
    log.push_back("text " + std::string(text) + " " + Num(x) + "," + Num(y) + " " + Hex(c));
  }
  void DrawCircle(double cx, double cy, double r, SVORNMarkupColour c, int pen) override {
    log.push_back("circle " + Num(cx) + "," + Num(cy) + " r " + Num(r) + " " + Hex(c) + " pen " +
                  std::to_string(pen));
  }
  void DrawArc(double cx, double cy, double sx, double sy, double ex, double ey,
               SVORNMarkupColour c, int pen) override {
    log.push_back("arc " + Num(cx) + "," + Num(cy) + " " + Num(sx) + "," + Num(sy) + " " +
                  Num(ex) + "," + Num(ey) + " " + Hex(c) + " pen " + std::to_string(pen));
  }
  void DrawEllipse(double cx, double cy, double ax, double ay, double ratio,
                   SVORNMarkupColour c) override {
    log.push_back("ellipse " + Num(cx) + "," + Num(cy) + " " + Num(ax) + "," + Num(ay) + " " +
                  Num(ratio) + " " + Hex(c));
  }
  // This size, the world rectangle and worldPerPixel are independent answers: 800 pixels at 0.5
  // would span 400 units, yet the rectangle is 100 wide. Work out an expected value from the one
  // the tested code asks for.
  void GetCanvasSize(int32_t& w, int32_t& h) override {
    w = 800;
    h = 600;
  }
  double GetWorldPerPixel(int32_t, int32_t) override { return worldPerPixel; }
  void GetVisibleWorldRect(double& a, double& b, double& c, double& d) override {
    a = b = 0;
    c = d = 100;
  }
  bool CanZoomPrevious() override { return false; }
  bool CanZoomNext() override { return false; }
  // The log gets only the position; the entries go to menus, one list a call.
  void ShowPopupMenu(std::vector<SVORNMenuEntry> const& entries, int x, int y) override {
    menus.push_back(entries);
    log.push_back("menu " + std::to_string(x) + "," + std::to_string(y));
  }

  // Answers the Enter Text dialog from the script: each call takes the next answer (none left:
  // cancelled); the font the dialog opened on is kept, and during runs while it is open.
  struct SEnterTextAnswer {
    // Tests fill this struct by position, as in {true, "text", false, {}}, so the order of the
    // fields matters.
    bool ok = true;
    std::string text;
    bool pickFont = false;
    SVORNMarkupTextFont font;
  };
  // A cancelled dialog, whether scripted with ok false or for want of an answer, leaves font and
  // text as they came in.
  bool EnterText(SVORNMarkupTextFont& font, std::string& text) override {
    log.push_back("enter text");
    openedOn.push_back(font);
    // Runs before answers is looked at, so the callback can still add the answer this very call
    // will take.
    if (during) during();
    if (answers.empty()) return false;
    // A copy, because the erase below would leave a reference to the front element invalid.
    SEnterTextAnswer a = answers.front();
    answers.erase(answers.begin());
    if (!a.ok) return false;
    text = a.text;
    if (a.pickFont) font = a.font;
    return true;
  }
  std::vector<SEnterTextAnswer> answers;
  std::vector<SVORNMarkupTextFont> openedOn;
  std::function<void()> during;

  // The log since the last call, emptied.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(log);
    // Emptied along with the log so that both cover the same stretch of calls; widthScales, menus
    // and openedOn keep growing through the test.
    drawn.clear();
    return out;
  }

  std::vector<std::string> log;
  std::vector<SVORNBaseEntity*> drawn;
  std::vector<double> widthScales;
  std::vector<std::vector<SVORNMenuEntry>> menus;
  double worldPerPixel = 0.5;
};

// A panel that records what its tool asks; closing it detaches it from its tool as the real
// one does.
class CFakePanel : public CVORNMarkupPanel {
 public:
  // Lives outside the panel so that it can still be read after Close. A button has an entry in the
  // map only once it was enabled or disabled, so a missing entry differs from false.
  struct SRecord {
    int flags = 0;
    bool shown = false;
    bool closed = false;
    std::map<std::string, bool> buttons;
  };
  // The record is held by reference and must outlive the panel.
  CFakePanel(CVORNMarkupBaseEntity* tool, SRecord& record) : tool(tool), record(record) {}
  bool ShowPanel(bool show) override {
    record.shown = show;
    return true;
  }
  void SetMarkupEntity(CVORNMarkupBaseEntity* t) override { tool = t; }
  void Close() override {
    if (tool) tool->DetachPanel();
    record.closed = true;
    // Must stay last, as no member may be touched after it; it also means a panel has to be
    // created with new.
    delete this;
  }
  void SetColour(unsigned char r, unsigned char g, unsigned char b) override {
    if (tool) {
      unsigned char rgb[3] = {r, g, b};
      // The colour is set before StoreDefaults is called; without a tool neither happens.
      tool->SetColour(rgb);
      tool->StoreDefaults();
    }
  }
  void EnableUndoButton() override { record.buttons["undo"] = true; }
  void DisableUndoButton() override { record.buttons["undo"] = false; }
  void EnableFinalizeButton() override { record.buttons["finalize"] = true; }
  void DisableFinalizeButton() override { record.buttons["finalize"] = false; }
  void EnableMoveButton() override { record.buttons["move"] = true; }
  void DisableMoveButton() override { record.buttons["move"] = false; }
  void EnableEditButton() override { record.buttons["edit"] = true; }
  void DisableEditButton() override { record.buttons["edit"] = false; }
  void EnableDeleteButton() override { record.buttons["delete"] = true; }
  void DisableDeleteButton() override { record.buttons["delete"] = false; }

 private:
  CVORNMarkupBaseEntity* tool;
  SRecord& record;
};

// The program as the markup sees it: one main window's defaults (shared by the controllers of
// a test, as by two document windows), chooser answers, and logs.
class CFakeHost : public CVORNMarkupHost {
 public:
  bool HasMainWindow() override { return mainWindow; }
  // Without a main window s is left untouched. SetMarkupDefaults does not look at that flag and
  // writes through the shared pointer, so every holder of the same settings sees the change.
  bool GetMarkupDefaults(SVORNMarkupSettings& s) override {
    if (!mainWindow) return false;
    s = *defaults;
    return true;
  }
  void SetMarkupDefaults(SVORNMarkupSettings const& s) override { *defaults = s; }
  std::string GetLastFileDirectory() override { return "/last/dir"; }
  bool GetDocumentTitle(std::string& t) override {
    if (!hasTitle) return false;
    t = title;
    return true;
  }
  bool ChooseOpenFile(std::string const& message, std::string const& directory,
                      std::string const& wildcard, std::string& path) override {
    dialogs.push_back("open|" + message + "|" + directory + "|" + wildcard);
    if (openAnswers.empty()) return false;
    // Each call uses up one answer. An empty string in the list acts as a cancel, as does an
    // exhausted list, though only the former overwrites path.
    path = openAnswers.front();
    openAnswers.erase(openAnswers.begin());
    return !path.empty();
  }
  bool ChooseSaveFile(std::string const& message, std::string const& directory,
                      std::string const& name, std::string const& wildcard,
                      std::string& path) override {
    dialogs.push_back("save|" + message + "|" + directory + "|" + name + "|" + wildcard);
    // Unlike the open answers this one is not used up: later saves go to the same path until the
    // test changes it, and an empty one cancels.
    path = saveAnswer;
    return !path.empty();
  }
  void Message(std::string const& text, std::string const& caption,
               eVORNMarkupMessage icon) override {
    messages.push_back(caption + ": " + text + (icon == VORN_MARKUP_ERROR ? " [error]" : " [!]"));
  }
  bool LoadFileInto(std::string const& path, CVORNBaseApplicationInterface* document) override;
  bool SaveConverted(bool& proceed, SDllSaveOptions* options) override;
  void BeginBusy() override { busy.push_back("begin"); }
  void EndBusy() override { busy.push_back("end"); }

  bool mainWindow = true;
  std::shared_ptr<SVORNMarkupSettings> defaults = std::make_shared<SVORNMarkupSettings>();
  bool hasTitle = true;
  std::string title = "board.gbr";
  std::vector<std::string> openAnswers;
  std::string saveAnswer;
  bool loadFails = false;
  // The fields of the last save record, as the dispatcher saw them.
  struct SSaved {
    // SaveConverted fills these by position; swapping two neighbours of one type, such as
    // sourceType and outputType, would still compile and mix up the values.
    std::string fileName;
    CVORNBaseApplicationInterface* source = nullptr;
    int sourceType = 0, outputType = 0;
    bool unitsGiven = true;
    double userUnit = 0, metersPerUnit = 0;
    // The value on entry to SaveConverted, which itself never changes it.
    bool proceed = true;
  };
  std::vector<SSaved> saves;
  bool saveResult = true;
  std::vector<std::string> dialogs, messages, busy;
};

inline bool CFakeHost::LoadFileInto(std::string const& path,
                                     CVORNBaseApplicationInterface* document) {
  // Fails before the loader is created, so the document is untouched.
  if (loadFails) return false;
  SDllLoadOptions o;
  std::string name = path;
  // Points into name, which therefore has to live until LoadFile returns.
  o.fileName = name.data();
  o.applicationInterface = document;
  CVORNFileLoader loader;
  return loader.LoadFile(&o, 0) != 0;
}

inline bool CFakeHost::SaveConverted(bool& proceed, SDllSaveOptions* o) {
  // Recorded before the outcome is known, so a failed save counts too; a null file name is kept as
  // an empty string.
  saves.push_back({o->fileName ? o->fileName : "", o->sourceInterface, o->sourceFileType,
                   o->outputFileType, o->unitsGiven, o->userUnit, o->metersPerUnit, proceed});
  // With saveResult false the document is not asked to save and no file is written; otherwise its
  // own result is the answer.
  return saveResult && o->sourceInterface->SaveIntoFile(o);
}

}  // namespace markup_test
