/*
 * Opens a form's window and leaves a GL context current on it; the destructor deactivates until
 * none is current, then deletes it.
 */
#include "GLTestContext.h"

TGLTestContext::TGLTestContext(int Width, int Height) {
  Application.Initialize(true);
  Window.Width = Width;
  Window.Height = Height;
  DC = GetDC(Window.Handle());
  HPALETTE Palette = nullptr;
  RC = CreateContext(DC, opDoubleBuffered, 32, 24, 8, 0, 0, 0, Palette);
  ActivateContext(DC, RC);
  glViewport(0, 0, Width, Height);
}

TGLTestContext::~TGLTestContext() {
  while (ContextIsCurrent()) DeactivateContext();
  DestroyContext(RC);
}
