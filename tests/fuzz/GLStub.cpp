// The fuzz targets run without a rendering context. libGL's entry points
// do nothing then, but GLU's mipmap builder asks for the GL version and
// parses the null answer: it is replaced here by one that reads every
// pixel the real one would read, so a picture smaller than its size still
// shows as a finding.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstdlib>

extern "C" GLint GLAPIENTRY gluBuild2DMipmaps(GLenum, GLint, GLsizei Width, GLsizei Height, GLenum Format,
                                             GLenum Type, const void* Data) {
  if (Width <= 0 || Height <= 0 || Format != GL_RGBA || Type != GL_UNSIGNED_BYTE || !Data) {
    std::fprintf(stderr, "kelvarin fuzz: mipmap upload of %d x %d, format %#x, type %#x\n", Width, Height, Format, Type);
    std::abort();
  }
  const auto* Bytes = static_cast<const unsigned char*>(Data);
  const std::size_t Size = std::size_t(Width) * std::size_t(Height) * 4;
  unsigned Sum = 0;
  for (std::size_t I = 0; I < Size; ++I) Sum += Bytes[I];
  volatile unsigned Sink = Sum;
  (void)Sink;
  return 0;
}
