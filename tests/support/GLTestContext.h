// A headless GL context for the tests and the benchmarks: a window of its
// own with a current context, made as the program makes its own.
#pragma once

#include "Forms.h"
#include "OpenGL12.h"

// Starts the window system when needed (SDL's offscreen driver is taken
// where there is no display), makes a window of the given client size and a
// context on it, and leaves the context current with the viewport set.
// Released, and the context deleted, on destruction.
class TGLTestContext {
public:
  explicit TGLTestContext(int Width = 64, int Height = 64);
  ~TGLTestContext();
  TGLTestContext(const TGLTestContext&) = delete;
  TGLTestContext& operator=(const TGLTestContext&) = delete;
  HDC DC = nullptr;
  HGLRC RC = nullptr;
  TForm Window;
};
