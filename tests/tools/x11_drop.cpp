// Drops files on an X window as a file manager does, by the drag-and-drop
// protocol of X (XDND): a window of its own as the drag's source offers
// the files as a text/uri-list, enters the target window, moves to its
// middle, drops, hands the list over when the target asks for it and waits
// until the target says it has finished.
// Usage: x11_drop WINDOW-ID FILE...   (absolute paths)
// Status 0 once the target finished, 1 when it did not within 10 s or
// refused the drop.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// A file: URI of an absolute path, every byte but the unreserved ones and
// '/' written as %XX.
std::string FileUri(const std::string& Path) {
  std::string Uri = "file://";
  for (const unsigned char C : Path) {
    const bool Plain = (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '/' ||
                       C == '-' || C == '_' || C == '.' || C == '~';
    if (Plain) {
      Uri += static_cast<char>(C);
    } else {
      char Hex[4];
      std::snprintf(Hex, sizeof Hex, "%%%02X", C);
      Uri += Hex;
    }
  }
  return Uri;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: x11_drop WINDOW-ID FILE...\n");
    return 2;
  }
  Display* D = XOpenDisplay(nullptr);
  if (!D) {
    std::fprintf(stderr, "x11_drop: no display\n");
    return 1;
  }
  const Window Target = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
  std::string List;
  for (int I = 2; I < argc; ++I) List += FileUri(argv[I]) + "\r\n";
  const auto Intern = [&](const char* Name) { return XInternAtom(D, Name, False); };
  const Atom XdndAware = Intern("XdndAware"), XdndEnter = Intern("XdndEnter"), XdndPosition = Intern("XdndPosition"),
             XdndStatus = Intern("XdndStatus"), XdndDrop = Intern("XdndDrop"), XdndFinished = Intern("XdndFinished"),
             XdndSelection = Intern("XdndSelection"), XdndActionCopy = Intern("XdndActionCopy"),
             UriList = Intern("text/uri-list");

  // The version the target speaks, from its XdndAware (at most 5).
  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Value = nullptr;
  long Version = 0;
  if (XGetWindowProperty(D, Target, XdndAware, 0, 1, False, XA_ATOM, &Type, &Format, &Count, &After, &Value) == Success &&
      Value && Count == 1)
    Version = static_cast<long>(*reinterpret_cast<unsigned long*>(Value));
  if (Value) XFree(Value);
  if (Version < 1) {
    std::fprintf(stderr, "x11_drop: the window takes no drops (no XdndAware)\n");
    return 1;
  }
  if (Version > 5) Version = 5;

  const Window Source = XCreateSimpleWindow(D, DefaultRootWindow(D), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(D, XdndSelection, Source, CurrentTime);
  // The target's middle on the screen.
  XWindowAttributes Attributes{};
  XGetWindowAttributes(D, Target, &Attributes);
  int X = 0, Y = 0;
  Window Child = None;
  XTranslateCoordinates(D, Target, DefaultRootWindow(D), Attributes.width / 2, Attributes.height / 2, &X, &Y, &Child);

  const auto Send = [&](Atom Message, long L1, long L2, long L3, long L4) {
    XEvent E{};
    E.xclient.type = ClientMessage;
    E.xclient.window = Target;
    E.xclient.message_type = Message;
    E.xclient.format = 32;
    E.xclient.data.l[0] = static_cast<long>(Source);
    E.xclient.data.l[1] = L1;
    E.xclient.data.l[2] = L2;
    E.xclient.data.l[3] = L3;
    E.xclient.data.l[4] = L4;
    XSendEvent(D, Target, False, NoEventMask, &E);
    XFlush(D);
  };
  Send(XdndEnter, Version << 24, static_cast<long>(UriList), None, None);
  Send(XdndPosition, 0, (static_cast<long>(X) << 16) | Y, CurrentTime, static_cast<long>(XdndActionCopy));

  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool Dropped = false;
  while (std::chrono::steady_clock::now() < Deadline) {
    if (!XPending(D)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    XEvent E;
    XNextEvent(D, &E);
    if (E.type == ClientMessage && E.xclient.message_type == XdndStatus && !Dropped) {
      if (!(E.xclient.data.l[1] & 1)) {
        std::fprintf(stderr, "x11_drop: the window refused the drop\n");
        return 1;
      }
      Send(XdndDrop, 0, CurrentTime, 0, 0);
      Dropped = true;
    } else if (E.type == SelectionRequest) {
      // The target asks for the list: it goes into the property it names.
      const XSelectionRequestEvent& Request = E.xselectionrequest;
      XEvent Reply{};
      Reply.xselection.type = SelectionNotify;
      Reply.xselection.requestor = Request.requestor;
      Reply.xselection.selection = Request.selection;
      Reply.xselection.target = Request.target;
      Reply.xselection.time = Request.time;
      Reply.xselection.property = None;
      if (Request.target == UriList) {
        XChangeProperty(D, Request.requestor, Request.property, UriList, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(List.data()), static_cast<int>(List.size()));
        Reply.xselection.property = Request.property;
      }
      XSendEvent(D, Request.requestor, False, NoEventMask, &Reply);
      XFlush(D);
    } else if (E.type == ClientMessage && E.xclient.message_type == XdndFinished) {
      XDestroyWindow(D, Source);
      XCloseDisplay(D);
      return 0;
    }
  }
  std::fprintf(stderr, "x11_drop: the window did not finish the drop within 10 s\n");
  return 1;
}
