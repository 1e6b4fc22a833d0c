// Where the program runs on X (Linux): the end of its display. Once the
// connection to the X server breaks (the server ended, as at logout), Xlib
// can do nothing more with it, and a window system call that waits on it
// (SDL's window destruction waits for the server's answer) would wait for
// ever: the handler given here ends the process instead.
#pragma once

#ifdef __linux__
// Lost is called once, with the display's name, on the thread whose call
// found the connection broken; it must not return, nor call Xlib, nor run
// the static destructors (exit), which reach the window system.
using TDisplayLost = void (*)(const char* DisplayName);
// Process-wide: every connection of the one libX11 in the process, SDL's
// and a message box's own, ends this way.
void OnDisplayLost(TDisplayLost Lost);
#endif
