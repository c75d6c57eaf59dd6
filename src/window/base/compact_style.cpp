/*
 * Shrinks GTK's default font and the padding and minimum sizes of entries, spin buttons, combo
 * boxes, check buttons and radio buttons. It sets the settings font and adds a CSS provider for
 * the default screen. The GTK calls are looked up at run time, and the install succeeds at most
 * once per process.
 */
#include "window/base/compact_style.h"

#include "window/base/gtk_symbol.h"

namespace {

const char kCompactCss[] =
    "entry, spinbutton, spinbutton entry, spinbutton button, combobox, combobox button,"
    " combobox entry {"
    "  min-height: 0; padding-top: 0; padding-bottom: 0;"
    "}"
    "entry { padding-left: 3px; padding-right: 3px; }"
    // A grid's type column is 70 pixels: a narrow arrow leaves room for the
    // choice's words ("JPG").
    "combobox button { padding-left: 2px; padding-right: 2px; min-width: 0; }"
    "combobox entry { min-width: 0; }"
    "checkbutton, radiobutton { min-height: 0; padding-top: 0; padding-bottom: 0; }";

const unsigned kPriorityApplication = 600;  // GTK_STYLE_PROVIDER_PRIORITY_APPLICATION

}  // namespace

void InstallCompactStyle() {
  static bool installed = false;
  if (installed) return;
  auto screenDefault = FindGtkSymbol<void* (*)()>("gdk_screen_get_default");
  auto settingsDefault = FindGtkSymbol<void* (*)()>("gtk_settings_get_default");
  auto objectSet = FindGtkSymbol<void (*)(void*, const char*, ...)>("g_object_set");
  auto objectUnref = FindGtkSymbol<void (*)(void*)>("g_object_unref");
  auto providerNew = FindGtkSymbol<void* (*)()>("gtk_css_provider_new");
  auto providerLoad = FindGtkSymbol<int (*)(void*, const char*, long, void**)>("gtk_css_provider_load_from_data");
  auto addProvider = FindGtkSymbol<void (*)(void*, void*, unsigned)>("gtk_style_context_add_provider_for_screen");
  // When a call is missing, or when there is no screen or settings yet, installed stays false, so
  // a later call can try again.
  if (!screenDefault || !settingsDefault || !objectSet || !objectUnref || !providerNew || !providerLoad ||
      !addProvider)
    return;
  void* screen = screenDefault();
  void* settings = settingsDefault();
  if (!screen || !settings) return;
  installed = true;
  // The trailing null ends g_object_set's list of names and values.
  objectSet(settings, "gtk-font-name", "DejaVu Sans 9", static_cast<void*>(nullptr));
  void* provider = providerNew();
  // A length of -1 reads the CSS up to its terminating NUL, and no error is asked for.
  providerLoad(provider, kCompactCss, -1, nullptr);
  addProvider(screen, provider, kPriorityApplication);
  // The screen keeps its own reference to the provider, so this one can be dropped.
  objectUnref(provider);
}
