// The GL binding: rendering contexts made for a window's device context,
// their activation discipline, the implementation's version and extensions,
// and the floating-point mode the program runs in. OpenGL and GLU are
// linked directly.
#pragma once

#include "RunTime.h"
#include "WinApi.h"

// On Windows the GL headers include windows.h only to get these
// macros. Given here, they keep windows.h out of the program's units, whose
// platform stand-ins carry the Win32 names HWND, HDC, GetTickCount,
// GetAsyncKeyState, GetDC, SwapBuffers and PIXELFORMATDESCRIPTOR.
#ifdef _WIN32
#ifndef APIENTRY
#define APIENTRY __stdcall
#endif
#ifndef WINGDIAPI
#define WINGDIAPI __declspec(dllimport)
#endif
#ifndef CALLBACK
#define CALLBACK __stdcall
#endif
#endif
// SDL's header brings the system's GL header in the way each platform
// needs it (the framework on macOS).
#include <SDL2/SDL_opengl.h>
#ifdef __APPLE__
#include <OpenGL/glu.h>
#else
#include <GL/glu.h>
#endif

#include <cstdint>
#include <string>
#include <string_view>

// The calling convention of GL entry points reached through pointers.
#ifndef APIENTRY
#define APIENTRY
#endif

#ifndef GL_TEXTURE0_ARB
#define GL_TEXTURE0_ARB 0x84C0
#endif

class EOpenGLException : public Exception {
public:
  using Exception::Exception;
};

// The Win32 pixel format descriptor, kept as the record of what the program
// asks for.
struct PIXELFORMATDESCRIPTOR {
  std::uint16_t nSize;
  std::uint16_t nVersion;
  std::uint32_t dwFlags;
  std::uint8_t iPixelType;
  std::uint8_t cColorBits;
  std::uint8_t cRedBits, cRedShift, cGreenBits, cGreenShift, cBlueBits, cBlueShift;
  std::uint8_t cAlphaBits, cAlphaShift;
  std::uint8_t cAccumBits, cAccumRedBits, cAccumGreenBits, cAccumBlueBits, cAccumAlphaBits;
  std::uint8_t cDepthBits;
  std::uint8_t cStencilBits;
  std::uint8_t cAuxBuffers;
  std::uint8_t iLayerType;
  std::uint8_t bReserved;
  std::uint32_t dwLayerMask, dwVisibleMask, dwDamageMask;
};
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40);

enum : std::uint32_t {
  PFD_DOUBLEBUFFER = 0x01,
  PFD_STEREO = 0x02,
  PFD_DRAW_TO_WINDOW = 0x04,
  PFD_SUPPORT_GDI = 0x10,
  PFD_SUPPORT_OPENGL = 0x20,
};
enum : std::uint8_t { PFD_TYPE_RGBA = 0, PFD_MAIN_PLANE = 0, PFD_OVERLAY_PLANE = 1, PFD_UNDERLAY_PLANE = 0xFF };

// The option set of a context request.
enum TRCOption : unsigned { opDoubleBuffered = 1u << 0, opGDI = 1u << 1, opStereo = 1u << 2 };
using TRCOptions = unsigned;

struct TRenderingContext;
using HGLRC = TRenderingContext*;
using HPALETTE = void*;

// The descriptor for a request on a device context. Every device context of
// this platform draws to a window.
PIXELFORMATDESCRIPTOR BuildPixelFormatDescriptor(HDC DC, TRCOptions Options, int ColorBits, int DepthBits,
                                                 int StencilBits, int AccumBits, int AuxBuffers, int Layer);

// The format every window is created with: on X11 a window's visual is
// fixed at its creation, so windows are made for the program's request
// (double-buffered RGBA, 24 depth, 8 stencil bits).
const PIXELFORMATDESCRIPTOR& WindowPixelFormat();
// Sets the SDL attributes for a descriptor; called before a window is made.
void ApplyPixelFormatAttributes(const PIXELFORMATDESCRIPTOR& Format);

// Creates a context for the device context. Raises EOSError with the
// window system's text on failure; never returns 0. The palette output is
// always set to none.
HGLRC CreateContext(HDC DC, TRCOptions Options, int ColorBits, int DepthBits, int StencilBits, int AccumBits,
                    int AuxBuffers, int Layer, HPALETTE& Palette);
// Deletes a context that is current nowhere (the program never does; tests do).
void DestroyContext(HGLRC RC);

// Activation nests per thread; only the outermost pair makes current and
// releases.
void ActivateContext(HDC DC, HGLRC RC);
void DeactivateContext();
// True while this thread has an open activation.
bool ContextIsCurrent();

// What the first activation of a context read.
const std::string& GLVersion();
bool HasExtension(std::string_view Name);

namespace OpenGL12 {
// Resolved on activation; null where GL_ARB_multitexture is missing.
using PFNActiveTexture = void(APIENTRY*)(GLenum);
extern PFNActiveTexture glActiveTextureARB;
}  // namespace OpenGL12

// Masks every floating-point exception (x87 control word 0x133F, all SSE
// exceptions masked). Runs when the binding initialises; callable again.
void SetFloatingPointMode();
