#include "Forms.h"
#include "TestSupport.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#ifdef __linux__
#include <dlfcn.h>
#endif

// The sanitizers' settings of this binary, however it is started (by ctest
// one test at a time, as one process, by hand, and to list its tests at
// build time); options in the environment still come on top. Third-party
// leaks (Mesa, LLVM, SDL, X11) are suppressed by library name; the
// project's own code gets none.
// intercept_tls_get_addr=0: GCC 12's runtime, watching the calls of
// __tls_get_addr to learn where each thread's dynamic TLS blocks lie, takes
// a block that malloc placed 16 bytes into a page for an old glibc's block
// with a header, reads a start and size from the allocator's bytes before
// it, and the leak check's tracer crashes scanning that range at exit
// ("Tracer caught signal 11"), after the tests have passed. Where a block
// lands depends on the whole run down to the arguments and the
// environment: the frame-rate test, run by ctest on a fresh Debian 12, hit
// it every time. Without the interception nothing is guessed, and the
// thread-local storage stays a root of the leak check (glibc's vector of
// dynamic blocks hangs off the static TLS, which is scanned), so nothing is
// reported that is only held there.
extern "C" const char* __asan_default_options() { return "detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0"; }
#ifdef KELVARIN_LSAN_SUPPRESSIONS
extern "C" const char* __lsan_default_options() { return "suppressions=" KELVARIN_LSAN_SUPPRESSIONS ":print_suppressions=0"; }
#endif
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

int main(int argc, char** argv) {
  // Unit tests draw headless, on Mesa's software renderer.
#ifndef _WIN32
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
#endif
#ifdef __linux__
  // Keep the GL libraries loaded to the end, so that the leak checker can
  // name them (their leaks are suppressed by library name) instead of
  // reporting an unknown, already unloaded module.
  for (const char* Library : {"libEGL.so.1", "libEGL_mesa.so.0", "libGLX_mesa.so.0", "libGL.so.1",
                              "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so",
                              "/usr/lib64/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so"})
    dlopen(Library, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
#endif
  ::testing::InitGoogleTest(&argc, argv);
  // Every test starts as the first one does, in any order, and puts the
  // working directory back.
  InstallFreshStart();
  const int Status = RUN_ALL_TESTS() != 0 || FreshStartFailed() ? 1 : 0;
  // The windows, their timers and SDL's threads end before the leak check
  // at exit stops the process's threads to look at their memory.
  Application.DestroyForms();
  SDL_Quit();
  return Status;
}
