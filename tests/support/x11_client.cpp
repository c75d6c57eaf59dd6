/*
 * X11Client holds its own Xlib connection for finding and driving other programs' windows in
 * tests. FindWindow walks the window tree depth-first from the root for the first viewable window
 * with the given title and, when pid is positive, that _NET_WM_PID; WaitForWindow polls it every
 * 50 ms. RequestClose asks a window to close with WM_DELETE_WINDOW, and ShapeRectangles reads its
 * bounding shape. X errors are swallowed, so a window that disappears during a walk does not end
 * the process.
 */
#include "x11_client.h"

#include <chrono>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

namespace guitest {
namespace {

// Prefers the UTF-8 _NET_WM_NAME, reading up to 1024 32-bit units; it falls back to WM_NAME when
// that property is missing or empty.
std::string WindowTitle(Display* d, Window w) {
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
          Success &&
      data) {
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
    if (!title.empty()) return title;
  }
  char* name = nullptr;
  if (XFetchName(d, w, &name) && name) {
    title = name;
    XFree(name);
  }
  return title;
}

long WindowPid(Display* d, Window w) {
  Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  long pid = 0;
  if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data) {
    // Xlib hands format-32 items back as longs, so a long is read even where long is 64 bits.
    if (count == 1 && format == 32) pid = *reinterpret_cast<long*>(data);
    XFree(data);
  }
  return pid;
}

// A window is tested before its children; a matching window that is not viewable is skipped, but
// its children are still searched.
Window Search(Display* d, Window w, const std::string& title, int pid) {
  XWindowAttributes attrs;
  if (XGetWindowAttributes(d, w, &attrs) && attrs.map_state == IsViewable && WindowTitle(d, w) == title &&
      (pid <= 0 || WindowPid(d, w) == pid))
    return w;
  Window root, parent, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < n && !found; ++i) found = Search(d, children[i], title, pid);
  if (children) XFree(children);
  return found;
}

// Installed for the whole process and replacing any earlier handler; returning 0 ignores errors
// such as those from windows destroyed mid-search.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

// display_ is null when no server can be reached, and every method then returns 0, false or
// nothing.
X11Client::X11Client() : display_(XOpenDisplay(nullptr)) { XSetErrorHandler(IgnoreErrors); }

X11Client::~X11Client() {
  if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

unsigned long X11Client::FindWindow(const std::string& title, int pid) {
  if (!display_) return 0;
  Display* d = static_cast<Display*>(display_);
  return Search(d, DefaultRootWindow(d), title, pid);
}

// A timeoutMs of zero or less returns 0 without searching.
unsigned long X11Client::WaitForWindow(const std::string& title, int pid, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (unsigned long w = FindWindow(title, pid)) return w;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}

bool X11Client::RequestClose(unsigned long window) {
  if (!display_ || !window) return false;
  Display* d = static_cast<Display*>(display_);
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  bool sent = XSendEvent(d, window, False, NoEventMask, &event) != 0;
  // Without the flush the request could sit in Xlib's output buffer and never reach the window.
  XFlush(d);
  return sent;
}

std::vector<X11Client::Rect> X11Client::ShapeRectangles(unsigned long window, bool* shaped) {
  std::vector<Rect> rects;
  if (shaped) *shaped = false;
  if (!display_ || !window) return rects;
  Display* d = static_cast<Display*>(display_);
  int event, error;
  // Without the Shape extension the result is empty and *shaped stays false.
  if (!XShapeQueryExtension(d, &event, &error)) return rects;
  Bool bounding = False, clip = False;
  int bx, by, cx, cy;
  unsigned int bw, bh, cw, ch;
  // shaped is true only when a bounding shape is set; the rectangles are read either way.
  if (XShapeQueryExtents(d, window, &bounding, &bx, &by, &bw, &bh, &clip, &cx, &cy, &cw, &ch) && shaped)
    *shaped = bounding != False;
  int count = 0, ordering = 0;
  if (XRectangle* got = XShapeGetRectangles(d, window, ShapeBounding, &count, &ordering)) {
    for (int i = 0; i < count; ++i) rects.push_back({got[i].x, got[i].y, got[i].width, got[i].height});
    XFree(got);
  }
  return rects;
}

}  // namespace guitest
