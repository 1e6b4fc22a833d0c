/*
 * Checks how a pixel format request is filled in and how activating and releasing a GL context
 * behaves when nested, refused or tried from a second thread. The GLBinding tests each start with
 * a TGLTestContext, whose context is already current on the test's thread, so a test that needs a
 * clean start first calls DeactivateContext. Expected failures are compared by exact text through
 * MessageOf, and SDL is asked directly which context is really current. On x86 a last test reads
 * the floating-point control registers.
 */
#include "TestSupport.h"
#include "OpenGL12.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

TEST(PixelFormat, TheProgramsRequest) {
  PIXELFORMATDESCRIPTOR F = BuildPixelFormatDescriptor(nullptr, opDoubleBuffered, 32, 24, 8, 0, 0, 0);
  EXPECT_EQ(F.nSize, 40);
  EXPECT_EQ(F.nVersion, 1);
  // 0x25 is draw-to-window (4), OpenGL support (0x20) and double buffering (1).
  EXPECT_EQ(F.dwFlags, 0x25u);
  EXPECT_EQ(F.iPixelType, PFD_TYPE_RGBA);
  EXPECT_EQ(F.cColorBits, 32);
  EXPECT_EQ(F.cAccumBits, 0);
  EXPECT_EQ(F.cDepthBits, 24);
  EXPECT_EQ(F.cStencilBits, 8);
  EXPECT_EQ(F.cAuxBuffers, 0);
  EXPECT_EQ(F.iLayerType, PFD_MAIN_PLANE);
  // The fields are unsigned, so no negative value can cancel another one: the sum stands for a
  // separate zero check of each.
  EXPECT_EQ(F.cRedBits + F.cGreenBits + F.cBlueBits + F.cAlphaBits + F.cRedShift + F.dwLayerMask, 0u);
}

TEST(PixelFormat, FlagsFollowTheOptionsAndLayer) {
  EXPECT_EQ(BuildPixelFormatDescriptor(nullptr, 0, 32, 24, 8, 0, 0, 0).dwFlags, 0x24u);
  // The options add to the fixed 0x24: GDI support is 0x10 and stereo 2, which gives 0x36. Without
  // opDoubleBuffered bit 1 stays clear.
  EXPECT_EQ(BuildPixelFormatDescriptor(nullptr, opGDI | opStereo, 32, 24, 8, 0, 0, 0).dwFlags, 0x36u);
  EXPECT_EQ(BuildPixelFormatDescriptor(nullptr, 0, 32, 24, 8, 0, 0, 1).iLayerType, PFD_OVERLAY_PLANE);
  EXPECT_EQ(BuildPixelFormatDescriptor(nullptr, 0, 32, 24, 8, 0, 0, -1).iLayerType, PFD_UNDERLAY_PLANE);
}

TEST(GLBinding, ContextHasTheRequestedBuffersAndReadsTheImplementation) {
  TGLTestContext GL;
  GLint Depth = 0, Stencil = 0, Red = 0;
  glGetIntegerv(GL_DEPTH_BITS, &Depth);
  glGetIntegerv(GL_STENCIL_BITS, &Stencil);
  glGetIntegerv(GL_RED_BITS, &Red);
  EXPECT_GE(Depth, 24);
  EXPECT_GE(Stencil, 8);
  EXPECT_EQ(Red, 8);
  EXPECT_FALSE(GLVersion().empty());
  EXPECT_TRUE(HasExtension("GL_ARB_multitexture"));
  EXPECT_FALSE(HasExtension("GL_KELVARIN_no_such_extension"));
  EXPECT_NE(OpenGL12::glActiveTextureARB, nullptr);
}

TEST(GLBinding, ActivationNestsAndOnlyTheOutermostPairReleases) {
  TGLTestContext GL;
  // Gives up the activation the test context came with, so that the counting below starts from
  // zero: 1, 2, back to 1, then 0, where the release really happens.
  DeactivateContext();
  ASSERT_EQ(SDL_GL_GetCurrentContext(), nullptr);

  ActivateContext(GL.DC, GL.RC);
  SDL_GLContext Current = SDL_GL_GetCurrentContext();
  EXPECT_NE(Current, nullptr);
  ActivateContext(GL.DC, GL.RC);
  DeactivateContext();
  EXPECT_EQ(SDL_GL_GetCurrentContext(), Current) << "inner release must not release";
  EXPECT_TRUE(ContextIsCurrent());
  DeactivateContext();
  EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
  EXPECT_FALSE(ContextIsCurrent());
  DeactivateContext();  // without an activation: nothing happens
  EXPECT_FALSE(ContextIsCurrent());
}

TEST(GLBinding, FailureTexts) {
  TGLTestContext GL;
  EXPECT_EQ(MessageOf([&] { ActivateContext(nullptr, GL.RC); }), "DC must not be 0");
  EXPECT_EQ(MessageOf([&] { ActivateContext(GL.DC, nullptr); }), "RC must not be 0");

  // A nested activation with another pair.
  TForm Other;
  HDC OtherDC = GetDC(Other.Handle());
  EXPECT_EQ(MessageOf([&] { ActivateContext(OtherDC, GL.RC); }), "Incoherent DC/RC pair.");
  EXPECT_THROW(ActivateContext(OtherDC, GL.RC), EAssertionFailed);
  // One release is enough because the refused activations above did not count. It has to come
  // before the next part: while a pair is still active, another DC is refused as incoherent and
  // wglMakeCurrent is never reached.
  DeactivateContext();

  // Making current on a window that cannot take GL fails.
  SDL_Window* Plain = SDL_CreateWindow("plain", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
  ASSERT_NE(Plain, nullptr);
  EXPECT_EQ(MessageOf([&] { ActivateContext(GetDC(Plain), GL.RC); }), "wglMakeCurrent failed");
  EXPECT_THROW(ActivateContext(GetDC(Plain), GL.RC), EOpenGLException);
  // A failed first activation must leave nothing counted as active, or the next valid one would be
  // taken for a nested one.
  EXPECT_FALSE(ContextIsCurrent());
  SDL_DestroyWindow(Plain);

  // Creation failures are operating-system errors.
  HPALETTE Palette;
  EXPECT_THROW(CreateContext(nullptr, opDoubleBuffered, 32, 24, 8, 0, 0, 0, Palette), EOSError);
  EXPECT_THROW(CreateContext(GL.DC, opDoubleBuffered | opStereo, 32, 24, 8, 0, 0, 0, Palette), EOSError);
}

TEST(GLBinding, AContextCurrentInAnotherThreadIsRefused) {
  TGLTestContext GL;  // current on this thread
  // Both variables are written by the other thread and read here only after join, so they need no
  // lock.
  std::string Message;
  bool CurrentThere = true;
  std::thread Other([&] {
    Message = MessageOf([&] { ActivateContext(GL.DC, GL.RC); });
    CurrentThere = ContextIsCurrent();
  });
  Other.join();
  EXPECT_EQ(Message, "Rendering context already active in another thread.");
  EXPECT_FALSE(CurrentThere);

  // Once released here, the other thread may take it.
  DeactivateContext();
  std::thread Second([&] {
    Message = MessageOf([&] { ActivateContext(GL.DC, GL.RC); });
    CurrentThere = ContextIsCurrent();
    // The second thread releases what it took, so the context is not still current on a thread
    // that has ended when GL is destroyed.
    DeactivateContext();
  });
  Second.join();
  EXPECT_EQ(Message, "(no error)");
  EXPECT_TRUE(CurrentThere);
}

#if defined(__x86_64__) || defined(__i386__)
TEST(FloatingPoint, EveryExceptionIsMaskedWhenTheBindingInitialises) {
  unsigned short ControlWord = 0;
  __asm__ __volatile__("fnstcw %0" : "=m"(ControlWord));
  // The low six bits (0x3F) mask the x87 exceptions, 0x300 selects extended precision, and
  // rounding bits of zero mean to nearest.
  EXPECT_EQ(ControlWord & ~0x40, 0x133F) << std::hex << ControlWord;  // bit 6 is reserved
  // Bits 7 to 12 of MXCSR are the SSE exception masks. SSE has its own register, so the x87 word
  // says nothing about it.
  EXPECT_EQ(_mm_getcsr() & 0x1F80u, 0x1F80u);
  // Volatile keeps the compiler from folding the divisions, so they run under the masks just
  // checked. Unmasked, they would trap instead of giving infinity and NaN.
  volatile float Zero = 0.0f;
  EXPECT_TRUE(std::isinf(1.0f / Zero));
  EXPECT_TRUE(std::isnan(Zero / Zero));
}
#endif
