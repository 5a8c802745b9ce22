#pragma once

// GTK's own theme (Adwaita) pads every toolbar button to about 40 pixels, so a toolbar of
// 29 entries needs some 1345 pixels and its last entries fall into the overflow arrow of a
// window of ordinary width. This layer gives the whole screen one style rule that shrinks the
// padding of toolbar buttons to 1 pixel. It exists only for GTK; it needs a running toolkit
// (after wxEntryStart) and is called before the first toolbar is built.
namespace gtkstyle {

// Adds the rule once per process; false when there is no default screen or the rule was not
// taken. Later calls answer the first call's result.
bool InstallCompactToolbarStyle();

}  // namespace gtkstyle
