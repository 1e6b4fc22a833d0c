// The few window-system calls the program makes, under their Win32 names,
// on top of SDL: tick count, key state, device context and buffer swap.
#pragma once

// These stand-ins take the Win32 names, so windows.h must stay out of every
// unit that sees them (the GL binding includes the GL headers without it).
#if defined(_WIN32) && defined(_WINDEF_)
#error "windows.h is included before platform/WinApi.h; its HWND, HDC, GetTickCount, VK_ keys, ... would collide"
#endif

#include <cstdint>
#include <functional>

struct SDL_Window;

// A window handle is the SDL window.
using HWND = SDL_Window*;

// The device context of a window: what GL contexts are made for and what
// buffer swaps present. One per window, kept for the life of the process.
struct TDeviceContext {
  SDL_Window* Window = nullptr;
};
using HDC = TDeviceContext*;

// Virtual-key codes.
enum : int {
  VK_PRIOR = 0x21,
  VK_NEXT = 0x22,
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_F1 = 0x70,  // VK_F1 + N - 1 is FN, up to F12
  VK_F5 = 0x74,
  VK_F12 = 0x7B,
};

// Milliseconds since the program started, wrapping at 2^32. Counted from
// program start rather than system start so that a single-precision time in
// seconds keeps its precision however long the machine has been up.
std::uint32_t GetTickCount();

// 0x8000 while the key is down, else 0; the low byte is always 0.
std::int16_t GetAsyncKeyState(int VirtualKey);

// Replaces where GetAsyncKeyState reads the keys from (tests use this);
// an empty function restores the keyboard.
using TKeyStateSource = std::function<std::int16_t(int VirtualKey)>;
void SetKeyStateSource(TKeyStateSource Source);

// The window's device context; the same one on every call for a window.
// 0 for a null window.
HDC GetDC(HWND Window);

// Presents the back buffer of the window's current GL context.
bool SwapBuffers(HDC DC);
