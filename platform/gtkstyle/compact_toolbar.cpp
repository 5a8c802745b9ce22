/*
 * Parses a CSS rule and adds it to the default screen at application priority, which outranks the
 * theme's.
 */
#include "compact_toolbar.h"

#include <gtk/gtk.h>

namespace gtkstyle {
namespace {

constexpr char kToolbarRule[] = "toolbar button { padding: 1px; min-width: 0; min-height: 0; }";

bool Install() {
  GdkScreen* screen = gdk_screen_get_default();
  if (screen == nullptr) return false;
  GtkCssProvider* provider = gtk_css_provider_new();
  GError* error = nullptr;
  const bool loaded = gtk_css_provider_load_from_data(provider, kToolbarRule, -1, &error);
  if (error != nullptr) g_error_free(error);
  if (loaded) {
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  // The screen keeps its own reference to an added provider.
  g_object_unref(provider);
  return loaded;
}

}  // namespace

bool InstallCompactToolbarStyle() {
  // The local static runs Install once, even when several threads arrive together, so a failure is
  // remembered too and a later call does not retry.
  static const bool installed = Install();
  return installed;
}

}  // namespace gtkstyle
