#pragma once

#include <vector>

#include "application_interface.h"
#include "markup_line.h"
#include "markup_make_entity.h"
#include "markup_tool.h"

class SVORN2DBasePolyline;

// The Polyline tool (type 4): vertices placed by clicks or drags, ended with Finalize, give
// one open polyline in the tool's colour and pixel width. It is also the editor of a picked
// line, polyline or stroke, and the base of the Polygon and Free Style tools, which keep its
// vertices, state and Undo/Finalize.
class CVORNMarkupPolyline : public CVORNMarkupPenTool {
 public:
  CVORNMarkupPolyline(CVORNMarkup* owner, CVORNMarkupView* view,
                      CVORNBaseApplicationInterface* document, bool withPanel);

  bool IsEmpty() override { return vertices.empty() && !hasAnchor && !segmentPending; }
  void Clear() override;
  bool StoreDefaults() override;
  bool OnLeftDown(double x, double y, double z) override;
  bool OnLeftUp(double x, double y, double z) override;
  bool OnMotion(double x, double y, double z) override;
  bool OnRightDown(double x, double y, double z) override;
  bool Undo() override;
  bool Reset() override;
  bool Finalize() override;
  bool DrawPreview(bool afterRender) override;
  SVORN2DBaseEntity* CreateEntity() override;
  bool LoadFromEntity(SVORN2DBaseEntity* entity) override;
  bool ApplyToEntity(SVORN2DBaseEntity* entity) override;
  virtual void UpdateUndoButton();
  virtual void UpdateFinalizeButton();

  std::vector<SVORNMarkupPoint> const& GetVertices() const { return vertices; }
  SVORNMarkupPoint GetAnchorPoint() const { return anchorPoint; }
  SVORNMarkupPoint GetCurrentPoint() const { return currentPoint; }
  bool HasAnchor() const { return hasAnchor; }
  bool IsSegmentPending() const { return segmentPending; }
  bool IsFinalized() const { return finalized; }

 protected:
  // The vertices of the polyline being built: the stored ones, the anchor, and the current
  // point when it differs from the anchor.
  std::vector<SVORNMarkupPoint> BuildingVertices() const;
  // The preview of the open vertex chain with the pen and marker sizes; closing draws the line
  // back to the first stored vertex.
  void DrawChain(int pen, int marker, bool closing);
  // The preview's common start: false (and *answer set) when there is nothing more to draw.
  bool PreviewStarts(bool& answer);
  // A new polyline entity of the vertices, or null.
  SVORN2DBasePolyline* MakePolyline(std::vector<SVORNMarkupPoint> const& points);

  std::vector<SVORNMarkupPoint> vertices;
  SVORNMarkupPoint anchorPoint;
  SVORNMarkupPoint currentPoint;
  bool hasAnchor = false;
  bool segmentPending = false;
  bool finalized = false;
};
