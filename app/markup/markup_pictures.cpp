#include "markup_pictures.h"

#include <wx/dcmemory.h>
#include <wx/wx.h>

namespace {

constexpr int kSize = 16;

void DrawFolder(wxDC& dc) {
  dc.SetBrush(wxBrush(wxColour(230, 190, 80)));
  dc.DrawRectangle(1, 5, 14, 9);
  dc.DrawRectangle(1, 3, 6, 3);
}

void DrawPicture(wxDC& dc, int id) {
  const wxPen ink(wxColour(20, 40, 140), 1);
  const wxPen red(wxColour(190, 20, 20), 2);
  dc.SetPen(ink);
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  switch (id) {
    case 1371:  // close markup: a cross
      dc.SetPen(red);
      dc.DrawLine(3, 3, 13, 13);
      dc.DrawLine(13, 3, 3, 13);
      break;
    case 1372:  // open markup
      DrawFolder(dc);
      break;
    case 1373:  // open and add: a folder with a plus
      DrawFolder(dc);
      dc.SetPen(red);
      dc.DrawLine(11, 1, 11, 7);
      dc.DrawLine(8, 4, 14, 4);
      break;
    case 1374:  // save: a disk
      dc.SetBrush(wxBrush(wxColour(90, 110, 180)));
      dc.DrawRectangle(2, 2, 12, 12);
      dc.SetBrush(*wxWHITE_BRUSH);
      dc.DrawRectangle(5, 2, 6, 4);
      break;
    case 1375:  // delete the last entity: a stroke crossed out
      dc.DrawLine(2, 12, 13, 3);
      dc.SetPen(red);
      dc.DrawLine(3, 3, 13, 13);
      break;
    case 1380: {  // select: an arrow
      const wxPoint arrow[] = {{3, 2}, {3, 13}, {6, 10}, {9, 14}, {11, 13}, {8, 9}, {12, 9}};
      dc.SetBrush(*wxBLACK_BRUSH);
      dc.SetPen(*wxBLACK_PEN);
      dc.DrawPolygon(7, arrow);
      break;
    }
    case 1381: {  // free style: a wavy stroke
      const wxPoint wave[] = {{1, 10}, {3, 6}, {5, 5}, {7, 8}, {9, 11}, {11, 10}, {13, 6}, {15, 4}};
      dc.DrawLines(8, wave);
      break;
    }
    case 1382:  // line
      dc.DrawLine(2, 13, 14, 2);
      break;
    case 1383: {  // polyline
      const wxPoint line[] = {{1, 13}, {5, 4}, {10, 11}, {14, 2}};
      dc.DrawLines(4, line);
      break;
    }
    case 1384: {  // polygon
      const wxPoint ring[] = {{2, 12}, {5, 3}, {13, 2}, {14, 10}, {8, 14}};
      dc.DrawPolygon(5, ring);
      break;
    }
    case 1385:  // rectangle
      dc.DrawRectangle(2, 4, 12, 8);
      break;
    case 1386:  // circle
      dc.DrawCircle(8, 8, 6);
      break;
    case 1387:  // arc
      dc.DrawArc(14, 12, 2, 12, 8, 12);
      break;
    case 1388:  // ellipse
      dc.DrawEllipse(1, 4, 14, 8);
      break;
    case 1390: {  // text: a T
      dc.SetPen(wxPen(wxColour(20, 40, 140), 2));
      dc.DrawLine(3, 3, 13, 3);
      dc.DrawLine(8, 3, 8, 14);
      break;
    }
    default:
      dc.DrawRectangle(1, 1, 14, 14);
      break;
  }
}

}  // namespace

wxBitmap MakeMarkupToolPicture(int id) {
  wxBitmap picture(kSize, kSize);
  {
    wxMemoryDC dc(picture);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    DrawPicture(dc, id);
  }
  // White is the background the toolbar shows through.
  picture.SetMask(new wxMask(picture, *wxWHITE));
  return picture;
}
