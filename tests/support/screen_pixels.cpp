/*
 * Reads what the X server currently shows of a mapped top-level window over a private Xlib
 * connection, after syncing the toolkit's own connection so its finished drawing has reached the
 * server. The window's origin in root coordinates is found, its pixels are fetched as a ZPixmap
 * image, and each pixel's channels are scaled from the visual's masks to 0..255. Afterwards the
 * root's stacking order is walked to report whether a viewable window above the window's top-level
 * ancestor overlaps it.
 */
#include "screen_pixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "gui_test_support.h"
#include "window/base/gtk_symbol.h"

namespace guitest {
namespace {

// One connection of our own, kept for the process: requests of the
// toolkit's connection that were synced before are done when ours come.
Display* OwnDisplay() {
  // Opened once, on the first call; if no server can be reached it stays null for the life of the
  // process, and ReadScreenPixels then returns an empty result.
  static Display* display = XOpenDisplay(nullptr);
  return display;
}

void SyncToolkit() {
  auto defaultDisplay = FindGtkSymbol<void* (*)()>("gdk_display_get_default");
  auto sync = FindGtkSymbol<void (*)(void*)>("gdk_display_sync");
  // Does nothing when the GDK symbols cannot be found or there is no default display.
  if (defaultDisplay && sync)
    if (void* display = defaultDisplay()) sync(display);
}

// The child of the root that holds window.
Window TopOf(Display* d, Window window) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // Climbs parent by parent until the parent is the root, so the result is the frame a window
  // manager reparented the window into, or the window itself; on a failed query the last window
  // reached is returned.
  while (XQueryTree(d, window, &root, &parent, &children, &count)) {
    if (children) XFree(children);
    if (parent == root || parent == 0) return window;
    window = parent;
  }
  return window;
}

// Whether a viewable window stacked above top overlaps the rectangle.
bool CoveredAbove(Display* d, Window top, int x, int y, int width, int height) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return false;
  bool above = false;
  bool covered = false;
  // Bottom to top.
  for (unsigned int i = 0; i < count && !covered; ++i) {
    if (children[i] == top) {
      above = true;
      continue;
    }
    if (!above) continue;
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
    // Overlap of half-open rectangles in root coordinates; a.x and a.y are relative to the parent,
    // which is the root here.
    covered = a.x < x + width && x < a.x + a.width && a.y < y + height && y < a.y + a.height;
  }
  if (children) XFree(children);
  return covered;
}

// Counts trailing zero bits: 0xff00 gives 8, and a zero mask gives 0.
int Shift(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

}  // namespace

ScreenPixels ReadScreenPixels(wxWindow* topLevel) {
  ScreenPixels pixels;
  Display* d = OwnDisplay();
  const Window window = XWindowOf(topLevel);
  if (!d || !window) return pixels;
  SyncToolkit();
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(d, window, &attributes) || attributes.map_state != IsViewable) return pixels;
  int x = 0;
  int y = 0;
  Window child = 0;
  // Only x and y are used, as the window's origin for the cover test.
  XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  XImage* image = XGetImage(d, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!image) return pixels;
  const unsigned long masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
  pixels.image.Create(attributes.width, attributes.height);
  for (int row = 0; row < attributes.height; ++row)
    for (int col = 0; col < attributes.width; ++col) {
      const unsigned long p = XGetPixel(image, col, row);
      unsigned char rgb[3];
      for (int i = 0; i < 3; ++i) {
        // For a 565 red mask 0xf800 the shift is 11 and full is 31, so a value of 16 becomes
        // 16*255/31 = 131.
        const unsigned long full = masks[i] >> Shift(masks[i]);
        const unsigned long value = (p & masks[i]) >> Shift(masks[i]);
        rgb[i] = static_cast<unsigned char>(full ? value * 255 / full : 0);
      }
      pixels.image.SetRGB(col, row, rgb[0], rgb[1], rgb[2]);
    }
  XDestroyImage(image);
  pixels.covered = CoveredAbove(d, TopOf(d, window), x, y, attributes.width, attributes.height);
  return pixels;
}

}  // namespace guitest
