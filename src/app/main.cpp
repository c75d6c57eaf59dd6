// Entry point of the program.
#include <cstdlib>

#include "app/main_app.h"

wxIMPLEMENT_APP_NO_MAIN(MainApp);

int main(int argc, char** argv) {
  // The frameless window is moved and shaped through X11; under a Wayland
  // session GTK then runs through XWayland. Set before the toolkit starts.
  setenv("GDK_BACKEND", "x11", 1);
  return wxEntry(argc, argv);
}
