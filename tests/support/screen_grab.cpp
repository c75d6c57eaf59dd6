// Pictures of windows. Window tests run in parallel on one X server, where
// their windows may cover each other, so a window is drawn into an image of
// its own through GTK (the same drawing as on the screen, but off the screen).
#include <cstdint>

#include <wx/toplevel.h>

#include "gui_test_support.h"
#include "window/base/gtk_symbol.h"

namespace guitest {
namespace {

const int kFormatArgb32 = 0;  // CAIRO_FORMAT_ARGB32

}  // namespace

wxImage GrabWindow(wxWindow* window) {
  wxImage image;
  auto surfaceCreate = FindGtkSymbol<void* (*)(int, int, int)>("cairo_image_surface_create");
  auto create = FindGtkSymbol<void* (*)(void*)>("cairo_create");
  auto destroy = FindGtkSymbol<void (*)(void*)>("cairo_destroy");
  auto flush = FindGtkSymbol<void (*)(void*)>("cairo_surface_flush");
  auto data = FindGtkSymbol<unsigned char* (*)(void*)>("cairo_image_surface_get_data");
  auto stride = FindGtkSymbol<int (*)(void*)>("cairo_image_surface_get_stride");
  auto surfaceDestroy = FindGtkSymbol<void (*)(void*)>("cairo_surface_destroy");
  auto draw = FindGtkSymbol<void (*)(void*, void*)>("gtk_widget_draw");
  if (!surfaceCreate || !create || !destroy || !flush || !data || !stride || !surfaceDestroy || !draw) return image;

  window->Refresh();
  window->Update();
  Pump(100);
  wxSize size = window->GetSize();
  if (size.x <= 0 || size.y <= 0) return image;
  void* surface = surfaceCreate(kFormatArgb32, size.x, size.y);
  void* cr = create(surface);
  draw(window->GetHandle(), cr);
  destroy(cr);
  flush(surface);
  const unsigned char* pixels = data(surface);
  const int step = stride(surface);
  image.Create(size.x, size.y);
  for (int y = 0; y < size.y; ++y)
    for (int x = 0; x < size.x; ++x) {
      // Premultiplied ARGB in native order; an uncovered pixel stays black.
      uint32_t p = *reinterpret_cast<const uint32_t*>(pixels + y * step + x * 4);
      image.SetRGB(x, y, (p >> 16) & 255, (p >> 8) & 255, p & 255);
    }
  surfaceDestroy(surface);
  return image;
}

}  // namespace guitest
