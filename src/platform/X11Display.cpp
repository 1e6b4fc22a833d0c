#include "X11Display.h"

#ifdef __linux__
#include <X11/Xlib.h>

#include <cstdlib>

namespace {

TDisplayLost Lost = nullptr;

int DisplayLost(Display* D) {
  Lost(DisplayString(D));
  // Returning would let Xlib call exit.
  std::_Exit(1);
}

}  // namespace

void OnDisplayLost(TDisplayLost Handler) {
  Lost = Handler;
  XSetIOErrorHandler(DisplayLost);
}
#endif
