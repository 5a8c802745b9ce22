#pragma once

#include <memory>
#include <string>
#include <vector>

#include "markup_controller.h"
#include "markup_host.h"
#include "markup_panel.h"
#include "markup_settings.h"
#include "markup_tool.h"
#include "markup_view.h"

class SVORNBaseEntity;

// The markup controller of one document view: it owns the active markup tool, passes it the
// view's mouse events and the markup commands, commits what it finishes into the document's
// markup list (category 2), keeps a list that mirrors that set, draws the markup and the
// preview after every repaint, keeps the markup defaults and opens and saves markup files.
//
// The view, the host and the document are not owned; the panel factory makes the tools'
// panels. Without a host there is no main window.
class CVORNMarkup : public CVORNMarkupController {
 public:
  CVORNMarkup(CVORNMarkupView* view, CVORNBaseApplicationInterface* document,
              CVORNMarkupHost* host, FVORNMarkupPanelFactory panels = nullptr);
  // Deletes the tool first (so nothing it holds outlives its entity), then every markup entity.
  ~CVORNMarkup() override;

  // Copies the settings into the main window's; true.
  bool StoreDefaults();
  // Tool type 0, the main window's defaults, then the document's markup into the list.
  bool LoadDefaults();
  // A new tool of the type (null for types without one).
  CVORNMarkupBaseEntity* CreateTool(int type, bool withPanel);
  void SetTool(int type) override { SetTool(type, true); }
  void SetTool(int type, bool withPanel);
  int GetToolType() override { return toolType; }
  CVORNMarkupBaseEntity* GetTool() const { return tool.get(); }

  bool OnLeftDown(double x, double y, double z) override;
  bool OnLeftUp(double x, double y, double z) override;
  bool OnMotion(double x, double y, double z) override;
  bool OnRightDown(double x, double y, double z) override;
  bool ReservedPointerA(double, double, double) { return false; }
  bool ReservedPointerB(double, double, double) { return false; }
  void Apply() override;
  void Undo() override;
  void Reset() override;
  void Finalize() override { FinalizeTool(); }
  // The tool's Finalize, then the commit of what it gives; the tool's answer.
  bool FinalizeTool();
  void Move() override;
  void Edit() override;
  void Delete() override;
  bool Draw(bool afterRender) override;
  bool Open(bool add) override;
  bool Save() override;

  bool CommitEntity(SVORN2DBaseEntity* e);
  bool RemoveEntity(SVORNBaseEntity* e);
  void DeleteLastEntity() override;
  bool DeleteAllEntities();
  bool ReadEntitiesFromDocument();
  std::vector<SVORNBaseEntity*> const& GetEntityList() const { return entities; }

  SVORNMarkupSettings& GetSettings() { return settings; }
  FVORNMarkupPanelFactory const& GetPanelFactory() const { return panels; }
  // The program as the markup sees it; null without one.
  CVORNMarkupHost* GetHost() const { return host; }

 private:
  CVORNMarkupView* view;
  CVORNBaseApplicationInterface* document;
  CVORNMarkupHost* host;
  FVORNMarkupPanelFactory panels;
  uint32_t toolType = 0;
  std::unique_ptr<CVORNMarkupBaseEntity> tool;
  std::vector<SVORNBaseEntity*> entities;
  SVORNMarkupSettings settings;
};

// The default name the save proposes for a document window's title: the title cut before its
// last "." (kept whole when it has none or only a leading one), then "_markup".
std::string VORNMarkupDefaultName(std::string const& title);

// The texts of the markup's file dialogs and messages.
namespace markup_texts {
inline constexpr char kOpenMessage[] = "Open a markup file";
inline constexpr char kOpenWildcard[] = "Markup file (*.mrk)|*.mrk;*.MRK";
inline constexpr char kSaveMessage[] = "Save the markup file";
inline constexpr char kSaveWildcard[] = "Markup file(*.mrk)|*.mrk;*.MRK";
inline constexpr char kNotMarkup[] =
    "There was a problem reading the file.\nPerhaps the file could not open or it was not a "
    "markup file.";
inline constexpr char kCorrupted[] =
    "There was a problem reading the file.\nPerhaps the file could not open or it was corrupted.";
inline constexpr char kSaveFailed[] = "Operation was completed with errors.";
inline constexpr char kEmpty[] = "Markup is empty. There are no entities to be deleted.";
}  // namespace markup_texts
