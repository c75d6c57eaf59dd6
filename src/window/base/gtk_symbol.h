// GTK is loaded by the toolkit already; the few calls of it that wxWidgets
// does not offer are looked up in the process rather than compiled against
// its headers.
#ifndef WINDOW_BASE_GTK_SYMBOL_H
#define WINDOW_BASE_GTK_SYMBOL_H

#include <dlfcn.h>

// Null when the process has no such function.
template <typename F>
F FindGtkSymbol(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

#endif
