/*
 * Creates OpenGL contexts through SDL, tracks which are current and reads what the driver offers.
 * A request becomes a descriptor, is checked against the format the windows were made with, and is
 * then turned into SDL attributes from which the context is made. ActivateContext makes a context
 * current for the calling thread and, the first time for that context, fills the shared version,
 * extension set and multitexture pointer, so the queries have nothing to report earlier. Each
 * activation needs a matching DeactivateContext, and a context must be released before
 * DestroyContext accepts it.
 */
#include "OpenGL12.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cfenv>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#include <xmmintrin.h>
#define KELVARIN_X86 1
#endif

struct TRenderingContext {
  SDL_GLContext Context = nullptr;
  HDC DC = nullptr;
  // Set by the first activation, so later activations of this context skip the driver queries.
  bool PropertiesRead = false;
};

namespace OpenGL12 {
PFNActiveTexture glActiveTextureARB = nullptr;
}

namespace {

// Guards CurrentContexts and AllContexts. Activation is thread-local and needs no lock.
std::mutex ContextLock;
// Contexts current in some thread, and every context made.
std::set<HGLRC> CurrentContexts;
// Owns the contexts. The handle given out is the address inside the unique_ptr, so it stays valid
// when the vector grows or another entry is erased.
std::vector<std::unique_ptr<TRenderingContext>> AllContexts;

std::string Version;
// The transparent comparator lets HasExtension search with a string_view without building a
// string.
std::set<std::string, std::less<>> Extensions;

// This thread's open activation: the nesting depth and the pair it was opened with. DC and RC are
// null while Count is 0.
struct TActivation {
  int Count = 0;
  HDC DC = nullptr;
  HGLRC RC = nullptr;
};
thread_local TActivation Activation;

[[noreturn]] void RaiseSystemError(const char* What) {
  throw EOSError(std::string("Systemfehler: ") + What + ": " + SDL_GetError());
}

// Needs a current context, since every query goes to it. The results are shared by all contexts,
// so a later context's first activation replaces those of an earlier one.
void ReadImplementationProperties() {
  const GLubyte* V = glGetString(GL_VERSION);
  Version = V ? reinterpret_cast<const char*>(V) : "";
  Extensions.clear();
  // Stays 0 if the driver doesn't know the query, which leads to the single-string list below.
  GLint Count = 0;
  glGetIntegerv(0x821D /* GL_NUM_EXTENSIONS */, &Count);
  using PFNGetStringi = const GLubyte*(APIENTRY*)(GLenum, GLuint);
  auto GetStringi = reinterpret_cast<PFNGetStringi>(SDL_GL_GetProcAddress("glGetStringi"));
  if (GetStringi && Count > 0) {
    for (GLint I = 0; I < Count; ++I)
      if (const GLubyte* E = GetStringi(GL_EXTENSIONS, static_cast<GLuint>(I)))
        Extensions.emplace(reinterpret_cast<const char*>(E));
  } else if (const GLubyte* All = glGetString(GL_EXTENSIONS)) {
    std::string_view List(reinterpret_cast<const char*>(All));
    while (!List.empty()) {
      auto Space = List.find(' ');
      // An empty piece, from a doubled or leading space, is skipped: "A  B" yields A and B. For
      // the last name Space is npos, so substr takes the rest and the loop ends.
      if (Space != 0) Extensions.emplace(List.substr(0, Space));
      if (Space == std::string_view::npos) break;
      List.remove_prefix(Space + 1);
    }
  }
  // Clears the error that an unknown query above leaves behind, so that a later glGetError doesn't
  // report it for an unrelated call.
  while (glGetError() != GL_NO_ERROR) {
  }
  // Reset first, so a pointer from an earlier context doesn't survive when this one lacks the
  // extension.
  OpenGL12::glActiveTextureARB = nullptr;
  if (Extensions.count("GL_ARB_multitexture"))
    OpenGL12::glActiveTextureARB =
        reinterpret_cast<OpenGL12::PFNActiveTexture>(SDL_GL_GetProcAddress("glActiveTextureARB"));
}

// Masking happens when the binding initialises, before any window exists.
const bool FloatingPointModeSet = (SetFloatingPointMode(), true);

}  // namespace

void SetFloatingPointMode() {
#if KELVARIN_X86
#if defined(__GNUC__)
  const unsigned short ControlWord = 0x133F;
  // fldcw loads from memory only, hence the named constant and the "m" operand.
  __asm__ __volatile__("fldcw %0" : : "m"(ControlWord));
#endif
  // ORing sets the six SSE mask bits and leaves the rounding mode as it was.
  _mm_setcsr(_mm_getcsr() | 0x1F80);
#elif defined(__GLIBC__)
  fedisableexcept(FE_ALL_EXCEPT);
#endif
  (void)FloatingPointModeSet;
}

PIXELFORMATDESCRIPTOR BuildPixelFormatDescriptor(HDC DC, TRCOptions Options, int ColorBits, int DepthBits,
                                                 int StencilBits, int AccumBits, int AuxBuffers, int Layer) {
  (void)DC;  // a window's device context: it draws to a window
  PIXELFORMATDESCRIPTOR Format{};
  Format.nSize = sizeof(PIXELFORMATDESCRIPTOR);
  Format.nVersion = 1;
  Format.dwFlags = PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW;
  if (Options & opDoubleBuffered) Format.dwFlags |= PFD_DOUBLEBUFFER;
  if (Options & opGDI) Format.dwFlags |= PFD_SUPPORT_GDI;
  if (Options & opStereo) Format.dwFlags |= PFD_STEREO;
  Format.iPixelType = PFD_TYPE_RGBA;
  Format.cColorBits = static_cast<std::uint8_t>(ColorBits);
  Format.cAccumBits = static_cast<std::uint8_t>(AccumBits);
  Format.cDepthBits = static_cast<std::uint8_t>(DepthBits);
  Format.cStencilBits = static_cast<std::uint8_t>(StencilBits);
  Format.cAuxBuffers = static_cast<std::uint8_t>(AuxBuffers);
  // The sign of Layer picks the plane: 1 gives overlay, -1 underlay, 0 the main plane, which is
  // the one CreateContext accepts.
  Format.iLayerType = Layer > 0 ? PFD_OVERLAY_PLANE : Layer < 0 ? PFD_UNDERLAY_PLANE : PFD_MAIN_PLANE;
  return Format;
}

const PIXELFORMATDESCRIPTOR& WindowPixelFormat() {
  static const PIXELFORMATDESCRIPTOR Format = BuildPixelFormatDescriptor(nullptr, opDoubleBuffered, 32, 24, 8, 0, 0, 0);
  return Format;
}

void ApplyPixelFormatAttributes(const PIXELFORMATDESCRIPTOR& Format) {
  // Bits per colour channel from the total: 32 or 24 gives 8, 16 gives 5, 8 gives 1.
  int Channel = Format.cColorBits >= 24 ? 8 : Format.cColorBits >= 15 ? 5 : 1;
  // The accumulation total is split evenly over four channels, so 64 bits ask for 16 each.
  int Accum = Format.cAccumBits / 4;
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, Channel);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, Channel);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, Channel);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, (Format.dwFlags & PFD_DOUBLEBUFFER) ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_STEREO, (Format.dwFlags & PFD_STEREO) ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, Format.cDepthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, Format.cStencilBits);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, Accum);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, Accum);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, Accum);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, Accum);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

HGLRC CreateContext(HDC DC, TRCOptions Options, int ColorBits, int DepthBits, int StencilBits, int AccumBits,
                    int AuxBuffers, int Layer, HPALETTE& Palette) {
  Palette = nullptr;
  if (!DC || !DC->Window) throw EOSError("Systemfehler: Ungültiger Gerätekontext");
  PIXELFORMATDESCRIPTOR Format =
      BuildPixelFormatDescriptor(DC, Options, ColorBits, DepthBits, StencilBits, AccumBits, AuxBuffers, Layer);
  if (Format.iLayerType != PFD_MAIN_PLANE) throw EOSError("Systemfehler: Kein passendes Pixelformat (Ebene)");
  // The window was made for WindowPixelFormat(); like a window's pixel
  // format on Win32 it cannot be changed afterwards.
  const PIXELFORMATDESCRIPTOR& Made = WindowPixelFormat();
  // The flags must match exactly, so a single-buffered, GDI or stereo request is refused. Depth,
  // stencil and colour may ask for less than the window has: 16 depth bits pass against 24, 32 do
  // not. Accumulation bits must equal the window's, which are 0.
  if (Format.dwFlags != Made.dwFlags || Format.cDepthBits > Made.cDepthBits ||
      Format.cStencilBits > Made.cStencilBits || Format.cAccumBits != Made.cAccumBits ||
      Format.cAuxBuffers != 0 || Format.cColorBits > Made.cColorBits)
    throw EOSError("Systemfehler: Das Pixelformat des Fensters kann nicht gesetzt werden");

  // SDL reads these global attributes when it creates the context, so they must be set before that
  // call.
  ApplyPixelFormatAttributes(Format);
  // SDL makes the new context current; keep this thread's current one.
  SDL_Window* OldWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext OldContext = SDL_GL_GetCurrentContext();
  SDL_GLContext Context = SDL_GL_CreateContext(DC->Window);
  if (!Context) RaiseSystemError("Der Renderkontext kann nicht erzeugt werden");
  SDL_GL_MakeCurrent(OldWindow, OldContext);

  auto RC = std::make_unique<TRenderingContext>();
  RC->Context = Context;
  RC->DC = DC;
  std::lock_guard<std::mutex> Guard(ContextLock);
  AllContexts.push_back(std::move(RC));
  return AllContexts.back().get();
}

// Refuses a context that is current in any thread, this one included. A null or already deleted
// handle is not found in the list and is ignored.
void DestroyContext(HGLRC RC) {
  std::lock_guard<std::mutex> Guard(ContextLock);
  if (CurrentContexts.count(RC)) throw EOpenGLException("Rendering context already active in another thread.");
  auto It = std::find_if(AllContexts.begin(), AllContexts.end(), [&](const auto& P) { return P.get() == RC; });
  if (It == AllContexts.end()) return;
  SDL_GL_DeleteContext((*It)->Context);
  AllContexts.erase(It);
}

void ActivateContext(HDC DC, HGLRC RC) {
  if (!DC) throw EAssertionFailed("DC must not be 0");
  if (!RC) throw EAssertionFailed("RC must not be 0");
  // A nested call must name the same pair as the outermost one; it then only raises the count and
  // leaves GL alone.
  if (Activation.Count > 0) {
    if (DC != Activation.DC || RC != Activation.RC) throw EAssertionFailed("Incoherent DC/RC pair.");
    ++Activation.Count;
    return;
  }
  {
    std::lock_guard<std::mutex> Guard(ContextLock);
    if (CurrentContexts.count(RC)) throw EOpenGLException("Rendering context already active in another thread.");
    // Recorded as current only after SDL succeeds. On failure neither CurrentContexts nor
    // Activation has changed, so no DeactivateContext is due.
    if (SDL_GL_MakeCurrent(DC->Window, RC->Context) != 0) throw EOpenGLException("wglMakeCurrent failed");
    CurrentContexts.insert(RC);
  }
  Activation = {1, DC, RC};
  if (!RC->PropertiesRead) {
    RC->PropertiesRead = true;
    ReadImplementationProperties();
  }
}

void DeactivateContext() {
  if (Activation.Count == 0) return;
  // After two activations the first call lowers the count to 1 and returns here; the second
  // reaches 0 and releases the context.
  if (--Activation.Count > 0) return;
  // Copied before Activation is cleared, because the handle is still needed for the release.
  HGLRC RC = Activation.RC;
  Activation = {};
  std::lock_guard<std::mutex> Guard(ContextLock);
  CurrentContexts.erase(RC);
  if (SDL_GL_MakeCurrent(RC->DC->Window, nullptr) != 0) throw EOpenGLException("wglMakeCurrent failed");
}

bool ContextIsCurrent() { return Activation.Count > 0; }

const std::string& GLVersion() { return Version; }

bool HasExtension(std::string_view Name) { return Extensions.find(Name) != Extensions.end(); }
