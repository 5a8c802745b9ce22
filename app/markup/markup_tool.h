#pragma once

#include "markup_panel.h"
#include "markup_view.h"

class CVORNBaseApplicationInterface;
class CVORNMarkup;
struct SVORNMarkupSettings;
class SVORN2DBaseEntity;

// The abstract markup tool: the state of one entity being made with the mouse, its preview and
// the entity it gives when finished. The controller owns one at a time and commits what it
// gives; a tool never adds to the document itself, and never draws in answer to an event: it
// asks the view for a repaint, and draws its preview when the controller's Draw asks it.
// The pen width in whole pixels of a markup preview drawn with a tool width: the width cut to
// its whole part, kept to 0..1000 pixels (a width that is not a number counts as 0). Markers
// drawn with it have that size + 2.
int VORNMarkupPixelPen(double penWidth);

class CVORNMarkupBaseEntity {
 public:
  CVORNMarkupBaseEntity(CVORNMarkup* owner, CVORNMarkupView* view,
                        CVORNBaseApplicationInterface* document);
  // Detaches and closes the panel.
  virtual ~CVORNMarkupBaseEntity();
  CVORNMarkupBaseEntity(CVORNMarkupBaseEntity const&) = delete;
  CVORNMarkupBaseEntity& operator=(CVORNMarkupBaseEntity const&) = delete;

  virtual bool IsEmpty() { return true; }
  virtual void Clear() {}
  virtual void SetColour(unsigned char r, unsigned char g, unsigned char b);
  virtual void SetColour(unsigned char const* rgb);
  virtual void GetColour(unsigned char& r, unsigned char& g, unsigned char& b);
  virtual void GetColour(unsigned char* rgb);
  virtual void SetWidthIndex(int) {}
  virtual void SetPenWidth(double) {}
  virtual int GetWidthIndex() { return 0; }
  virtual double GetPenWidth() { return 0.0; }
  virtual bool StoreDefaults() { return false; }
  virtual bool OnLeftDown(double, double, double) { return false; }
  virtual bool OnLeftUp(double, double, double) { return false; }
  virtual bool OnMotion(double, double, double) { return false; }
  // x, y are the view's client pixels.
  virtual bool OnRightDown(double, double, double) { return false; }
  virtual bool Apply() { return false; }
  virtual bool Undo() { return false; }
  // Clear, then a repaint from the kept picture; true.
  virtual bool Reset();
  virtual bool Finalize() { return false; }
  virtual bool Move() { return false; }
  virtual bool Edit() { return false; }
  virtual bool Delete() { return false; }
  // Drops every reference to markup entities (the select tool's pick); nothing here.
  virtual void ReservedAction() {}
  // The panel went by itself: forget it.
  virtual CVORNMarkupBaseEntity* DetachPanel();
  virtual bool DrawPreview(bool) { return false; }
  // The finished entity, owned by the caller; null when there is none.
  virtual SVORN2DBaseEntity* CreateEntity() { return nullptr; }
  virtual bool LoadFromEntity(SVORN2DBaseEntity*) { return false; }
  virtual bool ApplyToEntity(SVORN2DBaseEntity*) { return false; }

  CVORNMarkupPanel* GetPanel() const { return panel; }
  SVORNMarkupColour GetColourValue() const { return {colour[0], colour[1], colour[2]}; }

 protected:
  // Makes and shows the panel with the flags, unless there is one.
  void OpenPanel(int flags);
  // Draws a finished entity as it will look once committed, then deletes it. False when
  // there is none.
  bool PreviewEntity(SVORN2DBaseEntity* entity);
  // The tool's popup: its items, a separator when it has any, then the view's items.
  void ShowMenu(std::vector<SVORNMenuEntry> items, double x, double y);

  CVORNMarkup* owner;
  CVORNMarkupView* view;
  CVORNBaseApplicationInterface* document;
  CVORNMarkupPanel* panel = nullptr;
  unsigned char colour[3] = {255, 0, 0};
};

// A tool that draws with a pen (Line, Circle, Arc, Ellipse, Polyline and those built on it): its
// width entry and pen width as the panel sets them, stored into the defaults of its kind.
class CVORNMarkupPenTool : public CVORNMarkupBaseEntity {
 public:
  using CVORNMarkupBaseEntity::CVORNMarkupBaseEntity;

  void SetWidthIndex(int index) override { widthIndex = index; }
  void SetPenWidth(double width) override { penWidth = width; }
  int GetWidthIndex() override { return widthIndex; }
  double GetPenWidth() override { return penWidth; }

 protected:
  // Stores the colour, the width entry and the pen width into these fields of the controller's
  // defaults and has them kept; false without a controller.
  bool StorePenDefaults(unsigned char (SVORNMarkupSettings::*colourField)[3],
                        int32_t SVORNMarkupSettings::*widthField,
                        double SVORNMarkupSettings::*penField);
  // The edit of a picked line, polyline or stroke: takes its colour and width (width entry
  // "custom") and opens the panel with Apply; puts them back. False for another entity.
  bool LoadPolylinePen(SVORN2DBaseEntity* entity);
  bool ApplyPolylinePen(SVORN2DBaseEntity* entity);

  int32_t widthIndex = 0;
  double penWidth = 0.0;
};
