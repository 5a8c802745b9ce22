#pragma once

#include <memory>

#include "markup_line.h"
#include "transformation.h"

// The Select tool (type 1): a click picks the markup entity in view nearest to it (at any
// distance) and highlights it; the pick can be deleted, and a picked arc or polyline edited
// through an edit tool (the Arc or Polyline tool without a panel) whose "Apply" writes its
// colour and pen width into the entity. It never makes an entity of its own.
class CVORNMarkupSelect : public CVORNMarkupBaseEntity {
 public:
  CVORNMarkupSelect(CVORNMarkup* owner, CVORNMarkupView* view,
                    CVORNBaseApplicationInterface* document, bool withPanel);
  // The edit tool goes first, without bringing the panel back.
  ~CVORNMarkupSelect() override;

  bool IsEmpty() override { return !hasPressPoint && !pickFixed; }
  void Clear() override;
  bool StoreDefaults() override;
  bool OnLeftDown(double x, double y, double z) override;
  bool OnLeftUp(double x, double y, double z) override;
  bool OnMotion(double x, double y, double z) override;
  bool OnRightDown(double x, double y, double z) override;
  bool Apply() override;
  bool Undo() override { return true; }
  // A pending edit is written into the pick before the controller leaves the tool.
  bool Finalize() override;
  // "The feature is not done yet." with a pick; always false.
  bool Move() override;
  // Makes the edit tool of the pick (one at a time); always false.
  bool Edit() override;
  bool Delete() override;
  // The pick's entity is about to leave the document: the pick goes.
  void ReservedAction() override { Reset(); }
  CVORNMarkupBaseEntity* DetachPanel() override;
  bool DrawPreview(bool afterRender) override;

  // The hit test at the point: the nearest markup entity in view and its placing.
  bool PickEntity(double x, double y, SVORN2DBaseEntity*& entity,
                  SVORN2DBaseTransformation& transformation);
  // The edit tool for the pick: the Arc tool for an arc, the Polyline tool for a polyline (the
  // controller's factory, without a panel); null for the other kinds.
  CVORNMarkupBaseEntity* CreateEditTool();

  SVORN2DBaseEntity* GetPickedEntity() const { return pickedEntity; }
  CVORNMarkupBaseEntity* GetEditTool() const { return editTool.get(); }
  SVORNMarkupPoint GetPickPoint() const { return pickPoint; }

 private:
  // Deletes the edit tool, and brings the Select panel back in the side window the edit
  // tool's panel took.
  void DropEditTool();
  void EnablePickButtons(bool enable);

  SVORNMarkupPoint pressPoint;
  SVORNMarkupPoint pickPoint;
  bool hasPressPoint = false;
  bool pickFixed = false;
  SVORN2DBaseEntity* pickedEntity = nullptr;
  SVORN2DBaseTransformation pickedTransformation;
  std::unique_ptr<CVORNMarkupBaseEntity> editTool;
  bool editApplied = false;
};
