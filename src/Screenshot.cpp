/*
 * Reads the drawn picture back from OpenGL and writes it as a PNG through libpng's simplified
 * interface.
 */
#include "Screenshot.h"

#include "platform/OpenGL12.h"
#include "platform/RunTime.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <memory>

void WritePNG(const std::string& FileName, int Width, int Height, const std::vector<std::uint8_t>& RGBA) {
  errno = 0;
  // The pointer closes the file when one of the raises below leaves the function.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> File(std::fopen(FileName.c_str(), "wb"), &std::fclose);
  if (!File) RaiseInOutError(errno ? InOutCodeFromErrno(errno) : ioAccessDenied);
  png_image Image{};
  Image.version = PNG_IMAGE_VERSION;
  Image.width = static_cast<png_uint_32>(Width);
  Image.height = static_cast<png_uint_32>(Height);
  Image.format = PNG_FORMAT_RGBA;
  // A negative row stride writes the last row of the buffer first.
  const png_int_32 Stride = -static_cast<png_int_32>(Width) * 4;
  if (!png_image_write_to_stdio(&Image, File.get(), 0, RGBA.data(), Stride, nullptr)) RaiseInOutError(ioDiskFull);
  // Closed by hand, since closing writes out what is still buffered and may fail, and the
  // pointer's deleter would drop that result.
  std::FILE* Raw = File.release();
  if (std::fclose(Raw) != 0) RaiseInOutError(InOutCodeFromErrno(errno));
}

std::vector<std::uint8_t> ReadPicture(int Width, int Height) {
  std::vector<std::uint8_t> Pixels(std::size_t(Width) * std::size_t(Height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, Pixels.data());
  // Every fourth byte, from index 3 on, is a pixel's alpha.
  for (std::size_t I = 3; I < Pixels.size(); I += 4) Pixels[I] = 255;
  return Pixels;
}
