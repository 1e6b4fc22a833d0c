#include "Forms.h"
#include "TestSupport.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#ifdef __linux__
#include <dlfcn.h>
#endif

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
