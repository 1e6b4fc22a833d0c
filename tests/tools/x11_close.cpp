// Asks an X window to close, as a window manager's close button does
// (WM_DELETE_WINDOW), so the program ends the normal way.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: x11_close WINDOW-ID\n");
    return 2;
  }
  Display* D = XOpenDisplay(nullptr);
  if (!D) {
    std::fprintf(stderr, "x11_close: no display\n");
    return 1;
  }
  Window W = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
  XEvent E{};
  E.xclient.type = ClientMessage;
  E.xclient.window = W;
  E.xclient.message_type = XInternAtom(D, "WM_PROTOCOLS", False);
  E.xclient.format = 32;
  E.xclient.data.l[0] = static_cast<long>(XInternAtom(D, "WM_DELETE_WINDOW", False));
  E.xclient.data.l[1] = CurrentTime;
  XSendEvent(D, W, False, NoEventMask, &E);
  XFlush(D);
  XCloseDisplay(D);
  return 0;
}
