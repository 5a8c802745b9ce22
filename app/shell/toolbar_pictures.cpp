/*
 * Looks up a toolbar picture by tool id: three ids go to the art provider and are brought to the
 * toolbar's size, the others are searched in a table of compiled-in XPM data. Each call builds its
 * bitmap anew, and an id found in neither place ends as an invalid bitmap.
 */
#include "toolbar_pictures.h"

#include <wx/artprov.h>
#include <wx/image.h>

#include "pictures/toolbar_pictures.xpm.h"

namespace {

constexpr int kPictureSide = 16;

struct SOwnPicture {
  int toolId;
  const char* const* xpm;
};

constexpr SOwnPicture kOwnPictures[] = {
    {1040, outlined_xpm},         {1041, filled_xpm},
    {1042, solid_xpm},            {1045, color_display_xpm},
    {1046, black_display_xpm},    {1134, text_parameters_xpm},
    {1136, show_grid_xpm},        {1110, zoom_fit_xpm},
    {1111, zoom_x2_xpm},          {1112, zoom_half_xpm},
    {1114, zoom_initial_xpm},     {1115, zoom_previous_xpm},
    {1105, pause_refreshing_xpm}, {1106, stop_refreshing_xpm},
    {1116, zoom_next_xpm},        {1117, zoom_last_xpm},
    {1150, structures_xpm},       {1160, layers_xpm},
    {1123, birds_eye_xpm},        {1120, zoom_mode_xpm},
    {1121, pan_mode_xpm},         {1122, magnifying_glass_xpm},
    {1124, magnifying_window_xpm}, {1126, tool_mode_xpm},
    {1905, show_filters_xpm},
};

// The theme may answer a stock picture in another size; the toolbar's are all 16 x 16.
wxBitmap StockPicture(wxArtID const& id) {
  wxBitmap picture = wxArtProvider::GetBitmap(id, wxART_TOOLBAR, wxSize(kPictureSide, kPictureSide));
  // An invalid bitmap is handed on as it is, because it has no image to convert; a valid one of 24
  // x 24 falls through and is scaled down to 16 x 16.
  if (!picture.IsOk() || picture.GetSize() == wxSize(kPictureSide, kPictureSide)) return picture;
  return wxBitmap(picture.ConvertToImage().Scale(kPictureSide, kPictureSide, wxIMAGE_QUALITY_HIGH));
}

}  // namespace

wxBitmap GetToolbarPicture(int toolId) {
  switch (toolId) {
    case 5000: return StockPicture(wxART_FILE_OPEN);
    case 5010: return StockPicture(wxART_PRINT);
    case 5013: return StockPicture("document-print-preview");
    default: break;
  }
  // The first entry with the id wins, so ids in the table have to be unique.
  for (SOwnPicture const& own : kOwnPictures) {
    if (own.toolId == toolId) return wxBitmap(own.xpm);
  }
  return wxBitmap();
}
