/*
 * Answers Win32-style calls for time, keys, device contexts and buffer swaps with SDL and the
 * standard clock. Key queries go to a replaceable source if one is set, otherwise to SDL's
 * keyboard state, which changes only as SDL processes events.
 */
#include "WinApi.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>

namespace {

const auto ProgramStart = std::chrono::steady_clock::now();

// A local static is constructed on first use, so it is ready even for calls made during static
// initialisation.
TKeyStateSource& KeySource() {
  static TKeyStateSource Source;
  return Source;
}

SDL_Scancode ScancodeOf(int VirtualKey) {
  switch (VirtualKey) {
    case VK_PRIOR: return SDL_SCANCODE_PAGEUP;
    case VK_NEXT: return SDL_SCANCODE_PAGEDOWN;
    case VK_END: return SDL_SCANCODE_END;
    case VK_HOME: return SDL_SCANCODE_HOME;
    case VK_LEFT: return SDL_SCANCODE_LEFT;
    case VK_UP: return SDL_SCANCODE_UP;
    case VK_RIGHT: return SDL_SCANCODE_RIGHT;
    case VK_DOWN: return SDL_SCANCODE_DOWN;
    default: return SDL_SCANCODE_UNKNOWN;
  }
}

}  // namespace

std::uint32_t GetTickCount() {
  auto Elapsed = std::chrono::steady_clock::now() - ProgramStart;
  auto Ms = std::chrono::duration_cast<std::chrono::milliseconds>(Elapsed).count();
  // Keeps the low 32 bits; an unsigned difference of two ticks stays right across one wrap.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(Ms));
}

std::int16_t GetAsyncKeyState(int VirtualKey) {
  if (KeySource()) return KeySource()(VirtualKey);
  SDL_Scancode Code = ScancodeOf(VirtualKey);
  // Without a replacement source, keys missing from the table above, such as VK_F1, read as up.
  if (Code == SDL_SCANCODE_UNKNOWN) return 0;
  int Count = 0;
  const Uint8* Keys = SDL_GetKeyboardState(&Count);
  bool Down = Keys && Code < Count && Keys[Code];
  // The subtraction wraps to 0xFFFF8000, whose low 16 bits are 0x8000, so a pressed key reads as
  // -32768.
  return Down ? static_cast<std::int16_t>(0x8000u - 0x10000) : 0;
}

void SetKeyStateSource(TKeyStateSource Source) { KeySource() = std::move(Source); }

HDC GetDC(HWND Window) {
  static std::mutex Lock;
  // Entries are not removed, and the unique_ptr keeps each address fixed while the map grows.
  static std::map<SDL_Window*, std::unique_ptr<TDeviceContext>> Contexts;
  if (!Window) return nullptr;
  std::lock_guard<std::mutex> Guard(Lock);
  auto& DC = Contexts[Window];
  if (!DC) {
    DC = std::make_unique<TDeviceContext>();
    DC->Window = Window;
  }
  return DC.get();
}

bool SwapBuffers(HDC DC) {
  if (!DC || !DC->Window) return false;
  SDL_GL_SwapWindow(DC->Window);
  return true;
}
